#pragma once
// The record check as the deductee screen's Save calls it: one call reads the edit frame's boxes by object
// name, reads the facts from the statement database, runs the steps, shows their boxes, asks the questions,
// rewrites the boxes the check changes and puts the focus where a refusal names it.

#include "recordsnapshot.h"

class QWidget;

namespace platform::db {
class Database;
}

namespace amendara::deductee {

// The boxes of `form` (found by object name; a box the form lacks reads empty and enabled), the input, the
// statement's dates (gFinYearStart, gQuarterStart, gQuarterEnd) and today's date from the program's clock.
// The facts are left empty: readCheckFacts reads them.
DeducteeSnapshot snapshotFromForm(const QWidget *form, const DeducteeCheckInput &input);

// Runs the whole check on `form` and answers whether Save may write the row. Every box the check shows goes
// through the message-box layer; a database failure is reported through ShowError and refuses.
bool ValidateDeductee(QWidget *form, const DeducteeCheckInput &input, platform::db::Database &db);

} // namespace amendara::deductee
