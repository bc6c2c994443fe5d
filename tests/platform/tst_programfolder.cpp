#include "platform/privatefiles.h"
#include "platform/programfolder.h"
#include "storagefaults.h"
#include "testmain.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// An account of no rights of its own, to try what a user who is not root meets.
constexpr uid_t Nobody = amendara::test::NobodyUid;
using amendara::test::runInChild;

// A folder the account `uid` owns alone, in a temporary folder it may pass through; empty when that account cannot
// reach it (the temporary folders lie in a folder closed to it).
QString folderOf(const QTemporaryDir &tmp, uid_t uid)
{
    const QString folder = tmp.filePath(QStringLiteral("home"));
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(tmp.path()).constData(), 0711);
    if (::chown(QFile::encodeName(folder).constData(), uid, uid) != 0)
        return QString();
    const QByteArray reached = runInChild(
        [&folder] {
            return QByteArray(::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0 ? "yes" : "no");
        },
        uid);
    return reached == "yes" ? folder : QString();
}

using amendara::test::setImmutable;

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

    // A lock that a run as another account (with sudo) left when it was killed cannot be read or taken over: it is
    // told from the lock of one that runs, and named with its owner and how to remove it. Anything else under the
    // lock's name is named without being opened.
    void lockLeftByAnotherAccount()
    {
        if (geteuid() != 0)
            QSKIP("needs root, to leave a lock of another account");
        QTemporaryDir tmp;
        const QString home = folderOf(tmp, Nobody);
        if (home.isEmpty())
            QSKIP("another account cannot reach the temporary folder");
        const auto tryAsNobody = [&home] {
            return runInChild(
                [&home] {
                    platform::InstanceLock lock(home);
                    return lock.tryLock() ? QByteArray("locked")
                                          : QByteArray::number(int(lock.failure())) + ' ' + lock.reason().toUtf8();
                },
                Nobody);
        };
        using F = platform::InstanceLock::Failure;
        int held[2], release[2];
        QVERIFY(pipe(held) == 0 && pipe(release) == 0);
        const pid_t running = fork();
        if (running == 0) {
            ::close(held[0]);
            ::close(release[1]);
            platform::InstanceLock root(home);
            char c = root.tryLock() ? 'y' : 'n';
            (void)!::write(held[1], &c, 1);
            (void)!::read(release[0], &c, 1);
            _exit(0); // ends without releasing the lock, as a killed run does
        }
        ::close(held[1]);
        ::close(release[0]);
        char c = 0;
        QCOMPARE(::read(held[0], &c, 1), 1);
        QCOMPARE(c, 'y');
        QVERIFY(QFileInfo(home + "/amendara.lock").ownerId() == 0);
        QByteArray told = tryAsNobody();
        QVERIFY2(told.startsWith(QByteArray::number(int(F::Running)) + " Amendara is already running"), told);
        ::close(release[1]);
        waitpid(running, nullptr, 0);
        ::close(held[0]);

        told = tryAsNobody();
        QVERIFY2(told.startsWith(QByteArray::number(int(F::LeftBehind)) + ' '), told);
        QVERIFY2(told.contains("the lock file [ " + QFile::encodeName(home)
                               + "/amendara.lock ] belongs to the "
                                 "account root"),
                 told);
        QVERIFY2(told.contains("Remove it (rm -f \"" + QFile::encodeName(home) + "/amendara.lock\")"), told);
        QVERIFY(QFile::remove(home + "/amendara.lock"));
        QCOMPARE(tryAsNobody(), QByteArray("locked"));

        QCOMPARE(mkfifo(QFile::encodeName(home + "/amendara.lock").constData(), 0600), 0);
        told = tryAsNobody();
        QVERIFY2(told.startsWith(QByteArray::number(int(F::NotAFile)) + ' '), told);
        QVERIFY2(told.contains("but a named pipe (FIFO) stands there, not a file"), told);
    }

    // The template and the note of what was installed are read at every start: what stands under their names and
    // is no file is named, never opened (a named pipe held the start for ever), and left as it is.
    void programFileThatIsNoFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pipe"); // else a folder
        QTest::addColumn<QString>("told");
        QTest::newRow("template, a pipe") << "base.sys" << true << "its template in [ <p> ], but a named pipe (FIFO)";
        QTest::newRow("note, a pipe") << "base.sys.installed" << true
                                      << "the note of the template it installed in [ <p> ], but a named pipe (FIFO)";
        QTest::newRow("template, a folder") << "base.sys" << false << "its template in [ <p> ], but a folder";
        QTest::newRow("note, a folder") << "base.sys.installed" << false
                                        << "the note of the template it installed in [ <p> ], but a folder";
    }

    void programFileThatIsNoFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, pipe);
        QFETCH(QString, told);
        QTemporaryDir tmp;
        const QString bundle = tmp.filePath("bundle"), home = tmp.filePath("home");
        QVERIFY(writeFile(bundle + "/base.sys", "template"));
        QVERIFY(ProgramFolder::initialise(home, bundle));
        const QString path = home + u'/' + name;
        QVERIFY(QFile::remove(path));
        if (pipe)
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(path));
        const QByteArray error = runInChild([&] {
            QString error;
            return ProgramFolder::initialise(home, bundle, &error) ? QByteArray("started") : error.toUtf8();
        });
        told.replace(QLatin1String("<p>"), path);
        QVERIFY2(error.contains(told.toUtf8() + " stands there, not a file. Move it away or remove it"), error);
        QCOMPARE(QFileInfo(path).isDir(), !pipe);
    }

    // A run killed while it rewrote the note of the installed template (or the template) may leave the new file
    // under the temporary name it was written to (QSaveFile names it so where the file system cannot write a file of
    // no name, and for a moment before it takes the old file's place), and one killed while it changed a setting the
    // copy of the settings it gave QSettings: the next start removes them, and nothing of the user's that merely
    // looks alike (a saved copy of the settings under such a name included).
    void startRemovesWhatAKilledRewriteLeft()
    {
        QTemporaryDir tmp;
        const QString home = tmp.filePath("home");
        QVERIFY(ProgramFolder::initialise(home, QString()));
        const QStringList users { "base.sys.installed.bak",    "base.sys.installed.abcde", "base.sys.installed.abcdefg",
                                  "base.sys.installed.abc-de", "base.sys.old.abcdef",      "Base.sys.abcdef",
                                  "base.sys.abcdef.txt" };
        for (const QString &name : users)
            QVERIFY(writeFile(home + u'/' + name, "the user's"));
        QVERIFY(writeFile(home + "/amendara.conf.backup", "[database]\npassword=the user's own\n"));
        QVERIFY(writeFile(home + "/amendara.conf.Backup", "[database]\npassword=kept-as-written-not\n"));
        const QStringList kept = users + QStringList { "amendara.conf.backup", "amendara.conf.Backup" };
        // Named as QSaveFile and QTemporaryFile name them: by the generator of temporary names, from the file's own
        // name.
        const QStringList rewritten { "/base.sys", "/base.sys.installed", "/amendara.conf" };
        for (int i = 0; i < 60; ++i) {
            QTemporaryFile left(home + rewritten.at(i % 3));
            left.setAutoRemove(false);
            QVERIFY(left.open());
            QVERIFY(!left.fileName().isEmpty()); // named now, as QSaveFile names its file to put it in place
            if (i % 3 == 2)
                QVERIFY(left.write("[validation]\r\njavaCommand=java\r\n\r\n[database]\r\npassword=kept-as-written\r\n")
                        > 0);
        }
        QCOMPARE(QDir(home).entryList(QDir::Files).size(), kept.size() + 60);
        QVERIFY(ProgramFolder::initialise(home, QString()));
        QStringList left = QDir(home).entryList(QDir::Files);
        QStringList expected = kept;
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
    }

    // Whatever keeps the rights of others on a file in the program folder is named with what helps: another
    // account's file, or an immutable file of the user's own, where chown and chmod cannot help.
    void rightsThatCannotBeTaken()
    {
        if (geteuid() != 0)
            QSKIP("needs root, to leave a file of another account or an immutable one");
        QTemporaryDir tmp;
        const QString home = folderOf(tmp, Nobody);
        if (home.isEmpty())
            QSKIP("another account cannot reach the temporary folder");
        const QString statement = home + "/ABCD12345E26QQ1-2324-C.data";
        QVERIFY(writeFile(statement, "statement"));
        QVERIFY(QFile::setPermissions(statement,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
        QByteArray error = runInChild(
            [&home] {
                QString error;
                return ProgramFolder::initialise(home, QString(), &error) ? QByteArray("started") : error.toUtf8();
            },
            Nobody);
        QVERIFY2(error.contains("it belongs to the account root. "), error);
        QVERIFY2(error.contains("Make it yours (sudo chown nobody \"" + QFile::encodeName(statement) + "\")"), error);

        QVERIFY(::chown(QFile::encodeName(statement).constData(), 0, 0) == 0);
        QVERIFY(::chown(QFile::encodeName(home).constData(), 0, 0) == 0);
        if (!setImmutable(statement, true))
            QSKIP("no immutable files on this file system");
        const auto mutableAgain = qScopeGuard([&] { setImmutable(statement, false); });
        QString told;
        QVERIFY(!ProgramFolder::initialise(home, QString(), &told));
        QVERIFY2(told.contains("Amendara cannot take that right from it: it is immutable (chattr +i)"),
                 qPrintable(told));
        QVERIFY2(told.contains("Clear its immutable flag (sudo chattr -i \"" + statement
                               + "\"); then start Amendara again."),
                 qPrintable(told));
        QVERIFY2(!told.contains("chown") && !told.contains("belongs to"), qPrintable(told));
    }

    // A program folder that is a link: the folder it leads to is made the user's alone.
    void linkedFolderIsMadePrivate()
    {
        QTemporaryDir tmp;
        const QString target = tmp.filePath("elsewhere"), link = tmp.filePath("home");
        QVERIFY(QDir().mkpath(target + "/Backup"));
        QVERIFY(writeFile(target + "/ABCD12345E26QQ1-2324-C.data", "statement"));
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0755) == 0);
        QVERIFY(::chmod(QFile::encodeName(target + "/ABCD12345E26QQ1-2324-C.data").constData(), 0644) == 0);
        QVERIFY(QFile::link(target, link));
        QString error;
        QVERIFY2(ProgramFolder::initialise(link, QString(), &error), qPrintable(error));
        const auto mode = [](const QString &path) { return int(QFileInfo(path).permissions()) & 0x7077; };
        QCOMPARE(mode(target), int(platform::PrivateFolderMode));
        QCOMPARE(mode(target + "/ABCD12345E26QQ1-2324-C.data"), int(platform::PrivateFileMode));
        QCOMPARE(ProgramFolder::path(), link);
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
        // Found as QSettings finds it, read as written.
        QTest::newRow("CR line ends") << QByteArray("[database]\rpassword=own\r[a]\rk=1\r") << shipped << "own"
                                      << false;
        QTest::newRow("an escaped name") << QByteArray("[database]\n%70assword=own\n") << shipped << "own" << false;
        QTest::newRow("an escaped section") << QByteArray("[datab%61se]\npassword=own\n") << shipped << "own" << false;
        QTest::newRow("after a continued line")
            << QByteArray("[database]\nk=x\\\npassword=own\n") << shipped << "own" << false;
        QTest::newRow("a backslash at its end")
            << QByteArray("[database]\npassword=own\\\n\n[a]\nk=x\\\n") << shipped << "own\\" << false;
        // What the INI syntax would run on over: the password meant cannot be told.
        QTest::newRow("continued over a line of no setting")
            << QByteArray("[database]\npassword=own\\\n  pass\n") << shipped << "shipped" << true;
        QTest::newRow("a zero byte") << QByteArray("[database]\npassword=own\n").append(char(0)) << shipped << "shipped"
                                     << false;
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

    // A file that is no text the program reads is told by what it holds: UTF-16 or UTF-32 (with a byte order mark
    // or without), or UTF-8 with a zero byte, by its line.
    void settingsText_data()
    {
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("lineNumber");
        using T = platform::SettingsText;
        const QString text = QStringLiteral("[database]\npassword=Own \u0915\u00e4\n[blog]\naddress=x\n");
        const auto encoded = [&](QStringConverter::Encoding encoding, bool bom) {
            QStringEncoder encoder(encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
            return QByteArray(encoder.encode(text));
        };
        for (const bool bom : { true, false }) {
            const QByteArray mark = bom ? " with a byte order mark" : "";
            QTest::newRow("UTF-16" + mark) << encoded(QStringConverter::Utf16LE, bom) << int(T::Utf16) << 0;
            QTest::newRow("UTF-16, big-endian" + mark) << encoded(QStringConverter::Utf16BE, bom) << int(T::Utf16) << 0;
            QTest::newRow("UTF-32" + mark) << encoded(QStringConverter::Utf32LE, bom) << int(T::Utf32) << 0;
            QTest::newRow("UTF-32, big-endian" + mark) << encoded(QStringConverter::Utf32BE, bom) << int(T::Utf32) << 0;
            QTest::newRow("UTF-8" + mark) << encoded(QStringConverter::Utf8, bom) << int(T::Text) << 0;
        }
        QByteArray zero = text.toUtf8();
        zero.insert(zero.indexOf("[blog]"), '\0');
        QTest::newRow("UTF-8, a zero byte") << zero << int(T::ZeroByte) << 3;
        zero.replace('\n', '\r');
        QTest::newRow("UTF-8, CR line ends, a zero byte") << zero << int(T::ZeroByte) << 3;
        QTest::newRow("a zero byte alone") << QByteArray(1, '\0') << int(T::ZeroByte) << 1;
        QTest::newRow("zero bytes at the end") << text.toUtf8().append(QByteArray(64, '\0')) << int(T::ZeroByte) << 5;
    }

    void settingsText()
    {
        QFETCH(QByteArray, conf);
        QFETCH(int, kind);
        QFETCH(int, lineNumber);
        const platform::SettingsText held = platform::settingsText(conf);
        QCOMPARE(int(held.kind), kind);
        QCOMPARE(held.lineNumber, lineNumber);
    }

    // Only a regular file (or a link to one) is read for the settings: anything else under the name is told without
    // being opened, so that a named pipe cannot hold the start; one whose rights keep the user out is told too. Each
    // leaves the shipped password in force.
    void settingsFileThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("kind"); // what stands under the name
        QTest::addColumn<QByteArray>("told"); // status, errno or what stands there, the password in force
        using F = platform::RegularFile;
        const auto row = [](const char *kind, int status, const QByteArray &what, const char *password) {
            QTest::newRow(kind) << QString::fromLatin1(kind)
                                << QByteArray::number(status) + ' ' + what + ' ' + QByteArray(password);
        };
        row("file", F::Opened, "", "own");
        row("link to a file", F::Opened, "", "own");
        row("nothing", F::Missing, "", "shipped");
        row("named pipe", F::NotAFile, "a named pipe (FIFO)", "shipped");
        row("named pipe with a writer", F::NotAFile, "a named pipe (FIFO)", "shipped");
        row("folder", F::NotAFile, "a folder", "shipped");
        row("link to nothing", F::NotAFile, "a link to nothing", "shipped");
        row("link to a named pipe", F::NotAFile, "a link to a named pipe (FIFO)", "shipped");
        row("link to a folder", F::NotAFile, "a link to a folder", "shipped");
        row("device", F::NotAFile, "a device file", "shipped");
        row("another account's, 0600", F::Unreadable, QByteArray::number(EACCES), "shipped");
        row("the user's own, 0200", F::Unreadable, QByteArray::number(EACCES), "shipped");
    }

    void settingsFileThatCannotBeRead()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, told);
        if (geteuid() != 0)
            QSKIP("needs root, to try the file as another account");
        QTemporaryDir tmp;
        const QString home = folderOf(tmp, Nobody);
        const QString bundle = tmp.filePath(QStringLiteral("bundle"));
        QVERIFY(writeFile(bundle + "/amendara.conf", "[database]\npassword=shipped\n"));
        QVERIFY(QFile::setPermissions(
            bundle, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther | QFileDevice::ExeOther));
        QVERIFY(QFile::setPermissions(bundle + "/amendara.conf", QFileDevice::ReadOwner | QFileDevice::ReadOther));
        EnvVar resources("AMENDARA_RESOURCES", bundle);
        const QString conf = home + "/amendara.conf";
        const QByteArray name = QFile::encodeName(conf);
        const QByteArray own("[database]\npassword=own\n");
        int writer = -1;
        const auto closeWriter = qScopeGuard([&writer] {
            if (writer >= 0)
                ::close(writer);
        });
        if (kind == QLatin1String("file")) {
            QVERIFY(writeFile(conf, own));
            QCOMPARE(::chown(name.constData(), Nobody, Nobody), 0);
        } else if (kind == QLatin1String("link to a file")) {
            QVERIFY(writeFile(home + "/mine.conf", own));
            QCOMPARE(::chown(QFile::encodeName(home + "/mine.conf").constData(), Nobody, Nobody), 0);
            QVERIFY(QFile::link(home + "/mine.conf", conf));
        } else if (kind.startsWith(QLatin1String("named pipe"))) {
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
            if (kind.endsWith(QLatin1String("writer")))
                writer = ::open(name.constData(), O_RDWR | O_NONBLOCK); // an open without O_NONBLOCK would not block
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(conf));
        } else if (kind == QLatin1String("link to nothing")) {
            QVERIFY(QFile::link(home + "/gone.conf", conf));
        } else if (kind == QLatin1String("link to a named pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(home + "/pipe").constData(), 0600), 0);
            QVERIFY(QFile::link(home + "/pipe", conf));
        } else if (kind == QLatin1String("link to a folder")) {
            QVERIFY(QDir().mkdir(home + "/folder"));
            QVERIFY(QFile::link(home + "/folder", conf));
        } else if (kind == QLatin1String("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), conf));
            told.replace("a device", "a link to a device");
        } else if (kind.startsWith(QLatin1String("another account"))) {
            QVERIFY(writeFile(conf, own)); // saved with sudo
            QVERIFY(QFile::setPermissions(conf, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else if (kind.startsWith(QLatin1String("the user's own"))) {
            QVERIFY(writeFile(conf, own));
            QCOMPARE(::chown(name.constData(), Nobody, Nobody), 0);
            QVERIFY(QFile::setPermissions(conf, QFileDevice::WriteOwner));
        }
        // The user is nobody; a file the test made stays root's unless it was given away.
        const QByteArray read = runInChild(
            [&home] {
                if (!ProgramFolder::initialise(home, QString()))
                    return QByteArray("<no program folder>");
                const platform::RegularFile found = ProgramFolder::settingsFile();
                const QByteArray what = found.status == platform::RegularFile::NotAFile ? found.kind.toUtf8()
                    : found.status == platform::RegularFile::Unreadable ? QByteArray::number(found.error)
                                                                        : QByteArray();
                return QByteArray::number(int(found.status)) + ' ' + what + ' '
                    + ProgramFolder::databasePassword().toUtf8();
            },
            Nobody);
        QCOMPARE(read, told);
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

    // The settings are read as QSettings reads them, key by key: every value QSettings writes, and files a user
    // typed. Where the program reads otherwise on purpose (the password line is one line read as written, and a
    // quote left open ends with its line), QSettings is given the file as the program reads it (`qsettingsReads`),
    // and the password line's INI reading, which no setting uses, is left out.
    void settingsReadAsQSettingsReadsThem_data()
    {
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<QByteArray>("qsettingsReads"); // empty: the same file
        const auto written = [](const char *name, const QVariant &value) {
            QTemporaryDir tmp;
            const QString path = tmp.filePath(QStringLiteral("w.ini"));
            {
                QSettings settings(path, QSettings::IniFormat);
                settings.setValue(QStringLiteral("s/k"), value);
            }
            QTest::newRow(name) << readFile(path) << QByteArray();
        };
        for (const char *text :
             { "plain", "a,b", "a;b", " blanks ", "q\"uote", "back\\slash", "line\nbreak", "\ttab", "@at",
               "\xc3\xbc\xe2\x82\xac", "https://x.example/a?b=c&d", "", "a=b", "#hash", "x\x01y" })
            written(text, QString::fromUtf8(text));
        written("a list",
                QStringList { QStringLiteral("a"), QStringLiteral(" b"), QStringLiteral("c,d"), QStringLiteral("@e") });
        written("no value", QVariant());
        written("bytes", QByteArray("raw, bytes"));
        const auto typed
            = [](const char *name, const QByteArray &conf) { QTest::newRow(name) << conf << QByteArray(); };
        typed("a comment after", "[a]\nk=x;y\n");
        typed("quotes, a blank after", "[a]\nk=\"x;y\" z\n");
        typed("a hash", "[a]\nk=x # y\n");
        typed("a list with blanks", "[a]\nk= a , b \n");
        typed("a list with a marked item", "[a]\nk=x,@y,@@z\n");
        typed("escapes", "[a]\nk=\"a\\tb\\x41\\101\\z\"\nj=a\\x\nl=\\8 \\x4\n");
        typed("a letter cut by an escape", "[a]\nk=\xc3\\t\xbc\n");
        typed("the last of two", "[a]\nk=1\n[b]\nk=0\n[a]\nk=2\n");
        typed("another letter case", "[A]\nk=1\n");
        typed("under [General]", "[General]\nk=1\n");
        typed("[general] in any letter case", "[general]\nk=1\n[GENERAL]\nj=2\n[a]\nk=3\n");
        typed("a section named General", "[%General]\nk=1\n[%general]\nj=2\n");
        typed("above every section", "k=1\n[a]\nk=2\n");
        typed("a blank name", "[a]\n K = v \n");
        typed("a comment line", "[a]\n;k=1\n#k=2\n");
        typed("CRLF", "[a]\r\nk=1\r\nj=2\r\n");
        typed("CR alone", "[a]\rk=1\r\r[validation]\rjavaCommand=/opt/jdk 17/bin/java\r");
        typed("LF CR", "[a]\n\rk=1\n\rj=2\n\r");
        typed("escaped names", "[valid%61tion]\njava%43ommand=x\n[a]\n%U0041=1\n%4=2\n%zz=3\nk%=4\nb%2fc=5\n");
        typed("a backslash in a name", "[a]\nb\\c=1\n\\d=2\n[e\\f]\ng=3\n");
        typed("a name that gives its section", "a\\b=1\n[a]\nb=2\nc\\d=3\n");
        typed("a continued value", "[validation]\njavaCommand=/opt/jdk\\\n/bin/java\nk=1\n");
        typed("continued, CRLF", "[a]\r\nk=x\\\r\ny\r\nj=2\r\n");
        typed("continued, CR alone", "[a]\rk=x\\\ry\rj=2\r");
        typed("continued, blanks kept", "[a]\nk=x \\\n  y \nj=1\n");
        typed("continued over a section", "[a]\nk=x\\\n[b]\nj=1\n");
        typed("continued at the file's end", "[a]\nk=x \\");
        typed("missing", "[a]\nj=1\n");
        const auto departs = [](const char *name, const QByteArray &conf, const QByteArray &qsettingsReads) {
            QTest::newRow(name) << conf << qsettingsReads;
        };
        departs("a quote left open ends with its line", "[a]\nk=\"x;y\nj=1\n", "[a]\nk=\"x;y\"\nj=1\n");
        departs("a quote over two lines", "[a]\nk=\"x\ny\"\nj=1\n", "[a]\nk=\"x\"\nj=1\n");
        departs("the password line is one line", "[database]\npassword=a\"b;c\\\n[validation]\njavaCommand=x\n",
                "[database]\npassword=x\n[validation]\njavaCommand=x\n");
        departs("an escaped password line", "[datab%61se]\r%70assword=a\\\rk=1\r", "[database]\npassword=x\nk=1\n");
        departs("a line continued over the password line", "[database]\nk=a\\\npassword=b\nj=1\n",
                "[database]\nk=a\npassword=x\nj=1\n");
    }

    void settingsReadAsQSettingsReadsThem()
    {
        QFETCH(QByteArray, conf);
        QFETCH(QByteArray, qsettingsReads);
        QTemporaryDir tmp;
        const QString path = tmp.filePath(QStringLiteral("r.ini"));
        QVERIFY(writeFile(path, qsettingsReads.isEmpty() ? conf : qsettingsReads));
        QSettings settings(path, QSettings::IniFormat);
        QStringList keys = settings.allKeys(); // reads every section before a value is asked
        QStringList read = platform::readSettingValues(conf).keys();
        if (!qsettingsReads.isEmpty()) {
            keys.removeAll(QStringLiteral("database/password"));
            read.removeAll(QStringLiteral("database/password"));
        }
        keys.sort();
        QCOMPARE(read, keys);
        for (const QString &key : std::as_const(keys))
            QCOMPARE(platform::readSettingValue(conf, key), settings.value(key));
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
