// Deductee detail records (DD) of C3, C5 and C9 batches: which rows are written, how each is matched with its
// submitted row, and the record itself, whose tail depends on form, year, quarter, batch and the amounts held.

#include "main/correction.h"
#include "main/submittedtran.h"
#include "writer/batchsql.h"
#include "writer/challanrow.h"
#include "writer/correctionwriter.h"
#include "writer/recordformat.h"
#include "writer/rowreader.h"

namespace amendara::writer {

using platform::db::Statement;

namespace col {
// The columns the deductee records read, of the corrected and of the submitted row.
const ColumnName AddressDeductee("AddressDeductee"), CertNo("CertNo"), ChallanPymtDate("ChallanPymtDate"),
    CHLNSrNo("CHLNSrNo"), ContactDeductee("ContactDeductee"), CountryOfRemit("CountryOfRemit"), DDSrNo("DDSrNo"),
    DedDt("DedDt"), DocAmt("DocAmt"), DocDt("DocDt"), DocNo("DocNo"), EduCess("EduCess"),
    EmailIdDeductee("EmailIdDeductee"), Form15CA("15CA"), GrossAmt("GrossAmt"), GrossingUp("GrossingUp"),
    Is115BAC("Is115BAC"), IsNRI_TCS("IsNRI_TCS"), IsPE_NRI_TCS("IsPE_NRI_TCS"), IsRNRI_TCS("IsRNRI_TCS"),
    IsRPE_NRI_TCS("IsRPE_NRI_TCS"), ItTdsRate("ItTdsRate"), LiableToTds("LiableToTds"), Mode("Mode"),
    NatureOfRemit("NatureOfRemit"), PaidCr("PaidCr"), Pan("Pan"), PanRef("PanRef"), PartyName("PartyName"),
    PartyRef("PartyRef"), PostedTds("PostedTds"), R15CA("R15CA"), RAddressDeductee("RAddressDeductee"),
    RCertNo("RCertNo"), RChallanPymtDate("RChallanPymtDate"), RCHLNSrNo("RCHLNSrNo"),
    RContactDeductee("RContactDeductee"), RCountryOfRemit("RCountryOfRemit"), REmailIdDeductee("REmailIdDeductee"),
    RExcess1cr("RExcess1cr"), RItTdsRate("RItTdsRate"), RLess1Crore("RLess1Crore"), RLiableToTds("RLiableToTds"),
    RMore1Crore("RMore1Crore"), RNatureOfRemit("RNatureOfRemit"), RSection("RSection"), RTINDeductee("RTINDeductee"),
    Section("Section"), SplSection("SplSection"), Status("Status"), SurAmt("SurAmt"), TaxAllot("TaxAllot"),
    TdsAmt("TdsAmt"), TdsRate("TdsRate"), TINDeductee("TINDeductee");
} // namespace col

DeducteeCursor::DeducteeCursor(Statement statement, int rowStart, int rowCount, int subStart, int subCount,
                               int subRowIdColumn_, int updModeColumn_)
    : st(std::move(statement))
    , row(st, rowStart, rowCount)
    , sub(st, subStart, subCount)
    , subRowIdColumn(subRowIdColumn_)
    , updModeColumn(updModeColumn_)
{
}

void DeducteeCursor::start(const QStringList &periods)
{
    st.reset();
    for (int i = 0; i < periods.size(); ++i)
        st.bind(i + 1, periods.at(i));
    valid = false;
}

bool DeducteeCursor::next()
{
    // A corrected row whose key matches more than one submitted row comes back once per match: the first
    // match is its submitted row, the others are skipped.
    const qint64 previous = valid ? rowId : -1;
    do {
        valid = st.next();
        if (!valid)
            return false;
    } while (st.int64(0) == previous);
    rowId = st.int64(0);
    return true;
}

namespace {
// The columns of `table` that the records read, each as ", alias.\"name\"": a row of the statement tables
// holds many more, and every column a query returns costs its decoding on each of a million rows.
QString usedColumns(platform::db::Database &db, const QString &table, QLatin1String alias)
{
    Statement st = db.prepare(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table));
    QString list;
    for (int i = 0; i < st.columnCount(); ++i) {
        const QString name = st.columnName(i);
        if (ColumnName::known(name))
            list += QStringLiteral(", %1.\"%2\"")
                        .arg(alias, QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
    }
    return list;
}
} // namespace

std::unique_ptr<DeducteeCursor> CorrectionWriter::prepareDeductees(const DeducteeSource &source, int periodCount)
{
    const BatchType type = source.type;
    QStringList marks;
    for (int i = 0; i < periodCount; ++i)
        marks << QStringLiteral("?");
    const QString periods = marks.join(QLatin1Char(','));
    if (type == BatchType::C5) {
        // A PAN update is written from the submitted row alone.
        Statement st = m_db.prepare(QStringLiteral("SELECT t.rowid%1 FROM Tran t WHERE t.PartyRef IS NOT NULL AND "
                                                   "t.Period IN (%2) ORDER BY t.DDSrNo, t.rowid")
                                        .arg(usedColumns(m_db, QStringLiteral("Tran"), QLatin1String("t")), periods));
        const int n = st.columnCount() - 1;
        return std::make_unique<DeducteeCursor>(std::move(st), 1, n, 1, n, -1, -1);
    }
    // The submitted row is the row of the same DocNo in the same challan; in C3 a submitted row of the same
    // deductee serial reported in Form 26A ("F") makes the mode "F" (the older layout has no such mode): the two
    // challan texts and the serial are read for the look-up in the reported rows, when there are any.
    const bool withMark = type == BatchType::C3 && !m_older && !source.reported26A.isEmpty();
    const QString reported = withMark ? QStringLiteral(", r.Period, t.Period, r.DDSrNo") : QString();
    Statement st = m_db.prepare(
        QStringLiteral("SELECT r.rowid%1, t.rowid AS SubmittedRowId%2%3 FROM RTran r LEFT JOIN %5 t ON "
                       "t.DocNo = r.DocNo AND CAST(t.Period AS INTEGER) = CAST(r.Period AS "
                       "INTEGER) WHERE r.Period IN (%4) ORDER BY r.DDSrNo, r.rowid")
            .arg(usedColumns(m_db, QStringLiteral("RTran"), QLatin1String("r")),
                 usedColumns(m_db, source.submitted, QLatin1String("t")), reported, periods, source.submitted));
    // Columns: r.rowid, RTran columns, the submitted row's rowid, its columns[, the Form 26A mark].
    const int total = st.columnCount() - (withMark ? 3 : 0);
    int subRowId = -1;
    for (int i = 1; i < total && subRowId < 0; ++i) {
        if (st.columnName(i) == QLatin1String("SubmittedRowId"))
            subRowId = i;
    }
    if (subRowId < 0)
        throw WriteError(QStringLiteral("Error in Database"));
    return std::make_unique<DeducteeCursor>(std::move(st), 1, subRowId - 1, subRowId + 1, total - subRowId - 1,
                                            subRowId, withMark ? total : -1);
}

std::unique_ptr<DeducteeSource> CorrectionWriter::openDeductees(BatchType type)
{
    auto source = std::make_unique<DeducteeSource>();
    source->type = type;
    // The copy of the corrected rows' submitted rows, when it is kept, holds the same rows as the join would
    // find in Tran, close together.
    if (type != BatchType::C5 && submittedTranUsable(m_db))
        source->submitted = submittedTranTable();
    if (type == BatchType::C3 && !m_older) {
        Statement reported = m_db.prepare(
            QStringLiteral("SELECT DDSrNo, Period FROM Tran WHERE UpdMode = %1 AND DDSrNo IS NOT NULL AND Period IS "
                           "NOT NULL")
                .arg(modeSql(CorrectionMode::Reported26A)));
        while (reported.next())
            source->reported26A[reported.int64(0)] << reported.text(1);
    }
    // The forms in which each challan serial is stored ("3", "03"), so that the rows are found by the index.
    Statement st
        = m_db.prepare(type == BatchType::C5 ? QStringLiteral("SELECT DISTINCT Period, CAST(Period AS INTEGER) "
                                                              "FROM Tran WHERE PartyRef IS NOT NULL")
                                             : QStringLiteral("SELECT DISTINCT Period, CAST(Period AS INTEGER) "
                                                              "FROM RTran WHERE Period IS NOT NULL"));
    while (st.next())
        source->periods[st.int64(1)] << st.text(0);
    return source;
}

bool DeducteeSource::reportedIn26A(const DeducteeCursor &cursor) const
{
    const int column = cursor.updModeColumn;
    if (column < 0 || cursor.st.isNull(column + 2))
        return false;
    const auto found = reported26A.constFind(cursor.st.int64(column + 2));
    if (found == reported26A.cend())
        return false;
    for (const int period : { column, column + 1 }) {
        if (!cursor.st.isNull(period) && found->contains(cursor.st.text(period)))
            return true;
    }
    return false;
}

DeducteeCursor *CorrectionWriter::deducteesOf(DeducteeSource &source, qint64 serial)
{
    const QStringList periods = source.periods.value(serial);
    if (periods.isEmpty())
        return nullptr;
    std::unique_ptr<DeducteeCursor> &cursor = periods.size() == 1 ? source.single : source.multi;
    if (!cursor || (periods.size() > 1 && cursor->periodCount != periods.size())) {
        cursor = prepareDeductees(source, int(periods.size()));
        cursor->periodCount = int(periods.size());
    }
    cursor->start(periods);
    return cursor.get();
}

namespace {
// What one deductee correction changes in its challan's deductee totals: a corrected row its change against
// the submitted row (a corrected amount left empty keeps the submitted one), an added row its amount, a
// deleted row minus the submitted amount.
void addNetChange(NetChange &net, const RowReader &row, const RowReader &sub)
{
    const CorrectionMode mode = modeFromStored(row.isNull(col::Mode) ? QString() : row.text(col::Mode));
    auto change = [&](const ColumnName &column) {
        switch (mode) {
        case CorrectionMode::Updated:
            return (row.isEmptyCorrection(column) ? sub.currency(column) : row.currency(column)) - sub.currency(column);
        case CorrectionMode::Added:
            return row.currency(column);
        case CorrectionMode::Deleted:
            return -sub.currency(column);
        default:
            return Currency();
        }
    };
    net.taxAllot += change(col::TaxAllot);
    net.grossAmt += change(col::GrossAmt);
    net.surAmt += change(col::SurAmt);
    net.eduCess += change(col::EduCess);
}
} // namespace

void CorrectionWriter::writeDeductees(DeducteeSource &source, BatchType type, const ChallanRow &challan,
                                      RecordList &lines, NetChange &net)
{
    DeducteeCursor *cursor = deducteesOf(source, challan.serial);
    if (!cursor)
        return;
    bool flag115BAC = false; // once set by a C3 row of this challan, later rows close one more field
    RecordBuilder record;
    while (cursor->next()) {
        // A corrected row needs its submitted row; without it the record would be wrong, so nothing is written.
        if (cursor->subRowIdColumn >= 0 && cursor->st.isNull(cursor->subRowIdColumn)) {
            throw WriteError(QStringLiteral("Error in Database\n\nThe deductee row with DocNo %1 of challan %2 has no "
                                            "submitted row. The correction file was not created.")
                                 .arg(cursor->row.text(col::DocNo), challan.period));
        }
        const bool reportedIn26A = source.reportedIn26A(*cursor);
        deducteeRecord(record, type, challan.serial, cursor->row, cursor->sub, reportedIn26A, flag115BAC);
        lines.append(record.text());
        if (type != BatchType::C5)
            addNetChange(net, cursor->row, cursor->sub);
    }
}

namespace {
// The value in force: the corrected value when the row has one (an empty correction keeps the submitted
// value), else the submitted value; the text of the current row, as RowReader::text gives it.
const QString &cs(const RowReader &row, const RowReader &sub, const ColumnName &column)
{
    return row.isEmptyCorrection(column) ? sub.text(column) : row.text(column);
}
const QString &cs(const RowReader &row, const ColumnName &rowColumn, const RowReader &sub, const ColumnName &subColumn)
{
    return row.isEmptyCorrection(rowColumn) ? sub.text(subColumn) : row.text(rowColumn);
}
// An amount in force, as its field is written (to whole paise); nothing when neither row has one.
std::optional<Currency> csCurrency(const RowReader &row, const RowReader &sub, const ColumnName &column)
{
    if (!row.isEmptyCorrection(column))
        return row.currency(column).roundHalfAwayFromZero(2);
    if (!sub.isNull(column))
        return sub.currency(column).roundHalfAwayFromZero(2);
    return std::nullopt;
}
// An amount of one row; nothing when it has none.
std::optional<Currency> amountOf(const RowReader &r, const ColumnName &column)
{
    return r.isNull(column) ? std::nullopt : std::optional<Currency>(r.currency(column));
}
QString amountOrEmpty(const RowReader &r, const ColumnName &column)
{
    return r.isNull(column) ? QString() : formatAmount(r.currency(column));
}
QDate csDate(const RowReader &row, const RowReader &sub, const ColumnName &column)
{
    return row.isEmptyCorrection(column) ? sub.date(column) : row.date(column);
}

// The words a PAN field holds when the deductee has no PAN to give.
bool isPanPlaceholder(const QString &pan)
{
    return pan == QLatin1String("PANINVALID") || pan == QLatin1String("PANAPPLIED")
        || pan == QLatin1String("PANNOTAVBL");
}

// The name loses trailing line breaks and tabs; a blank or too short name gives way to the submitted one.
QString deducteeName(const QString &value, const QString &submitted)
{
    if (platform::vbTrimmed(value).isEmpty() || value.size() <= 2)
        return submitted;
    QString name = value;
    while (
        !name.isEmpty()
        && (name.endsWith(QLatin1Char('\r')) || name.endsWith(QLatin1Char('\n')) || name.endsWith(QLatin1Char('\t'))))
        name.chop(1);
    return name;
}
} // namespace

void CorrectionWriter::deducteeRecord(RecordBuilder &r, BatchType type, qint64 serial, const RowReader &row,
                                      const RowReader &sub, bool reportedIn26A, bool &flag115BAC)
{
    const bool c3 = type == BatchType::C3, c5 = type == BatchType::C5, c9 = type == BatchType::C9;
    const QString &form = m_ctx.formNo;
    const bool f24Q = form == QLatin1String("24Q"), f26Q = form == QLatin1String("26Q"),
               f27Q = form == QLatin1String("27Q"), f27EQ = form == QLatin1String("27EQ");
    // A PAN update has no mode.
    const QString mode = c5 || row.isNull(col::Mode) ? QString() : row.text(col::Mode);
    const CorrectionMode modeKind = modeFromStored(mode);
    const bool added = modeKind == CorrectionMode::Added, deleted = modeKind == CorrectionMode::Deleted;
    const bool hasMode = added || deleted || modeKind == CorrectionMode::Updated;
    const QString &rowPan = row.text(col::Pan);
    const bool panMissing = row.isNull(col::Pan) || rowPan == QLatin1String("PANNOTAVBL");

    if (c3)
        ++m_summary.noPersonC3;
    else if (c5)
        ++m_summary.noPersonC5;
    else
        ++m_summary.noPersonC9;
    ++m_lineNo;

    r.start(m_lineNo, QStringLiteral("DD"));
    r.add(m_batchNo).add(serial).add(row.text(col::DDSrNo)); // 3-5
    if (c5) // 6
        r.carets(1);
    else if (c9)
        r.add("O");
    else
        r.add(reportedIn26A ? modeLetter(CorrectionMode::Reported26A)
                            : (deleted ? modeLetter(CorrectionMode::Updated) : mode));
    // 7: employee serial number (Form 24Q)
    QString field;
    if (f24Q && !c5 && m_older) {
        // The corrected serial when it is set and not 0, else the submitted one when that is not 0.
        if (!row.isNull(col::TdsRate) && row.real(col::TdsRate) != 0)
            field = row.text(col::TdsRate);
        else if (!sub.isNull(col::TdsRate) && sub.real(col::TdsRate) != 0)
            field = sub.text(col::TdsRate);
    } else if (f24Q && !c5 && !deleted) {
        const bool fromRow = !row.isNull(col::TdsRate);
        if (fromRow || !sub.isNull(col::TdsRate)) {
            const double v = fromRow ? row.real(col::TdsRate) : sub.real(col::TdsRate);
            if (v != 0)
                field = fromRow ? row.text(col::TdsRate) : sub.text(col::TdsRate);
        }
    }
    r.add(field);
    r.add(!f24Q && !c5 ? cs(row, sub, col::Status) : QString()); // 8
    // 9: last PAN; the PAN as corrected on the PAN screen counts when it is a whole PAN
    QString lastPan = sub.text(col::Pan);
    if (c3) {
        const QString &partyRef = sub.text(col::PartyRef);
        if (!sub.isNull(col::PartyRef) && partyRef.size() == 10)
            lastPan = partyRef;
    }
    r.add(added || c5 ? QString() : lastPan);
    r.add(c5 ? row.text(col::PartyRef) : (row.isNull(col::Pan) ? lastPan : rowPan)); // 10
    r.add(added || c5 ? QString() : sub.text(col::PanRef)); // 11
    if (c5) { // 12
        r.carets(1);
    } else if (deleted) {
        // The older layout names a missing PAN here for a deleted row.
        const QString &subPan = sub.text(col::Pan);
        r.add(m_older && isPanPlaceholder(subPan) ? subPan : sub.text(col::PanRef));
    } else {
        r.add(cs(row, sub, col::PanRef));
    }
    r.add(c5 ? QString() : deducteeName(cs(row, sub, col::PartyName), sub.text(col::PartyName))); // 13
    // 14-17: tax deducted
    Currency total;
    if (c5) {
        r.carets(4);
    } else {
        for (const ColumnName *column : { &col::GrossAmt, &col::SurAmt, &col::EduCess }) {
            const std::optional<Currency> amount = csCurrency(row, sub, *column);
            total += amount.value_or(Currency());
            r.amount(amount);
        }
        r.amount(total);
    }
    r.amount(added || c9 ? std::nullopt : amountOf(sub, col::TdsAmt)); // 18
    r.amount(c5 ? std::nullopt : csCurrency(row, sub, col::TaxAllot)); // 19
    r.amount(added ? std::nullopt : amountOf(sub, col::TaxAllot)); // 20
    r.amount(f27EQ && !c5 ? csCurrency(row, sub, col::PostedTds) : std::nullopt); // 21
    const std::optional<Currency> paid = c5 ? std::nullopt : csCurrency(row, sub, col::DocAmt);
    r.amount(paid); // 22
    r.date(c5 ? QDate() : csDate(row, sub, col::DocDt)); // 23
    // 24: date of deduction
    if (deleted || total.isZero() || c5)
        r.date(f27Q && panMissing && !m_older ? sub.date(col::DedDt) : QDate());
    else
        r.date(csDate(row, sub, col::DedDt));
    r.add(f24Q && !c5 ? m_challanDate : QString()); // 25
    if (!f24Q && !c5 && (!row.isNull(col::TdsRate) || !sub.isNull(col::TdsRate))) // 26
        r.rate(row.isNull(col::TdsRate) ? sub.real(col::TdsRate) : row.real(col::TdsRate));
    else
        r.carets(1);
    // 27: grossing-up indicator (Form 27Q)
    field.clear();
    if (f27Q && m_older) {
        if (!deleted && !c5)
            field = row.isNull(col::GrossingUp) ? sub.text(col::GrossingUp) : row.text(col::GrossingUp);
    } else if (f27Q) {
        if (deleted || c5 || m_year >= 2013)
            field = m_quarter == 3 ? row.text(col::GrossingUp) : QString();
        else
            field = cs(row, sub, col::GrossingUp);
    }
    r.add(field);
    r.add(deleted || c5 || f24Q || m_year >= 2013 ? QString() // 28
                                                  : QString(row.text(col::PaidCr) == QLatin1String("Y") ? "Y" : "N"));
    r.carets(1); // 29
    // 30: reason for lower or no deduction
    field.clear();
    if (!c5) {
        if (!row.isNull(col::SplSection)) {
            field = row.text(col::SplSection);
            if (platform::vbTrim(field).toUpper() == QLatin1String("NONE"))
                field.clear();
        } else {
            field = sub.text(col::SplSection);
            if (field == QLatin1String("L"))
                field.clear();
        }
    }
    r.add(field);
    if (c3) {
        m_summary.tdsAmtC3 += total;
        if (!deleted)
            m_summary.grossAmtC3 += paid.value_or(Currency());
    } else if (c9) {
        m_summary.tdsAmtC9 += total;
        if (!deleted)
            m_summary.grossAmtC9 += paid.value_or(Currency());
    }
    if (m_older) {
        r.carets(17); // 31-47
        return;
    }
    // 31, 32: non-resident flags (Form 27EQ from 2017-18)
    if (f27EQ && m_year >= 2017 && !c5) {
        const bool submitted = deleted && c3;
        r.add(submitted ? sub.text(col::IsNRI_TCS) : row.text(col::IsRNRI_TCS));
        r.add(submitted ? sub.text(col::IsPE_NRI_TCS) : row.text(col::IsRPE_NRI_TCS));
    } else {
        r.carets(2);
    }
    if (m_year < 2013) {
        r.carets(6); // 33-38
    } else {
        // 33: section code
        field.clear();
        if (!c5) {
            field = row.isNull(col::RSection) ? sub.text(col::Section) : row.text(col::RSection);
            if (f27EQ && field.size() == 3)
                field = field.mid(2, 1);
        }
        r.add(field);
        // 34: certificate number
        field.clear();
        if (!c5) {
            if (deleted && c3)
                field = sub.text(col::CertNo);
            else if (!row.isNull(col::RCertNo))
                field = row.text(col::RCertNo);
            else if (row.isNull(col::SplSection))
                field = sub.text(col::CertNo);
        }
        r.add(field);

        // Segment A: remittance (27Q) and collection (27EQ) fields 35-38, contact fields of 27Q
        if (f27Q) {
            if (c5) {
                r.carets(4);
            } else {
                r.add(cs(row, col::RItTdsRate, sub, col::ItTdsRate));
                r.add(row.isNull(col::RNatureOfRemit) ? sub.text(col::NatureOfRemit)
                                                      : formatNatureCode(row.text(col::RNatureOfRemit)));
                r.add(cs(row, col::R15CA, sub, col::Form15CA));
                r.add(formatCountryCode(cs(row, col::RCountryOfRemit, sub, col::CountryOfRemit)));
            }
            if (hasMode) {
                r.add(cs(row, col::REmailIdDeductee, sub, col::EmailIdDeductee));
                const QString &contact = cs(row, col::RContactDeductee, sub, col::ContactDeductee);
                r.add(contact == QLatin1String("0") ? QString() : contact);
                r.add(cs(row, col::RAddressDeductee, sub, col::AddressDeductee));
                r.add(cs(row, col::RTINDeductee, sub, col::TINDeductee));
                r.carets(6); // 43-48
                if (m_ctx.paramYear >= QLatin1String("2023-2024")) {
                    const QString &flag = sub.text(col::Is115BAC);
                    r.opened(flag.isEmpty() || flag == QLatin1String("N") ? QStringLiteral("N") : flag); // 49
                }
            } else {
                r.carets(6); // 39-44
            }
        } else {
            if (f27EQ) {
                const QString liable = c5 ? QString() : cs(row, col::RLiableToTds, sub, col::LiableToTds);
                r.add(liable);
                if (liable == QLatin1String("Y")) {
                    r.add(c5 ? QString() : cs(row, col::RCHLNSrNo, sub, col::CHLNSrNo));
                    r.add(c5 ? QString()
                             : formatDate(row.isNull(col::RChallanPymtDate) ? sub.date(col::ChallanPymtDate)
                                                                            : row.date(col::RChallanPymtDate)));
                } else {
                    r.carets(2);
                }
                r.carets(1); // 38
            } else {
                r.carets(4); // 35-38
            }
            if (f26Q && c5)
                r.carets(6); // 39-44
        }
    }

    // Segment B: the cash-withdrawal amounts of Forms 26Q and 27Q from 2019-20 (quarters 2-4) and the closing
    // runs of empty fields.
    const bool oneCrore = (f27Q || f26Q) && m_year >= 2019 && m_quarter >= 2;
    auto plainAmount = [&](const ColumnName &column) { return amountOrEmpty(row, column); };
    // Form 27Q writes the amounts below and above one crore in full only for section 4NF.
    auto sectionAmount = [&](const ColumnName &column) {
        if (row.text(col::RSection) == QLatin1String("4NF"))
            return plainAmount(column);
        const Currency v = row.currency(column);
        return v.isZero() ? QString() : shortAmountText(v);
    };
    if (f27Q && m_ctx.finYearCode >= QLatin1String("201617")) {
        if (oneCrore) {
            if (c5) {
                r.carets(9);
            } else {
                const QString excess = plainAmount(col::RExcess1cr);
                if (!excess.isEmpty())
                    r.carets(4).opened(excess);
                else
                    r.carets(3);
                if (!row.isNull(col::RLess1Crore))
                    r.carets(5).opened(sectionAmount(col::RLess1Crore));
                else if (!(added && !panMissing))
                    r.carets(1);
                r.carets(1);
                if (!row.isNull(col::RMore1Crore))
                    r.opened(sectionAmount(col::RMore1Crore));
                if (added && rowPan != QLatin1String("PANNOTAVBL"))
                    r.carets(1);
            }
        } else {
            if (!hasMode)
                r.carets(9);
            r.carets(c5 ? 6 : 5);
        }
    } else if (oneCrore) {
        if (c5) {
            r.carets(9);
        } else {
            r.carets(4).opened(plainAmount(col::RExcess1cr));
            r.carets(1).opened(plainAmount(col::RLess1Crore));
            r.carets(1).opened(plainAmount(col::RMore1Crore));
            r.carets(9);
        }
    } else {
        r.carets(9);
        if ((f27Q || f27EQ) && m_ctx.paramYear >= QLatin1String("2023-2024")) {
            if (c3) {
                r.carets(1).opened(QStringLiteral("N")).carets(4);
                flag115BAC = true;
            } else {
                r.carets(6);
            }
            if (flag115BAC)
                r.carets(1);
        } else {
            r.carets(6);
        }
    }
}

} // namespace amendara::writer
