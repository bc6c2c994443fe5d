#include "platform/privatefiles.h"
#include "platform/programfolder.h"
#include "testmain.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::ProgramFolder;

namespace {
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Sets an environment variable for the scope of a test and puts the old value back.
class EnvVar
{
public:
    EnvVar(const char *name, const QString &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }
    ~EnvVar()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};
} // namespace

class TestProgramFolder : public QObject
{
    Q_OBJECT
    QString m_original;
private slots:
    void initTestCase() { m_original = ProgramFolder::path(); }
    void cleanup() { QVERIFY(ProgramFolder::initialise(m_original, QString())); }

    void initialiseCopiesMissingResourcesAndKeepsTheUsers()
    {
        QTemporaryDir tmp;
        const QString bundle = tmp.filePath(QStringLiteral("bundle"));
        QVERIFY(writeFile(bundle + "/amendara.conf", "[database]\npassword=shipped\n"));
        QVERIFY(writeFile(bundle + "/help/R1.html", "shipped help"));
        QVERIFY(writeFile(bundle + "/help/R2.html", "shipped help 2"));
        QVERIFY(writeFile(bundle + "/templates/xls/t.xls", "template"));
        QVERIFY(writeFile(bundle + "/.marker", "hidden"));
        QVERIFY(QDir().mkpath(bundle + "/Backup"));
        QFile::setPermissions(bundle + "/templates/xls/t.xls", QFile::ReadOwner); // installed read-only

        const QString home = tmp.filePath(QStringLiteral("user/Amendara/"));
        QVERIFY(writeFile(home + "help/R1.html", "changed by the user"));

        QString error;
        QVERIFY2(ProgramFolder::initialise(home, bundle, &error), qPrintable(error));
        QCOMPARE(ProgramFolder::path(), QDir::cleanPath(home));
        QCOMPARE(ProgramFolder::file(QStringLiteral("help/R2.html")), QDir::cleanPath(home) + "/help/R2.html");
        QCOMPARE(readFile(home + "help/R1.html"), QByteArray("changed by the user"));
        QCOMPARE(readFile(home + "help/R2.html"), QByteArray("shipped help 2"));
        QCOMPARE(readFile(home + "templates/xls/t.xls"), QByteArray("template"));
        QVERIFY(QFileInfo(home + "templates/xls/t.xls").isWritable());
        QCOMPARE(readFile(home + ".marker"), QByteArray("hidden"));
        QVERIFY(QFileInfo(home + "Backup").isDir());

        // A second start keeps the settings the user changed, and replaces a template of another version.
        ProgramFolder::setSetting(QStringLiteral("database/password"), QStringLiteral("changed"));
        QVERIFY(writeFile(bundle + "/base.sys", "new template"));
        QVERIFY(writeFile(home + "base.sys", "old template"));
        QVERIFY(ProgramFolder::initialise(home, bundle, &error));
        QCOMPARE(ProgramFolder::databasePassword(), QStringLiteral("changed"));
        QCOMPARE(readFile(home + "base.sys"), QByteArray("new template"));
    }

    // The folder is the user's alone: an existing folder readable by others is closed at start, files and
    // folders keep only the user's rights (an executable stays executable for the user), and the copies of
    // the bundled resources and whatever the program writes afterwards are 0600.
    void startMakesTheFolderPrivate()
    {
        QTemporaryDir tmp;
        const QString home = tmp.filePath("home");
        const QString bundle = tmp.filePath("bundle");
        QVERIFY(writeFile(bundle + "/base.sys", "template"));
        QVERIFY(writeFile(home + "/TANA12345A26QQ1-2324-C.data", "statement"));
        QVERIFY(writeFile(home + "/Firm202324/Revised/26Q/26QCQ1.txt", "correction"));
        QVERIFY(writeFile(home + "/tool", "#!"));
        const auto mode = [](const QString &path) { return int(QFileInfo(path).permissions()) & 0x7077; };
        using P = QFileDevice;
        QVERIFY(
            QFile::setPermissions(bundle + "/base.sys", P::ReadOwner | P::WriteOwner | P::ReadGroup | P::ReadOther));
        QVERIFY(QFile::setPermissions(home + "/tool",
                                      P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::ExeGroup
                                          | P::ReadOther | P::ExeOther));
        for (const QString &folder : { home, home + "/Firm202324", home + "/Firm202324/Revised" })
            QVERIFY(QFile::setPermissions(folder,
                                          P::ReadOwner | P::WriteOwner | P::ExeOwner | P::ReadGroup | P::ExeGroup
                                              | P::ReadOther | P::ExeOther));

        QString error;
        QVERIFY2(ProgramFolder::initialise(home, bundle, &error), qPrintable(error));
        const int file = int(P::ReadOwner | P::WriteOwner);
        const int folder = file | int(P::ExeOwner);
        QCOMPARE(mode(home), folder);
        QCOMPARE(mode(home + "/Firm202324"), folder);
        QCOMPARE(mode(home + "/Firm202324/Revised/26Q"), folder);
        QCOMPARE(mode(home + "/TANA12345A26QQ1-2324-C.data"), file);
        QCOMPARE(mode(home + "/Firm202324/Revised/26Q/26QCQ1.txt"), file);
        QCOMPARE(mode(home + "/tool"), folder); // the user's execute right stays
        QCOMPARE(mode(home + "/base.sys"), file);

        QVERIFY(writeFile(home + "/Report/new.xls", "later"));
        QCOMPARE(mode(home + "/Report"), folder);
        QCOMPARE(mode(home + "/Report/new.xls"), file);
    }

    // One running instance per program folder; the lock of an instance that has ended does not count.
    void oneInstancePerFolder()
    {
        QTemporaryDir tmp;
        const QString home = tmp.filePath("home");
        {
            platform::InstanceLock first(home);
            QVERIFY(first.tryLock());
            platform::InstanceLock second(home);
            QVERIFY(!second.tryLock());
            platform::InstanceLock elsewhere(tmp.filePath("other"));
            QVERIFY(elsewhere.tryLock());
        }
        platform::InstanceLock afterwards(home);
        QVERIFY(afterwards.tryLock());
    }

    void lockOfAnEndedInstanceDoesNotCount()
    {
        QTemporaryDir tmp;
        const QString home = tmp.filePath("home");
        const pid_t child = fork();
        if (child == 0) {
            platform::InstanceLock killed(home);
            _exit(killed.tryLock() ? 0 : 1); // ends without releasing the lock
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QVERIFY(QFile::exists(home + "/amendara.lock"));
        platform::InstanceLock next(home);
        QVERIFY(next.tryLock());
    }

    void initialiseFailsCleanly()
    {
        QTemporaryDir tmp;
        QString error;
        QVERIFY(!ProgramFolder::initialise(tmp.filePath("home"), tmp.filePath("no-bundle"), &error));
        QVERIFY(error.contains(QLatin1String("no-bundle")));
        QVERIFY(writeFile(tmp.filePath("file"), "x"));
        QVERIFY(!ProgramFolder::initialise(tmp.filePath("file/home"), QString(), &error));
        QVERIFY(error.contains(QLatin1String("file/home")));
        QCOMPARE(ProgramFolder::path(), m_original); // a failed start changes nothing
    }

    // Once the folder is prepared, a write past the process's file-size limit fails, as on a full disk,
    // instead of ending the program.
    void writePastSizeLimitFails()
    {
        QTemporaryDir tmp;
        const pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL);
            if (!ProgramFolder::initialise(tmp.filePath("home"), QString()))
                _exit(2);
            const rlimit limit { 1000, 1000 };
            setrlimit(RLIMIT_FSIZE, &limit);
            _exit(platform::writePrivateFile(tmp.filePath("home/big"), QByteArray(5000, 'x')) ? 3 : 0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY2(WIFEXITED(status), "ended by a signal");
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(!QFile::exists(tmp.filePath("home/big")));
    }

    void settingsAreKeptInAnIniFile()
    {
        QTemporaryDir tmp;
        QVERIFY(ProgramFolder::initialise(tmp.path(), QString()));
        QCOMPARE(ProgramFolder::setting(QStringLiteral("ui/missing"), 7).toInt(), 7);
        ProgramFolder::setSetting(QStringLiteral("ui/lastFolder"), QStringLiteral("/data/in"));
        QCOMPARE(ProgramFolder::setting(QStringLiteral("ui/lastFolder")).toString(), QStringLiteral("/data/in"));
        QVERIFY(readFile(tmp.filePath("amendara.conf")).contains("[ui]\nlastFolder=/data/in"));
    }

    void databasePassword_data()
    {
        QTest::addColumn<QByteArray>("ownConf"); // the program folder's amendara.conf; empty = none
        QTest::addColumn<QByteArray>("shippedConf"); // the bundled one
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("refused");

        const QByteArray shipped("[database]\npassword=shipped\n");
        QTest::newRow("own setting wins") << QByteArray("[database]\npassword=own\n") << shipped << "own" << false;
        QTest::newRow("shipped default") << QByteArray() << shipped << "shipped" << false;
        QTest::newRow("own file without it") << QByteArray("[ui]\nx=1\n") << shipped << "shipped" << false;
        QTest::newRow("after a byte order mark")
            << QByteArray("\xEF\xBB\xBF[database]\npassword=own\n") << shipped << "own" << false;
        QTest::newRow("with a comma") << QByteArray("[database]\npassword=a,b\n") << QByteArray() << "a,b" << false;
        QTest::newRow("none anywhere") << QByteArray() << QByteArray() << "" << false;
        // An empty password would leave the databases unencrypted: the shipped one stays in force.
        QTest::newRow("own setting empty") << QByteArray("[database]\npassword=\n") << shipped << "shipped" << true;
        QTest::newRow("own setting blank") << QByteArray("[database]\npassword=  \n") << shipped << "shipped" << true;
        // Quotes keep blanks: a password of blanks alone is refused all the same.
        QTest::newRow("quoted blanks") << QByteArray("[database]\npassword=\"   \"\n") << shipped << "shipped" << true;
        QTest::newRow("quoted tab") << QByteArray("[database]\npassword=\"\t\"\n") << shipped << "shipped" << true;
        QTest::newRow("quoted, blanks inside")
            << QByteArray("[database]\npassword=\" my own pass \"\n") << shipped << " my own pass " << false;
    }

    void databasePassword()
    {
        QFETCH(QByteArray, ownConf);
        QFETCH(QByteArray, shippedConf);
        QFETCH(QString, password);
        QFETCH(bool, refused);

        QTemporaryDir tmp;
        const QString bundle = tmp.filePath(QStringLiteral("bundle"));
        QVERIFY(QDir().mkpath(bundle));
        if (!shippedConf.isEmpty())
            QVERIFY(writeFile(bundle + "/amendara.conf", shippedConf));
        EnvVar resources("AMENDARA_RESOURCES", bundle);
        QVERIFY(ProgramFolder::initialise(tmp.filePath("home"), QString()));
        if (!ownConf.isEmpty())
            QVERIFY(writeFile(tmp.filePath("home/amendara.conf"), ownConf));
        QCOMPARE(ProgramFolder::databasePassword(), password);
        QCOMPARE(ProgramFolder::databasePasswordRefused(), refused);
    }

    // Writing another setting keeps the password line as written; the password is written so that it reads back
    // as it is.
    void writingKeepsThePasswordLine()
    {
        QTemporaryDir tmp;
        QVERIFY(ProgramFolder::initialise(tmp.path(), QString()));
        const QByteArray conf("[database]\n; ours\npassword=a\"b;c, d\\\n[validation]\njavaCommand=java\n");
        QVERIFY(writeFile(tmp.filePath("amendara.conf"), conf));
        ProgramFolder::setSetting(QStringLiteral("ui/lastFolder"), QStringLiteral("/data/in"));
        QVERIFY(readFile(tmp.filePath("amendara.conf")).contains("\npassword=a\"b;c, d\\\n"));
        QCOMPARE(ProgramFolder::databasePassword(), QStringLiteral("a\"b;c, d\\"));
        QCOMPARE(ProgramFolder::setting(QStringLiteral("ui/lastFolder")).toString(), QStringLiteral("/data/in"));
        QCOMPARE(ProgramFolder::setting(QStringLiteral("validation/javaCommand")).toString(), QStringLiteral("java"));

        for (const QString &password : { QStringLiteral(" \"x\" "), QStringLiteral("\"y"), QStringLiteral("z;\\") }) {
            ProgramFolder::setSetting(QStringLiteral("database/password"), password);
            QCOMPARE(ProgramFolder::databasePassword(), password);
        }
        QVERIFY(readFile(tmp.filePath("amendara.conf")).contains("[database]\npassword=z;\\\n"));
        QCOMPARE(ProgramFolder::setting(QStringLiteral("validation/javaCommand")).toString(), QStringLiteral("java"));
    }

    // The settings are read with nothing written: no copy of amendara.conf (which holds the access code) lands in
    // the temporary folder or beside it, so none is left to another process or after a kill. Every setting reads
    // as QSettings reads it, whatever the password line holds, also after the file changed.
    void settingsReadWithNothingWritten()
    {
        QTemporaryDir tmp;
        const QString temporary = tmp.filePath(QStringLiteral("temporary"));
        QVERIFY(QDir().mkpath(temporary));
        EnvVar tmpdir("TMPDIR", temporary);
        QCOMPARE(QDir::tempPath(), QDir(temporary).absolutePath());
        QVERIFY(ProgramFolder::initialise(tmp.filePath(QStringLiteral("home")), QString()));
        const QString conf = tmp.filePath(QStringLiteral("home/amendara.conf"));
        const QByteArray rest("[deductee]\naccessCode=\"Ko Venta\"\n[validation]\njavaCommand=/opt/jdk 17/bin/java\n"
                              "csiDownloadProgram=a, b\n");
        for (const QByteArray &line : { QByteArray("password=a\"b;c\\"), QByteArray("password=x") }) {
            QVERIFY(writeFile(conf, "[database]\n" + line + "\n" + rest));
            QCOMPARE(ProgramFolder::setting(QStringLiteral("validation/javaCommand")).toString(),
                     QStringLiteral("/opt/jdk 17/bin/java"));
            QVERIFY(ProgramFolder::secretMatches(QStringLiteral("deductee/accessCode"), QStringLiteral("Ko Venta")));
            QCOMPARE(ProgramFolder::setting(QStringLiteral("validation/csiDownloadProgram")),
                     QVariant(QStringList { QStringLiteral("a"), QStringLiteral("b") }));
        }
        QVERIFY(writeFile(conf, "[database]\npassword=a\"b\n[validation]\njavaCommand=java\n"));
        QCOMPARE(ProgramFolder::setting(QStringLiteral("validation/javaCommand")).toString(), QStringLiteral("java"));
        QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(tmp.filePath(QStringLiteral("home"))).entryList(QDir::Files | QDir::Hidden),
                 QStringList { QStringLiteral("amendara.conf") });
    }

    // A setting is read a line at a time, as QSettings reads it: every value QSettings writes, and the lines a user
    // writes that QSettings reads within their line, read the same.
    void settingsReadAsQSettingsReadsThem_data()
    {
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<QString>("key");
        const auto written = [](const char *name, const QVariant &value) {
            QTemporaryDir tmp;
            const QString path = tmp.filePath(QStringLiteral("w.ini"));
            {
                QSettings settings(path, QSettings::IniFormat);
                settings.setValue(QStringLiteral("s/k"), value);
            }
            QTest::newRow(name) << readFile(path) << QStringLiteral("s/k");
        };
        for (const char *text :
             { "plain", "a,b", "a;b", " blanks ", "q\"uote", "back\\slash", "line\nbreak", "\ttab", "@at",
               "\xc3\xbc\xe2\x82\xac", "https://x.example/a?b=c&d", "", "a=b", "#hash", "x\x01y" })
            written(text, QString::fromUtf8(text));
        written("a list",
                QStringList { QStringLiteral("a"), QStringLiteral(" b"), QStringLiteral("c,d"), QStringLiteral("@e") });
        written("no value", QVariant());
        written("bytes", QByteArray("raw, bytes"));
        const auto typed = [](const char *name, const QByteArray &conf, const char *key) {
            QTest::newRow(name) << conf << QString::fromLatin1(key);
        };
        typed("a comment after", "[a]\nk=x;y\n", "a/k");
        typed("quotes, a blank after", "[a]\nk=\"x;y\" z\n", "a/k");
        typed("a hash", "[a]\nk=x # y\n", "a/k");
        typed("a list with blanks", "[a]\nk= a , b \n", "a/k");
        typed("escapes", "[a]\nk=\"a\\tb\\x41\\101\\z\"\n", "a/k");
        typed("the last of two", "[a]\nk=1\n[b]\nk=0\n[a]\nk=2\n", "a/k");
        typed("another letter case", "[A]\nk=1\n", "a/k");
        typed("under [General]", "[General]\nk=1\n", "k");
        typed("above every section", "k=1\n[a]\nk=2\n", "k");
        typed("a blank name", "[a]\n K = v \n", "a/K");
        typed("a comment line", "[a]\n;k=1\n#k=2\n", "a/k");
        typed("CRLF", "[a]\r\nk=1\r\nj=2\r\n", "a/j");
        typed("missing", "[a]\nj=1\n", "a/k");
    }

    void settingsReadAsQSettingsReadsThem()
    {
        QFETCH(QByteArray, conf);
        QFETCH(QString, key);
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("r.ini"));
        QVERIFY(writeFile(path, conf));
        QCOMPARE(platform::readSettingValue(conf, key), QSettings(path, QSettings::IniFormat).value(key));
    }

    void shippedResourcesAndTheirPassword()
    {
        EnvVar resources("AMENDARA_RESOURCES", QString());
        const QString built = QStringLiteral(AMENDARA_TEST_BINARY_DIR "/bundle");
        QCOMPARE(ProgramFolder::bundledResourcesPath(), built);
        QTemporaryDir tmp;
        QVERIFY(ProgramFolder::initialise(tmp.path(), QString())); // no settings of its own yet
        const QString shipped = QSettings(built + "/amendara.conf", QSettings::IniFormat)
                                    .value(QStringLiteral("database/password"))
                                    .toString();
        QVERIFY(!shipped.isEmpty());
        QCOMPARE(ProgramFolder::databasePassword(), shipped);
        {
            EnvVar other("AMENDARA_RESOURCES", tmp.path() + "/elsewhere/");
            QCOMPARE(ProgramFolder::bundledResourcesPath(), tmp.path() + "/elsewhere");
        }
    }

    void defaultPath()
    {
        {
            EnvVar home("AMENDARA_HOME", QStringLiteral("/srv/amendara/./data/"));
            QCOMPARE(ProgramFolder::defaultPath(), QStringLiteral("/srv/amendara/data"));
        }
        EnvVar unset("AMENDARA_HOME", QString());
        QCOMPARE(ProgramFolder::defaultPath(), QDir::homePath() + "/.local/share/Amendara");
    }

    // A test program never works in an inherited program folder: it makes one of its own, so a user's
    // statements are safe and two test programs never share a folder.
    void testRunsHaveFoldersOfTheirOwn()
    {
        QTemporaryDir users;
        QVERIFY(writeFile(users.filePath(QStringLiteral("statement.data")), "user's statement"));
        QStringList folders;
        QList<QProcess *> runs;
        for (int i = 0; i < 2; ++i) {
            auto *run = new QProcess(this);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("AMENDARA_HOME"), users.path());
            run->setProcessEnvironment(env);
            run->start(QCoreApplication::applicationFilePath(),
                       { QStringLiteral("-class"), QStringLiteral("TestProgramFolderProbe") });
            runs << run;
        }
        for (QProcess *run : std::as_const(runs)) {
            QVERIFY(run->waitForFinished(60000));
            QCOMPARE(run->exitCode(), 0);
            const QString out = QString::fromLocal8Bit(run->readAllStandardOutput());
            const qsizetype at = out.indexOf(QStringLiteral("probe folder: "));
            QVERIFY2(at >= 0, qPrintable(out));
            folders << out.mid(at + 14).section(u'\n', 0, 0).trimmed();
            delete run;
        }
        QCOMPARE(QDir(users.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList { QStringLiteral("statement.data") });
        QCOMPARE(readFile(users.filePath(QStringLiteral("statement.data"))), QByteArray("user's statement"));
        QVERIFY(folders[0] != users.path() && folders[1] != users.path());
        QVERIFY(folders[0] != folders[1]);
    }
};

// Run by the test above as a program of its own: clears the program folder as the statement fixtures do and
// writes a file into it.
class TestProgramFolderProbe : public QObject
{
    Q_OBJECT
private slots:
    void writeIntoTheProgramFolder()
    {
        const QString folder = ProgramFolder::defaultPath();
        std::printf("probe folder: %s\n", qPrintable(folder));
        std::fflush(stdout);
        for (const QString &name : QDir(folder).entryList({ QStringLiteral("*.data") }, QDir::Files))
            QFile::remove(QDir(folder).filePath(name));
        QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("probe.data")), "probe"));
    }
};

AMENDARA_TEST(TestProgramFolder)
AMENDARA_TEST(TestProgramFolderProbe)
#include "tst_programfolder.moc"
