#include "checkfacts.h"

#include "main/statementstore.h"
#include "platform/db/database.h"

namespace amendara::deductee {

using platform::db::Statement;

namespace {

// A deductee serial is compared as a number; a text that holds none matches no row.
QVariant serialValue(const QString &text)
{
    bool ok = false;
    const qint64 serial = text.trimmed().toLongLong(&ok);
    return ok ? QVariant(serial) : QVariant();
}

bool exists(platform::db::Database &db, const QString &sql, const QVariant &first, const QVariant &second = {})
{
    Statement st = db.prepare(sql);
    st.bind(1, first);
    if (second.isValid())
        st.bind(2, second);
    return st.next();
}

// A challan serial as the statement stores it ("12" for " 12"); nothing when the text holds none.
std::optional<QString> challanSerial(const QString &text)
{
    bool ok = false;
    const qint32 serial = text.trimmed().toInt(&ok);
    return ok ? std::optional<QString>(QString::number(serial)) : std::nullopt;
}

} // namespace

ChallanFacts readChallanFacts(platform::db::Database &db, const StatementKind &kind, const QString &period,
                              std::optional<Currency> deducteeTotal)
{
    using namespace Qt::StringLiterals;
    ChallanFacts facts;
    StatementStore store(db, kind);
    if (deducteeTotal)
        facts.deducteeTotal = *deducteeTotal;
    else if (const std::optional<QString> serial = challanSerial(period))
        facts.deducteeTotal = store.deducteeTaxTotal(*serial);
    if (const std::optional<CorrectionRecord> challan = store.challan(period)) {
        if (challan->hasSubmittedRow)
            facts.allocatable = challanAllocatable(*challan);
        // On older statements only the challan's correction makes it a nil challan for this rule.
        const QVariant nil = kind.olderScreens() ? challan->corrected("NilChln"_L1) : challan->inForce("NilChln"_L1);
        facts.nilChallan = nil.toString() == QLatin1String("Y");
    }
    const QString category = store.deductorCategoryInForce();
    if (!category.isNull())
        facts.deductorCategory = category;
    return facts;
}

DeducteeFacts readCheckFacts(platform::db::Database &db, const DeducteeSnapshot &s, const ChallanFacts *challan)
{
    DeducteeFacts facts;
    const QVariant serial = serialValue(s.ddSrNo);
    const QString added = modeSql(CorrectionMode::Added);

    if (!s.adding) {
        facts.addedRowFound = exists(
            db,
            QStringLiteral("SELECT 1 FROM RTran WHERE Period = ?1 AND DDSrNo = ?2 AND Mode = %1 LIMIT 1").arg(added),
            s.period, serial);

        // The row's deposit in force; a row without one counts 0.
        Statement deposit = db.prepare(
            QStringLiteral("SELECT COALESCE(b.TaxAllot, a.TaxAllot) FROM Tran a LEFT JOIN RTran b ON b.DocNo = a.DocNo"
                           " WHERE a.DocNo = ? ORDER BY a.rowid, b.rowid LIMIT 1"));
        deposit.bind(1, s.docNo);
        if (deposit.next())
            facts.currentDeposit = deposit.currency(0);

        // The PAN whose status is asked: the corrected one when the submitted PAN is unknown (not on older
        // statements) or missing.
        const QString submittedPan = s.text(box::txtPan);
        const bool unknown = submittedPan == QLatin1String("PANNOTAVBL") && !s.kind.olderScreens();
        const QString pan = unknown || submittedPan.isEmpty() ? s.text(box::txtRPan).toUpper() : submittedPan;
        Statement status = db.prepare(QStringLiteral(
            "SELECT IsPanValid FROM Tran WHERE Period = ?1 AND DDSrNo = ?2 AND Pan = ?3 ORDER BY rowid LIMIT 1"));
        status.bind(1, s.period).bind(2, serial).bind(3, pan);
        if (status.next() && !status.isNull(0))
            facts.panValid = status.int64(0) != 0;

        Statement reported = db.prepare(QStringLiteral("SELECT Pan, TdsAmt FROM Tran WHERE Period = ?1 AND DDSrNo = ?2 "
                                                       "AND UpdMode = %1 ORDER BY rowid LIMIT 1")
                                            .arg(modeSql(CorrectionMode::Reported26A)));
        reported.bind(1, s.period).bind(2, serial);
        if (reported.next())
            facts.reported26A = DeducteeFacts::Locked26A { reported.text(0), reported.currency(1) };
    }

    const ChallanFacts shared = challan ? *challan : readChallanFacts(db, s.kind, s.period);
    facts.deducteeTotal = shared.deducteeTotal;
    facts.allocatable = shared.allocatable;
    facts.nilChallan = shared.nilChallan;
    facts.deductorCategory = shared.deductorCategory;
    facts.challanHasAddedRows = exists(
        db, QStringLiteral("SELECT 1 FROM RTran WHERE Period = ?1 AND Mode = %1 LIMIT 1").arg(added), s.period);

    const auto listed = [&db](const QString &nature) {
        return nature.isEmpty()
            || exists(db, QStringLiteral("SELECT 1 FROM RemittNatureNew WHERE Nature = ? LIMIT 1"), nature);
    };
    facts.submittedNatureListed = listed(s.text(box::cmbNatureOfRemit));
    facts.correctedNatureListed = listed(s.text(box::cmbrNatureOfRemit));
    return facts;
}

} // namespace amendara::deductee
