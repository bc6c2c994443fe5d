/*
 * Makes SQLite databases for tests, fills them and turns their contents into text.
 * createStatementDatabase prepares the folder and copies the template, and openStatementDatabase
 * then opens the copy by the same file name; createSchemaDatabase builds one from the schema
 * script instead. dumpDatabase gives one text to compare, while rowTexts lists taken before and
 * after a change go to rowChanges. A setup step found to have failed ends the test program through
 * qFatal.
 */
#include "statementfixture.h"

#include "platform/programfolder.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>

namespace amendara::test {

using platform::ProgramFolder;

void prepareProgramFolder()
{
    // Once per program folder: a test program gives each test class a folder of its own.
    static QString preparedFolder;
    const QString folder = ProgramFolder::defaultPath();
    if (folder == preparedFolder)
        return;
    QString error;
    if (!ProgramFolder::initialise(folder, ProgramFolder::bundledResourcesPath(), &error))
        qFatal("cannot prepare the program folder: %s", qPrintable(error));
    if (!QFile::exists(programTemplatePath()))
        qFatal("the build made no template base.sys in %s", qPrintable(ProgramFolder::bundledResourcesPath()));
    preparedFolder = folder;
}

QString programTemplatePath()
{
    return ProgramFolder::file(QStringLiteral("base.sys"));
}

QString createStatementDatabase(const QString &fileName)
{
    prepareProgramFolder();
    const QString target = ProgramFolder::file(fileName);
    // QFile::copy refuses to overwrite, so an older file must go first; if it cannot be removed,
    // the copy fails and qFatal reports it.
    QFile::remove(target);
    if (!QFile::copy(programTemplatePath(), target))
        qFatal("cannot copy the template to %s", qPrintable(target));
    // QFile::copy carries over the template's permissions, so a read-only template would give a
    // database its owner could not write.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
    return target;
}

void createSchemaDatabase(platform::db::Database &db, const QString &path, const QString &key)
{
    db.close();
    QFile::remove(path);
    db.open(path, key, true);
    // Throw-away databases: no need to wait for the disk on every insert.
    db.exec(QStringLiteral("PRAGMA synchronous = OFF; PRAGMA journal_mode = MEMORY"));
    QFile schema(QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/resources/schema/10-statement.sql"));
    if (!schema.open(QIODevice::ReadOnly))
        qFatal("statement schema not found");
    db.exec(QString::fromUtf8(schema.readAll()));
}

void openStatementDatabase(platform::db::Database &db, const QString &fileName)
{
    db.open(ProgramFolder::file(fileName), ProgramFolder::databasePassword());
}

void insertRow(platform::db::Database &db, const QString &table, const QVariantMap &row)
{
    // The map iterates in key order in both loops, so each mark gets its own column's value: {A:
    // 1, B: 2} for T gives INSERT INTO T ("A","B") VALUES (?,?). The row needs at least one
    // column, as SQLite takes no empty column list.
    QStringList names, marks;
    for (auto it = row.begin(); it != row.end(); ++it) {
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    platform::db::Statement st
        = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')));
    int i = 1;
    for (const QVariant &value : row)
        st.bind(i++, value);
    st.exec();
}

void removeStatementDatabases()
{
    QDir folder(ProgramFolder::path());
    // The template base.sys matches neither pattern and stays: prepareProgramFolder would not set
    // up the same folder again.
    const QStringList files = folder.entryList({ QStringLiteral("*.data"), QStringLiteral("*.data.tmp") }, QDir::Files);
    for (const QString &f : files)
        folder.remove(f);
}

QString dumpDatabase(platform::db::Database &db)
{
    QString out;
    platform::db::Statement schema
        = db.prepare(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    QStringList tables;
    while (schema.next()) {
        out += schema.text(0) + QLatin1Char(' ') + schema.text(1) + QLatin1Char(':') + schema.text(3)
            + QLatin1Char('\n');
        if (schema.text(0) == QLatin1String("table"))
            tables << schema.text(1);
    }
    for (const QString &t : tables) {
        // Rowid order makes a row that moved to another rowid change the dump; rowTexts sorts its
        // texts and does not see order.
        platform::db::Statement rows = db.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t));
        while (rows.next()) {
            out += t + QLatin1Char('|');
            // Null gets a mark of its own, which keeps it apart from empty text, shown as two bars
            // side by side.
            for (int i = 0; i < rows.columnCount(); ++i)
                out += (rows.isNull(i) ? QStringLiteral("<null>") : rows.text(i)) + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

QStringList rowTexts(platform::db::Database &db, const QStringList &tables)
{
    QStringList rows;
    for (const QString &t : tables) {
        platform::db::Statement st = db.prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(t));
        while (st.next()) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i) {
                if (!st.isNull(i))
                    values << st.columnName(i) + QLatin1Char('=') + st.text(i);
            }
            values.sort(Qt::CaseInsensitive);
            rows << t + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
    }
    rows.sort();
    return rows;
}

QStringList rowChanges(const QStringList &before, const QStringList &after)
{
    QStringList gone = before, added;
    for (const QString &row : after) {
        // removeOne takes out a single copy, so duplicates count: before a, a, b and after a, c
        // give -a, -b, +c.
        if (!gone.removeOne(row))
            added << u'+' + row;
    }
    for (QString &row : gone)
        row.prepend(u'-');
    gone.sort();
    added.sort();
    return gone + added;
}

} // namespace amendara::test
