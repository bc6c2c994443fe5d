#include "platform/programfolder.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

        QTest::newRow("own setting wins")
            << QByteArray("[database]\npassword=own\n") << QByteArray("[database]\npassword=shipped\n") << "own";
        QTest::newRow("shipped default") << QByteArray() << QByteArray("[database]\npassword=shipped\n") << "shipped";
        QTest::newRow("own file without it")
            << QByteArray("[ui]\nx=1\n") << QByteArray("[database]\npassword=shipped\n") << "shipped";
        QTest::newRow("with a comma") << QByteArray("[database]\npassword=a,b\n") << QByteArray() << "a,b";
        QTest::newRow("none anywhere") << QByteArray() << QByteArray() << "";
    }

    void databasePassword()
    {
        QFETCH(QByteArray, ownConf);
        QFETCH(QByteArray, shippedConf);
        QFETCH(QString, password);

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
};

AMENDARA_TEST(TestProgramFolder)
#include "tst_programfolder.moc"
