/*
 * Takes salary records by their corrected values and turns them into transactional changes of the
 * Salary table. New and changed added rows are saved through the statement store, while removing a
 * row and setting or clearing the deleted mark run SQL directly. A change to an existing row goes
 * through changeRow, which finds the row, compares its mark and hands the row id to the change;
 * add has a transaction of its own because it has no row to look up. Added rows can be modified or
 * removed, submitted rows can only be marked deleted, and that mark can be taken back.
 */
#include "salaryedit.h"

#include <QStringList>

namespace amendara::salary {

using platform::db::Database;
using platform::db::Statement;
using platform::db::Transaction;

namespace {

// The record's corrected values under a record of its own, which a save writes.
CorrectionRecord valuesOf(const CorrectionRecord &record)
{
    // The mark and row link of the given record are left behind, so add and modify must set their
    // own before saving.
    CorrectionRecord out(fields::Table::Salary);
    for (const QString &key : record.correctedKeys()) {
        // The view does not own its characters, so the byte array has to live until both calls
        // have used it.
        const QByteArray k = key.toLatin1();
        out.setCorrected(QLatin1StringView(k), record.corrected(QLatin1StringView(k)));
    }
    return out;
}

} // namespace

Mark markOf(CorrectionMode mode)
{
    // A mark that ends as Other matches none of the marks changeRow is asked for, so such rows are
    // listed but refuse every change with WrongMark.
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
    // The rowid settles the order of rows that share a record number. The columns are read by
    // position below, so the two lists must change together.
    Statement st = db.prepare(QStringLiteral(
        "SELECT SalRecNo, EmpPan, EmpName, TotTaxIncome, IncomeTax, Mode FROM Salary ORDER BY SalRecNo, rowid"));
    QList<ListRow> rows;
    while (st.next())
        rows << ListRow { st.int64(0), st.text(1), st.text(2), st.value(3), st.value(4), st.value(5) };
    return rows;
}

bool addingOpen(Layout layout, const StatementKind &kind)
{
    return !(layout == Layout::Upto1213 && kind.formNo == QLatin1String("24Q") && kind.year == 2013
             && kind.quarter == 4);
}

CorrectionRecord correctionFromBoxes(const Snapshot &boxes, Layout layout, const Context &context)
{
    // The record leaves here without a mark of its own choosing; add or modify gives it one. Null
    // values are set too, so an emptied box is part of the record.
    CorrectionRecord record(fields::Table::Salary);
    for (const ColumnValue &c : columnsFromBoxes(boxes, layout, context)) {
        // Salary's registry keys are its column names.
        const QByteArray key = c.column.toLatin1();
        record.setCorrected(QLatin1StringView(key), c.value);
    }
    return record;
}

SalaryEdit::SalaryEdit(StatementStore &store, Layout layout)
    : m_store(store)
    , m_layout(layout)
{
}

// Runs `change` on the first row with the record number, in one transaction, when the row's mark (read through
// the store inside it) is the one the change needs; the change is kept only when it reports Done.
template<typename Change> Outcome SalaryEdit::changeRow(qint64 salRecNo, Mark needed, Change change)
{
    Transaction tx(m_store.database());
    const std::optional<CorrectionRecord> row = m_store.salary(salRecNo);
    if (!row)
        return Outcome::NoRow;
    // A return before the commit ends the transaction with nothing kept, which also covers a
    // change that reports Refused.
    if (markOf(row->mode) != needed)
        return Outcome::WrongMark;
    // The change gets the row id rather than the record number, so another row with the same
    // record number stays untouched.
    const Outcome outcome = change(row->submittedRowId);
    if (outcome == Outcome::Done)
        tx.commit();
    return outcome;
}

qint64 SalaryEdit::add(const CorrectionRecord &record, qint64 floor)
{
    Database &db = m_store.database();
    Transaction tx(db);
    if (!addingOpen(m_layout, m_store.kind()))
        throw EditRefused(kAddingClosed);
    // An empty table gives 0 here, so its first line number is 1.
    const qint64 lineNo = db.scalar(QStringLiteral("SELECT COALESCE(MAX(LineNo), 0) FROM Salary")).toLongLong() + 1;
    const qint64 highest = db.scalar(QStringLiteral("SELECT COALESCE(MAX(SalRecNo), 0) FROM Salary")).toLongLong();
    // With a highest number of 7 and a floor of 10 the new record gets 10; with a highest of 12 it
    // gets 13.
    const qint64 salRecNo = std::max(highest + 1, floor);

    CorrectionRecord row = valuesOf(record);
    row.mode = CorrectionMode::Added;
    // The numbers are set after the values are copied, so they replace any LineNo or SalRecNo the
    // given record carries.
    row.setCorrected(QLatin1StringView("LineNo"), lineNo);
    row.setCorrected(QLatin1StringView("SalRecNo"), salRecNo);
    if (m_layout == Layout::Upto1213) {
        row.setCorrected(QLatin1StringView("RecType"), QStringLiteral("SD"));
        row.setCorrected(QLatin1StringView("BatchNo"), 1);
    }
    m_store.saveCorrection(row);
    tx.commit();
    return salRecNo;
}

Outcome SalaryEdit::modify(qint64 salRecNo, const CorrectionRecord &record)
{
    return changeRow(salRecNo, Mark::Added, [&](qint64 rowid) {
        // Salary is marked in place: the values go into the row itself, which stays an added row.
        CorrectionRecord row = valuesOf(record);
        row.mode = CorrectionMode::Added;
        row.hasSubmittedRow = true;
        row.submittedRowId = rowid;
        m_store.saveCorrection(row);
        return Outcome::Done;
    });
}

Outcome SalaryEdit::remove(qint64 salRecNo)
{
    Database &db = m_store.database();
    return changeRow(salRecNo, Mark::Added, [&](qint64 rowid) {
        // The line number has to be read before the delete, as the row is gone afterwards.
        const QVariant lineNo = db.scalar(QStringLiteral("SELECT LineNo FROM Salary WHERE rowid = ?"), rowid);
        db.prepare(QStringLiteral("DELETE FROM Salary WHERE rowid = ?")).run(rowid);
        if (!lineNo.isNull()) {
            // Only added rows move; when any other row follows, the gap stays (it does not disturb the order).
            db.prepare(QStringLiteral("UPDATE Salary SET LineNo = LineNo - 1 WHERE Mode = %1 AND LineNo > ?1 "
                                      "AND NOT EXISTS (SELECT 1 FROM Salary WHERE LineNo > ?1 "
                                      "AND (Mode IS NULL OR Mode <> %1))")
                           .arg(modeSql(CorrectionMode::Added)))
                .run(lineNo.toLongLong());
        }
        return Outcome::Done;
    });
}

Outcome SalaryEdit::deleteEntry(qint64 salRecNo)
{
    Database &db = m_store.database();
    const bool checkForm26A = m_layout != Layout::Upto1213;
    return changeRow(salRecNo, Mark::Submitted, [&](qint64 rowid) {
        if (checkForm26A) {
            // The query gives Null when no row matches. An employee row with a Null PAN equals
            // nothing in the comparison, so it is never refused here.
            const QVariant found
                = db.scalar(QStringLiteral("SELECT 1 FROM Tran WHERE UpdMode = %1 AND Pan = "
                                           "(SELECT EmpPan FROM Salary WHERE rowid = ?) COLLATE NOCASE LIMIT 1")
                                .arg(modeSql(CorrectionMode::Reported26A)),
                            rowid);
            if (!found.isNull())
                return Outcome::Refused;
        }
        // The row and its line number stay in the table, which is what lets undoDelete bring the
        // entry back.
        db.prepare(QStringLiteral("UPDATE Salary SET Mode = %1 WHERE rowid = ?").arg(modeSql(CorrectionMode::Deleted)))
            .run(rowid);
        return Outcome::Done;
    });
}

Outcome SalaryEdit::undoDelete(qint64 salRecNo)
{
    Database &db = m_store.database();
    return changeRow(salRecNo, Mark::Deleted, [&](qint64 rowid) {
        // Null is the state deleteEntry started from, since it accepts submitted rows only.
        db.prepare(QStringLiteral("UPDATE Salary SET Mode = NULL WHERE rowid = ?")).run(rowid);
        return Outcome::Done;
    });
}

} // namespace amendara::salary
