#pragma once
// SubmittedTran: a copy of the submitted deductee rows (Tran) that some correction (RTran) refers to, kept
// exact by triggers on both tables. Writing a correction file reads the submitted row of every corrected row;
// read from Tran they lie scattered over the whole statement, so nearly every page of a million-row table is
// read and decrypted for a hundred thousand corrections. The copy holds just those rows, close together.
//
// The copy holds exactly the Tran rows for which an RTran row has the same DocNo and the same challan serial
// (Period compared as a number), each with Tran's rowid (TranRowId) and its values as stored. Six triggers keep
// it so through every insert, update and delete of either table, in the same transaction as the change. A
// statement load builds the tables without the triggers and makes the copy after its rows are in; a schema
// step that rebuilds Tran or RTran drops it first.

#include "platform/db/database.h"

namespace amendara {

// The copy's table, which the writer reads in place of Tran when submittedTranUsable() says it may.
inline QString submittedTranTable()
{
    return QStringLiteral("SubmittedTran");
}

// True when the copy and all its triggers are there and it has every column Tran has (a column Tran gained
// later is missing from the copy until keepSubmittedTran() runs again).
bool submittedTranUsable(platform::db::Database &db);

// Makes the copy and its triggers unless they are usable already: built afresh from Tran and RTran. Nothing
// happens when the database has no Tran or no RTran. Runs in one transaction (the caller's when one is open).
void keepSubmittedTran(platform::db::Database &db);

// Drops the copy and its triggers (a schema step about to rebuild Tran or RTran, a load about to fill Tran).
void dropSubmittedTran(platform::db::Database &db);

} // namespace amendara
