#include "main/invalidpanreport.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "testmain.h"
#include "validationfixture.h"
#include "writer/buildbookkeeping.h"
#include "writer/frmCSIFile.h"
#include "writer/frmCreateFile.h"
#include "writer/frmCreateFileFVU3.h"
#include "writer/validationrun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>

using namespace amendara;
using namespace amendara::validationtest;
namespace uit = platform::ui::testing;
namespace sht = platform::shell::testing;

// The windows of the newer and the older layout, told apart by the statement's year.
struct Layout
{
    QString finYearCode, assessYearCode, paramYear, statementFinYear, jarName, version;
    // The codes are compared as text, which orders them by year because they have the same six
    // digits: 200910 still counts as older, 202324 does not.
    bool older() const { return finYearCode <= QLatin1String("200910"); }
};
// Needed so that Layout can be a column of test data; the macro has to stand at global scope and
// after the complete type.
Q_DECLARE_METATYPE(Layout)

class ResultWindowTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_jar;
    Layout m_layout;
    // Held through the newer window's class, from which the older one derives, so the tests use
    // one pointer for both.
    std::unique_ptr<frmCreateFileFVU3> m_window;

    frmCreateFileFVU3 &w() { return *m_window; }
    template<typename T = QWidget> T *control(const char *name)
    {
        auto *c = m_window->findChild<T *>(QLatin1String(name));
        // qFatal ends the run with the name of the control; going on would hand a null pointer to
        // the caller.
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    QString label() { return control<QLabel>("lbleTdsFilePath")->text(); }
    QColor labelColor() { return control<QLabel>("lbleTdsFilePath")->palette().color(QPalette::WindowText); }

    // A statement whose only correction is the deductor block, so every build writes a C1 batch.
    void setUpStatement()
    {
        openStatementDatabase(m_dir.filePath(QStringLiteral("MUMR12345K26QQ1-2324-C.data")));
        // Both rows get the same values but for add1, which receives the table's own name. That
        // single difference is the deductor correction the file reports.
        for (const char *table : { "Parameter", "RParameter" }) {
            // The table name is put in with arg because SQL placeholders stand for values, not for
            // names.
            gDb.prepare(QStringLiteral("INSERT INTO %1 (Year, Tan, coname, Status, pan, add1, state, pin, person, "
                                       "desig, padd1, pstate, ppin) VALUES ('2023-2024', 'MUMR12345K', 'Acme Ltd', "
                                       "'C', 'AAACA1234B', ?, '19', '411001', 'R Rao', 'Director', 'Flat 1', '19', "
                                       "'411001')")
                            .arg(QLatin1String(table)))
                .run(QString::fromLatin1(table));
        }
        // The program reads the statement from these globals, so they have to be set before init
        // creates the window and builds.
        gFormNo = QStringLiteral("26Q");
        gQuarter = QStringLiteral("Q1");
        gFinYearCode = m_layout.finYearCode;
        gAssessYearCode = m_layout.assessYearCode;
        gParamYear = m_layout.paramYear;
        gPrnNo = QStringLiteral("123456789012345");
        gPrevPrnNo.clear();
        gFileCreationDate = QDate(2024, 7, 1);
        gCancelStatement = false;
        gStatementTan = QStringLiteral("MUMR12345K");
        gStatementFinYear = m_layout.statementFinYear;
        gFvuJarName = QLatin1Char('\\') + m_layout.jarName;
        gFvuVersion = m_layout.version;
        gFvuFilePath = m_dir.filePath(QStringLiteral("MUMR12345K.tds"));
        writeFile(gFvuFilePath, "consolidated");
    }
    // The deductees go to period 1 with serial 1 and differ by DocNo. partyRef is Null unless
    // given; a filled one marks a PAN that has been corrected already.
    void addDeductee(const QString &docNo, const QVariant &name, const QString &pan, bool valid,
                     const QVariant &partyRef = QVariant())
    {
        gDb.prepare(QStringLiteral("INSERT INTO Tran (Period, DocNo, DDSrNo, PartyName, Pan, IsPanValid, PartyRef) "
                                   "VALUES ('1', ?, 1, ?, ?, ?, ?)"))
            .run(docNo, name, pan, valid, partyRef);
    }
    void build()
    {
        // The answer has to be queued before the build, which shows its box while CreateFile is
        // still running.
        uit::setNextAnswer(platform::ui::Ok); // "File Successfully Created"
        w().CreateFile();
        // One batch, the C1 of the deductor. A failure here leaves just this helper; the calling
        // test goes on, though it is marked as failed.
        QCOMPARE(gBatchCount, 1);
    }
    QString fileCreatedDate()
    {
        // Joins the stamps of all rows, so a row left unstamped or stamped differently shows up in
        // one comparison.
        return gDb.scalar(QStringLiteral("SELECT group_concat(FileCreatedDate, '|') FROM VersionInfo")).toString();
    }
    // Presses Validate; `whileOpen` runs while the CSI window is up and must leave it (or let it leave).
    void validate(const std::function<void(frmCSIFile *)> &whileOpen)
    {
        // Queued before the click because the click does not return while the modal window is
        // open; the window's own event loop then runs this. The references captured stay valid, as
        // the click ends before this method does.
        QTimer::singleShot(0, m_window.get(), [&] {
            auto *csi = qobject_cast<frmCSIFile *>(QApplication::activeModalWidget());
            if (!csi) {
                QFAIL("the CSI window is not shown");
                return;
            }
            whileOpen(csi);
            // If the callback left the window open, its timer slot is called by hand, so that it
            // can close and the click can return.
            if (csi->isVisible())
                QMetaObject::invokeMethod(csi, "Timer1_Timer");
        });
        control<QPushButton>("Command1")->click();
    }
    void setUtilityMode(const QByteArray &mode) { writeFile(m_jar, mode); }

private slots:
    void initTestCase_data()
    {
        // Global test data: every test method runs once per row, first with the newer window and
        // then with the older one.
        QTest::addColumn<Layout>("layout");
        QTest::newRow("newer") << Layout { "202324", "202425", "2023-2024", "2023-2024", "Valid87.Jar", "8.7" };
        // 2009-10 is the last year that older() accepts, so this row sits right at the boundary.
        QTest::newRow("older") << Layout { "200910", "201011", "2009-2010", "2009-2010", "valid2183.Jar", "2.1873" };
    }
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // A fixed clock makes the stamps predictable. The day differs from gFileCreationDate, 1
        // July, so that the tests can tell which of the two dates was used.
        platform::clock::setNow(QDateTime(QDate(2024, 7, 5), QTime(14, 30, 15)));
    }
    // The order matters: recorders and Java command first, then the statement and the jar, and the
    // window last, since it is built against them.
    void init()
    {
        QFETCH_GLOBAL(Layout, layout);
        m_layout = layout;
        m_jar = platform::ProgramFolder::file(layout.jarName);
        uit::reset();
        sht::enable();
        sht::reset();
        platform::ProgramFolder::setSetting(QLatin1String(validation::JavaCommandKey), standInUtility());
        setUpStatement();
        setUtilityMode("ok");
        // The layout decides the window class; the tests reach both through the same object names.
        if (layout.older())
            m_window = std::make_unique<frmCreateFile>();
        else
            m_window = std::make_unique<frmCreateFileFVU3>();
        build();
        // Forgets the boxes of the first build, so a test counts only those it causes itself.
        uit::reset();
        m_window->show();
    }
    void cleanup()
    {
        // The window goes before the database closes, so its timers are stopped by then.
        m_window.reset();
        gDb.close();
        // A test that failed halfway may have left the recorder off; the next one must not start
        // real programs.
        sht::enable();
        QFile::remove(m_jar);
        QFile::remove(invalidPanReportPath());
        // The output folder is named after the company without its blank, plus the year code:
        // "Acme Ltd" and 202324 give AcmeLtd202324.
        QDir(platform::ProgramFolder::file(QStringLiteral("AcmeLtd") + m_layout.finYearCode)).removeRecursively();
    }
    void cleanupTestCase() { platform::clock::reset(); }

    // The unknown PANs are counted without rows that carry a corrected PAN and without the stub rows of added
    // deductees; Yes writes them (a Null name as an empty cell, a formula as text), No writes nothing.
    void invalidPanOffer()
    {
        addDeductee(QStringLiteral("1"), QVariant(), QStringLiteral("AAAAA0000A"), false);
        // A name starting with "=" would be run as a formula by a spreadsheet; the report is
        // expected to put an apostrophe in front.
        addDeductee(QStringLiteral("2"), QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("ABCDE1234F"), false);
        addDeductee(QStringLiteral("3"), QStringLiteral("Ravi"), QStringLiteral("PANNOTAVBL"), false);
        addDeductee(QStringLiteral("4"), QStringLiteral("Corrected"), QStringLiteral("ZZZZZ9999Z"), false,
                    QStringLiteral("ABCDE1234G"));
        addDeductee(QStringLiteral("5"), QStringLiteral("Added"), QStringLiteral("PANAPPLIED"), false);
        // The revised row has period 9 and its stub period 1, so the stub is recognised by DocNo
        // and not by period.
        gDb.exec(QStringLiteral("INSERT INTO RTran (Period, DocNo, Mode) VALUES ('9', '5', 'A')"));
        addDeductee(QStringLiteral("6"), QStringLiteral("Valid"), QStringLiteral("ABCDE1234H"), true);
        writeFile(invalidPanReportPath(), "earlier report");

        uit::setNextAnswer(platform::ui::No);
        // Called directly instead of through a build, so the offer is tested with both layouts,
        // although a build of the older one does not make it.
        writer::runBuildBookkeeping(gDb);
        // Of the six rows, 1, 2 and 3 are left: 4 has a corrected PAN, 5 belongs to an added
        // deductee and 6 is valid.
        const QString question
            = QStringLiteral("3 PAN's not found in Income Tax Database. Do you want to see the list of such records ?");
        auto shown = uit::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, question);
        QCOMPARE(shown.at(0).buttons, platform::ui::YesNo);
        QCOMPARE(shown.at(0).icon, platform::ui::Question);
        QCOMPARE(shown.at(0).title, QStringLiteral("Amendara"));
        QCOMPARE(readFile(invalidPanReportPath()), QByteArray("earlier report"));
        QVERIFY(sht::calls().isEmpty());

        // The second run replaces the earlier report completely, as the comparison with the whole
        // content shows.
        uit::setNextAnswer(platform::ui::Yes);
        writer::runBuildBookkeeping(gDb);
        QCOMPARE(uit::takeShown().size(), 1);
        QCOMPARE(readFile(invalidPanReportPath()),
                 QByteArray("PartyName\tPAN\r\n"
                            "\tAAAAA0000A\r\n"
                            "'=HYPERLINK(\"x\")\tABCDE1234F\r\n"
                            "Ravi\tPANNOTAVBL\r\n"));
        // The report holds names and PANs, so nobody but its owner may read it. Qt reports the
        // owner's rights a second time as those of the current user.
        QCOMPARE(QFile::permissions(invalidPanReportPath()),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(sht::calls().size(), 1);
        QCOMPARE(sht::calls().at(0).kind, sht::Call::OpenPath);
        QCOMPARE(sht::calls().at(0).target, invalidPanReportPath());
    }

    // No unknown PAN: no question and an earlier report stays untouched.
    void noInvalidPanNoQuestion()
    {
        addDeductee(QStringLiteral("1"), QStringLiteral("Valid"), QStringLiteral("ABCDE1234H"), true);
        writeFile(invalidPanReportPath(), "earlier report");
        writer::runBuildBookkeeping(gDb);
        QVERIFY(uit::shown().isEmpty());
        QCOMPARE(readFile(invalidPanReportPath()), QByteArray("earlier report"));
    }

    // Every build, also into the open window, clears the CSI mark, asks about unknown PANs and stamps the
    // file's creation; VersionInfo gets a row of its own when it has none and every row is stamped.
    void bookkeepingOnEveryBuild()
    {
        // This stamp comes from the build in init.
        QCOMPARE(fileCreatedDate(), QStringLiteral("2024-07-05 14:30:15"));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT count(*) FROM VersionInfo WHERE OrgRRRNo IS NULL AND PrevRRRNo IS "
                                           "NULL AND DateCreation IS NULL AND CorrectionsMadeDate IS NULL"))
                     .toInt(),
                 1);
        gDb.exec(QStringLiteral("INSERT INTO VersionInfo (OrgRRRNo) VALUES ('second')"));
        addDeductee(QStringLiteral("1"), QStringLiteral("Ravi"), QStringLiteral("PANNOTAVBL"), false);
        // Set by hand, so that the check after the build proves the mark was cleared and was not
        // just unset all along.
        gCsiRequired = true;
        platform::clock::setNow(QDateTime(QDate(2024, 7, 6), QTime(9, 1, 2)));
        QVERIFY(w().isVisible());
        // Answers are used up in order: No for the PAN question, then the Ok that build adds for
        // the success box.
        if (!m_layout.older())
            uit::setNextAnswer(platform::ui::No);
        build();
        // Statements of the older layout are not offered the list of unknown PANs.
        QCOMPARE(uit::shownTexts().size(), m_layout.older() ? 1 : 2);
        if (!m_layout.older())
            QCOMPARE(uit::shownTexts().first(),
                     QStringLiteral(
                         "1 PAN's not found in Income Tax Database. Do you want to see the list of such records ?"));
        QVERIFY(!gCsiRequired);
        QCOMPARE(fileCreatedDate(), QStringLiteral("2024-07-06 09:01:02|2024-07-06 09:01:02"));
        // The clock goes back to the time set in initTestCase, because later tests compare dates
        // with it and init does not set it.
        platform::clock::setNow(QDateTime(QDate(2024, 7, 5), QTime(14, 30, 15)));
    }

    // "Please wait. File is creating.." shows while the records are written, and is gone before the file is
    // reported created.
    void statusWhileWriting()
    {
        auto *status = control<QLabel>("lblStatus");
        QCOMPARE(status->text(), QStringLiteral("Please wait. File is creating.."));
        // isHidden tells that the label itself was hidden; isVisible would be false for a label in
        // a hidden window too.
        QVERIFY(status->isHidden());
        QVERIFY(QRect(QPoint(), w().size()).contains(status->geometry()));
        // Records the label's changes as they happen, since both are over by the time build
        // returns. eventFilter is an ordinary virtual function, so this local type needs no
        // Q_OBJECT.
        struct Watch : QObject
        {
            QStringList seen; // "show" or "hide", with the number of boxes shown by then
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::Show || e->type() == QEvent::Hide)
                    seen << QStringLiteral("%1 %2")
                                .arg(e->type() == QEvent::Show ? "show" : "hide")
                                .arg(uit::shown().size());
                // The event goes on to the label; the filter just looks.
                return false;
            }
        } watch;
        status->installEventFilter(&watch);
        build();
        // Taken off before the label is shown again for the picture, which would add further
        // entries.
        status->removeEventFilter(&watch);
        // Both entries carry 0: the label was hidden before the success box appeared. A hide after
        // the box would read "hide 1".
        QCOMPARE(watch.seen, (QStringList { "show 0", "hide 0" }));
        QCOMPARE(uit::shownTexts(), QStringList { QStringLiteral("File Successfully Created") });
        QVERIFY(status->isHidden());

        status->show();
        QVERIFY(test::savePicture(m_window.get(),
                                  QStringLiteral("resultwindow-writing-") + (m_layout.older() ? "older" : "newer")));
        status->hide();
    }

    // The buttons with the outputs absent and present; a shell that cannot open something is reported.
    void buttonsOpenOutputs()
    {
        const writer::OutputPaths p = w().paths();
        QCOMPARE(control<QLabel>("lblForm27APath")->text(), p.form27APath);
        QCOMPARE(control<QPushButton>("cmdForm27a")->text(),
                 m_layout.older() ? QStringLiteral("Form 27A") : QStringLiteral("&Form 27A"));
        auto *errorFile = control<QPushButton>("cmdErrorFile");
        QVERIFY(!errorFile->isEnabled());

        uit::setNextAnswer(platform::ui::Ok);
        control<QPushButton>("cmdForm27a")->click();
        uit::setNextAnswer(platform::ui::Ok);
        // The button is still disabled, and a click would do nothing, so the slot is called by
        // name.
        QMetaObject::invokeMethod(&w(), "cmdErrorFile_Click");
        QCOMPARE(uit::shownTexts(), (QStringList { "File not found", "File not found" }));
        QCOMPARE(uit::shown().at(0).icon, platform::ui::Information);
        QCOMPARE(uit::shown().at(0).title, QStringLiteral("Narvelo"));
        QVERIFY(sht::calls().isEmpty());
        uit::reset();

        // With the error report alone, Error File opens that report. Once the response exists it
        // is preferred, though the error report is still there.
        writeFile(p.form27APath, "%PDF");
        writeFile(p.errHtmlPath, "errors");
        control<QPushButton>("cmdForm27a")->click();
        QMetaObject::invokeMethod(&w(), "cmdErrorFile_Click");
        writeFile(p.htmlPath, "response");
        QMetaObject::invokeMethod(&w(), "cmdErrorFile_Click");
        control<QPushButton>("cmdLaunch")->click();
        const auto calls = sht::calls();
        QCOMPARE(calls.size(), 4);
        for (const auto &call : calls)
            QCOMPARE(call.kind, sht::Call::OpenPath);
        QCOMPARE(calls.at(0).target, p.form27APath);
        QCOMPARE(calls.at(1).target, p.errHtmlPath);
        QCOMPARE(calls.at(2).target, p.htmlPath);
        // The launch button opens the subfolder of the form, not the file itself.
        QCOMPARE(calls.at(3).target, p.revisedFolder + QStringLiteral("/26Q"));
        QVERIFY(uit::shown().isEmpty());

        // failNext holds for the next shell call, so it is set again before the second click.
        sht::failNext(true);
        uit::setNextAnswer(platform::ui::Ok);
        control<QPushButton>("cmdLaunch")->click();
        sht::failNext(true);
        uit::setNextAnswer(platform::ui::Ok);
        control<QPushButton>("cmdForm27a")->click();
        QCOMPARE(uit::shown().size(), 2);
        QCOMPARE(uit::shown().at(0).text,
                 QStringLiteral("The folder ") + QDir::toNativeSeparators(p.revisedFolder + QStringLiteral("/26Q"))
                     + QStringLiteral(" could not be shown. The zEZA file is in that folder."));
        QVERIFY(uit::shown().at(1).text.contains(QStringLiteral("27A_MUMR12345K_26Q_Q1_") + m_layout.finYearCode
                                                 + QStringLiteral(".pdf")));

        // Escape has to close the window like its other ways out.
        QTest::keyClick(&w(), Qt::Key_Escape);
        QVERIFY(!w().isVisible());
    }

    // "Find zEZA File" on a desktop whose opener finds no program to show the folder, after it started: the user
    // is told where the file lies.
    void findFileWithoutFileManager()
    {
        QTemporaryDir bin;
        const QString opener = bin.filePath(QStringLiteral("xdg-open"));
        const QString asked = bin.filePath(QStringLiteral("asked.txt"));
        // The script notes the path it was given, without a line break, and then ends with code 3,
        // as xdg-open does when it finds no suitable program.
        writeFile(opener,
                  "#!/bin/sh\nprintf '%s' \"$1\" > '" + QFile::encodeName(asked)
                      + "'\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        // Without the right to execute, the lookup along PATH would pass over the script.
        QVERIFY(
            QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The script's folder comes first, so it is found before the desktop's own xdg-open.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        // Restores PATH even if a comparison leaves the test early; the variable belongs to the
        // whole process and would affect later tests.
        const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });
        sht::disable();
        const QString folder = w().paths().revisedFolder + QStringLiteral("/26Q");

        uit::setNextAnswer(platform::ui::Ok);
        control<QPushButton>("cmdLaunch")->click();
        // Waits for the box, because the opener starts well and its failure is known only when it
        // has ended.
        QTRY_COMPARE(uit::shown().size(), 1);
        QCOMPARE(uit::shown().at(0).text,
                 QStringLiteral("The folder ") + QDir::toNativeSeparators(folder)
                     + QStringLiteral(" could not be shown. The zEZA file is in that folder."));
        QCOMPARE(uit::shown().at(0).icon, platform::ui::Exclamation);
        QCOMPARE(uit::shown().at(0).title, QStringLiteral("Narvelo"));
        QFile told(asked); // the desktop's opener was asked to show that folder
        QVERIFY(told.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromLocal8Bit(told.readAll()), QFileInfo(folder).absoluteFilePath());
    }

    // Before validation the poll says the validated file is not there yet, in black.
    void pollBeforeValidation()
    {
        QCOMPARE(label(),
                 QStringLiteral("FVU file is not yet created.\nClick on Validate zEza File to Create FVU File"));
        QCOMPARE(labelColor(), QColor(Qt::black));
        QCOMPARE(control<QPushButton>("cmdErrorFile")->text(), QStringLiteral("&Error File"));
        for (const char *timer : { "Timer1", "Timer2", "tmrCloseJava" })
            QVERIFY2(control<QTimer>(timer)->isActive(), timer);
        // The short interval belongs to the timer that watches the running utility.
        QCOMPARE(control<QTimer>("tmrCloseJava")->interval(), 100);

        // The response report makes the stale .err file go, unless it is read-only.
        const writer::OutputPaths p = w().paths();
        writeFile(p.htmlPath, "response");
        writeFile(p.errPath, "old");
        // On Unix a read-only file can still be deleted if its folder is writable. That it
        // survives shows the program looks at the file's own permissions.
        QFile::setPermissions(p.errPath, QFile::ReadOwner);
        // The poll is called directly, so the test does not depend on the timer's interval.
        QMetaObject::invokeMethod(&w(), "Timer2_Timer");
        QCOMPARE(control<QPushButton>("cmdErrorFile")->text(), QStringLiteral("&Response File"));
        QVERIFY(QFile::exists(p.errPath));
        QFile::setPermissions(p.errPath, QFile::ReadOwner | QFile::WriteOwner);
        QMetaObject::invokeMethod(&w(), "Timer2_Timer");
        QVERIFY(!QFile::exists(p.errPath));
    }

    void missingJar()
    {
        QFile::remove(m_jar);
        uit::setNextAnswer(platform::ui::Ok);
        control<QPushButton>("Command1")->click();
        QCOMPARE(uit::shown().size(), 1);
        QCOMPARE(uit::shown().at(0).text,
                 QStringLiteral("Can't Validate e-TDS file.Validation Utility is not present\n\n") + m_layout.jarName
                     + QStringLiteral(" was not found in the folder ") + QDir::toNativeSeparators(programFolder())
                     + u'.');
        QCOMPARE(uit::shown().at(0).icon, platform::ui::Information);
        QCOMPARE(uit::shown().at(0).title, QStringLiteral("Formivo"));
        // The poll keeps running and Error File stays disabled, as no validation was begun.
        QVERIFY(control<QTimer>("Timer2")->isActive());
        QVERIFY(!control<QPushButton>("cmdErrorFile")->isEnabled());
    }

    // Leaving the CSI window without validating still re-arms the watch and the Error File button.
    void exitWithoutValidating()
    {
        // With a challan status file required, the window waits for the user instead of starting
        // the utility.
        gCsiRequired = true;
        validate([](frmCSIFile *csi) { csi->findChild<QPushButton *>(QStringLiteral("cmdExit"))->click(); });
        QVERIFY(sht::calls().isEmpty());
        QVERIFY(control<QPushButton>("cmdErrorFile")->isEnabled());
        QVERIFY(control<QTimer>("tmrCloseJava")->isActive());
        // Timer1 has done its work once the CSI window is left; Timer2 goes on polling for the
        // outputs.
        QVERIFY(!control<QTimer>("Timer1")->isActive());
        QVERIFY(control<QTimer>("Timer2")->isActive());
    }

    // The stand-in utility runs for real: it checks its arguments, and the poll shows "not yet" while it works,
    // then the validated file once it is there; the poll stops when the utility has ended.
    void validationRunShowsTheValidatedFile()
    {
        const writer::OutputPaths p = w().paths();
        // The delay of 1.5 seconds leaves time to see the "not yet" text before the file appears.
        setUtilityMode("delay=1500");
        // No challan status file is needed, so the CSI window starts the utility without input;
        // the callback finds it started already.
        gCsiRequired = false;
        // The recorder would catch the start of the utility, so it is off until the process runs.
        sht::disable();
        validate([](frmCSIFile *csi) {
            QVERIFY(csi->utilityStarted());
            sht::enable();
        });
        QVERIFY(control<QPushButton>("cmdErrorFile")->isEnabled());
        QVERIFY(!control<QTimer>("Timer1")->isActive());
        QCOMPARE(label(), QString::fromLatin1(NotYetCreatedText));
        // The validated file's path replaces the text once the poll finds the file; the next line
        // checks that it is shown in dark blue.
        QTRY_COMPARE_WITH_TIMEOUT(label(), p.fvuPath, 15000);
        QCOMPARE(labelColor(), QColor(0, 0, 128));
        QTRY_COMPARE_WITH_TIMEOUT(control<QPushButton>("cmdErrorFile")->text(), QStringLiteral("&Response File"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!control<QTimer>("Timer2")->isActive(), 15000);
        QCOMPARE(readFile(p.fvuPath), readFile(p.txtPath));
        QVERIFY(test::savePicture(m_window.get(),
                                  QStringLiteral("resultwindow-validated-") + (m_layout.older() ? "older" : "newer")));

        const QStringList args = QString::fromUtf8(readFile(m_jar + QStringLiteral(".args"))).split(QLatin1Char('\n'));
        QCOMPARE(
            args.mid(0, 10),
            validation::utilityArguments(m_jar, p.txtPath, p.errHtmlPath, m_layout.version, QString(), gFvuFilePath));
    }

    // An error report: the poll says so and Error File opens it.
    void validationRunWithErrors()
    {
        const writer::OutputPaths p = w().paths();
        setUtilityMode("error");
        gCsiRequired = false;
        sht::disable();
        validate([](frmCSIFile *) { sht::enable(); });
        QTRY_COMPARE_WITH_TIMEOUT(label(), QString::fromLatin1(ErrorsFoundText), 15000);
        QCOMPARE(control<QPushButton>("cmdErrorFile")->text(), QStringLiteral("&Error File"));
        // By now the button is enabled, so a real click is used, and with no response present it
        // opens the error report.
        control<QPushButton>("cmdErrorFile")->click();
        QCOMPARE(sht::calls().size(), 1);
        QCOMPARE(sht::calls().at(0).target, p.errHtmlPath);
    }

    // A utility that stays running after its outputs (as it does while its closing message waits) is ended
    // by the program once the outputs are complete.
    void hangingUtilityIsEnded()
    {
        setUtilityMode("hang form27a=" + QFileInfo(w().paths().form27APath).fileName().toUtf8());
        gCsiRequired = true;
        const QString csi = m_dir.filePath(QStringLiteral("MUMR12345K_1.csi"));
        writeFile(csi, "csi");
        sht::disable();
        QElapsedTimer clock;
        clock.start();
        // Inside this callback w is the CSI window and hides the helper of the same name.
        validate([&](frmCSIFile *w) {
            w->findChild<QLineEdit *>(QStringLiteral("txtBrowes"))->setText(csi);
            w->findChild<QPushButton *>(QStringLiteral("cmdValidate"))->click();
            QVERIFY(w->utilityStarted());
            sht::enable();
        });
        // The process is a child of the result window, so it outlives the CSI window that started
        // it.
        auto *process = m_window->findChild<QProcess *>();
        QVERIFY(process);
        QTRY_COMPARE_WITH_TIMEOUT(label(), w().paths().fvuPath, 15000);
        // Still running when the file is shown: the program does not end the utility at the first
        // sign of output, but somewhat later.
        QCOMPARE(process->state(), QProcess::Running);
        QTRY_COMPARE_WITH_TIMEOUT(process->state(), QProcess::NotRunning, 20000);
        QVERIFY(clock.elapsed() < 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!control<QTimer>("Timer2")->isActive(), 5000);
        const QStringList args = QString::fromUtf8(readFile(m_jar + QStringLiteral(".args"))).split(QLatin1Char('\n'));
        // The ninth argument carries the challan status file picked in the window.
        QCOMPARE(args.value(8), csi);
    }

    // A utility that ends without its outputs is reported with its own error text, and the CSI window that
    // waited for it gives the user its Exit back.
    void failedRunIsReported_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("reason");
        // The mode "fail" ends with a code and an error text of its own, "crash" without a regular
        // end; the two give different reasons in the message.
        QTest::newRow("jar that cannot run")
            << QByteArray("fail") << "it ended with exit code 1 without writing the validated file or an error report.";
        QTest::newRow("crash") << QByteArray("crash") << "it stopped abnormally";
    }
    void failedRunIsReported()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, reason);
        setUtilityMode(mode);
        gCsiRequired = false;
        sht::disable();
        // A failed check inside the callback leaves only the callback. The flag lets the test
        // itself notice that the end was not reached.
        bool exitCameBack = false;
        uit::setNextAnswer(platform::ui::Ok);
        validate([&](frmCSIFile *csi) {
            sht::enable();
            auto *exit = csi->findChild<QPushButton *>(QStringLiteral("cmdExit"));
            // Exit is disabled while the utility runs; its return shows the window has noticed the
            // end.
            QTRY_VERIFY_WITH_TIMEOUT(exit->isEnabled(), 15000);
            exitCameBack = true;
            exit->click();
        });
        QVERIFY(exitCameBack);
        QCOMPARE(uit::shown().size(), 1);
        const QString text = uit::shown().at(0).text;
        QVERIFY2(text.startsWith(QStringLiteral("The File Validation Utility could not validate the file: ") + reason),
                 qPrintable(text));
        // The crash writes no text, so the utility's own words are looked for with "fail" alone.
        if (mode == "fail")
            QVERIFY2(text.endsWith(QStringLiteral("Error: Invalid or corrupt jarfile ") + m_jar), qPrintable(text));
        QCOMPARE(uit::shown().at(0).icon, platform::ui::Critical);
        QCOMPARE(label(), QString::fromLatin1(NotYetCreatedText));
    }

    // The utility writes the Form 27A file after the validated file; it is ended only once that is there.
    void utilityEndedAfterTheForm27AFile()
    {
        const QString form27A = w().paths().form27APath;
        // The Form 27A file follows 4.5 seconds after the start of the wait, well after the
        // validated file, so ending the utility too early would leave it unwritten.
        setUtilityMode("hang form27a=" + QFileInfo(form27A).fileName().toUtf8() + " form27adelay=4500");
        gCsiRequired = false;
        sht::disable();
        validate([](frmCSIFile *) { sht::enable(); });
        auto *process = m_window->findChild<QProcess *>();
        QVERIFY(process);
        QTRY_COMPARE_WITH_TIMEOUT(label(), w().paths().fvuPath, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(process->state(), QProcess::NotRunning, 30000);
        QVERIFY(QFile::exists(form27A));
        // The program ended the utility itself, which must not be reported as a failed run.
        QVERIFY(uit::shown().isEmpty());
    }

    void form27AGoesToItsOwnRtf()
    {
        uit::setNextAnswer(platform::ui::Ok); // no RFormat.sys: the built-in template
        QMetaObject::invokeMethod(&w(), "BuildForm27A");
        // The text goes beside the PDF's path with the ending .rtf, so it cannot overwrite the PDF
        // that the utility writes; the check further down finds no PDF.
        const QString rtf = QString(w().paths().form27APath).replace(QLatin1String(".pdf"), QLatin1String(".rtf"));
        QVERIFY(readFile(rtf).contains("Acme Ltd"));
        // The older window's page spells its assessment year and date labels with more blanks.
        QCOMPARE(readFile(rtf).contains("(e) Assessment  Year\\tab"), m_layout.older());
        // The date is that of the fixed clock, 5 July, and not the file creation date of 1 July.
        QCOMPARE(readFile(rtf).contains("\nDate   : 05/07/2024\\tab"), m_layout.older());
        QVERIFY(!QFile::exists(w().paths().form27APath));
        QCOMPARE(w().StateCode(QStringLiteral("19")), QStringLiteral("MAHARASHTRA"));
    }
};

AMENDARA_TEST(ResultWindowTest)
#include "tst_resultwindow.moc"
