/*
 * Checks the steps of the load command one at a time, without a window or a statement file. Two of
 * them, isNewerDownload and ReadDeductorCategory, read the shared gDb, so openStatement makes a
 * fresh database with the rows of each case before they are called. commandFrameFor and
 * backupFileName are tested on their arguments alone. The deductor category is left in two global
 * settings, which the test fills beforehand to see which of them change.
 */
#include "main/loadcommand.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "testmain.h"

#include <QFile>

using namespace amendara;

namespace {

void openStatement(const QString &rows)
{
    // The file is removed below, and the tables are then created anew; an open handle or tables
    // from an earlier case would get in the way.
    if (gDb.isOpen())
        gDb.close();
    const QString path = platform::ProgramFolder::file(QStringLiteral("TEST00000A26QQ1-2324-C.data"));
    QFile::remove(path);
    gDb.open(path, platform::ProgramFolder::databasePassword(), true);
    gDb.exec(QStringLiteral("CREATE TABLE VersionInfo(OrgRRRNo TEXT, PrevRRRNo TEXT, DateCreation TEXT,"
                            " CorrectionsMadeDate TEXT, FileCreatedDate TEXT);"
                            "CREATE TABLE Parameter(Status TEXT); CREATE TABLE RParameter(Status TEXT);"));
    if (!rows.isEmpty())
        gDb.exec(rows);
}

} // namespace

class TestLoadCommandPieces : public QObject
{
    Q_OBJECT
private slots:
    void cleanupTestCase() { gDb.close(); }

    // The chosen file is a newer download when a stored value differs from it; a null stored value never
    // counts, the stored date is compared trimmed, and case counts.
    void newerDownload_data()
    {
        // The text is an SQL value list for the first three columns of VersionInfo. The chosen
        // file is 111, 222 and 01042024 in each case, so a row shows which stored value differs
        // from it.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("newer");
        QTest::newRow("the same file") << "'111','222','01042024'" << false;
        QTest::newRow("another original PRN") << "'119','222','01042024'" << true;
        QTest::newRow("another previous PRN") << "'111','229','01042024'" << true;
        QTest::newRow("another file date") << "'111','222','02042024'" << true;
        QTest::newRow("stored date with blanks") << "'111','222',' 01042024 '" << false;
        QTest::newRow("stored PRN with blanks") << "' 111','222','01042024'" << true;
        QTest::newRow("null values are no difference") << "NULL,NULL,NULL" << false;
        // An empty text is a stored value and differs from 222, while the NULL of the row above
        // does not count.
        QTest::newRow("empty previous PRN differs") << "'111','','01042024'" << true;
        QTest::newRow("no row") << QString() << false;
    }
    void newerDownload()
    {
        QFETCH(QString, stored);
        QFETCH(bool, newer);
        // The two NULLs fill the last two of the five columns. An empty text inserts nothing,
        // which is the case of a database without a VersionInfo row.
        openStatement(stored.isEmpty()
                          ? QString()
                          : QStringLiteral("INSERT INTO VersionInfo VALUES(") + stored + QStringLiteral(",NULL,NULL)"));
        QCOMPARE(isNewerDownload(gDb, QStringLiteral("111"), QStringLiteral("222"), QStringLiteral("01042024")), newer);
    }

    void commandFrame_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("quarter");
        QTest::addColumn<bool>("salaryEnabled");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("panSalaryEnabled");
        QTest::addColumn<bool>("reasonsMode");
        QTest::newRow("24Q Q4") << "24Q"
                                << "Q4" << true << "Salary Details" << true << false;
        QTest::newRow("24Q Q1") << "24Q"
                                << "Q1" << false << QString() << false << false;
        // The quarter is compared exactly: q4 gets the same frame as Q1.
        QTest::newRow("24Q q4 is another quarter") << "24Q"
                                                   << "q4" << false << QString() << false << false;
        // In Q4 these forms have the same button enabled as 24Q, but with another caption and in
        // reasons mode, and without the PAN and salary command.
        for (const char *form : { "26Q", "27Q", "27EQ" })
            QTest::newRow(form) << form << "Q4" << true << "Reasons For Deduction" << false << true;
    }
    void commandFrame()
    {
        QFETCH(QString, form);
        QFETCH(QString, quarter);
        const CommandFrame frame = commandFrameFor(form, quarter);
        QTEST(frame.salaryEnabled, "salaryEnabled");
        QTEST(frame.salaryCaption, "caption");
        QTEST(frame.panSalaryEnabled, "panSalaryEnabled");
        QTEST(frame.reasonsMode, "reasonsMode");
    }

    // The category in force is the corrected one; without a corrected row, the submitted one.
    void deductorCategory_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("statusNew");
        QTest::newRow("submitted only") << "INSERT INTO Parameter VALUES('O')"
                                        << "O"
                                        << "O";
        QTest::newRow("corrected") << "INSERT INTO Parameter VALUES('O'); INSERT INTO RParameter VALUES('A')"
                                   << "O"
                                   << "A";
        QTest::newRow("no row keeps the submitted setting") << QString() << "K"
                                                            << "K";
    }
    void deductorCategory()
    {
        QFETCH(QString, rows);
        openStatement(rows);
        // K and X occur in no row of the database, so they show what was kept. Without a row K
        // stays as the submitted category, and X must still give way to it: the category in force
        // follows the submitted one.
        gDeductorStatus = QStringLiteral("K");
        gDeductorStatusNew = QStringLiteral("X");
        ReadDeductorCategory();
        QTEST(gDeductorStatus, "status");
        QTEST(gDeductorStatusNew, "statusNew");
    }

    void backupName()
    {
        // The extension is replaced, not added to, and the rest of the name stays.
        QCOMPARE(backupFileName(QStringLiteral("AAAA00000A26QQ1-2324-C.data")),
                 QStringLiteral("AAAA00000A26QQ1-2324-C.bak"));
    }
};

AMENDARA_TEST(TestLoadCommandPieces)
#include "tst_loadcommand.moc"
