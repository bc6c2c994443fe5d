#pragma once
// A small statement database in the program folder with just the tables the main window reads, opened as
// gDb, and a helper that answers the next modal screen the main window opens.

#include "main/settings.h"
#include "platform/programfolder.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace amendara::test {

inline void createStatementTables(platform::db::Database &db)
{
    db.exec(QStringLiteral(
        "CREATE TABLE Parameter(Status TEXT, Year TEXT);"
        "CREATE TABLE RParameter(Status TEXT);"
        "CREATE TABLE Challan(Period TEXT);"
        "CREATE TABLE RChallan(Period TEXT, zEzaMode TEXT);"
        "CREATE TABLE Tran(DocNo INTEGER, PartyRef TEXT);"
        "CREATE TABLE RTran(DocNo INTEGER, Mode TEXT, SplSection TEXT);"
        "CREATE TABLE Salary(SalRecNo INTEGER, Mode TEXT, NewPan TEXT, EmpPan TEXT, EmpName TEXT, TotTaxIncome INTEGER,"
        " IncomeTax INTEGER);"
        "CREATE TABLE VersionInfo(OrgRRRNo TEXT, PrevRRRNo TEXT, DateCreation TEXT, CorrectionsMadeDate TEXT,"
        " FileCreatedDate TEXT);"));
}

// Opens a fresh statement database as gDb; `rows` is SQL run on it afterwards.
inline void openStatement(const QString &rows = QString())
{
    if (gDb.isOpen())
        gDb.close();
    const QString path = platform::ProgramFolder::file(QStringLiteral("AAAA00000A26QQ1-2324-C.data"));
    QFile::remove(path);
    gDb.open(path, platform::ProgramFolder::databasePassword(), true);
    createStatementTables(gDb);
    if (!rows.isEmpty())
        gDb.exec(rows);
}

struct ModalSeen
{
    QString objectName;
    QString title;
    int count = 0;
};

// Waits for the next modal window (a screen opened with exec), records it, runs `inside` while it is open,
// and closes it.
inline void answerNextModal(ModalSeen *seen, std::function<void()> inside = {})
{
    QTimer::singleShot(0, [seen, inside] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            QTest::qFail("no modal window is open", __FILE__, __LINE__);
            return;
        }
        seen->objectName = modal->objectName();
        seen->title = modal->windowTitle();
        ++seen->count;
        if (inside)
            inside();
        modal->close();
    });
}

} // namespace amendara::test
