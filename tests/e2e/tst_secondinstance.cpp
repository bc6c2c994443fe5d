// A second Amendara on a program folder that a running one uses says so and ends, touching nothing; a folder
// that cannot be used is told as such.

#include "platform/programfolder.h"
#include "testmain.h"
#include "testpaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class SecondInstanceTest : public QObject
{
    Q_OBJECT

    // Starts the program on `home` and returns what it said on its error output once `expected` is among its
    // lines (or it ended, or 20 s passed); the program is ended then.
    static QString startOn(const QString &home, const QString &expected)
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("AMENDARA_HOME"), home);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(AMENDARA_TEST_BINARY_DIR "/src/app/amendara"), {});
        if (!program.waitForStarted())
            return QStringLiteral("<not started>");
        // Nobody can answer a box here: its text goes to the error output under its title, and the start ends.
        QByteArray said;
        QElapsedTimer timer;
        timer.start();
        while (!said.contains(QStringLiteral("Amendara: %1\n").arg(expected).toLocal8Bit()) && timer.elapsed() < 20000
               && program.state() != QProcess::NotRunning) {
            program.waitForReadyRead(200);
            said += program.readAllStandardError();
        }
        program.kill();
        program.waitForFinished();
        return QString::fromLocal8Bit(said);
    }

private slots:
    void secondStartSaysSoAndEnds()
    {
        QTemporaryDir home;
        platform::InstanceLock running(home.path());
        QVERIFY(running.tryLock());

        const QString expected = QStringLiteral("Amendara is already running on the program folder [ ")
            + QDir::toNativeSeparators(home.path()) + QStringLiteral(" ]. Only one Amendara can work on it at a time.");
        const QString said = startOn(home.path(), expected);
        QVERIFY2(said.split(QLatin1Char('\n')).contains(QStringLiteral("Amendara: ") + expected), qPrintable(said));
        QCOMPARE(said.count(expected), 1);
        // The running instance's folder got nothing from the second one: no resources, no template.
        QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList { QStringLiteral("amendara.lock") });
    }

    // A program folder that cannot be created or written is told as such, not as a running instance, with the cause
    // where it can be told.
    void unusableFolderSaysSo_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected"); // %1 the folder, %2 the temporary folder (the folder's %1)
        QTest::newRow("under a file") << QStringLiteral("%1/a file/Amendara")
                                      << QStringLiteral(
                                             "Amendara cannot create its program folder [ %1 ]: [ %2/a file ] "
                                             "is a file, and a folder must stand there. Move it away or "
                                             "remove it, or name another program folder in AMENDARA_HOME.");
        QTest::newRow("cannot be written") // even for root
            << QStringLiteral("/sys/kernel")
            << QStringLiteral("Amendara cannot create or write its program folder [ %1 ]. Please assign full rights to "
                              "this folder, or name another one in AMENDARA_HOME.");
    }
    void unusableFolderSaysSo()
    {
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QTemporaryDir tmp;
        QFile file(tmp.filePath(QStringLiteral("a file")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        home.replace(QLatin1String("%1"), tmp.path());
        expected.replace(QLatin1String("%1"), QDir::toNativeSeparators(home))
            .replace(QLatin1String("%2"), QDir::toNativeSeparators(tmp.path()));
        const QString said = startOn(home, expected);
        QVERIFY2(said.split(QLatin1Char('\n')).contains(QStringLiteral("Amendara: ") + expected), qPrintable(said));
        QCOMPARE(said.count(expected), 1);
    }
};

AMENDARA_TEST(SecondInstanceTest)
#include "tst_secondinstance.moc"
