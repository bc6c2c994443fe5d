/*
 * Turns the cells of a challan row into a record and stores it in the working database.
 * challanRecord does the conversion, taking cells by position from 0, and addChallanRow hands its
 * record and the wizard's own column values to the statement store as one submitted row. A
 * rejected row goes the same way with its Period alone. The static methods prepare a template's
 * columns and work on a bare database, without a store.
 */
#include "wizard/workingstore.h"

#include "main/statementdb.h"

#include "wizard/challanchecks.h"
#include "wizard/wizardtext.h"

#include <cmath>

namespace amendara::wizard {

using platform::db::Database;

WorkingStore::WorkingStore(Database &db, const StatementKind &kind)
    : StatementStore(db, kind)
{
}

void WorkingStore::addTemplateColumns(Database &db)
{
    static constexpr OwnColumn own[]
        = { { "Challan", "Remark" }, { "Challan", "Bankadd" }, { "Payee", "add4" }, { "Payee", "StateCd" } };
    addOwnTextColumns(db, own);
}

void WorkingStore::addOlderTemplateColumns(Database &db)
{
    for (const char *sql : {
             "Alter table Payee add add4 text(50)",
             "Alter table Payee add StateCd text(2)",
             "Alter table challan add IntAllot currency",
             "Alter table challan add OthsAllot currency",
             "Alter table challan add Remark Text(50)",
             "Alter table challan add NILChln text(1)",
             "Alter table Tran add UpdMode Text(1)",
             "Alter table Tran add TaxAllot Currency",
             "Alter table Tran add DedDt Date",
         })
        db.exec(QLatin1String(sql));
}

void WorkingStore::addChallanRow(const QStringList &cells)
{
    QList<QPair<QString, QVariant>> own;
    const CorrectionRecord r = challanRecord(cells, &own);
    addSubmittedRow(r, own);
}

void WorkingStore::addRejectedChallan(const QString &serialCell)
{
    CorrectionRecord r(fields::Table::Challan);
    // Period is derived just as for an accepted row, so hasChallan can look up both kinds by the
    // same key.
    r.setSubmitted(QLatin1StringView("Period"), challanPeriod(serialCell));
    addSubmittedRow(r);
}

bool WorkingStore::hasChallan(const QString &period)
{
    // Prepared at the first call and kept for later ones, which is why it must be reset before the
    // next Period is bound.
    if (!m_hasChallan)
        m_hasChallan = database().prepare(QStringLiteral("SELECT 1 FROM challan WHERE Period = ? LIMIT 1"));
    m_hasChallan->reset();
    m_hasChallan->bind(1, period);
    return m_hasChallan->next();
}

namespace {

bool blank(const QString &text)
{
    return platform::vbTrimmed(text).isEmpty();
}

// A number as text the way it is written out: whole numbers without a point.
QString numberText(double v)
{
    // The limit keeps the cast within qint64 and avoids an exponent: 240.0 gives "240", while 12.5
    // keeps its fraction and gives "12.5".
    return v == std::floor(v) && std::abs(v) < 1e15 ? QString::number(qint64(v)) : QString::number(v, 'g', 15);
}

} // namespace

CorrectionRecord challanRecord(const QStringList &cells, QList<QPair<QString, QVariant>> *own)
{
    // value() gives an empty text past the end of the list, so a short row reads as one with blank
    // cells.
    const auto c = [&cells](int i) { return cells.value(i); };
    const auto amount = [&c](int i) { return QVariant::fromValue(cellAmount(c(i))); };
    CorrectionRecord r(fields::Table::Challan);
    r.setSubmitted(QLatin1StringView("Period"), challanPeriod(c(0)));
    // Only the last three characters of the section are kept: "194C" gives "94C".
    r.setSubmitted(QLatin1StringView("TdsCd"), platform::vbTrim(c(1)).right(3));
    r.setSubmitted(QLatin1StringView("TdsAmt"), amount(2));
    r.setSubmitted(QLatin1StringView("TdsSur"), amount(3));
    r.setSubmitted(QLatin1StringView("EduCess"), amount(4));
    r.setSubmitted(QLatin1StringView("TdsInt"), amount(5));
    r.setSubmitted(QLatin1StringView("TdsOth"), amount(6));
    r.setSubmitted(QLatin1StringView("AmtPaid"), amount(7));
    // A blank number, date or BSR cell leaves its field unset, unlike the amounts, which are
    // stored as 0 when blank.
    if (!blank(c(11)))
        r.setSubmitted(QLatin1StringView("Challan"), c(11).left(kChallanNoSize));
    if (!blank(c(10))) {
        // A date the program cannot read is stored as none; the row's error listing names it already.
        r.setSubmitted(QLatin1StringView("ChlnDt"), platform::parseDayFirst(platform::vbTrim(c(10))));
    }
    if (!blank(c(9))) {
        // Going through a number drops blanks and separators, and a longer code keeps its first
        // seven digits: "12345678" gives "1234567".
        const QString bsr = numberText(cellValue(c(9))).left(kBsrCodeSize);
        // Puts back the leading zeros a numeric cell loses: 240 is stored as "0000240".
        r.setSubmitted(QLatin1StringView("BSRCode"),
                       QStringLiteral("%1").arg(std::llround(cellValue(bsr)), kBsrCodeSize, 10, QLatin1Char('0')));
    }
    r.setSubmitted(QLatin1StringView("IntAllot"), amount(14));
    r.setSubmitted(QLatin1StringView("OthsAllot"), amount(15));
    // The whole cheque number is kept (up to the 15 digits the check allows).
    r.setSubmitted(QLatin1StringView("ChqNo"), qint64(std::llround(cellValue(c(8)))));
    r.setSubmitted(QLatin1StringView("PaidBy"), platform::vbTrim(c(12)).toUpper() == QLatin1String("Y") ? "Y" : "N");
    // This one cell serves twice: "Y" in either case sets the nil flag, and whatever text it
    // holds, "Y" or not, also goes into Remark.
    const QString nil = platform::vbTrim(c(16));
    r.setSubmitted(QLatin1StringView("NilChln"), nil.toUpper() == QLatin1String("Y") ? "Y" : "N");
    // A caller that does not want the wizard's own columns may pass null. Otherwise the list is
    // emptied first, so one used for an earlier row carries nothing over.
    if (own) {
        own->clear();
        if (!nil.isEmpty())
            own->append({ QStringLiteral("Remark"), nil.left(14) });
        own->append({ QStringLiteral("Bankadd"), QStringLiteral(" ") });
    }
    return r;
}

} // namespace amendara::wizard
