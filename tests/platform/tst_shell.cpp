/*
 * Checks the platform::shell calls that open paths and URLs and start programs, in two modes. With
 * the testing seam on, calls are recorded and can be made to fail on request; with it off, a real
 * sh runs, and its arguments, working folder, output and exit code are checked. The mode and the
 * recorded calls outlive a single test, so a test that turns the seam off relies on cleanup() to
 * turn it on again.
 */
#include "platform/shell.h"
#include "testmain.h"

#include <QPointer>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace shell = platform::shell;
using Call = platform::shell::testing::Call;

class TestShell : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after a test function, and after each row of a data-driven one, so it does
    // nothing for the first test to run.
    void cleanup()
    {
        shell::testing::enable();
        shell::testing::reset();
    }

    void seamRecordsCallsAndFailsOnRequest()
    {
        // -2 is none of the codes these tests expect (0, 3 or -1), so it shows that the callback
        // has not run yet.
        int finishedWith = -2;
        QVERIFY(shell::openPath(QStringLiteral("/data/InValidPAN.xls")));
        shell::testing::failNext(true);
        QVERIFY(!shell::openUrl(QUrl(QStringLiteral("https://example.org/help"))));
        QVERIFY(shell::openUrl(QUrl(QStringLiteral("https://example.org/help")))); // only the next one fails
        QPointer<QProcess> p = shell::startProgram(QStringLiteral("java"), { "-jar", "a b.jar" }, QStringLiteral("/w"),
                                                   [&](int code) { finishedWith = code; });
        QVERIFY(p);
        QCOMPARE(finishedWith, -2); // reported later, like a real program's end
        QTRY_COMPARE(finishedWith, 0);
        QTRY_VERIFY(p.isNull()); // no owner: gone after it finished

        shell::testing::failNext(true);
        QString error;
        QVERIFY(!shell::startProgram(QStringLiteral("java"), {}, QString(), {}, nullptr, &error));
        QVERIFY(!error.isEmpty());

        // Failed calls are recorded too, in call order: the refused openUrl is entry 1, the java
        // start entry 3 and the refused start entry 4, which makes five.
        const QList<Call> calls = shell::testing::calls();
        QCOMPARE(calls.size(), 5);
        QCOMPARE(calls[0].kind, Call::OpenPath);
        QCOMPARE(calls[0].target, QStringLiteral("/data/InValidPAN.xls"));
        QCOMPARE(calls[1].kind, Call::OpenUrl);
        QCOMPARE(calls[1].target, QStringLiteral("https://example.org/help"));
        QCOMPARE(calls[3].kind, Call::StartProgram);
        QCOMPARE(calls[3].target, QStringLiteral("java"));
        QCOMPARE(calls[3].arguments, (QStringList { "-jar", "a b.jar" }));
        QCOMPARE(calls[3].workingDir, QStringLiteral("/w"));
    }

    void realProgramGetsArgumentsAsGivenAndReportsItsEnd_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("written");

        // Arguments reach the program one by one, never through a shell's word splitting or expansion.
        QTest::newRow("arguments intact") << "printf '%s|' \"$@\" > out.txt"
                                          << QStringList { "a b", "c;d", "$HOME", "'q'" } << 0 << "a b|c;d|$HOME|'q'|";
        QTest::newRow("exit code") << "printf x > out.txt; exit 3" << QStringList() << 3 << "x";
        // The script kills its own shell, so there is no exit code to pass on and the callback
        // gets -1. The empty last column skips the file check.
        QTest::newRow("crash") << "kill -KILL $$" << QStringList() << -1 << "";
    }

    void realProgramGetsArgumentsAsGivenAndReportsItsEnd()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, written);

        shell::testing::disable();
        QTemporaryDir dir;
        const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
        QVERIFY(!sh.isEmpty());
        int finishedWith = -2;
        // Declared after dir and finishedWith, so it is destroyed before them and takes its child
        // process with it while the variable the callback writes to still exists.
        QObject owner;
        QString error;
        // sh -c takes the argument after the script as $0, hence the extra "sh"; without it "a b"
        // would become $0 and be missing from "$@".
        QProcess *p = shell::startProgram(
            sh, QStringList { "-c", script, "sh" } + arguments, dir.path(), [&](int code) { finishedWith = code; },
            &owner, &error);
        QVERIFY2(p, qPrintable(error));
        QCOMPARE(p->parent(), &owner);
        QTRY_COMPARE(finishedWith, exitCode);
        QFile out(dir.filePath(QStringLiteral("out.txt")));
        if (!written.isEmpty()) {
            QVERIFY(out.open(QIODevice::ReadOnly)); // written in the working folder given
            QCOMPARE(QString::fromUtf8(out.readAll()), written);
        }
    }

    void programThatCannotStartReportsAtOnce()
    {
        shell::testing::disable();
        QString error;
        bool finished = false;
        QVERIFY(!shell::startProgram(
            QStringLiteral("/nonexistent/validator"), {}, QString(), [&](int) { finished = true; }, nullptr, &error));
        QVERIFY(!error.isEmpty());
        // Runs the event loop briefly so that a late finish report would be seen: a failed start
        // gives the error and no callback.
        QTest::qWait(20);
        QVERIFY(!finished);
    }
};

AMENDARA_TEST(TestShell)
#include "tst_shell.moc"
