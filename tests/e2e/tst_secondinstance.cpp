// A second Amendara on a program folder that a running one uses says so and ends, touching nothing.

#include "platform/programfolder.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

class SecondInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void secondStartSaysSoAndEnds()
    {
        QTemporaryDir home;
        platform::InstanceLock running(home.path());
        QVERIFY(running.tryLock());

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("AMENDARA_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        second.setProcessEnvironment(env);
        second.start(QStringLiteral(AMENDARA_TEST_BINARY_DIR "/src/app/amendara"), {});
        QVERIFY(second.waitForStarted());
        // The message goes to the error output before the box that waits for the user.
        const QString expected = QStringLiteral("Amendara is already running on the program folder [ ")
            + QDir::toNativeSeparators(home.path()) + QStringLiteral(" ]. Only one Amendara can work on it at a time.");
        QByteArray said;
        QElapsedTimer timer;
        timer.start();
        while (!said.contains(expected.toLocal8Bit() + '\n') && timer.elapsed() < 20000
               && second.state() != QProcess::NotRunning) {
            second.waitForReadyRead(200);
            said += second.readAllStandardError();
        }
        second.kill();
        second.waitForFinished();
        QVERIFY2(QString::fromLocal8Bit(said).split(QLatin1Char('\n')).contains(expected), said.constData());
        // The running instance's folder got nothing from the second one: no resources, no template.
        QCOMPARE(QDir(home.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
                 QStringList { QStringLiteral("amendara.lock") });
    }
};

AMENDARA_TEST(SecondInstanceTest)
#include "tst_secondinstance.moc"
