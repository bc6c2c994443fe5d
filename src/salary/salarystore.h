#pragma once
// The salary rows of the statement database as the salary screens list and change them, beyond what the
// statement store offers (a record and its mark are read through StatementStore::salary). Every change is one
// transaction, reads the row's mark again through the store inside it and acts only on a row whose mark allows
// the change.

#include "salaryfields.h"

#include "main/statementstore.h"
#include "platform/db/database.h"

#include <QList>
#include <QVariant>
#include <optional>

namespace amendara::salary {

// The marks of Salary.Mode that the screens act on.
enum class Mark {
    Submitted, // Null: as loaded
    Added, // "A"
    Deleted, // "D"
    Other, // "F", "P", "M", the empty text, anything else
};
Mark markOf(CorrectionMode mode);

// One line of the record list.
struct ListRow
{
    qint64 salRecNo = 0;
    QString empPan, empName;
    QVariant totTaxIncome, incomeTax; // as stored (Currency ten-thousandths), Null when empty
    QVariant mode; // as stored
};

// Every row of Salary in ascending record number.
QList<ListRow> listRows(platform::db::Database &db);

// Adds a row with mark "A": line number after the highest of the table, record number after the highest of
// the table but not below `floor` (the statement's salary record count); the oldest layout also writes the
// record type "SD" and batch 1. Returns the new record number.
qint64 addRecord(platform::db::Database &db, const QList<ColumnValue> &columns, Layout layout, qint64 floor);

enum class Outcome {
    Done,
    NoRow, // no row has this record number
    WrongMark, // the row's mark no longer allows the change; nothing changed
    Refused, // marking refused: a deductee row of that PAN carries a Form 26A
};

// Writes over the added row with this record number, as a correction saved through the store; its line and
// record numbers stay.
Outcome updateRecord(StatementStore &store, qint64 salRecNo, const QList<ColumnValue> &columns);

// Removes an added row; the added rows after it move up one line number to close the gap, unless a row of
// another mark lies after it (rows as loaded keep the line numbers of the statement file).
Outcome deleteAdded(StatementStore &store, qint64 salRecNo);

// Marks a submitted row deleted. With `checkForm26A`, refused when a deductee row of the employee's PAN
// (letter case not counting) carries the update mode "F".
Outcome markDeleted(StatementStore &store, qint64 salRecNo, bool checkForm26A);

// Takes the deleted mark back from a row marked deleted.
Outcome undoDelete(StatementStore &store, qint64 salRecNo);

} // namespace amendara::salary
