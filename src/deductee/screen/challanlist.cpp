/*
 * Turns the store's challan records into rows of display text, working out the deposited total
 * first because both its own cell and a missing nil indicator depend on it.
 */
#include "challanlist.h"

#include "main/correction.h"
#include "main/statementstore.h"

namespace amendara::deductee {

using platform::Currency;

QStringList challanHeaders()
{
    return { QStringLiteral("Challan No"),    QStringLiteral("Tds Code"),
             QStringLiteral("Amt Deposited"), QStringLiteral("Date of Deposit"),
             QStringLiteral("Challan"),       QStringLiteral("Bsr"),
             QStringLiteral("Tds"),           QStringLiteral("Sur"),
             QStringLiteral("EduCess"),       QStringLiteral("int"),
             QStringLiteral("Other"),         QStringLiteral("ChequeNo"),
             QStringLiteral("NilChln") };
}

QVector<QStringList> readChallanList(StatementStore &store)
{
    QVector<QStringList> rows;
    for (const CorrectionRecord &challan : store.challans()) {
        const auto submitted = [&challan](const char *key) { return challan.submittedText(QLatin1StringView(key)); };
        const Currency deposited = challanDeposit(challan);
        QStringList row;
        row.reserve(ChallanColumnCount);
        // These twelve texts fill indexes 0 to 11 of ChallanColumn and the indicator fills index
        // 12. The screen reads and sorts cells by those indexes, so this order, the enum and
        // challanHeaders() must change together.
        row << submitted("Period") << submitted("TdsCd") << displayText(QVariant::fromValue(deposited))
            << submitted("ChlnDt") << submitted("Challan") << submitted("BSRCode") << submitted("TdsAmt")
            << submitted("TdsSur") << submitted("EduCess") << submitted("TdsInt") << submitted("TdsOth")
            << submitted("ChqNo");
        // Only a null indicator is derived, so a stored "N" stays even on a zero deposit.
        if (!challan.submitted(QLatin1StringView("NilChln")).isNull())
            row << submitted("NilChln");
        else
            row << (deposited > Currency() ? QStringLiteral("N") : QStringLiteral("Y"));
        rows.append(row);
    }
    return rows;
}

} // namespace amendara::deductee
