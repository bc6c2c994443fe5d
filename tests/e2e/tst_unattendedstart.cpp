// Where nobody can answer a box (a script, a service: the offscreen platform), the program never waits for a
// press: a start that cannot go on says why and ends with exit 1, and a notice that lets it go on is told on the
// error output.

#include "platform/programfolder.h"
#include "testmain.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// A bound against a hang, not a speed claim: a start that waits for a box never ends.
constexpr int StartBound = 60000;

void startProgram(QProcess &program, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("AMENDARA_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(AMENDARA_TEST_BINARY_DIR "/src/app/amendara"), {});
}

// Ends a program that goes on running (on a splash window nobody sees) when the test leaves.
struct Running
{
    QProcess program;
    ~Running()
    {
        program.kill();
        program.waitForFinished();
    }
};

} // namespace

class UnattendedStartTest : public QObject
{
    Q_OBJECT
private slots:
    void startThatCannotGoOnEndsWithExitOne_data()
    {
        QTest::addColumn<QString>("home"); // %1: a temporary folder that holds a regular file "a file"
        QTest::addColumn<bool>("heldByAnother"); // another Amendara runs on the folder

        QTest::newRow("another Amendara runs on the folder") << QStringLiteral("%1/home") << true;
        QTest::newRow("the folder under a regular file") << QStringLiteral("%1/a file/Amendara") << false;
        QTest::newRow("a folder nobody can write") << QStringLiteral("/sys/kernel") << false; // even root
    }

    void startThatCannotGoOnEndsWithExitOne()
    {
        QFETCH(QString, home);
        QFETCH(bool, heldByAnother);
        QTemporaryDir tmp;
        QFile aFile(tmp.filePath(QStringLiteral("a file")));
        QVERIFY(aFile.open(QIODevice::WriteOnly));
        if (home.contains(QLatin1String("%1")))
            home = home.arg(tmp.path());

        Running first;
        if (heldByAnother) {
            QVERIFY(QDir().mkpath(home));
            startProgram(first.program, home);
            QVERIFY(first.program.waitForStarted());
            // It holds the folder before it prepares it, and runs on (on a splash window nobody sees).
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home + QStringLiteral("/base.sys")), StartBound);
            QVERIFY(!first.program.waitForFinished(500));
        }

        QProcess second;
        startProgram(second, home);
        QVERIFY(second.waitForStarted());
        const bool ended = second.waitForFinished(StartBound);
        const QString said = QString::fromLocal8Bit(second.readAllStandardError());
        if (!ended) {
            second.kill();
            second.waitForFinished();
        }
        QVERIFY2(ended, qPrintable(QStringLiteral("still waiting; said: ") + said));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        // Why, naming the folder, and that the box was not waited for.
        QVERIFY2(said.contains(QStringLiteral("[ ") + QDir::toNativeSeparators(home) + QStringLiteral(" ]")),
                 qPrintable(said));
        QVERIFY2(said.contains(QLatin1String("nobody can answer this box")), qPrintable(said));
    }

    // A notice at start (backup copies a stopped reset left) is told on the error output, and the start goes on.
    void noticeThatLetsTheStartGoOnDoesNotWait()
    {
        QTemporaryDir home;
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("Backup"))));
        for (int i = 1; i <= 3; ++i) {
            QFile copy(home.filePath(QStringLiteral("Backup/TANL1234%1A26QQ1-2324-C.bak.new-abc123").arg(i)));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            QVERIFY(copy.write(QByteArray(100, 'x')) == 100); // cut short, and no statement database of its name
        }
        Running run;
        startProgram(run.program, home.path());
        QVERIFY(run.program.waitForStarted());
        QString said;
        const auto toldAll = [&] {
            run.program.waitForReadyRead(100);
            said += QString::fromLocal8Bit(run.program.readAllStandardError());
            return said.count(QLatin1String(".bak.new-abc123")) == 3
                && said.contains(QLatin1String("nobody can answer this box"));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(toldAll(), qPrintable(said), StartBound);
        QVERIFY2(said.contains(QLatin1String("Backup copies of statement databases")), qPrintable(said));
        QCOMPARE(run.program.state(), QProcess::Running); // on to its splash window
    }
};

AMENDARA_TEST(UnattendedStartTest)
#include "tst_unattendedstart.moc"
