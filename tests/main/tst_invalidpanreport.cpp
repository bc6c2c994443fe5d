/*
 * Runs the report of invalid PANs from a small statement database to the written list and the
 * request to open it. openStatement rebuilds the shared gDb, a test then announces the boxes it
 * expects with their answers, and ReportInvalidPans works on gDb while those answers are used.
 * Afterwards the test compares the file at invalidPanReportPath() and the recorded shell calls.
 * Both outlive a single test, so init clears them before each one. The writer and the rule for a
 * single cell are also called directly, without boxes.
 */
#include "main/invalidpanreport.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "seams.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace amendara;
namespace ui = platform::ui;

namespace {

// The number of rows is put in front of this text, which is why it begins with a blank.
const char *const kQuestionTail
    = " PAN's not found in Income Tax Database. Do you want to see the list of such records ?";

// A statement database with the columns the report reads; `rows` is SQL run afterwards.
void openStatement(const QString &rows)
{
    // The database is closed before its file is removed: some systems refuse to delete an open
    // file, and gDb may still hold the statement of the test before.
    if (gDb.isOpen())
        gDb.close();
    const QString path = platform::ProgramFolder::file(QStringLiteral("TEST00000A26QQ1-2324-C.data"));
    // The CREATE TABLE statements below would fail on tables left by an earlier test, so each call
    // starts from a new file.
    QFile::remove(path);
    gDb.open(path, platform::ProgramFolder::databasePassword(), true);
    gDb.exec(QStringLiteral("CREATE TABLE VersionInfo(OrgRRRNo TEXT, PrevRRRNo TEXT, DateCreation TEXT,"
                            " CorrectionsMadeDate TEXT, FileCreatedDate TEXT);"
                            "CREATE TABLE Tran(DocNo TEXT, PartyName TEXT, Pan TEXT, IsPanValid INTEGER);"
                            "CREATE TABLE RTran(DocNo TEXT, Mode TEXT);"));
    if (!rows.isEmpty())
        gDb.exec(rows);
}

// A missing file and an empty one both read as an empty array, so a test that needs the file to
// exist has to compare its contents.
QByteArray readReport()
{
    QFile f(invalidPanReportPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Four rows have IsPanValid 0: 3, 5, 6 and 7. Row 7 is not reported, which leaves the 3 of the
// question; row 4 is valid and does not count.
const char *const kThreeInvalid = "INSERT INTO VersionInfo VALUES('1','2','01042024',NULL,NULL);"
                                  "INSERT INTO Tran VALUES('3','Ravi Kumar','ABCPK1234D',0);"
                                  "INSERT INTO Tran VALUES('4','Valid One','ABCPV1234D',1);"
                                  "INSERT INTO Tran VALUES('5',NULL,'PANNOTAVBL',0);"
                                  "INSERT INTO Tran VALUES('6','=HYPERLINK(\"x\")','ABCPK1234D',0);"
                                  // A deductee added in this correction: its stub row has no PAN of the
                                  // department's to report. Corrected rows stay in the list.
                                  "INSERT INTO Tran VALUES('7','stub',NULL,0);"
                                  "INSERT INTO RTran VALUES('7','A');"
                                  "INSERT INTO RTran VALUES('3','U');";

} // namespace

class TestInvalidPanReport : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A test that expects a new report must not find the one of an earlier test, and the list
        // of shell calls must start empty for its size to mean anything.
        QFile::remove(invalidPanReportPath());
        platform::shell::testing::reset();
    }
    void cleanupTestCase()
    {
        gDb.close();
        QFile::remove(invalidPanReportPath());
    }

    // Three rows with two different PANs, one with a null name and one whose name a spreadsheet would run:
    // the question counts rows, the file has the header and one line per row, and is opened.
    void yesWritesAndOpensTheReport()
    {
        openStatement(QLatin1String(kThreeInvalid));
        {
            // An earlier report that others could read is replaced by one that they cannot.
            QFile older(invalidPanReportPath());
            QVERIFY(older.open(QIODevice::WriteOnly));
            // The old text is there to show that the file is replaced: bytes left over from it
            // would break the exact comparison below.
            older.write("older report, a longer one than the new\r\n");
            older.close();
            QVERIFY(older.setPermissions(older.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup));
        }
        test::expectBox(
            { QStringLiteral("3") + QLatin1String(kQuestionTail), ui::Yes, ui::Question, QStringLiteral("Amendara") });
        ReportInvalidPans();
        AMD_VERIFY_BOXES();

        // Columns are parted by a TAB and lines end in CR LF, the last one too. The null name
        // gives an empty cell before the TAB, and the formula gets an apostrophe in front while
        // its quotes stay as they are.
        QCOMPARE(readReport(),
                 QByteArray("PartyName\tPAN\r\n"
                            "Ravi Kumar\tABCPK1234D\r\n"
                            "\tPANNOTAVBL\r\n"
                            "'=HYPERLINK(\"x\")\tABCPK1234D\r\n"));
        // Qt reports the rights of the current user beside those of the owner, so both pairs are
        // listed. The comparison is exact: a group or other right kept from the older file would
        // fail it.
        QCOMPARE(QFile::permissions(invalidPanReportPath()),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        const auto calls = platform::shell::testing::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().kind, platform::shell::testing::Call::OpenPath);
        QCOMPARE(calls.first().target, invalidPanReportPath());
    }

    // No question and no file: the list was offered before, there is nothing to list, or the database is of
    // an older layout. Answering No writes nothing either, and an older report stays as it was.
    void nothingWritten_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("question");
        QTest::newRow("corrections already made")
            << "INSERT INTO VersionInfo VALUES('1','2','01042024','2024-05-01 10:00:00',NULL);"
               "INSERT INTO Tran VALUES('3','A',NULL,0);"
            << QString();
        QTest::newRow("no invalid PAN") << "INSERT INTO VersionInfo VALUES('1','2','01042024',NULL,NULL);"
                                           "INSERT INTO Tran VALUES('3','A','ABCPK1234D',1);"
                                        << QString();
        // The deductee is invalid here, yet without a VersionInfo row no question is asked.
        QTest::newRow("VersionInfo without a row") << "INSERT INTO Tran VALUES('3','A','ABCPK1234D',0);" << QString();
        // openStatement runs these statements after its own, so the table it has just made is
        // dropped and made again without the column.
        QTest::newRow("Tran without IsPanValid")
            << "DROP TABLE Tran; CREATE TABLE Tran(DocNo TEXT, PartyName TEXT, Pan TEXT);"
               "INSERT INTO VersionInfo VALUES('1','2','01042024',NULL,NULL);"
            << QString();
        QTest::newRow("answer No") << QString::fromLatin1(kThreeInvalid)
                                   << QStringLiteral("3") + QLatin1String(kQuestionTail);
    }
    void nothingWritten()
    {
        QFETCH(QString, rows);
        QFETCH(QString, question);
        openStatement(rows);
        {
            // The older report serves as a marker: if ReportInvalidPans opened the file for
            // writing at all, even without adding a line, this text would be gone.
            QFile older(invalidPanReportPath());
            QVERIFY(older.open(QIODevice::WriteOnly));
            older.write("older report\r\n");
        }
        // Four of the five rows have an empty question and announce no box; the fifth answers No.
        if (!question.isEmpty())
            test::expectBox(question, ui::No);
        ReportInvalidPans();
        AMD_VERIFY_BOXES();
        QCOMPARE(readReport(), QByteArray("older report\r\n"));
        QVERIFY(platform::shell::testing::calls().isEmpty());
    }

    // When no program opens the list, the user is told where it was written.
    void noProgramOpensTheReport()
    {
        openStatement(QLatin1String(kThreeInvalid));
        // The failure is set before the call and concerns the shell, not the file: the list is
        // written first and is still there at the end of the test.
        platform::shell::testing::failNext(true);
        // The boxes are announced in the order they appear, the question first and then the
        // message with the path.
        test::expectBox(QStringLiteral("3") + QLatin1String(kQuestionTail), ui::Yes);
        test::expectBox({ QStringLiteral("No program could open the list. It was written to ")
                              + QDir::toNativeSeparators(invalidPanReportPath()) + QLatin1Char('.'),
                          ui::Ok, ui::Information, QStringLiteral("Amendara") });
        ReportInvalidPans();
        AMD_VERIFY_BOXES();
        QVERIFY(readReport().startsWith("PartyName\tPAN\r\n"));
    }

    // A report that cannot be written is not opened and leaves no half-written file; the caller goes on.
    void unwritableReport()
    {
        openStatement(QLatin1String(kThreeInvalid));
        QTemporaryDir dir;
        // A plain file stands where the path needs a folder. Unlike a folder without write
        // permission, this also fails for a user whom permissions do not bind.
        const QString notAFolder = dir.filePath(QStringLiteral("plain-file"));
        QFile f(notAFolder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!writeInvalidPanReport(gDb, notAFolder + QStringLiteral("/InValidPAN.xls")));
    }

    void cells_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cell");
        QTest::newRow("plain name") << "Ravi Kumar"
                                    << "Ravi Kumar";
        QTest::newRow("null") << QString() << QString();
        QTest::newRow("=") << "=1+2"
                           << "'=1+2";
        QTest::newRow("+") << "+91 22"
                           << "'+91 22";
        QTest::newRow("-") << "-cmd"
                           << "'-cmd";
        QTest::newRow("@") << "@SUM(A1)"
                           << "'@SUM(A1)";
        // The apostrophe goes before the blanks and the blanks are kept, so the test for a formula
        // has to look past them.
        QTest::newRow("after blanks") << "  =1"
                                      << "'  =1";
        QTest::newRow("inside is harmless") << "A=B-C"
                                            << "A=B-C";
        // The TAB becomes a blank, and as the cell begins with a letter, the later equals sign
        // needs no apostrophe.
        QTest::newRow("a TAB would open a new cell") << "Ravi\t=1"
                                                     << "Ravi =1";
        // Looking for the formula sign must count the replaced TAB as a blank: the cell becomes a
        // blank and =1, then gets its apostrophe.
        QTest::newRow("a TAB first") << "\t=1"
                                     << "' =1";
        // CR and LF are replaced one by one, hence two blanks between A and B.
        QTest::newRow("line breaks") << "A\r\nB"
                                     << "A  B";
        // QStringLiteral keeps the length of the text; a plain literal would be read up to its
        // first NUL and give an empty value.
        QTest::newRow("NUL before =") << QStringLiteral("\u0000=1+2") << QStringLiteral("' =1+2");
        QTest::newRow("SOH before +") << "\x01+91"
                                      << "' +91";
        QTest::newRow("ESC and blank before -") << "\x1b -cmd"
                                                << "'  -cmd";
        QTest::newRow("DEL before @") << "\x7f@SUM(A1)"
                                      << "' @SUM(A1)";
        QTest::newRow("NUL inside") << QStringLiteral("Ra\u0000vi") << "Ra vi";
    }
    void cells()
    {
        QFETCH(QString, value);
        QFETCH(QString, cell);
        QCOMPARE(invalidPanReportCell(value), cell);
    }
};

AMENDARA_TEST(TestInvalidPanReport)
#include "tst_invalidpanreport.moc"
