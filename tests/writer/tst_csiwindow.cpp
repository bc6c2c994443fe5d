/*
 * Drives the CSI window through its buttons, boxes and timer, then checks what it shows, the
 * results it leaves in globals and what it asks the shell to start or open. Each test sets the
 * input globals and hands the window to runWindow with a function that works on it while it is
 * modal; recorded shell calls and message boxes are read during or after that. Answers to message
 * boxes and file choices have to be queued before the click that needs them. Globals set in
 * initTestCase are shared, so a test that changes one has to put it back.
 */
#include "main/settings.h"
#include "platform/clock.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "testmain.h"
#include "validationfixture.h"
#include "writer/frmCSIFile.h"
#include "writer/validationrun.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

using namespace amendara;
using namespace amendara::validationtest;
namespace uit = platform::ui::testing;
namespace sht = platform::shell::testing;

class CsiWindowTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_out;
    QString m_jar, m_txt, m_consolidated;

    // Runs the CSI window; `act` works on it while it is shown modally and must unload it.
    static bool runWindow(frmCSIFile &w, const std::function<void(frmCSIFile *)> &act)
    {
        bool shown = false;
        // The call is queued before run() because run() does not return while the window is modal;
        // the window's event loop delivers it. With w as context, a window that is never shown
        // takes the pending call with it when it is destroyed, and shown stays false.
        QTimer::singleShot(0, &w, [&] {
            shown = QApplication::activeModalWidget() == &w;
            if (shown)
                act(&w);
            // A failed QVERIFY inside act returns from act alone, so the window can still be open
            // here. Closing it lets run() return and the test end instead of hanging.
            if (w.isVisible()) {
                qWarning("the CSI window was left open");
                w.reject();
            }
        });
        w.run();
        return shown;
    }
    // Finds a child at whatever depth by object name and class. A wrong name aborts the run at
    // once, since a null pointer would only crash later in the caller.
    template<typename T> static T *control(QWidget *w, const char *name)
    {
        auto *c = w->findChild<T *>(QLatin1String(name));
        if (!c)
            qFatal("no control %s", name);
        return c;
    }
    // Calls the timer slot by name, so that no test has to wait the 15 seconds.
    static void tick(frmCSIFile *w) { QMetaObject::invokeMethod(w, "Timer1_Timer"); }
    // Builds the expected list from the globals as they stand at the call. The tests thus check
    // which values reach the utility and leave the layout of the list to utilityArguments.
    QStringList startedWith(const QString &csi) const
    {
        return validation::utilityArguments(m_jar, gTxtFilePath, gErrHtmlPath, QStringLiteral("8.7"), csi,
                                            m_consolidated);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_out.isValid());
        // The global carries a leading backslash, while m_jar, the path expected in the arguments,
        // is built from the bare name: both forms have to lead to one file.
        gFvuJarName = QStringLiteral("\\Valid87.Jar");
        gFvuVersion = QStringLiteral("8.7");
        m_jar = platform::ProgramFolder::file(QStringLiteral("Valid87.Jar"));
        writeFile(m_jar, "jar");
        m_txt = m_out.filePath(QStringLiteral("26Q/26QCQ1.txt"));
        writeFile(m_txt, "statement");
        gTxtFilePath = m_txt;
        gErrHtmlPath = m_out.filePath(QStringLiteral("26Q/26QCQ1err.Html"));
        // Only the path matters, as an argument; this setup creates no file under it.
        m_consolidated = m_out.filePath(QStringLiteral("in.tds"));
        gFvuFilePath = m_consolidated;
        gStatementTan = QStringLiteral("MUMR12345K");
        gStatementFinYear = QStringLiteral("2023-2024");
    }
    // Runs before each test and each data row. Clearing the recorded calls and boxes lets the
    // tests compare exact counts, and the Java command is set again because startFailures replaces
    // it with names that do not exist.
    void init()
    {
        uit::reset();
        sht::reset();
        platform::ProgramFolder::setSetting(QLatin1String(validation::JavaCommandKey), standInUtility());
    }
    // The jar lies in the program folder, outside the self-deleting m_out, so it has to be removed
    // here.
    void cleanupTestCase() { QFile::remove(m_jar); }

    // No CSI file needed: the window opens already waiting, the utility starts at once with an empty CSI
    // argument, and the window unloads itself on its 15-second timer.
    void noCsiNeededStartsAtOnce()
    {
        gCsiRequired = false;
        // A leftover path must be cleared, or the utility would be given a CSI file that this
        // statement does not need.
        gCsiFilePath = QStringLiteral("left from before");
        frmCSIFile w;
        QVERIFY(runWindow(w, [](frmCSIFile *w) {
            QVERIFY(control<QFrame>(w, "fraWait")->isVisible());
            QVERIFY(!control<QFrame>(w, "FraCSI")->isVisible());
            auto *timer = control<QTimer>(w, "Timer1");
            QVERIFY(timer->isActive());
            QCOMPARE(timer->interval(), 15000);
            // The timer slot has to close the window; otherwise runWindow logs a warning and
            // rejects it.
            tick(w);
        }));
        QVERIFY(w.utilityStarted());
        QVERIFY(!gCsiCancelled);
        QCOMPARE(gCsiFilePath, QString());
        const auto calls = sht::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.at(0).kind, sht::Call::StartProgram);
        QCOMPARE(calls.at(0).target, standInUtility());
        QCOMPARE(calls.at(0).arguments, startedWith(QString()));
        QCOMPARE(calls.at(0).workingDir, programFolder());
        QCOMPARE(gAppDir, programFolder());
    }

    // A CSI file is needed: a blank box is refused and nothing starts; a path with blanks around passes as
    // typed, and the window then waits with its controls disabled.
    void csiNeededRefusesBlankAndPassesPathAsTyped()
    {
        gCsiRequired = true;
        frmCSIFile w;
        QVERIFY(runWindow(w, [](frmCSIFile *w) {
            QVERIFY(control<QFrame>(w, "FraCSI")->isVisible());
            QVERIFY(!control<QFrame>(w, "fraWait")->isVisible());
            QVERIFY(control<QPushButton>(w, "cmdCSIFile")->isDefault());
            control<QLineEdit>(w, "txtBrowes")->setText(QStringLiteral("   "));
            // Has to be set before the click, because the box opens and is answered inside
            // click().
            uit::setNextAnswer(platform::ui::Ok);
            control<QPushButton>(w, "cmdValidate")->click();
            QCOMPARE(uit::shown().size(), 1);
            QCOMPARE(uit::shown().at(0).text, QStringLiteral("Select CSI File to Continue."));
            QCOMPARE(uit::shown().at(0).icon, platform::ui::Critical);
            QCOMPARE(uit::shown().at(0).title, QStringLiteral("zEza"));
            QVERIFY(sht::calls().isEmpty());
            QVERIFY(control<QFrame>(w, "FraCSI")->isVisible());

            // The blanks at both ends must survive into gCsiFilePath and the utility's argument,
            // so trimming may serve the check for a blank box but not the path itself.
            control<QLineEdit>(w, "txtBrowes")->setText(QStringLiteral(" /csi/x y.csi "));
            control<QPushButton>(w, "cmdValidate")->click();
            QVERIFY(control<QFrame>(w, "fraWait")->isVisible());
            QVERIFY(!control<QFrame>(w, "FraCSI")->isVisible());
            for (const char *name : { "cmdValidate", "cmdExit", "cmdBrowes" })
                QVERIFY2(!control<QWidget>(w, name)->isEnabled(), name);
            QVERIFY(!control<QLineEdit>(w, "txtBrowes")->isEnabled());
            QVERIFY(control<QTimer>(w, "Timer1")->isActive());
            // cmdExit is disabled by now, which leaves the timer as the way out of the waiting
            // window.
            tick(w);
        }));
        QCOMPARE(gCsiFilePath, QStringLiteral(" /csi/x y.csi "));
        QCOMPARE(sht::calls().size(), 1);
        QCOMPARE(sht::calls().at(0).arguments, startedWith(QStringLiteral(" /csi/x y.csi ")));
    }

    // Leaving by cmdExit must start nothing even with a path in the box, and gCsiCancelled records
    // it. Before that, an empty answer from the file choice must keep the path chosen earlier.
    void exitStartsNothing()
    {
        gCsiRequired = true;
        frmCSIFile w;
        QVERIFY(runWindow(w, [](frmCSIFile *w) {
            uit::setNextFileName(QStringLiteral("/csi/chosen.csi"));
            control<QPushButton>(w, "cmdBrowes")->click();
            QCOMPARE(control<QLineEdit>(w, "txtBrowes")->text(), QStringLiteral("/csi/chosen.csi"));
            uit::setNextFileName(QString());
            control<QPushButton>(w, "cmdBrowes")->click();
            QCOMPARE(control<QLineEdit>(w, "txtBrowes")->text(), QStringLiteral("/csi/chosen.csi"));
            control<QPushButton>(w, "cmdExit")->click();
        }));
        QVERIFY(!w.utilityStarted());
        QVERIFY(gCsiCancelled);
        QVERIFY(sht::calls().isEmpty());
    }

    // Missing Java and a failing start each say so; without a CSI file to choose the window is then not shown
    // at all, with one it stays for another try.
    void startFailures_data()
    {
        QTest::addColumn<bool>("csiRequired");
        QTest::addColumn<QString>("java");
        QTest::addColumn<bool>("failStart");
        QTest::addColumn<QString>("message");
        const QString javaMissing = QLatin1String(validation::JavaMissingText);
        // Only the beginning of the message: startFailures compares with startsWith, so the text
        // after the trailing blank is left open.
        const QString failed = QStringLiteral("The File Validation Utility could not be started. ");
        QTest::newRow("no Java, no CSI") << false << "/no/such/java" << false << javaMissing;
        QTest::newRow("no Java, CSI") << true << "/no/such/java" << false << javaMissing;
        // A bare name has to be searched for on the path, unlike the full paths above, and must
        // end in the same message.
        QTest::newRow("Java not on the path") << false << "no-such-java-on-the-path" << false << javaMissing;
        QTest::newRow("start fails, no CSI") << false << standInUtility() << true << failed;
        QTest::newRow("start fails, CSI") << true << standInUtility() << true << failed;
    }
    void startFailures()
    {
        QFETCH(bool, csiRequired);
        QFETCH(QString, java);
        QFETCH(bool, failStart);
        QFETCH(QString, message);
        gCsiRequired = csiRequired;
        platform::ProgramFolder::setSetting(QLatin1String(validation::JavaCommandKey), java);
        sht::failNext(failStart);
        // Set before runWindow because, without a CSI file, the message comes up inside run(),
        // before there is a window for act to work on.
        uit::setNextAnswer(platform::ui::Ok);
        frmCSIFile w;
        const bool shown = runWindow(w, [](frmCSIFile *w) {
            control<QLineEdit>(w, "txtBrowes")->setText(QStringLiteral("/csi/a.csi"));
            control<QPushButton>(w, "cmdValidate")->click();
            QVERIFY(control<QFrame>(w, "FraCSI")->isVisible());
            QVERIFY(control<QPushButton>(w, "cmdValidate")->isEnabled());
            control<QPushButton>(w, "cmdExit")->click();
        });
        // Without a CSI file act does not run, so the one message counted below comes from run()
        // itself; with one, it comes from the click on cmdValidate.
        QCOMPARE(shown, csiRequired);
        QVERIFY(!w.utilityStarted());
        QCOMPARE(uit::shown().size(), 1);
        QVERIFY2(uit::shown().at(0).text.startsWith(message), qPrintable(uit::shown().at(0).text));
        QCOMPARE(uit::shown().at(0).icon, platform::ui::Critical);
        QCOMPARE(uit::shown().at(0).title, QStringLiteral("Narvelo"));
        // Missing Java is noticed before the shell is called, so nothing is recorded; a start that
        // fails was still tried and counts as one call.
        QCOMPARE(sht::calls().size(), failStart ? 1 : 0);
    }

    // The download program: absent, it is "not found"; present, it runs on its own with the checked argument
    // and is offered again once it has ended; a TAN of the wrong form starts nothing.
    void csiDownloadProgram()
    {
        gCsiRequired = true;
        // The fixed day becomes part of the program's argument: after the TAN come 01~04~2023, the
        // start of the statement year 2023-2024, and 10~05~2024, this day.
        platform::clock::setNow(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        const QString program = platform::ProgramFolder::file(QStringLiteral("Captcha.exe"));
        QFile::remove(program);
        frmCSIFile w;
        QVERIFY(runWindow(w, [&](frmCSIFile *w) {
            auto *download = control<QPushButton>(w, "cmdCSIFile");
            uit::setNextAnswer(platform::ui::Ok);
            download->click();
            QCOMPARE(uit::shown().size(), 1);
            QCOMPARE(uit::shown().at(0).text, QStringLiteral("Captcha file is not found in this machine."));
            QCOMPARE(uit::shown().at(0).icon, platform::ui::Information);
            QCOMPARE(uit::shown().at(0).title, QStringLiteral("Amendara"));
            QVERIFY(sht::calls().isEmpty());

            // Created while the window is open, so the file has to be looked for at each click and
            // not once on loading.
            writeFile(program, "program");
            download->click();
            QCOMPARE(sht::calls().size(), 1);
            QCOMPARE(sht::calls().at(0).target, program);
            QCOMPARE(sht::calls().at(0).arguments,
                     QStringList { QStringLiteral("MUMR12345K~01~04~2023~10~05~2024~Amendara") });
            QVERIFY(!download->isEnabled());
            // QTRY_VERIFY keeps the event loop running while it waits, so the window can notice
            // that the program has ended.
            QTRY_VERIFY(download->isEnabled());

            // Ten good characters at the front are not enough: the whole TAN is refused with a
            // second message, and the call count stays at the one from before.
            gStatementTan = QStringLiteral("MUMR12345K\" & x");
            uit::setNextAnswer(platform::ui::Ok);
            download->click();
            QCOMPARE(uit::shown().size(), 2);
            QCOMPARE(sht::calls().size(), 1);
            gStatementTan = QStringLiteral("MUMR12345K");
            control<QPushButton>(w, "cmdExit")->click();
        }));
        QFile::remove(program);
        platform::clock::reset();
    }

    void linksOpenTheConfiguredPages()
    {
        gCsiRequired = true;
        platform::ProgramFolder::setSetting(QLatin1String(validation::ChallanStatusHostKey),
                                            QStringLiteral("https://status.example"));
        frmCSIFile w;
        QVERIFY(runWindow(w, [](frmCSIFile *w) {
            QMetaObject::invokeMethod(w, "lblDownloadCSI_Click");
            QMetaObject::invokeMethod(w, "lblNsdlSite_Click"); // no host set: nothing to open
            control<QPushButton>(w, "cmdExit")->click();
        }));
        QCOMPARE(sht::calls().size(), 1);
        QCOMPARE(sht::calls().at(0).kind, sht::Call::OpenUrl);
        QCOMPARE(sht::calls().at(0).target, QStringLiteral("https://status.example/oltas/index.html"));
        // init() puts back the Java command only, so this setting has to be cleared here.
        platform::ProgramFolder::setSetting(QLatin1String(validation::ChallanStatusHostKey), QString());
    }
};

// The class is declared in a .cpp file, so its moc code has to be included below; without it the
// Q_OBJECT members would not link.
AMENDARA_TEST(CsiWindowTest)
#include "tst_csiwindow.moc"
