/*
 * Reads, adds, rewrites, removes and marks rows of the Salary table. The four changes to existing
 * rows go through changeRow, which finds the row, checks its mark and passes its rowid to a lambda
 * holding the actual SQL or store call. Only when that lambda returns Done is the transaction
 * committed. addRecord has no mark to check, so it runs its own transaction, in which it also
 * works out the new numbers.
 */
#include "salarystore.h"

#include <QStringList>

namespace amendara::salary {

using platform::db::Database;
using platform::db::Statement;
using platform::db::Transaction;

namespace {

// Column names cannot be bound as parameters, so they go into the SQL text as quoted identifiers,
// while their values are bound.
QString quoted(const QString &column)
{
    return QLatin1Char('"') + column + QLatin1Char('"');
}

// Runs `change` on the first row with the record number, in one transaction, when the row's mark (read through
// the store inside it) is the one the change needs; the change is kept only when it reports Done.
template<typename Change> Outcome changeRow(StatementStore &store, qint64 salRecNo, Mark needed, Change change)
{
    // Opened before the row is read, so that the mark tested and the change made belong to the
    // same transaction.
    Transaction tx(store.database());
    const std::optional<CorrectionRecord> row = store.salary(salRecNo);
    if (!row)
        return Outcome::NoRow;
    if (markOf(row->mode) != needed)
        return Outcome::WrongMark;
    // The change gets the rowid, not the record number, so when several rows share a number only
    // the row whose mark was tested is touched.
    const Outcome outcome = change(row->submittedRowId);
    if (outcome == Outcome::Done)
        tx.commit();
    return outcome;
}

} // namespace

// No change in this file asks for Other, so a row with such a mark is left alone by all of them.
Mark markOf(CorrectionMode mode)
{
    if (mode == CorrectionMode::None)
        return Mark::Submitted;
    if (mode == CorrectionMode::Added)
        return Mark::Added;
    if (mode == CorrectionMode::Deleted)
        return Mark::Deleted;
    return Mark::Other;
}

QList<ListRow> listRows(Database &db)
{
    // The rowid settles the order of rows that share a record number.
    Statement st = db.prepare(QStringLiteral(
        "SELECT SalRecNo, EmpPan, EmpName, TotTaxIncome, IncomeTax, Mode FROM Salary ORDER BY SalRecNo, rowid"));
    QList<ListRow> rows;
    while (st.next())
        rows << ListRow { st.int64(0), st.text(1), st.text(2), st.value(3), st.value(4), st.value(5) };
    return rows;
}

qint64 addRecord(Database &db, const QList<ColumnValue> &columns, Layout layout, qint64 floor)
{
    Transaction tx(db);
    const qint64 lineNo = db.scalar(QStringLiteral("SELECT COALESCE(MAX(LineNo), 0) FROM Salary")).toLongLong() + 1;
    const qint64 highest = db.scalar(QStringLiteral("SELECT COALESCE(MAX(SalRecNo), 0) FROM Salary")).toLongLong();
    // With a highest number of 7 and a floor of 12 the new record is 12; with 12 and 12 it is 13.
    const qint64 salRecNo = std::max(highest + 1, floor);

    QList<ColumnValue> all = columns;
    all << ColumnValue { QStringLiteral("LineNo"), lineNo } << ColumnValue { QStringLiteral("SalRecNo"), salRecNo }
        << ColumnValue { QStringLiteral("Mode"), QStringLiteral("A") };
    if (layout == Layout::Upto1213)
        all << ColumnValue { QStringLiteral("RecType"), QStringLiteral("SD") }
            << ColumnValue { QStringLiteral("BatchNo"), 1 };
    // Names and placeholders are built from the same list in the same order, which keeps each
    // value with its column.
    QStringList names, marks;
    for (const ColumnValue &c : all) {
        names << quoted(c.column);
        marks << QStringLiteral("?");
    }
    Statement st = db.prepare(QStringLiteral("INSERT INTO Salary (%1) VALUES (%2)")
                                  .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    // Placeholders count from 1 and the list from 0, hence the shift.
    for (int i = 0; i < all.size(); ++i)
        st.bind(i + 1, all.at(i).value);
    st.exec();
    tx.commit();
    return salRecNo;
}

Outcome updateRecord(StatementStore &store, qint64 salRecNo, const QList<ColumnValue> &columns)
{
    return changeRow(store, salRecNo, Mark::Added, [&](qint64 rowid) {
        // Salary is marked in place: the values go into the row itself, which stays an added row.
        CorrectionRecord record(fields::Table::Salary);
        record.mode = CorrectionMode::Added;
        // The added row stands in as its own submitted row, which gives the store the rowid to
        // write to.
        record.hasSubmittedRow = true;
        record.submittedRowId = rowid;
        for (const ColumnValue &c : columns) {
            // Salary's registry keys are its column names.
            const QByteArray key = c.column.toLatin1();
            record.setCorrected(QLatin1StringView(key), c.value);
        }
        store.saveCorrection(record);
        return Outcome::Done;
    });
}

Outcome deleteAdded(StatementStore &store, qint64 salRecNo)
{
    Database &db = store.database();
    return changeRow(store, salRecNo, Mark::Added, [&](qint64 rowid) {
        // Read before the delete, since afterwards nothing tells where the gap is.
        const QVariant lineNo = db.scalar(QStringLiteral("SELECT LineNo FROM Salary WHERE rowid = ?"), rowid);
        db.prepare(QStringLiteral("DELETE FROM Salary WHERE rowid = ?")).run(rowid);
        if (!lineNo.isNull()) {
            // Only added rows move; when any other row follows, the gap stays (it does not disturb the order).
            db.prepare(QStringLiteral("UPDATE Salary SET LineNo = LineNo - 1 WHERE Mode = 'A' AND LineNo > ?1 "
                                      "AND NOT EXISTS (SELECT 1 FROM Salary WHERE LineNo > ?1 "
                                      "AND (Mode IS NULL OR Mode <> 'A'))"))
                .run(lineNo.toLongLong());
        }
        return Outcome::Done;
    });
}

Outcome markDeleted(StatementStore &store, qint64 salRecNo, bool checkForm26A)
{
    Database &db = store.database();
    return changeRow(store, salRecNo, Mark::Submitted, [&](qint64 rowid) {
        // A row whose PAN is Null matches no deductee row, because a comparison with Null is not
        // true, and so it can be marked.
        if (checkForm26A) {
            const QVariant found
                = db.scalar(QStringLiteral("SELECT 1 FROM Tran WHERE UpdMode = 'F' AND Pan = "
                                           "(SELECT EmpPan FROM Salary WHERE rowid = ?) COLLATE NOCASE LIMIT 1"),
                            rowid);
            if (!found.isNull())
                return Outcome::Refused;
        }
        db.prepare(QStringLiteral("UPDATE Salary SET Mode = 'D' WHERE rowid = ?")).run(rowid);
        return Outcome::Done;
    });
}

Outcome undoDelete(StatementStore &store, qint64 salRecNo)
{
    Database &db = store.database();
    return changeRow(store, salRecNo, Mark::Deleted, [&](qint64 rowid) {
        // Null is the mark of a row as loaded; the empty text would count as Other and shut the
        // row out of further changes.
        db.prepare(QStringLiteral("UPDATE Salary SET Mode = NULL WHERE rowid = ?")).run(rowid);
        return Outcome::Done;
    });
}

} // namespace amendara::salary
