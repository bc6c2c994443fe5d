#include "main/statementstore.h"

#include "platform/text.h"

#include <QDate>
#include <QVarLengthArray>
#include <array>
#include <bitset>
#include <stdexcept>

namespace amendara {

using platform::Currency;
using platform::db::Database;
using platform::db::Statement;
using platform::db::Transaction;

namespace {

QString quoted(const char *column)
{
    // Registry names are fixed in code; some begin with a digit ("15CA", "80C") and need quoting.
    return u'"' + QLatin1String(column) + u'"';
}

// The value of column `i` typed by the field. An empty text in a column of another type holds no value of that
// type: it reads as the empty text, which a correction counts as "as submitted".
QVariant readValue(const Statement &st, int i, fields::Type type)
{
    if (st.isNull(i))
        return QVariant();
    if (type != fields::Type::Text && st.type(i) == Statement::Type::Text && st.bytes(i) == 0)
        return QString(QLatin1String(""));
    switch (type) {
    case fields::Type::Currency:
        return QVariant::fromValue(st.currency(i));
    case fields::Type::Date:
        return st.date(i);
    case fields::Type::Rate:
        return st.real(i);
    case fields::Type::Integer:
        return st.int64(i);
    case fields::Type::Text:
        break;
    }
    return st.text(i);
}

// Binds a record value by the field's type; a text is read the way the box would give it.
void bindValue(Statement &st, int index, const QVariant &value, fields::Type type)
{
    if (value.isNull() || !value.isValid()) {
        st.bind(index, platform::db::Null {});
        return;
    }
    const bool isText = value.typeId() == QMetaType::QString;
    switch (type) {
    case fields::Type::Currency:
        if (value.metaType() == QMetaType::fromType<Currency>())
            st.bind(index, value.value<Currency>());
        else if (isText)
            st.bind(index, Currency::parse(value.toString()));
        else
            st.bind(index, Currency::fromRaw(qRound64(value.toDouble() * Currency::Scale)));
        return;
    case fields::Type::Date:
        st.bind(index, isText ? platform::parseDayFirst(value.toString()) : value.toDate());
        return;
    case fields::Type::Rate:
        st.bind(index, isText ? platform::vbVal(value.toString()) : value.toDouble());
        return;
    case fields::Type::Integer:
        st.bind(index, isText ? platform::leadingNumber(value.toString()) : value.toLongLong());
        return;
    case fields::Type::Text:
        break;
    }
    if (isText) {
        // Bound from the record's own text, without a copy; a null text is Null.
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull())
            st.bind(index, platform::db::Null {});
        else
            st.bindText(index, text);
        return;
    }
    st.bind(index, value.toString());
}

constexpr fields::Table kTables[]
    = { fields::Table::Deductor, fields::Table::Challan, fields::Table::Deductee, fields::Table::Salary };

// The first field of each key of a table (a key may be registered for more than one layout); nullptr for a key the
// table does not have.
const fields::Field *anyField(fields::Table table, QStringView key)
{
    const int number = fields::keyNumber(table, key);
    return number < 0 ? nullptr : &fields::firstField(table, number);
}

// The keys of each table whose corrected column is the table's mode column, which a save writes from the record's
// mode rather than from a value.
const std::bitset<fields::MaxKeys> &modeKeys(fields::Table table)
{
    static const auto keys = [] {
        std::array<std::bitset<fields::MaxKeys>, std::size(kTables)> all;
        for (fields::Table t : kTables) {
            const char *mode = fields::tableInfo(t).modeColumn;
            for (int number = 0; mode && number < fields::keyCount(t); ++number) {
                const char *column = fields::firstField(t, number).corrected;
                all[size_t(t)][size_t(number)] = column && qstrcmp(column, mode) == 0;
            }
        }
        return all;
    }();
    return keys[size_t(table)];
}

// Every registered column of one side of a table, once each (a key registered for two layouts is read once).
struct SideColumns
{
    QList<const fields::Field *> fields;
    QList<int> numbers; // the fields' key numbers
    QString select; // "rowid, col1, col2 ..."
};

SideColumns columnsOfSide(fields::Table table, bool corrected)
{
    SideColumns out;
    QStringList cols { QStringLiteral("rowid") };
    std::bitset<fields::MaxKeys> seen;
    for (const fields::Field &f : fields::tableInfo(table).fields) {
        const char *column = corrected ? f.corrected : f.submitted;
        const int number = fields::keyNumber(table, QLatin1StringView(f.key));
        if (!column || seen[size_t(number)])
            continue;
        seen[size_t(number)] = true;
        out.fields << &f;
        out.numbers << number;
        cols << quoted(column);
    }
    out.select = cols.join(u',');
    return out;
}

// The columns of each side of each table, built once for the whole run.
const SideColumns &sideColumns(fields::Table table, bool corrected)
{
    static const auto sides = [] {
        std::array<std::array<SideColumns, 2>, std::size(kTables)> all;
        for (fields::Table t : kTables)
            all[size_t(t)] = { columnsOfSide(t, false), columnsOfSide(t, true) };
        return all;
    }();
    return sides[size_t(table)][corrected ? 1 : 0];
}

// Reads the current row of `st` (rowid at `rowIdColumn`, then the side's columns) into the record.
void fill(CorrectionRecord &record, const Statement &st, const SideColumns &side, bool corrected, int rowIdColumn = 0)
{
    for (qsizetype i = 0; i < side.fields.size(); ++i) {
        QVariant v = readValue(st, rowIdColumn + 1 + int(i), side.fields.at(i)->type);
        if (corrected)
            record.setCorrectedAt(side.numbers.at(i), std::move(v));
        else
            record.setSubmittedAt(side.numbers.at(i), std::move(v));
    }
}

} // namespace

bool ChangeCounts::anyCorrection() const
{
    return challansModified || challansAdded || deducteesAdded || deducteesModified || deducteesDeleted
        || reasonsModified || pansModified;
}

StatementStore::StatementStore(Database &db, const StatementKind &kind)
    : m_db(db)
    , m_kind(kind)
{
}

StatementStore::Batch::Batch(StatementStore &store)
    : m_transaction(store.m_db)
{
}

void StatementStore::Batch::commit()
{
    m_transaction.commit();
}

// --- Rows in force ------------------------------------------------------------------------------------------

std::optional<CorrectionRecord> StatementStore::deductor()
{
    CorrectionRecord record(fields::Table::Deductor);
    const auto read = [&](bool corrected) {
        const SideColumns &side = sideColumns(fields::Table::Deductor, corrected);
        const char *table = corrected ? "RParameter" : "Parameter";
        Statement st = m_db.prepare(
            QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid LIMIT 1").arg(side.select, QLatin1String(table)));
        if (!st.next())
            return false;
        fill(record, st, side, corrected);
        (corrected ? record.correctedRowId : record.submittedRowId) = st.int64(0);
        return true;
    };
    record.hasSubmittedRow = read(false);
    record.hasCorrectedRow = read(true);
    if (!record.hasSubmittedRow && !record.hasCorrectedRow)
        return std::nullopt;
    return record;
}

DeductorCategory StatementStore::deductorCategory()
{
    const auto firstStatus = [this](const char *table) -> std::optional<QString> {
        Statement st
            = m_db.prepare(QStringLiteral("SELECT Status FROM %1 ORDER BY rowid LIMIT 1").arg(QLatin1String(table)));
        if (!st.next())
            return std::nullopt;
        return st.text(0);
    };
    DeductorCategory category;
    category.submitted = firstStatus("Parameter");
    category.corrected = firstStatus("RParameter");
    return category;
}

std::optional<CorrectionRecord> StatementStore::challan(const QString &period)
{
    CorrectionRecord record(fields::Table::Challan);
    const SideColumns &sub = sideColumns(fields::Table::Challan, false);
    static const QString submittedQuery
        = QStringLiteral("SELECT %1 FROM Challan WHERE Period = ? ORDER BY rowid LIMIT 1").arg(sub.select);
    platform::db::ReusedStatement reusedSubmitted = m_db.reuse(submittedQuery);
    Statement &s = *reusedSubmitted;
    s.bind(1, period);
    if (s.next()) {
        record.hasSubmittedRow = true;
        record.submittedRowId = s.int64(0);
        fill(record, s, sub, false);
    }
    const SideColumns &cor = sideColumns(fields::Table::Challan, true);
    static const QString correctedQuery
        = QStringLiteral("SELECT %1, zEzaMode FROM RChallan WHERE Period = ? ORDER BY rowid LIMIT 1").arg(cor.select);
    platform::db::ReusedStatement reusedCorrected = m_db.reuse(correctedQuery);
    Statement &c = *reusedCorrected;
    c.bind(1, period);
    if (c.next()) {
        record.hasCorrectedRow = true;
        record.correctedRowId = c.int64(0);
        fill(record, c, cor, true);
        record.mode = modeFromStored(c.value(c.columnCount() - 1));
    }
    if (!record.hasSubmittedRow && !record.hasCorrectedRow)
        return std::nullopt;
    return record;
}

namespace {

Currency amountInForce(const CorrectionRecord &record, const char *key)
{
    const QVariant value = record.inForce(QLatin1StringView(key));
    return value.metaType() == QMetaType::fromType<Currency>() ? value.value<Currency>() : Currency();
}

} // namespace

Currency challanDeposit(const CorrectionRecord &challan)
{
    Currency deposit;
    for (const char *term : { "TdsAmt", "TdsSur", "EduCess", "TdsInt", "TdsOth" })
        deposit += amountInForce(challan, term);
    return deposit;
}

Currency challanAllocatable(const CorrectionRecord &challan)
{
    return challanDeposit(challan) - amountInForce(challan, "IntAllot") - amountInForce(challan, "OthsAllot");
}

QList<CorrectionRecord> StatementStore::challans()
{
    const SideColumns &sub = sideColumns(fields::Table::Challan, false);
    const SideColumns &cor = sideColumns(fields::Table::Challan, true);
    QStringList columns;
    for (const QString &column : sub.select.split(u','))
        columns << QStringLiteral("a.") + column;
    for (const QString &column : cor.select.split(u','))
        columns << QStringLiteral("b.") + column;
    Statement st = m_db.prepare(QStringLiteral("SELECT %1 FROM Challan a LEFT JOIN RChallan b"
                                               " ON b.rowid = (SELECT min(rowid) FROM RChallan WHERE Period = a.Period)"
                                               " ORDER BY CAST(a.Period AS INTEGER), a.rowid")
                                    .arg(columns.join(u',')));
    const int corrected = int(sub.fields.size()) + 1; // the corrected side's rowid
    QList<CorrectionRecord> records;
    while (st.next()) {
        CorrectionRecord record(fields::Table::Challan);
        record.hasSubmittedRow = true;
        record.submittedRowId = st.int64(0);
        fill(record, st, sub, false);
        if (!st.isNull(corrected)) {
            record.hasCorrectedRow = true;
            record.correctedRowId = st.int64(corrected);
            fill(record, st, cor, true, corrected);
            record.mode = modeFromStored(record.corrected(QLatin1StringView("zEzaMode")));
        }
        records << record;
    }
    return records;
}

std::optional<Currency> StatementStore::challanAllocatableAmount(const QString &period)
{
    const std::optional<CorrectionRecord> record = challan(period);
    if (!record || !record->hasSubmittedRow)
        return std::nullopt;
    return challanAllocatable(*record);
}

std::optional<CorrectionRecord> StatementStore::deductee(qint64 tranRowId)
{
    CorrectionRecord record(fields::Table::Deductee);
    const SideColumns &sub = sideColumns(fields::Table::Deductee, false);
    static const QString submittedQuery = QStringLiteral("SELECT %1 FROM Tran WHERE rowid = ?").arg(sub.select);
    platform::db::ReusedStatement reusedSubmitted = m_db.reuse(submittedQuery);
    Statement &s = *reusedSubmitted;
    s.bind(1, tranRowId);
    if (!s.next())
        return std::nullopt;
    record.hasSubmittedRow = true;
    record.submittedRowId = tranRowId;
    fill(record, s, sub, false);

    const SideColumns &cor = sideColumns(fields::Table::Deductee, true);
    static const QString correctedQuery
        = QStringLiteral("SELECT %1 FROM RTran WHERE Period = ? AND DDSrNo = ? ORDER BY rowid LIMIT 1").arg(cor.select);
    platform::db::ReusedStatement reusedCorrected = m_db.reuse(correctedQuery);
    Statement &c = *reusedCorrected;
    c.bind(1, record.submitted(QLatin1StringView("Period")));
    c.bind(2, record.submitted(QLatin1StringView("DDSrNo")));
    if (c.next()) {
        record.hasCorrectedRow = true;
        record.correctedRowId = c.int64(0);
        fill(record, c, cor, true);
        record.mode = modeFromStored(record.corrected(QLatin1StringView("Mode")));
    }
    if (record.mode == CorrectionMode::Added) {
        // An added row has no submitted values; its Tran row only holds its place in the challan.
        const QVariant period = record.submitted(QLatin1StringView("Period"));
        const QVariant serial = record.submitted(QLatin1StringView("DDSrNo"));
        const QVariant docNo = record.submitted(QLatin1StringView("DocNo"));
        record.clearSubmitted();
        record.setSubmitted(QLatin1StringView("Period"), period);
        record.setSubmitted(QLatin1StringView("DDSrNo"), serial);
        record.setSubmitted(QLatin1StringView("DocNo"), docNo);
    }
    return record;
}

std::optional<CorrectionRecord> StatementStore::salary(qint64 salRecNo)
{
    CorrectionRecord record(fields::Table::Salary);
    const SideColumns &side = sideColumns(fields::Table::Salary, false);
    // Columns a statement year does not have are left out, so an older database reads too.
    const QStringList present = m_db.columns(QStringLiteral("Salary"));
    SideColumns have;
    QStringList cols { QStringLiteral("rowid") };
    for (qsizetype i = 0; i < side.fields.size(); ++i) {
        const fields::Field *f = side.fields.at(i);
        if (present.contains(QLatin1String(f->submitted), Qt::CaseInsensitive)) {
            have.fields << f;
            have.numbers << side.numbers.at(i);
            cols << quoted(f->submitted);
        }
    }
    have.select = cols.join(u',');
    Statement st = m_db.prepare(
        QStringLiteral("SELECT %1 FROM Salary WHERE SalRecNo = ? ORDER BY rowid LIMIT 1").arg(have.select));
    st.bind(1, salRecNo);
    if (!st.next())
        return std::nullopt;
    record.hasSubmittedRow = true;
    record.submittedRowId = st.int64(0);
    fill(record, st, have, false);
    record.mode = modeFromStored(record.submitted(QLatin1StringView("Mode")));
    return record;
}

// --- Change counts ------------------------------------------------------------------------------------------

ChangeCounts StatementStore::changeCounts()
{
    ChangeCounts n;
    try {
        n.deductorModified = m_db.prepare(QStringLiteral("SELECT 1 FROM RParameter LIMIT 1")).next();
        const QString added = modeSql(CorrectionMode::Added), deleted = modeSql(CorrectionMode::Deleted);
        Statement challans
            = m_db.prepare(QStringLiteral("SELECT coalesce(sum(zEzaMode = %1), 0), coalesce(sum(zEzaMode = %2), 0) "
                                          "FROM RChallan")
                               .arg(modeSql(CorrectionMode::Modified), added));
        challans.next();
        n.challansModified = challans.int64(0);
        n.challansAdded = challans.int64(1);
        // One group per stored mode, read in the order of the index on (Mode, SplSection) without a sort.
        Statement deductees
            = m_db.prepare(QStringLiteral("SELECT Mode, count(*), count(SplSection) FROM RTran GROUP BY Mode"));
        while (deductees.next()) {
            switch (modeFromStored(deductees.value(0))) {
            case CorrectionMode::Added:
                n.deducteesAdded = deductees.int64(1);
                break;
            case CorrectionMode::Updated:
                n.deducteesModified = deductees.int64(1);
                n.reasonsModified = deductees.int64(2);
                break;
            case CorrectionMode::Deleted:
                n.deducteesDeleted = deductees.int64(1);
                break;
            default:
                break;
            }
        }
        n.pansModified
            = m_db.scalar(QStringLiteral("SELECT count(*) FROM Tran WHERE PartyRef IS NOT NULL")).toLongLong();
        // Each from its index: the few marked salary records, not the whole table.
        n.salaryPansModified
            = m_db.scalar(QStringLiteral("SELECT count(*) FROM Salary WHERE NewPAN IS NOT NULL")).toLongLong();
        Statement salary
            = m_db.prepare(QStringLiteral("SELECT Mode, count(*) FROM Salary WHERE Mode IN (%1, %2) GROUP BY Mode")
                               .arg(added, deleted));
        while (salary.next()) {
            if (modeFromStored(salary.value(0)) == CorrectionMode::Added)
                n.salaryAdded = salary.int64(1);
            else
                n.salaryDeleted = salary.int64(1);
        }
    } catch (const platform::db::Error &) {
        n.complete = false;
    }
    return n;
}

// --- Pages of deductee rows ---------------------------------------------------------------------------------

qint64 StatementStore::deducteeCount(const QString &period)
{
    return m_db.scalar(QStringLiteral("SELECT count(*) FROM Tran WHERE Period = ?"), period).toLongLong();
}

QList<DeducteeKey> StatementStore::deducteePageStarts(const QString &period, int pageSize)
{
    if (pageSize <= 0)
        throw std::invalid_argument("page size must be positive");
    QList<DeducteeKey> starts { DeducteeKey::first() };
    Statement st
        = m_db.prepare(QStringLiteral("SELECT rowid, DDSrNo FROM Tran WHERE Period = ? ORDER BY DDSrNo, rowid"));
    st.bind(1, period);
    qint64 n = 0;
    while (st.next()) {
        if (++n % pageSize == 0)
            starts << keyOf(st);
    }
    // A last key that ends the challan opens no page.
    if (n > 0 && n % pageSize == 0)
        starts.removeLast();
    return starts;
}

namespace {

// "rowid, DDSrNo" and the registered Tran columns named, quoted, for a list query.
QString deducteeListColumns(const QStringList &columns)
{
    QStringList cols { QStringLiteral("rowid"), QStringLiteral("DDSrNo") };
    for (const QString &c : columns) {
        if (!anyField(fields::Table::Deductee, c))
            throw std::invalid_argument("not a registered deductee column");
        cols << u'"' + c + u'"';
    }
    return cols.join(u',');
}

} // namespace

platform::db::Statement StatementStore::deducteePage(const QString &period, const DeducteeKey &after, int limit,
                                                     const QStringList &columns)
{
    const QString cols = deducteeListColumns(columns);
    QString where = QStringLiteral("Period = ?1");
    if (!after.start) {
        // Rows after the key in the order (DDSrNo, rowid); Null serials come first. "DDSrNo >= ?2" lets the
        // challan's index seek to the key rather than step over every row before it.
        where += after.ddSrNo ? QStringLiteral(" AND DDSrNo >= ?2 AND (DDSrNo > ?2 OR rowid > ?3)")
                              : QStringLiteral(" AND (DDSrNo IS NOT NULL OR rowid > ?3)");
    }
    Statement st
        = m_db.prepare(QStringLiteral("SELECT %1 FROM Tran WHERE %2 ORDER BY DDSrNo, rowid LIMIT ?4").arg(cols, where));
    st.bind(1, period);
    if (!after.start) {
        if (after.ddSrNo)
            st.bind(2, *after.ddSrNo);
        st.bind(3, after.rowId);
    }
    st.bind(4, qint64(limit));
    return st;
}

platform::db::Statement StatementStore::deducteeRowQuery(const QStringList &columns)
{
    return m_db.prepare(QStringLiteral("SELECT %1 FROM Tran WHERE rowid = ?1").arg(deducteeListColumns(columns)));
}

std::optional<DeducteeKey> StatementStore::deducteeKey(const QString &period, qint64 tranRowId)
{
    Statement st = m_db.prepare(QStringLiteral("SELECT rowid, DDSrNo FROM Tran WHERE rowid = ?1 AND Period = ?2"));
    st.bind(1, tranRowId);
    st.bind(2, period);
    if (!st.next())
        return std::nullopt;
    return keyOf(st);
}

qint64 StatementStore::deducteePosition(const QString &period, const DeducteeKey &key)
{
    if (key.start)
        return 0;
    // Three counts that each read one range of the challan's index: the Null serials, the smaller serials, and
    // the rows of the same serial with a smaller rowid.
    Statement st = m_db.prepare(QStringLiteral(
        "SELECT (SELECT count(*) FROM Tran WHERE Period = ?1 AND DDSrNo IS NULL AND (?2 IS NOT NULL OR rowid < ?3))"
        " + (SELECT count(*) FROM Tran WHERE Period = ?1 AND DDSrNo < ?2)"
        " + (SELECT count(*) FROM Tran WHERE Period = ?1 AND DDSrNo = ?2 AND rowid < ?3)"));
    st.bind(1, period);
    if (key.ddSrNo)
        st.bind(2, *key.ddSrNo);
    st.bind(3, key.rowId);
    st.next();
    return st.int64(0);
}

DeducteeKey StatementStore::keyOf(const Statement &pageRow)
{
    return DeducteeKey::after(pageRow.isNull(1) ? std::nullopt : std::optional<qint64>(pageRow.int64(1)),
                              pageRow.int64(0));
}

QList<DeducteeMark> StatementStore::deducteeMarks(const QString &period)
{
    QList<DeducteeMark> marks;
    Statement st
        = m_db.prepare(QStringLiteral("SELECT DDSrNo, Mode, PartyName FROM RTran WHERE Period = ? ORDER BY rowid"));
    st.bind(1, period);
    while (st.next())
        marks << DeducteeMark { st.int64(0), modeFromStored(st.value(1)), st.text(2) };
    return marks;
}

// --- The deductee screen -----------------------------------------------------------------------------------

bool StatementStore::deducteeReported26A(const QString &period, qint64 ddSrNo)
{
    static const QString query = QStringLiteral("SELECT 1 FROM Tran WHERE Period = ? AND DDSrNo = ? AND UpdMode = %1 "
                                                "LIMIT 1")
                                     .arg(modeSql(CorrectionMode::Reported26A));
    platform::db::ReusedStatement st = m_db.reuse(query);
    st->bind(1, period);
    st->bind(2, ddSrNo);
    return st->next();
}

Currency StatementStore::deducteeTaxTotal(const QString &period)
{
    // All submitted rows of the challan (read from the index alone), less those updated anywhere, which count
    // with their value in force below; less the submitted value of the rows marked deleted; plus the added rows.
    // Each lookup starts from the few corrections and reaches Tran by DocNo (the unary plus keeps the planner off
    // the challan's index, which would read every row of the challan for each correction).
    static const QString query
        = QStringLiteral(
              "SELECT (SELECT coalesce(sum(TaxAllot), 0) FROM Tran WHERE Period = ?1)"
              " - (SELECT coalesce(sum(t.TaxAllot), 0) FROM (SELECT DISTINCT DocNo FROM RTran WHERE Mode = %1) u"
              "    CROSS JOIN Tran t ON t.DocNo = u.DocNo WHERE +t.Period = ?1)"
              " - (SELECT coalesce(sum(t.TaxAllot), 0) FROM (SELECT DISTINCT DocNo FROM RTran WHERE Period = ?1"
              "    AND Mode = %2) d CROSS JOIN Tran t ON t.DocNo = d.DocNo)"
              " + (SELECT coalesce(sum(TaxAllot), 0) FROM RTran WHERE Period = ?1 AND Mode = %3)"
              " + (SELECT coalesce(sum(coalesce(r.TaxAllot, t.TaxAllot)), 0) FROM RTran r"
              "    LEFT JOIN Tran t ON t.DocNo = r.DocNo WHERE r.Period = ?1 AND r.Mode = %1)")
              .arg(modeSql(CorrectionMode::Updated), modeSql(CorrectionMode::Deleted), modeSql(CorrectionMode::Added));
    platform::db::ReusedStatement st = m_db.reuse(query);
    st->bind(1, period);
    st->next();
    return st->currency(0);
}

namespace {

// The four terms of deducteeTaxTotal that start from the corrections, each summed per challan: what the
// corrections take from and add to the submitted rows' deposits.
QString correctionTerms()
{
    return QStringLiteral("SELECT t.Period AS Period, -sum(t.TaxAllot) AS amount FROM (SELECT DISTINCT DocNo FROM RTran"
                          "  WHERE Mode = %1) u CROSS JOIN Tran t ON t.DocNo = u.DocNo GROUP BY t.Period"
                          " UNION ALL SELECT d.Period, -sum(t.TaxAllot) FROM (SELECT DISTINCT Period, DocNo FROM RTran"
                          "  WHERE Mode = %2) d CROSS JOIN Tran t ON t.DocNo = d.DocNo GROUP BY d.Period"
                          " UNION ALL SELECT Period, sum(TaxAllot) FROM RTran WHERE Mode = %3 GROUP BY Period"
                          " UNION ALL SELECT r.Period, sum(coalesce(r.TaxAllot, t.TaxAllot)) FROM RTran r"
                          "  LEFT JOIN Tran t ON t.DocNo = r.DocNo WHERE r.Mode = %1 GROUP BY r.Period")
        .arg(modeSql(CorrectionMode::Updated), modeSql(CorrectionMode::Deleted), modeSql(CorrectionMode::Added));
}

} // namespace

QHash<QString, Currency> StatementStore::deducteeTaxTotals()
{
    // The submitted rows' deposits per challan, then the terms of the corrections, added up per challan.
    Statement st = m_db.prepare(QStringLiteral("SELECT Period, sum(amount) FROM ("
                                               " SELECT Period, sum(TaxAllot) AS amount FROM Tran GROUP BY Period"
                                               " UNION ALL %1) WHERE Period IS NOT NULL GROUP BY Period")
                                    .arg(correctionTerms()));
    QHash<QString, Currency> totals;
    while (st.next())
        totals.insert(st.text(0), st.currency(1));
    return totals;
}

QHash<QString, Currency> StatementStore::deducteeTaxTotals(const QSet<QString> &periods)
{
    QHash<QString, Currency> totals;
    {
        Statement st = m_db.prepare(
            QStringLiteral("SELECT Period, sum(amount) FROM (%1) WHERE Period IS NOT NULL GROUP BY Period")
                .arg(correctionTerms()));
        while (st.next()) {
            if (periods.contains(st.text(0)))
                totals.insert(st.text(0), st.currency(1));
        }
    }
    // The submitted rows of each challan asked for, from its stretch of the index alone.
    for (const QString &period : periods) {
        platform::db::ReusedStatement st
            = m_db.reuse(QStringLiteral("SELECT coalesce(sum(TaxAllot), 0) FROM Tran WHERE Period = ?"));
        st->bind(1, period);
        st->next();
        totals[period] += st->currency(0);
    }
    return totals;
}

std::optional<StatementStore::TinAmounts> StatementStore::challanTinAmounts(const QString &period)
{
    platform::db::ReusedStatement st
        = m_db.reuse(QStringLiteral("SELECT coalesce(PendingBalance, 0), coalesce(DeducteeAnnexAmt, 0)"
                                    " FROM Challan WHERE Period = ? ORDER BY rowid LIMIT 1"));
    st->bind(1, period);
    if (!st->next())
        return std::nullopt;
    return TinAmounts { st->currency(0), st->currency(1) };
}

// --- Adding, deleting and renumbering deductees -------------------------------------------------------------

namespace {

const QString &firstRowIdText(bool corrected);

// The first row of Tran, or of RTran, with that challan serial and deductee serial.
Statement firstRowIdQuery(Database &db, bool corrected)
{
    return db.prepare(firstRowIdText(corrected));
}

// Runs a firstRowIdQuery for one row and resets it, so that it stays open no longer than the lookup.
std::optional<qint64> runFirstRowId(Statement &st, const QString &period, qint64 ddSrNo)
{
    st.bind(1, period);
    st.bind(2, ddSrNo);
    const std::optional<qint64> found = st.next() ? std::optional<qint64>(st.int64(0)) : std::nullopt;
    st.reset();
    return found;
}

// The text of a firstRowIdQuery, made once.
const QString &firstRowIdText(bool corrected)
{
    static const QString texts[] = {
        QStringLiteral("SELECT rowid FROM Tran WHERE Period = ? AND DDSrNo = ? ORDER BY rowid LIMIT 1"),
        QStringLiteral("SELECT rowid FROM RTran WHERE Period = ? AND DDSrNo = ? ORDER BY rowid LIMIT 1"),
    };
    return texts[corrected ? 1 : 0];
}

std::optional<qint64> firstRowId(Database &db, bool corrected, const QString &period, qint64 ddSrNo)
{
    platform::db::ReusedStatement st = db.reuse(firstRowIdText(corrected));
    return runFirstRowId(*st, period, ddSrNo);
}

} // namespace

std::optional<qint64> StatementStore::deducteeRowId(const QString &period, qint64 ddSrNo)
{
    return firstRowId(m_db, false, period, ddSrNo);
}

StatementStore::DeducteeRowIds::DeducteeRowIds(StatementStore &store)
    : m_query(firstRowIdQuery(store.m_db, false))
{
}

std::optional<qint64> StatementStore::DeducteeRowIds::find(const QString &period, qint64 ddSrNo)
{
    return runFirstRowId(m_query, period, ddSrNo);
}

std::optional<qint64> StatementStore::deducteeCorrectionRowId(const QString &period, qint64 ddSrNo)
{
    return firstRowId(m_db, true, period, ddSrNo);
}

std::optional<qint64> StatementStore::lastDeducteeSerial(const QString &period)
{
    platform::db::ReusedStatement st = m_db.reuse(QStringLiteral("SELECT max(DDSrNo) FROM Tran WHERE Period = ?"));
    st->bind(1, period);
    return st->next() && !st->isNull(0) ? std::optional<qint64>(st->int64(0)) : std::nullopt;
}

QString StatementStore::nextDeducteeDocNo()
{
    // Ordered rather than max(): the engine reads the largest from the end of the index on this expression
    // only when asked for it in order (nulls come last).
    platform::db::ReusedStatement st = m_db.reuse(
        QStringLiteral("SELECT CAST(DocNo AS INTEGER) FROM Tran ORDER BY CAST(DocNo AS INTEGER) DESC LIMIT 1"));
    return QString::number(st->next() && !st->isNull(0) ? st->int64(0) + 1 : 1);
}

qint64 StatementStore::addDeducteeStub(const QString &period, qint64 ddSrNo, const QString &docNo,
                                       const QString &partyName, const QDate &dedDt)
{
    platform::db::ReusedStatement st = m_db.reuse(
        QStringLiteral("INSERT INTO Tran (Glcd, DocNo, PartyName, DedDt, DDSrNo, Period) VALUES (1, ?, ?, ?, ?, ?)"));
    st->bind(1, docNo);
    st->bind(2, partyName);
    st->bind(3, dedDt); // Null when invalid
    st->bind(4, ddSrNo);
    st->bind(5, period);
    st->exec();
    return m_db.lastInsertRowId();
}

void StatementStore::removeSubmittedRows()
{
    for (const char *table : { "Tran", "Challan", "Payee", "Parameter" })
        m_db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
}

void StatementStore::setDeducteeIs115BAC(qint64 tranRowId, const QString &flag)
{
    m_db.reuse(QStringLiteral("UPDATE Tran SET Is115BAC = ? WHERE rowid = ?"))->run(flag, tranRowId);
}

void StatementStore::deleteDeducteeRows(const QString &docNo)
{
    m_db.reuse(QStringLiteral("DELETE FROM Tran WHERE DocNo = ?"))->run(docNo);
}

void StatementStore::deleteDeducteeCorrections(const QString &docNo)
{
    m_db.reuse(QStringLiteral("DELETE FROM RTran WHERE DocNo = ?"))->run(docNo);
}

void StatementStore::deleteDeducteeCorrections(const QString &period, qint64 ddSrNo)
{
    m_db.reuse(QStringLiteral("DELETE FROM RTran WHERE Period = ? AND DDSrNo = ?"))->run(period, ddSrNo);
}

void StatementStore::renumberDeductees(const QString &period, qint64 freed)
{
    // The later rows are read first, in serial order, and then renumbered: a query over the index being
    // changed would meet rows again.
    struct Later
    {
        qint64 rowId;
        QVariant docNo;
    };
    std::vector<Later> later;
    {
        platform::db::ReusedStatement rows = m_db.reuse(
            QStringLiteral("SELECT rowid, DocNo FROM Tran WHERE Period = ? AND DDSrNo > ? ORDER BY DDSrNo, rowid"));
        rows->bind(1, period);
        rows->bind(2, freed);
        while (rows->next())
            later.push_back({ rows->int64(0), rows->value(1) });
    }
    if (later.empty())
        return;
    Transaction transaction(m_db);
    platform::db::ReusedStatement tran = m_db.reuse(QStringLiteral("UPDATE Tran SET DDSrNo = ? WHERE rowid = ?"));
    platform::db::ReusedStatement revised = m_db.reuse(QStringLiteral("UPDATE RTran SET DDSrNo = ? WHERE DocNo = ?"));
    qint64 serial = freed;
    for (const Later &row : later) {
        tran->run(serial, row.rowId);
        if (!row.docNo.isNull())
            revised->run(serial, row.docNo.toString());
        ++serial;
    }
    transaction.commit();
}

// --- Saving a correction ------------------------------------------------------------------------------------

void StatementStore::saveCorrection(CorrectionRecord &record)
{
    const fields::Table table = record.table();
    const fields::TableInfo &info = fields::tableInfo(table);
    const bool inPlace = table == fields::Table::Salary;
    struct Value
    {
        const QVariant *value;
        fields::Type type;
    };
    QVarLengthArray<Value, 64> values;
    // The statement's shape: its table, the kind of write, the columns by key number and the mode.
    SaveShape shape;
    shape.table = quint8(table);
    bool unknownKey = false;
    const std::bitset<fields::MaxKeys> &modes = modeKeys(table);
    const bool known = record.forEachCorrectedAt([&](int number, const QVariant &value) {
        const fields::Field &f = fields::firstField(table, number);
        if (!f.corrected)
            unknownKey = true;
        else if (!modes[size_t(number)]) { // the mode: from the record's
            values.append(Value { &value, f.type });
            shape.columns[size_t(number)] = true;
        }
    });
    if (!known || unknownKey)
        throw std::invalid_argument("no corrected column for this key");
    const QVariant mode
        = info.modeColumn && record.mode != CorrectionMode::None ? QVariant(modeLetter(record.mode)) : QVariant();
    if (!mode.isNull()) {
        values.append(Value { &mode, fields::Type::Text });
        shape.mode = true;
    }

    qint64 rowId = inPlace ? record.submittedRowId : record.correctedRowId;
    bool update = inPlace ? record.hasSubmittedRow : record.hasCorrectedRow;
    // The caller's transaction when one is open (a save that also changes other tables), else one of its own.
    std::optional<Transaction> transaction;
    if (!m_db.inTransaction())
        transaction.emplace(m_db);
    if (table == fields::Table::Deductor && !update) {
        // One corrected deductor row: a save without a known row updates the one there is.
        const QVariant first = m_db.scalar(QStringLiteral("SELECT min(rowid) FROM RParameter"));
        update = !first.isNull();
        rowId = first.toLongLong();
    }
    if (values.isEmpty() && update) {
        if (transaction)
            transaction->commit();
        return;
    }
    // The statement's text is built once for each shape; the statement itself is prepared once on the connection.
    shape.update = update;
    auto text = m_saveTexts.constFind(shape);
    if (text == m_saveTexts.cend()) {
        const QString correctedTable = QLatin1String(info.correctedTable);
        QStringList names, sets, marks;
        const auto column = [&](const char *name) {
            names << quoted(name);
            sets << quoted(name) + QStringLiteral(" = ?");
            marks << QStringLiteral("?");
        };
        for (int number = 0; number < fields::MaxKeys; ++number) {
            if (shape.columns[size_t(number)])
                column(fields::firstField(table, number).corrected);
        }
        if (shape.mode)
            column(info.modeColumn);
        QString sql;
        if (update)
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(correctedTable, sets.join(u','));
        else if (values.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(correctedTable);
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(correctedTable, names.join(u','), marks.join(u','));
        text = m_saveTexts.insert(shape, sql);
    }
    platform::db::ReusedStatement st = m_db.reuse(*text);
    int i = 1;
    for (const Value &v : std::as_const(values))
        bindValue(*st, i++, *v.value, v.type);
    if (update)
        st->bind(i, rowId);
    st->exec();
    if (!update)
        rowId = m_db.lastInsertRowId();
    if (transaction)
        transaction->commit();

    if (inPlace) {
        record.hasSubmittedRow = true;
        record.submittedRowId = rowId;
    } else {
        record.hasCorrectedRow = true;
        record.correctedRowId = rowId;
    }
}

qint64 StatementStore::addSubmittedRow(const CorrectionRecord &row, const QList<QPair<QString, QVariant>> &ownColumns)
{
    const fields::TableInfo &info = fields::tableInfo(row.table());
    const QString table = QLatin1String(info.submittedTable);
    QStringList names;
    QList<std::pair<QVariant, std::optional<fields::Type>>> values; // an own column's value is bound as given
    for (const QString &key : row.submittedKeys()) {
        const fields::Field *f = anyField(row.table(), key);
        if (!f || !f->submitted)
            throw std::invalid_argument("no submitted column for this key");
        names << quoted(f->submitted);
        const QByteArray k = key.toLatin1();
        values.append({ row.submitted(QLatin1StringView(k)), f->type });
    }
    if (!ownColumns.isEmpty()) {
        // Columns the database has beyond the statement's: named by the caller's code, checked to be there.
        auto known = m_tableColumns.find(table);
        if (known == m_tableColumns.end())
            known = m_tableColumns.insert(table, m_db.columns(table));
        const QStringList &present = *known;
        for (const auto &[column, value] : ownColumns) {
            if (!present.contains(column, Qt::CaseInsensitive))
                throw std::invalid_argument("no such column in this table");
            names << QLatin1Char('"') + column + QLatin1Char('"');
            values.append({ value, std::nullopt });
        }
    }
    // One statement: it stands or fails whole, in the caller's transaction when one is open.
    const QString sql = names.isEmpty()
        ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
        : QStringLiteral("INSERT INTO %1 (%2) VALUES (?%3)")
              .arg(table, names.join(u','), QStringLiteral(",?").repeated(names.size() - 1));
    Statement st = m_db.prepare(sql);
    for (int i = 0; i < values.size(); ++i) {
        const auto &[value, type] = values.at(i);
        if (type)
            bindValue(st, i + 1, value, *type);
        else
            st.bind(i + 1, value);
    }
    st.exec();
    return m_db.lastInsertRowId();
}

} // namespace amendara
