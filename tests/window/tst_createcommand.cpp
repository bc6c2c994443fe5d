/*
 * Clicks the main window's cmdCreate button and runs its Activate() version check, then judges the
 * outcome by the message boxes, the global settings and the windows left on screen. A create test
 * opens a database as gDb, builds a filled-in window over it, queues the boxes it expects, clicks,
 * and then verifies the boxes. The queueing comes first because the boxes appear while the click
 * is still being handled. The version tests point the version/address setting at a local server or
 * at a closed port instead. Those settings, the globals and the faked clock outlive a test, so
 * they are put back around each one.
 */
#include "controls.h"
#include "localhttp.h"
#include "platform/clock.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "seams.h"
#include "statementfixture.h"
#include "testmain.h"
#include "window/frmRMain.h"
#include "windowfixture.h"

#include <QFile>

using namespace amendara;
using namespace amendara::test;
namespace ui = platform::ui;

namespace {

// A statement database of the program's full schema as gDb: a 2023-24 deductor of category "S" whose
// responsible person has a PAN, and `rows` for the case.
void openFullStatement(const QString &rows = QString())
{
    // The file name repeats what loadedWindow types into the window: the same TAN, form 26Q,
    // quarter Q1 and year 2023-24.
    amendara::test::createSchemaDatabase(gDb,
                                         platform::ProgramFolder::file(QStringLiteral("AAAA00000A26QQ1-2324-C.data")));
    // The year in this row stays 2023-2024 even for the test that types 2009-2010 into the window.
    gDb.exec(QStringLiteral("INSERT INTO Parameter (Year, Tan, coname, Status, TANRegNo, person)"
                            " VALUES ('2023-2024', 'AAAA00000A', 'Acme', 'S', 'ABCDE1234F', 'R Person');"
                            "INSERT INTO VersionInfo DEFAULT VALUES;"));
    if (!rows.isEmpty())
        gDb.exec(rows);
    // Set on each call, so a test that needs another category must change gDeductorStatus after
    // opening the statement.
    gDeductorStatus = gDeductorStatusNew = QStringLiteral("S");
}

// Fills in what the create command reads, so that a test only has to spoil or add the one value it
// is about. The statement is opened before this is called. The caller owns the window, which goes
// when the test returns, also on a failed check.
std::unique_ptr<frmRMain> loadedWindow(const QString &year)
{
    auto w = std::make_unique<frmRMain>();
    w->show();
    control<QLineEdit>(w, "txtTan")->setText(QStringLiteral("AAAA00000A"));
    control<QLineEdit>(w, "txtFormNo")->setText(QStringLiteral("26Q"));
    control<QLineEdit>(w, "txtFYear")->setText(year);
    control<QLineEdit>(w, "txtQuarter")->setText(QStringLiteral("Q1"));
    control<QLineEdit>(w, "txtRRRNo")->setText(QStringLiteral("123456789012345"));
    control<QGroupBox>(w, "fmMain")->setVisible(true);
    return w;
}

// Finds the result window by its title, which the older and the newer one share; a test that must
// tell them apart looks at objectName. A hidden window does not count, and the pointer stays owned
// by the program.
QWidget *visibleResultWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->windowTitle() == QLatin1String("Validated File"))
            return top;
    }
    return nullptr;
}

const QString kNothingWritten = QStringLiteral("No Changes has been made.Cannot Create zEza File");
const QString kOldVersion
    = QStringLiteral("Your are using old version! Upgrade the version before creating zEza correction statement");

} // namespace

class TestCreateCommand : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The program folder comes first, as the setting below is stored through it.
        QVERIFY(platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                                    platform::ProgramFolder::bundledResourcesPath()));
        // With an empty address a refresh makes no version check, so the create tests cause no
        // network traffic or stray boxes.
        platform::ProgramFolder::setSetting(QStringLiteral("version/address"), QString());
    }
    void init()
    {
        resetStatementSettings();
        // Today is fixed at 29 June 2024: 30 June is then the first date refused as being in the
        // future, and the creation date of a file can be compared exactly.
        platform::clock::setNow(QDateTime(QDate(2024, 6, 29), QTime(12, 0)));
    }
    // Qt Test runs this after a failed test too. The resets precede the check because a failing
    // QCOMPARE returns at once and would leave them undone for the next test.
    void cleanup()
    {
        resetStatementSettings();
        platform::clock::reset();
        // A version test leaves the address of a server that ended with it.
        platform::ProgramFolder::setSetting(QStringLiteral("version/address"), QString());
        // An answer nobody asked for means an expected box never came; it fails here instead of
        // answering a box of the next test.
        QCOMPARE(ui::testing::pendingAnswers(), 0);
    }

    void refusalMovesTheFocus()
    {
        openFullStatement();
        auto w = loadedWindow(QStringLiteral("2023-2024"));
        control<QLineEdit>(w, "txtRRRNo")->clear();
        expectBox({ QStringLiteral("PRN No cannot be Empty"), ui::Ok, ui::Exclamation, QStringLiteral("Narvelo") });
        QTest::mouseClick(control<QPushButton>(w, "cmdCreate"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(w->focusWidget(), control<QLineEdit>(w, "txtRRRNo"));

        // One digit is enough to get past the empty check, so the second click reaches the date
        // check.
        control<QLineEdit>(w, "txtRRRNo")->setText(QStringLiteral("1"));
        control<platform::ui::DateBox>(w, "mskDate")->setDate(QDate(2024, 6, 30));
        expectBox({ QStringLiteral("Invalid Date"), ui::Ok, ui::Exclamation, QStringLiteral("Narvelo") });
        QTest::mouseClick(control<QPushButton>(w, "cmdCreate"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(w->focusWidget(), control<platform::ui::DateBox>(w, "mskDate"));
        QVERIFY(gPrnNo.isEmpty()); // a refusal before the receipt step leaves the settings alone
        QVERIFY(!visibleResultWindow());
    }

    void nothingToWriteShowsNoWindow()
    {
        // The NULL in PaidBy brings the first box, about blank book entries; nothing else in the
        // statement is changed, which brings the second.
        openFullStatement(QStringLiteral("INSERT INTO Challan (Period, PaidBy) VALUES ('1', NULL)"));
        auto w = loadedWindow(QStringLiteral("2023-2024"));
        control<QLineEdit>(w, "txtPrevRRRNo")->setText(QStringLiteral("55"));
        expectBox({ QStringLiteral("Challans where book entry is blank are being treated as challans paid "
                                   "through bank."),
                    ui::Ok, ui::Information, QStringLiteral("Narvelo") });
        expectBox({ kNothingWritten, ui::Ok, ui::Exclamation, QString() });
        QTest::mouseClick(control<QPushButton>(w, "cmdCreate"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(gBatchCount, 0);
        QVERIFY(!visibleResultWindow());
        // The receipt numbers and the date are already taken over when the writer finds nothing to
        // write, unlike after a refusal.
        QCOMPARE(gPrnNo, QStringLiteral("123456789012345"));
        QCOMPARE(gPrevPrnNo, QStringLiteral("55"));
        QCOMPARE(gFileCreationDate, QDate(2024, 6, 29));
    }

    void writtenFileShowsTheResultWindowBesideTheMainWindow()
    {
        openFullStatement();
        auto w = loadedWindow(QStringLiteral("2023-2024"));
        // The cancel tick alone gives the writer something to write: the database holds no challan
        // rows here.
        control<QCheckBox>(w, "chkCancel")->setChecked(true);
        expectBox(QStringLiteral("File Successfully Created"));
        QTest::mouseClick(control<QPushButton>(w, "cmdCreate"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QVERIFY(gCancelStatement);
        QCOMPARE(gBatchCount, 1);
        QWidget *result = visibleResultWindow();
        QVERIFY(result);
        // A modal window would block the main window, and with it the second press below.
        QVERIFY(!result->isModal());
        QVERIFY(QFile::exists(gTxtFilePath));
        QVERIFY(control<QPushButton>(w, "cmdCreate")->isEnabled());

        // A second press writes again into the same window.
        expectBox(QStringLiteral("File Successfully Created"));
        QTest::mouseClick(control<QPushButton>(w, "cmdCreate"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(visibleResultWindow(), result);
    }

    // A statement of 2009-10 is written in the older layout and shown in the older result window.
    void olderStatementsGoToTheOlderWriter()
    {
        openFullStatement();
        // Only the year typed in the window differs from the other tests, so it is what selects
        // the older writer.
        auto w = loadedWindow(QStringLiteral("2009-2010"));
        control<QCheckBox>(w, "chkCancel")->setChecked(true);
        // A leftover count from an earlier run: the expected 1 shows that it is set afresh, as
        // adding to it would give 4.
        gBatchCount = 3;
        expectBox(QStringLiteral("File Successfully Created"));
        QTest::mouseClick(control<QPushButton>(w, "cmdCreate"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(gBatchCount, 1);
        QWidget *result = visibleResultWindow();
        QVERIFY(result);
        QCOMPARE(result->objectName(), QStringLiteral("frmCreateFile"));
        // The folder joins the company name from the Parameter row and the window's year: Acme and
        // 2009-2010 give Acme200910.
        QVERIFY(gTxtFilePath.endsWith(QLatin1String("/Acme200910/Revised/26Q/26QCQ1.txt")));
        QFile file(gTxtFilePath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 3); // two lines, each ended by CR LF
        QVERIFY(lines.at(1).startsWith("2^BH^1^^26Q^Y^"));
        // The split is at LF only, so the CR is still at the end of the line.
        QVERIFY(lines.at(1).endsWith("^^^\r"));
        // Later tests check that no window with this title is visible.
        result->close();
    }

    void oldCategoryOpensTheDeductorScreen()
    {
        openFullStatement();
        auto w = loadedWindow(QStringLiteral("2023-2024"));
        gDeductorStatus = QStringLiteral("O");
        // Emptied so that the TAN found afterwards must have been set during the click.
        gTan.clear();
        ModalSeen seen;
        expectBox({ QStringLiteral("Please select new deductor type before proceeding"), ui::Ok, ui::NoIcon,
                    QStringLiteral("Narvelo") });
        // Must be armed before the click, which does not return while the modal screen is open.
        answerNextModal(&seen);
        QTest::mouseClick(control<QPushButton>(w, "cmdCreate"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(seen.count, 1);
        QCOMPARE(seen.objectName, QStringLiteral("frmDeductor"));
        QCOMPARE(gTan, QStringLiteral("AAAA00000A"));
        QVERIFY(gPrnNo.isEmpty());
        QVERIFY(!visibleResultWindow());
    }

    void databaseErrorIsReported()
    {
        openStatement(); // the main window's tables only: the checks miss their columns
        auto w = loadedWindow(QStringLiteral("2023-2024"));
        // The wording comes from the database error, so the box is only answered here and its text
        // searched afterwards for the column name.
        ui::testing::setNextAnswer(ui::Ok);
        QTest::mouseClick(control<QPushButton>(w, "cmdCreate"), Qt::LeftButton);
        const QList<ui::testing::Shown> shown = ui::testing::takeShown();
        // Also guards the calls of first() below, which need a list that is not empty.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, QStringLiteral("Formivo"));
        QVERIFY2(shown.first().text.contains(QLatin1String("PaidBy"), Qt::CaseInsensitive),
                 qPrintable(shown.first().text));
        QVERIFY(!visibleResultWindow());
    }

    // The refresh asks the version page without waiting for it; an out-of-date answer disables the load
    // button for the rest of the run.
    void versionCheckOnRefresh()
    {
        frmRMain w;
        w.show();
        w.Activate(); // no address: no check, the label goes
        QVERIFY(!control<QLabel>(&w, "lblUpgradeDetails")->isVisible());

        LocalHttpServer slow({});
        platform::ProgramFolder::setSetting(QStringLiteral("version/address"), slow.address());
        // The page is slow (the real limit is a minute): the window is usable meanwhile.
        w.Activate();
        // Runs the event loop until the request has arrived; the check is asynchronous, so an
        // immediate comparison could still see 0.
        QTRY_COMPARE(slow.requests(), 1);
        QVERIFY(!control<QLabel>(&w, "lblUpgradeDetails")->isVisible());
        QVERIFY(control<QPushButton>(&w, "CmdOrg")->isEnabled());
        w.Activate(); // still waiting: no second request
        // Gives a second request time to arrive; without the wait the count would be 1 either way.
        QTest::qWait(100);
        QCOMPARE(slow.requests(), 1);
    }

    // Four answers in turn on one window. The order matters: the out-of-date answer disables
    // CmdOrg for good, so the cases that expect it enabled come before it.
    void versionCheckOutcomes()
    {
        frmRMain w;
        w.show();

        LocalHttpServer missing(LocalHttpServer::answer(404, "<body>404 Not Found</body>"));
        platform::ProgramFolder::setSetting(QStringLiteral("version/address"), missing.address());
        // Shown by hand so that its disappearance proves the 404 answer was handled.
        control<QLabel>(&w, "lblUpgradeDetails")->setVisible(true);
        w.Activate();
        QTRY_VERIFY(!control<QLabel>(&w, "lblUpgradeDetails")->isVisible());
        QVERIFY(control<QPushButton>(&w, "CmdOrg")->isEnabled());

        // Listening for a moment yields a port that is free; once closed, a connection to it is
        // refused. The port is read before close(), as a closed server reports 0.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        platform::ProgramFolder::setSetting(QStringLiteral("version/address"),
                                            QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort()));
        probe.close();
        w.Activate();
        QTRY_VERIFY(control<QLabel>(&w, "lblUpgradeDetails")->isVisible());
        QCOMPARE(control<QLabel>(&w, "lblUpgradeDetails")->text(), QStringLiteral("Unable to connect to Internet"));
        QVERIFY(control<QPushButton>(&w, "CmdOrg")->isEnabled());

        LocalHttpServer newer(LocalHttpServer::answer(200,
                                                      "<html><head><title>Version</title></head>"
                                                      "<body>3.70</body></html>"));
        platform::ProgramFolder::setSetting(QStringLiteral("version/address"), newer.address());
        // The box appears when the answer arrives, inside the waiting loop below, so it has to be
        // expected before the refresh.
        expectBox({ kOldVersion, ui::Ok, ui::Critical, QStringLiteral("Narvelo") });
        w.Activate();
        QTRY_VERIFY(!control<QPushButton>(&w, "CmdOrg")->isEnabled());
        AMD_VERIFY_BOXES();
        QCOMPARE(control<QLabel>(&w, "lblUpgradeDetails")->text(),
                 QStringLiteral(" You are using Old Version ! \n   Please download 3.70"));
        QVERIFY(control<QLabel>(&w, "lblUpgradeDetails")->isVisible());
        QVERIFY(control<QLabel>(&w, "lblUpgradeDetails")->width() > 100); // sized to its text

        LocalHttpServer same(LocalHttpServer::answer(200, "3.66"));
        platform::ProgramFolder::setSetting(QStringLiteral("version/address"), same.address());
        w.Activate();
        // The label is still visible from the step before, so its hiding marks the arrival of this
        // answer.
        QTRY_VERIFY(!control<QLabel>(&w, "lblUpgradeDetails")->isVisible());
        QVERIFY(!control<QPushButton>(&w, "CmdOrg")->isEnabled()); // stays disabled until the program starts again
    }
};

// The moc file is included below because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same translation unit.
AMENDARA_TEST(TestCreateCommand)
#include "tst_createcommand.moc"
