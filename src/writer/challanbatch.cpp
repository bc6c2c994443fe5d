// Challan batches (C2, C3, C5, C9): the challan detail record of every challan of the batch, each followed
// (C3, C5, C9) by the deductee detail records of that challan. The challans, their corrected rows, their
// deductee counts and net changes, and all deductee rows of the batch are read with a handful of queries per
// batch, never one per row.

#include "writer/batchsql.h"
#include "writer/challanrow.h"
#include "writer/correctionwriter.h"
#include "writer/recordformat.h"
#include "writer/rowreader.h"

namespace amendara::writer {

using platform::db::Statement;

namespace {
std::optional<QString> optText(const RowReader &r, const char *column)
{
    if (r.isNull(column))
        return std::nullopt;
    return r.text(column);
}
std::optional<Currency> optAmount(const RowReader &r, const char *column)
{
    if (r.isNull(column))
        return std::nullopt;
    return r.currency(column);
}

template<typename T> T valueOr(const std::optional<T> &v, const T &fallback = T())
{
    return v ? *v : fallback;
}

// An amount as its field is written: to whole paise, half away from zero.
Currency asWritten(Currency amount)
{
    return amount.roundHalfAwayFromZero(2);
}
} // namespace

ChallanRow readChallanRow(const RowReader &r)
{
    ChallanRow c;
    c.period = r.text("Period");
    c.nilChln = optText(r, "NilChln");
    c.paidBy = optText(r, "PaidBy");
    c.challan = optText(r, "Challan");
    c.tVoucher = optText(r, "TVoucher");
    c.bsrCode = optText(r, "BSRCode");
    c.tdsCd = optText(r, "TdsCd");
    c.chqNo = optText(r, "ChqNo");
    c.minorHead = optText(r, "MinorHead");
    if (!r.isNull("ChlnDt"))
        c.chlnDt = r.date("ChlnDt");
    c.tdsAmt = optAmount(r, "TdsAmt");
    c.tdsSur = optAmount(r, "TdsSur");
    c.eduCess = optAmount(r, "EduCess");
    c.tdsInt = optAmount(r, "TdsInt");
    c.tdsOth = optAmount(r, "TdsOth");
    c.fees = optAmount(r, "Fees");
    c.intAllot = optAmount(r, "IntAllot");
    c.othsAllot = optAmount(r, "OthsAllot");
    return c;
}

Currency ChallanRow::depositTotal() const
{
    return valueOr(tdsAmt) + valueOr(tdsSur) + valueOr(eduCess) + valueOr(tdsInt) + valueOr(tdsOth) + valueOr(fees);
}

QList<ChallanRow> CorrectionWriter::readChallans(BatchType type)
{
    QList<ChallanRow> rows;
    Statement st = m_db.prepare(QStringLiteral("SELECT *, CAST(Period AS INTEGER) FROM ") + sql::challanTable(type)
                                + QStringLiteral(" WHERE ") + sql::challanCondition(type) + QStringLiteral(" ORDER BY ")
                                + sql::serialOf(QStringLiteral("Period")) + QStringLiteral(", rowid"));
    const RowReader reader(st);
    while (st.next()) {
        rows << readChallanRow(reader);
        rows.last().serial = st.int64(st.columnCount() - 1);
    }
    return rows;
}

QHash<qint64, ChallanRow> CorrectionWriter::readRevisedChallans()
{
    QHash<qint64, ChallanRow> rows;
    Statement st = m_db.prepare(QStringLiteral("SELECT *, CAST(Period AS INTEGER) FROM RChallan ORDER BY rowid"));
    const RowReader reader(st);
    while (st.next()) {
        ChallanRow row = readChallanRow(reader);
        row.serial = st.int64(st.columnCount() - 1);
        if (!rows.contains(row.serial)) // the first corrected row of a serial counts
            rows.insert(row.serial, row);
    }
    return rows;
}

void CorrectionWriter::writeChallanBatch(BatchType type)
{
    const QList<ChallanRow> challans = readChallans(type);
    if (type != BatchType::C5)
        m_batchChallanTotal = challanTotal(type);
    ++m_batchNo;
    ++m_lineNo;
    writeBatchHeader(type, int(challans.size()), false);
    writeChallans(type, challans, false);
}

void CorrectionWriter::writeChallanDetailsOld(BatchType type)
{
    writeChallans(type, readChallans(type), true);
}

void CorrectionWriter::writeChallans(BatchType type, const QList<ChallanRow> &challans, bool oldLayout)
{
    const bool withRevised = type == BatchType::C2 || type == BatchType::C3;
    const QHash<qint64, ChallanRow> revised = withRevised ? readRevisedChallans() : QHash<qint64, ChallanRow>();
    std::unique_ptr<DeducteeSource> deductees;
    if (type != BatchType::C2)
        deductees = openDeductees(type);
    // A challan record counts and sums its deductee records, so these are built first and written after it.
    RecordList deducteeLines;
    for (const ChallanRow &challan : challans) {
        const ChallanRow *rev = nullptr;
        if (type == BatchType::C9) {
            rev = &challan;
        } else if (withRevised) {
            auto it = revised.constFind(challan.serial);
            if (it != revised.constEnd())
                rev = &*it;
        }
        const qint64 challanLine = ++m_lineNo;
        m_challanDate = oldLayout ? challanDateOld(type, challan, rev) : challanDate(type, challan, rev);
        NetChange net;
        deducteeLines.clear();
        if (deductees)
            writeDeductees(*deductees, type, challan, deducteeLines, net);
        if (oldLayout)
            writeChallanRecordOld(type, challan, rev, challanLine, deducteeLines.size(), net);
        else
            writeChallanRecord(type, challan, rev, challanLine, deducteeLines.size(), net);
        for (qsizetype i = 0; i < deducteeLines.size(); ++i)
            putLine(deducteeLines.at(i));
    }
}

namespace {
bool isBookEntry(const ChallanRow &challan, const ChallanRow *rev)
{
    if (challan.nilChln.value_or(QString()) == QLatin1String("Y"))
        return false;
    const QString revisedPaidBy = rev ? rev->paidBy.value_or(QString()) : QString();
    if (revisedPaidBy == QLatin1String("Y"))
        return true;
    if (revisedPaidBy == QLatin1String("N"))
        return false;
    return challan.paidBy.value_or(QString()) == QLatin1String("Y");
}

bool isNilOrBookEntry(BatchType type, const ChallanRow &challan, const ChallanRow *rev)
{
    if (type == BatchType::C3 && !rev)
        return challan.nilChln.value_or(QString()) == QLatin1String("Y")
            || challan.paidBy.value_or(QString()) == QLatin1String("Y");
    if (challan.nilChln.value_or(QString()) == QLatin1String("Y"))
        return true;
    return isBookEntry(challan, rev);
}
} // namespace

QString CorrectionWriter::challanDate(BatchType type, const ChallanRow &challan, const ChallanRow *rev) const
{
    if (type == BatchType::C2 || (type == BatchType::C3 && rev))
        return formatDate(rev && rev->chlnDt ? *rev->chlnDt : valueOr(challan.chlnDt));
    if (type == BatchType::C3)
        return formatDate(valueOr(challan.chlnDt));
    if (type == BatchType::C9)
        return formatDate(valueOr(rev->chlnDt));
    return QString();
}

void CorrectionWriter::writeChallanRecord(BatchType type, const ChallanRow &challan, const ChallanRow *rev,
                                          qint64 lineNo, qint64 deducteeCount, const NetChange &net)
{
    m_challanUpdated = false;
    const bool c2 = type == BatchType::C2, c3 = type == BatchType::C3, c5 = type == BatchType::C5,
               c9 = type == BatchType::C9;
    const bool withRev = rev != nullptr;
    // C2 and C3 challans with a corrected row take the corrected value where it has one.
    const bool revisedFirst = c2 || (c3 && withRev);
    const bool voucherCategory = m_deductorStatus == QLatin1String("S") || m_deductorStatus == QLatin1String("A");
    auto revFirst = [&](std::optional<QString> ChallanRow::*member) {
        if (withRev && (rev->*member))
            return *(rev->*member);
        return valueOr(challan.*member);
    };
    auto revText
        = [&](std::optional<QString> ChallanRow::*member) { return withRev ? valueOr(rev->*member) : QString(); };
    const bool bookEntry = withRev && isBookEntry(challan, rev);
    // A challan that is neither nil nor a book entry has to be matched against a challan status file.
    if ((c2 || c9 || (c3 && withRev)) && !isNilOrBookEntry(type, challan, rev))
        m_csiRequired = true;

    RecordBuilder r;
    r.start(lineNo, QStringLiteral("CD"));
    r.add(m_batchNo).add(challan.period); // 3, 4
    r.add(c2 ? QString() : QString::number(deducteeCount)); // 5
    r.add(valueOr(challan.tdsAmt) > Currency() ? QStringLiteral("N") : valueOr(challan.nilChln)); // 6
    if (c3) { // 7
        r.add(withRev ? "1" : "0");
        m_challanUpdated = withRev;
    } else {
        r.carets(1);
    }
    r.carets(3); // 8-10

    // 11: the previous bank challan number, for a challan paid in cash or not nil
    QString field;
    if (!c9) {
        const ChallanRow &flags = withRev ? *rev : challan;
        if (valueOr(flags.paidBy) == QLatin1String("N") || valueOr(flags.nilChln) == QLatin1String("N"))
            field = valueOr(challan.challan);
    }
    r.add(field);
    // 12: bank challan number
    if (revisedFirst)
        field = bookEntry ? QString() : revFirst(&ChallanRow::challan);
    else if (c3)
        field = valueOr(challan.challan);
    else if (c9)
        field = bookEntry ? QString() : revText(&ChallanRow::challan);
    else
        field.clear();
    r.add(field);
    r.add(!c9 && voucherCategory ? valueOr(challan.tVoucher) : QString()); // 13
    // 14: transfer voucher number (the older layout takes the corrected row's alone)
    field.clear();
    if (voucherCategory) {
        if (revisedFirst)
            field = bookEntry && !m_older ? revFirst(&ChallanRow::tVoucher) : revText(&ChallanRow::tVoucher);
        else if (c3)
            field = valueOr(challan.tVoucher);
        else if (c9)
            field = revText(&ChallanRow::tVoucher);
    }
    r.add(field);
    r.add(c9 ? QString() : valueOr(challan.bsrCode)); // 15
    // 16: BSR code; the older layout leaves it out for a book entry, as the challan number
    if (m_older && bookEntry && (revisedFirst || c9))
        r.carets(1);
    else if (revisedFirst)
        r.add(revFirst(&ChallanRow::bsrCode));
    else if (c3)
        r.add(valueOr(challan.bsrCode));
    else
        r.add(c9 ? revText(&ChallanRow::bsrCode) : QString());
    r.add(c9 ? QString() : formatDate(valueOr(challan.chlnDt))); // 17
    r.add(m_challanDate); // 18, also the deposit date of Form 24Q deductee records
    r.carets(2); // 19, 20
    // 21: section, before 2013-14
    field.clear();
    if (m_year < 2013 && !c5 && !(m_older && c3 && !withRev))
        field = (c3 && !withRev) ? valueOr(challan.tdsCd) : revFirst(&ChallanRow::tdsCd);
    r.add(field);

    // 22-26: deposited amounts, from the corrected row where there is one
    Currency running;
    for (auto member :
         { &ChallanRow::tdsAmt, &ChallanRow::tdsSur, &ChallanRow::eduCess, &ChallanRow::tdsInt, &ChallanRow::tdsOth }) {
        field.clear();
        if (withRev) {
            const Currency amount = asWritten((rev->*member) ? *(rev->*member) : valueOr(challan.*member));
            field = formatAmount(amount);
            running += amount;
        }
        r.add(field);
    }
    Currency fee;
    if (m_year >= 2012) {
        if (revisedFirst)
            fee = withRev && rev->fees ? *rev->fees : valueOr(challan.fees);
        else if (c9)
            fee = valueOr(rev->fees);
        else
            fee = valueOr(challan.fees);
        fee = fee.roundHalfAwayFromZero(2);
        running += fee;
    }
    // 27: total deposit
    // The older layout has no fee: the submitted total is that of the five deposit columns.
    const Currency submittedTotal = m_older ? challan.depositTotal() - valueOr(challan.fees) : challan.depositTotal();
    const Currency deposit = c5 ? Currency() : asWritten(withRev ? running : submittedTotal);
    r.add(c5 ? QString() : formatAmount(deposit));
    if (c2)
        m_summary.chlnAmtC2 += deposit;
    else if (c3)
        m_summary.chlnAmtC3 += deposit;
    else if (c9)
        m_summary.chlnAmtC9 += deposit;
    r.add(c9 ? QString() : formatAmount(submittedTotal)); // 28

    // 29-33: net change that the deductee corrections make
    if (c3 || c9) {
        r.amount(net.taxAllot);
        const Currency gross = asWritten(net.grossAmt), sur = asWritten(net.surAmt), cess = asWritten(net.eduCess);
        r.amount(gross).amount(sur).amount(cess);
        r.amount(gross + sur + cess);
    } else {
        r.carets(5);
    }
    // 34, 35: allocated interest and others
    for (auto member : { &ChallanRow::intAllot, &ChallanRow::othsAllot }) {
        if (c5)
            r.carets(1);
        else
            r.amount(withRev && (rev->*member) ? *(rev->*member) : valueOr(challan.*member));
    }
    // 36: cheque number, before 2013-14
    field.clear();
    if (m_year < 2013 && !bookEntry) {
        if (revisedFirst)
            field = revFirst(&ChallanRow::chqNo);
        else if (c9)
            field = revText(&ChallanRow::chqNo);
    }
    r.add(field);
    // 37: book entry flag
    if (revisedFirst)
        field = revFirst(&ChallanRow::paidBy);
    else if (c9)
        field = valueOr(challan.nilChln) == QLatin1String("Y") && !m_older ? QString() : revText(&ChallanRow::paidBy);
    else
        field = m_older && c5 ? QString() : valueOr(challan.paidBy);
    r.add(field);
    if (m_older) {
        // 38-41, empty: a record of 41 fields, so the caret after field 37 and three more end the line.
        r.carets(3);
        putLine(r.text());
        return;
    }
    r.carets(1); // 38
    r.add(m_year >= 2012 && !c5 ? formatAmount(fee) : QString()); // 39
    // 40: minor head, from 2013-14, for challans not paid by book entry
    field.clear();
    if (m_year >= 2013 && valueOr(challan.paidBy) != QLatin1String("Y") && (c2 || c9 || (c3 && withRev))
        && revText(&ChallanRow::paidBy) != QLatin1String("Y"))
        field = revFirst(&ChallanRow::minorHead);
    r.add(field);
    putLine(r.text());
}

} // namespace amendara::writer
