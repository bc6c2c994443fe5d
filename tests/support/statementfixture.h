#pragma once
// Statement databases for tests: empty ones made from the template base.sys that the build produced, in the
// program folder of the test run ($AMENDARA_HOME), keyed with the database password setting.

#include "platform/db/database.h"

#include <QString>
#include <QVariantMap>

namespace amendara::test {

// Makes the run's program folder (once) and copies the bundled resources into it, base.sys among them.
void prepareProgramFolder();

// Full path of the template in the program folder.
QString programTemplatePath();

// Copies the template into the program folder as `fileName`, replacing a file of that name, and returns its
// full path. The database holds the full schema and the reference rows, and no statement.
QString createStatementDatabase(const QString &fileName);

// Opens `fileName` of the program folder into `db` with the database password setting (throws on failure).
void openStatementDatabase(platform::db::Database &db, const QString &fileName);

// Creates a throw-away database at `path` (replacing a file there) holding the statement schema without the
// reference rows, opened into `db` with `key` (none: unkeyed, which spares the key derivation).
void createSchemaDatabase(platform::db::Database &db, const QString &path, const QString &key = QString());

// Inserts one row, its columns by name (quoted, so names that begin with a digit serve), its values bound.
void insertRow(platform::db::Database &db, const QString &table, const QVariantMap &row);

// Removes every statement database file (*.data) and its leftovers from the program folder.
void removeStatementDatabases();

// Text of the whole database, schema and rows in a fixed order: two dumps compare equal when nothing changed.
QString dumpDatabase(platform::db::Database &db);

// The rows of `tables`, one text each: the table's name, then each column that is not Null as name=value, by
// name in either case ("RChallan|AmtPaid=0|Period=2|zEzaMode=A"), sorted.
QStringList rowTexts(platform::db::Database &db, const QStringList &tables);
// What changed between two such lists: each row gone, prefixed "-", then each row new, prefixed "+", sorted
// within each part (a row whose value changed shows as both).
QStringList rowChanges(const QStringList &before, const QStringList &after);

} // namespace amendara::test
