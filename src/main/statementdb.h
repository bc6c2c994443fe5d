#pragma once
// Statement database files: opening with the password setting, the database step of LoadConsolidatedFile
// (reopen an existing statement database or create a new one from the template base.sys), the refresh of the
// Form 27Q reference tables, the schema upgrade lists, the salary table and the closing steps.
//
// Schema steps are idempotent: each one looks at the table or column first and changes only what is missing,
// so running a list again changes nothing. A table that a step would alter but that does not exist is left
// alone (older databases may lack it). Any other failure is an error: the helpers below throw
// platform::db::Error and leave the database as it was (their work runs in one transaction, or in the
// caller's when one is open); the classic routines on gDb report it through ShowError.

#include "platform/db/database.h"

#include <QDateTime>
#include <QString>
#include <span>

namespace amendara {

// File name of the template in the program folder.
inline QString templateFileName()
{
    return QStringLiteral("base.sys");
}

// Opens the statement database `fileName` of the program folder into `db` with the database password
// setting (shared, read-write; re-keyed first as openKeyed does). When it cannot be opened (missing, not a database,
// keyed with another password) it shows why (critical icon, application title), leaves `db` closed and returns false.
bool OpenStatementDatabase(platform::db::Database &db, const QString &fileName);

// Opens the database at `path` into `db` with the database password setting; throws platform::db::Error like
// Database::open. A database still keyed with an earlier password (ProgramFolder::earlierDatabasePasswords: the
// shipped one, when the setting names another one) is first re-keyed to the setting: copied whole into a new file keyed
// with it, which then takes its place in one rename, so a program killed meanwhile leaves the database as it was (and a
// copy that the next start removes).
void openKeyed(platform::db::Database &db, const QString &path);

// Makes sure the template at `templatePath` is keyed with the database password setting (re-keying it as
// openKeyed does), so that the statement databases copied from it are too. Checked once per template file and
// password in a run; nothing to do while the setting is the shipped password. Throws platform::db::Error.
void keyTemplate(const QString &templatePath);

// Keys the database at `path`, written without a password, with the database password setting, re-keying it
// as openKeyed does (a complete keyed copy renamed over it). Throws platform::db::Error.
void keyUnkeyedDatabase(const QString &path);

// A TEXT column that a database of our own built from the statement template carries beyond the statement's.
struct OwnColumn
{
    const char *table;
    const char *column;
};
// Adds those of `columns` that their tables lack, as one step. Throws platform::db::Error.
void addOwnTextColumns(platform::db::Database &db, std::span<const OwnColumn> columns);

// Copies the template to a new file (0600) of a name no other build shares, beside `target`, where a statement
// database is built before it is renamed to `target`. Returns its path; empty after telling the user why
// (a template that cannot be read, a folder that may not be written, a full disk).
QString copyTemplateForBuild(const QString &templatePath, const QString &target);

// Renames the database built at `building` to `target`, replacing a file there in one step. When that fails
// the built file is removed and the user told why; false.
bool putBuiltDatabaseInPlace(const QString &building, const QString &target);

// Removes the partly built statement databases that an instance killed while building left in `folder`: only the
// names the program gives them (a statement database's, the template's or the wizard's own name, ".building-" and
// the six characters of the temporary name, maybe the engine's -journal, -wal or -shm), never a file of the user's
// that merely holds ".building-". Only for a folder no running instance uses.
void removeAbandonedBuilds(const QString &folder);

// The other statement database of the same statement: "-C.data" and ".data" swapped.
QString twinDataFileName(const QString &dataFileName);

// --- The database step of LoadConsolidatedFile --------------------------------------------------------------

enum class DatabaseStep {
    Reopened, // the statement database existed: reference tables refreshed, nothing else to load
    Created, // gDb is open on a new statement database from the template, schema complete, ready for records
    Stopped, // the load ends here; the reason was shown (template missing, database not usable)
};

// Runs on gDataFileName with the statement settings gFinYearCode, gFormNo and gQuarter. `resetting` is true
// when Reset All Changes runs the load ("Reset All Changes" already visible): a new database is always
// built then. Otherwise the twin warning comes first, and an existing database is reopened (the caller then
// shows "Reset All Changes"); gDb is not changed by a reopen, and the connection the reopen opened goes to
// `reopened` when given (so the statement is opened, and its key derived, once).
// A new database is copied from the template under a temporary name and renamed; when it cannot be set up
// the file is removed again and gDb stays closed. The caller's record loop fills it.
DatabaseStep PrepareStatementDatabase(bool resetting, platform::db::Database *reopened = nullptr);

// --- Pieces of the step, for the load command and tests ----------------------------------------------------

// Creates RangeDD when it is missing.
void CreateRangeDD(platform::db::Database &db);

// The reference-table refresh of a reopened database, from the template at `templatePath`:
// without RemittNature, copies RemittNature and RemittCountry; without RemittNatureNew, copies it; a
// RemittNatureNew whose row count is neither 0 nor 8 is emptied and refilled. When the template file is
// missing nothing is changed. Runs in its own transaction (the template is attached first, so none may be
// open).
void EnsureRemittanceTables(platform::db::Database &db, const QString &templatePath);

// Adds the nature-of-remittance codes 066 to 070 to RemittNatureNew, each only when its code is not there yet.
void InsertRemittanceCodes(platform::db::Database &db);

// --- Schema upgrade lists ----------------------------------------------------------------------------------

enum class UpgradeList {
    NewDatabase, // a database just copied from the template, after CreateSalaryTable
    Load, // the load command, right after it opens the database (new or reopened)
    Reset, // Reset All Changes, after it opens the rebuilt database
};

// The list, chosen by the financial year code ("202324"), the form ("24Q", "26Q", "27Q", "27EQ") and the
// quarter ("Q1".."Q4"). When the load list finds a VersionInfo of the older layout (more than five columns)
// it rebuilds it with the five current columns, carrying over the stored receipt numbers and dates.
void applyUpgradeList(platform::db::Database &db, UpgradeList list, const QString &finYearCode, const QString &formNo,
                      const QString &quarter);
// The same on gDb with gFinYearCode, gFormNo and gQuarter; a failure is shown through ShowError (false).
bool UpgradeSchema(UpgradeList list);

// --- Salary table ------------------------------------------------------------------------------------------

// Creates Salary when it is missing and adds the columns that the statement year needs; copies Year of the
// Parameter row into `paramYear` when there is a row (else leaves it), and from 2023 adds RTran.Is115BAC.
void createSalaryTable(platform::db::Database &db, const QString &finYearCode, QString &paramYear);
// The same on gDb with gFinYearCode and gParamYear; a failure is shown through ShowError (false).
bool CreateSalaryTable();

// The steps that make a fresh copy of the template a statement database of the given year, form and quarter:
// RangeDD, the codes 066 to 070, the salary table and the new-database upgrade list, in one transaction.
// Throws on failure (nothing is left half done).
void prepareNewDatabase(platform::db::Database &db, const QString &finYearCode, const QString &formNo,
                        const QString &quarter, QString &paramYear);

// --- Closing -----------------------------------------------------------------------------------------------

// Records `when` as CorrectionsMadeDate: updates the VersionInfo row, or inserts one that holds only it.
void stampCorrectionsMade(platform::db::Database &db, const QDateTime &when);

// The closing steps when the main window unloads: with a statement database open, stamp the current time
// into VersionInfo and close gDb. A failing stamp is shown through ShowError; gDb is closed all the same.
void CloseStatementDatabase();

} // namespace amendara
