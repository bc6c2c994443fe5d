#pragma once
// The statement settings: the program-wide values through which the screens, the loader and the writers
// hand the statement at hand to one another. There is exactly one of each; they live in memory only.
//
// At program start every text is empty, every flag false, every number 0, every date the empty (invalid)
// QDate and no statement database is open. Loading a statement overwrites what it sets and nothing more:
// some values (gMinChallanSerial, gSalaryRecCount, gParamYear) deliberately survive a later load that does
// not set them, so the loader does not clear the settings first.
//
// Rows are read and written with prepared statements on gDb; there are no shared recordsets.

#include "platform/db/database.h"
#include "platform/text.h"

#include <QDate>
#include <QString>

namespace amendara {

// --- Statement identity, set while a statement is loaded -------------------------------------------------

extern QString gFormNo; // "24Q", "26Q", "27Q" or "27EQ": copy of the main window's form box
extern QString gQuarter; // "Q1".."Q4": copy of the quarter box (untrimmed)
extern QString gStatementTan; // TAN of the statement (batch header)
extern QString gStatementFinYear; // "2023-2024": start year of the batch header's year field, "-", year + 1
extern QString gTan; // TAN shown on the main window, handed to the deductor screen
extern QString gFvuFilePath; // full path of the consolidated statement file
extern QString gDataFileName; // file name (no folder) of the statement database in the program folder
extern bool gConsolidatedFile; // the loaded file is a consolidated statement downloaded from the TIN site
extern QString gFhField15; // field 15 of the consolidated file's FH record, unchanged
extern int gMinChallanSerial; // floor for the serial number of an added challan (16-bit in the file)
extern qint32 gSalaryRecCount; // floor for the number of a new salary record
extern QString gPrnNo; // receipt number of the original statement
extern QString gPrevPrnNo; // receipt number of the previous statement
extern QDate gFileCreationDate; // "File Creation Date" of the main window when the file is created
extern QString gDeductorStatus; // deductor category as submitted (Parameter.Status)
extern QString gDeductorStatusNew; // deductor category in force (RParameter.Status, else gDeductorStatus)
extern QString gParamYear; // Parameter.Year, "2023-2024"

// --- Period of the statement, derived from the main window's year and quarter boxes ----------------------

extern QString gFinYear; // "2023-2024" as the year box shows it; "" when the box is blank
extern QString gFinYearCode; // "202324"
extern QString gAssessYearCode; // "202425"
extern QDate gFinYearStart; // 1 April of the first year
extern QDate gQuarterStart; // first day of the quarter
extern QDate gQuarterEnd; // last day of the quarter
extern QDate gPeriodEnd; // copy of gQuarterEnd taken by each quarter derivation

// --- Validation utility and validation run ---------------------------------------------------------------

extern QString gFvuJarName; // "\valid2183.Jar" or "\Valid87.Jar" (leading backslash, appended to gAppDir)
extern QString gFvuVersion; // "2.1873" or "8.7"
extern bool gNewFvuFormat; // the statement follows the newer record layout
extern QString gAppDir; // the program folder, as set just before use
extern bool gCsiRequired; // some challan written needs a CSI file
extern bool gCsiCancelled; // the CSI selection window was left with Exit
extern QString gCsiFilePath; // the CSI file chosen
extern QString gTxtFilePath; // full path of the correction statement file written
extern QString gErrHtmlPath; // full path of the validation utility's error report for that file

// --- The open statement database -------------------------------------------------------------------------

// The one statement database every screen shares; gDb.isOpen() is false before the first load and after
// the main window has closed it.
extern platform::db::Database gDb;
extern int gFileCount; // number of input files the record loop reads: 1

// --- Mode flags of the screens ---------------------------------------------------------------------------

extern bool gCancelStatement; // "Cancellation Of Statement" ticked when the file is created
extern bool gPanForSalary; // the PAN screen works on employee rows (Salary)
extern bool gReasonsMode; // the PAN screen edits the reasons for deduction
extern QString gSalaryFormName; // "frmSalary", "frmSalary1314" or "frmSalary1819": opener of the salary import

// --- Results of the correction statement writer ----------------------------------------------------------

extern int gBatchCount; // batches written; 1 for a cancellation, 0 for none
extern platform::Currency gBatchChallanTotal; // total deposited by the challans of the batch being written
extern bool gChallanUpdated; // the challan being written in a C3 batch has a revised row

// Puts every setting back to its program-start value and closes gDb when it is open.
void resetStatementSettings();

// --- Period derivations (the Change handlers of the main window's year and quarter boxes) ----------------

// The year box changed. A blank box empties gFinYear, gFinYearCode, gAssessYearCode and gFinYearStart and
// leaves the quarter values alone; otherwise the year values are derived from the box's text ("2023-2024")
// and the quarter derivation runs with the quarter box's current text.
void deriveFinancialYear(const QString &yearBoxText, const QString &quarterBoxText);

// The quarter box changed: gQuarter = its text; gQuarterStart, gQuarterEnd and gPeriodEnd are emptied and,
// for a non-blank quarter, set from gFinYear ("Q1".."Q3", anything else counts as Q4); gFinYearStart is
// taken again from the year box. A year that does not give a calendar date leaves the dates empty.
void deriveQuarter(const QString &quarterBoxText, const QString &yearBoxText);

} // namespace amendara
