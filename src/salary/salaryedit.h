#pragma once
// The salary edit service: every change of a salary record without a screen. The salary screens, a workbook
// import or the older screens give it a record keyed by the field registry's keys (Salary's column names) and
// it stores it. Every change is one transaction that reads the row's mark again through the statement store
// inside it and acts only on a row whose mark allows the change; a failing statement rolls the change back and
// throws platform::db::Error. Inside a transaction the caller holds open (a workbook import stores a whole sheet as
// one), each change is a savepoint of it, and nothing is stored until the caller commits. Beside it, the record
// list.

#include "salaryfields.h"

#include "main/editrefused.h"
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

inline const QString kAddingClosed = QStringLiteral("Salary details cannot be added in this version.");

// Records may be added on this layout to this statement (the oldest layout takes none for the fourth quarter of
// a Form 24Q statement of 2013-14).
bool addingOpen(Layout layout, const StatementKind &kind);

// The record the boxes hold, by registry key: the columns a save writes (see columnsFromBoxes), IncomeCharge
// included. Throws std::invalid_argument when an amount box holds no amount (the record check refuses that first).
CorrectionRecord correctionFromBoxes(const Snapshot &boxes, Layout layout, const Context &context);

enum class Outcome {
    Done,
    NoRow, // no row has this record number
    WrongMark, // the row's mark no longer allows the change; nothing changed
    Refused, // marking refused: a deductee row of that PAN carries a Form 26A
};

class SalaryEdit
{
public:
    // Changes through `store`, whose statement kind is the statement's; `layout` is the screen's.
    SalaryEdit(StatementStore &store, Layout layout);

    // Adds a record with the record's corrected values and mark "A": line number after the highest of the
    // table, record number after the highest of the table but not below `floor` (the statement's salary record
    // count); the oldest layout also writes the record type "SD" and batch 1. Refused (EditRefused) where the
    // layout takes no records. Returns the new record number.
    qint64 add(const CorrectionRecord &record, qint64 floor);

    // Writes the record's corrected values over the added row with this record number; its line and record
    // numbers stay.
    Outcome modify(qint64 salRecNo, const CorrectionRecord &record);

    // Removes an added row; the added rows after it move up one line number to close the gap, unless a row of
    // another mark lies after it (rows as loaded keep the line numbers of the statement file).
    Outcome remove(qint64 salRecNo);

    // Delete Entry: marks a submitted row deleted. Except on the oldest layout, refused when a deductee row of the
    // employee's PAN (letter case not counting) carries the update mode "F".
    Outcome deleteEntry(qint64 salRecNo);

    // Undo Delete: takes the deleted mark back from a row marked deleted.
    Outcome undoDelete(qint64 salRecNo);

private:
    template<typename Change> Outcome changeRow(qint64 salRecNo, Mark needed, Change change);

    StatementStore &m_store;
    Layout m_layout;
};

} // namespace amendara::salary
