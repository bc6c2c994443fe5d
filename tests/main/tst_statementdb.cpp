// Statement database files: creating from the template, reopening with the reference-table refresh, the twin
// warning, the missing template, a foreign password and the closing stamp.

#include "main/settings.h"
#include "main/statementdb.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "statementfixture.h"
#include "storagefaults.h"
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace amendara;
using platform::ProgramFolder;
using platform::db::Database;
namespace ui = platform::ui;

namespace {

const QString kCorrectionsMade = QStringLiteral("Corrections already made for this FVU File");
const QString kTwins = QStringLiteral(
    "For this statement both original FVU & consolidated FVU files are present. Please be careful in file selection.");

QStringList codes(Database &db, const QString &table)
{
    QStringList out;
    auto st = db.prepare(QStringLiteral("SELECT Code FROM %1 ORDER BY Code").arg(table));
    while (st.next())
        out << st.text(0);
    return out;
}

QString natureOf(Database &db, const char *code)
{
    return db.scalar(QStringLiteral("SELECT Nature FROM RemittNatureNew WHERE Code = ?"), QString::fromLatin1(code))
        .toString();
}

bool exists(const QString &fileName)
{
    return QFile::exists(ProgramFolder::file(fileName));
}

// The statement database ABCD12345E26QQ2-2324-C.data, keyed with the password in force, with one deductee
// correction; named in gDataFileName. Returns its path.
QString statementWithOneCorrection()
{
    gDataFileName = QStringLiteral("ABCD12345E26QQ2-2324-C.data");
    const QString path = test::createStatementDatabase(gDataFileName);
    Database db;
    test::openStatementDatabase(db, gDataFileName);
    db.exec(QStringLiteral("INSERT INTO RTran(DocNo, Period, Mode) VALUES('4','1','U')"));
    return path;
}

// Sets the database password setting until the returned guard goes: then it names the shipped password.
auto passwordSetting(const QString &password)
{
    ProgramFolder::setSetting(QStringLiteral("database/password"), password);
    return qScopeGuard([] {
        ProgramFolder::setSetting(QStringLiteral("database/password"), ProgramFolder::shippedDatabasePassword());
    });
}

// A database file that any program can read without a password begins with the plain header.
bool isPlain(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

} // namespace

class StatementDbTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { test::prepareProgramFolder(); }

    void init()
    {
        resetStatementSettings();
        ui::testing::reset();
        test::removeStatementDatabases();
        gFinYearCode = QStringLiteral("202324");
        gFormNo = QStringLiteral("26Q");
        gQuarter = QStringLiteral("Q4");
    }

    void cleanup()
    {
        resetStatementSettings();
        test::removeStatementDatabases();
    }

    void newDatabaseFromTemplate()
    {
        gDataFileName = QStringLiteral("ABCD12345E26QQ4-2324-C.data");
        QCOMPARE(PrepareStatementDatabase(false), DatabaseStep::Created);
        QVERIFY(ui::testing::shown().isEmpty());
        QVERIFY(gDb.isOpen());
        QVERIFY(exists(gDataFileName));
        QVERIFY(!exists(gDataFileName + QStringLiteral(".tmp")));

        QVERIFY(gDb.tableExists(QStringLiteral("RangeDD")));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran")).toInt(), 0);
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT count(*) FROM VersionInfo")).toInt(), 0);
        QCOMPARE(
            codes(gDb, QStringLiteral("RemittNatureNew")),
            QStringList({ "016", "021", "027", "028", "031", "049", "052", "066", "067", "068", "069", "070", "099" }));
        QCOMPARE(natureOf(gDb, "066"),
                 QStringLiteral("Long Term Capital Gain u/s 115E in case of Non Resident Indian Citizen"));
        QCOMPARE(natureOf(gDb, "070"), QStringLiteral("SHORT TERM CAPITAL GAINS U/S 111A"));
        QCOMPARE(codes(gDb, QStringLiteral("RemittNature")).size(), 8);
        const QStringList countries = codes(gDb, QStringLiteral("RemittCountry"));
        QCOMPARE(countries.size(), 285);
        QCOMPARE(countries.first(), QStringLiteral("001"));
        QCOMPARE(countries.last(), QStringLiteral("286"));
        QVERIFY(!countries.contains(QStringLiteral("099")));

        // The file is keyed: it opens only with the password setting.
        Database other;
        QVERIFY_THROWS_EXCEPTION(platform::db::Error,
                                 other.open(ProgramFolder::file(gDataFileName), QStringLiteral("not the password")));
    }

    // A reset always rebuilds: no twin warning, no reopen, the old file replaced by a fresh template copy.
    void resetRebuildsFromTemplate()
    {
        gDataFileName = QStringLiteral("ABCD12345E26QQ4-2324-C.data");
        test::createStatementDatabase(gDataFileName);
        test::createStatementDatabase(twinDataFileName(gDataFileName));
        {
            Database db;
            test::openStatementDatabase(db, gDataFileName);
            db.exec(QStringLiteral("INSERT INTO Tran (DocNo) VALUES ('7')"));
        }
        QCOMPARE(PrepareStatementDatabase(true), DatabaseStep::Created);
        QVERIFY(ui::testing::shown().isEmpty());
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran")).toInt(), 0);
    }

    void reopenRefreshesRemittNatureNew_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("kept"); // a code that tells whose rows the table holds afterwards
        QTest::addColumn<int>("rowsAfter");
        // Eight rows count as current and stay (with the five codes added); any other count is replaced
        // by the template's rows; an empty table gets only the five codes.
        QTest::newRow("8 rows kept") << 8 << "X01" << 13;
        QTest::newRow("13 rows refilled") << 13 << "016" << 13;
        QTest::newRow("3 rows refilled") << 3 << "016" << 13;
        QTest::newRow("empty stays empty") << 0 << "066" << 5;
    }

    void reopenRefreshesRemittNatureNew()
    {
        QFETCH(int, rows);
        QFETCH(QString, kept);
        QFETCH(int, rowsAfter);
        gDataFileName = QStringLiteral("ABCD12345E27QQ1-2324-C.data");
        test::createStatementDatabase(gDataFileName);
        {
            Database db;
            test::openStatementDatabase(db, gDataFileName);
            db.exec(QStringLiteral("DELETE FROM RemittNatureNew"));
            for (int i = 1; i <= rows; ++i)
                db.prepare(QStringLiteral("INSERT INTO RemittNatureNew VALUES (?, 'OWN')"))
                    .run(QStringLiteral("X%1").arg(i, 2, 10, QLatin1Char('0')));
            db.exec(QStringLiteral("DROP TABLE RangeDD"));
        }
        ui::testing::setNextAnswer(ui::Ok);
        QCOMPARE(PrepareStatementDatabase(false), DatabaseStep::Reopened);
        QCOMPARE(ui::testing::shownTexts(), QStringList { kCorrectionsMade });
        QCOMPARE(ui::testing::shown().first().icon, ui::Exclamation);
        QVERIFY(!gDb.isOpen());

        Database db;
        test::openStatementDatabase(db, gDataFileName);
        const QStringList after = codes(db, QStringLiteral("RemittNatureNew"));
        QCOMPARE(after.size(), rowsAfter);
        QVERIFY(after.contains(kept));
        QVERIFY(after.contains(QStringLiteral("070")));
        QVERIFY(db.tableExists(QStringLiteral("RangeDD")));
    }

    void reopenCopiesMissingReferenceTables_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QStringList>("expected"); // tables present afterwards
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("no RemittNature: both copied")
            << QStringList { "RemittNature", "RemittCountry" } << QStringList { "RemittNature", "RemittCountry" }
            << QStringList {};
        QTest::newRow("RemittNature there: RemittCountry not copied")
            << QStringList { "RemittCountry" } << QStringList { "RemittNature" } << QStringList { "RemittCountry" };
        QTest::newRow("no RemittNatureNew: copied with the codes")
            << QStringList { "RemittNatureNew" } << QStringList { "RemittNatureNew" } << QStringList {};
    }

    void reopenCopiesMissingReferenceTables()
    {
        QFETCH(QStringList, dropped);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        gDataFileName = QStringLiteral("ABCD12345E27QQ2-2223-C.data");
        test::createStatementDatabase(gDataFileName);
        {
            Database db;
            test::openStatementDatabase(db, gDataFileName);
            for (const QString &t : dropped)
                db.exec(QStringLiteral("DROP TABLE %1").arg(t));
        }
        ui::testing::setNextAnswer(ui::Ok);
        QCOMPARE(PrepareStatementDatabase(false), DatabaseStep::Reopened);

        Database db;
        test::openStatementDatabase(db, gDataFileName);
        for (const QString &t : expected)
            QVERIFY2(db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).toInt() > 0, qPrintable(t));
        for (const QString &t : absent)
            QVERIFY2(!db.tableExists(t), qPrintable(t));
        if (dropped.contains(QStringLiteral("RemittNatureNew"))) {
            QCOMPARE(codes(db, QStringLiteral("RemittNatureNew")).size(), 13);
            // The copy keeps the unique key, so the codes never double.
            QVERIFY_THROWS_EXCEPTION(platform::db::Error,
                                     db.exec(QStringLiteral("INSERT INTO RemittNatureNew VALUES ('066', 'x')")));
        }
    }

    void twinWarningOnlyWithBothNames_data()
    {
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<bool>("warned");
        QTest::addColumn<bool>("reopened");
        const QString c = QStringLiteral("ABCD12345E24QQ4-2324-C.data");
        const QString o = QStringLiteral("ABCD12345E24QQ4-2324.data");
        QTest::newRow("consolidated, both present") << c << QStringList { c, o } << true << true;
        QTest::newRow("original, both present") << o << QStringList { c, o } << true << true;
        QTest::newRow("consolidated only") << c << QStringList { c } << false << true;
        QTest::newRow("only the twin of a new one") << c << QStringList { o } << false << false;
        QTest::newRow("neither") << o << QStringList {} << false << false;
    }

    void twinWarningOnlyWithBothNames()
    {
        QFETCH(QString, loaded);
        QFETCH(QStringList, present);
        QFETCH(bool, warned);
        QFETCH(bool, reopened);
        for (const QString &f : present)
            test::createStatementDatabase(f);
        gDataFileName = loaded;
        QStringList expected;
        if (warned)
            expected << kTwins;
        if (reopened)
            expected << kCorrectionsMade;
        for (int i = 0; i < expected.size(); ++i)
            ui::testing::setNextAnswer(ui::Ok);
        QCOMPARE(PrepareStatementDatabase(false), reopened ? DatabaseStep::Reopened : DatabaseStep::Created);
        QCOMPARE(ui::testing::shownTexts(), expected);
        if (warned)
            QCOMPARE(ui::testing::shown().first().title, ui::applicationTitle());
    }

    // Without the template a new statement cannot be made and nothing is created; an existing statement
    // database still reopens (its reference tables are left as they are).
    void missingTemplate()
    {
        const QString templatePath = test::programTemplatePath();
        const QString aside = templatePath + QStringLiteral(".aside");
        QFile::remove(aside);
        QVERIFY(QFile::rename(templatePath, aside));
        auto restore = qScopeGuard([&] { QFile::rename(aside, templatePath); });

        gDataFileName = QStringLiteral("ABCD12345E26QQ3-2324-C.data");
        ui::testing::setNextAnswer(ui::Ok);
        QCOMPARE(PrepareStatementDatabase(false), DatabaseStep::Stopped);
        QCOMPARE(ui::testing::shownTexts(), QStringList { QStringLiteral("System file is missing") });
        QCOMPARE(ui::testing::shown().first().icon, ui::Critical);
        QVERIFY(!exists(gDataFileName));
        QVERIFY(!exists(gDataFileName + QStringLiteral(".tmp")));
        QVERIFY(!gDb.isOpen());

        ui::testing::reset();
        QVERIFY(QFile::copy(aside, ProgramFolder::file(gDataFileName)));
        {
            Database db;
            test::openStatementDatabase(db, gDataFileName);
            db.exec(QStringLiteral("DELETE FROM RemittNatureNew WHERE Code = '016'"));
        }
        ui::testing::setNextAnswer(ui::Ok);
        QCOMPARE(PrepareStatementDatabase(false), DatabaseStep::Reopened);
        QCOMPARE(ui::testing::shownTexts(), QStringList { kCorrectionsMade });
        Database db;
        test::openStatementDatabase(db, gDataFileName);
        QCOMPARE(codes(db, QStringLiteral("RemittNatureNew")).size(), 12); // 7 left, not refilled, + 5 codes
    }

    void foreignPasswordIsRefused()
    {
        gDataFileName = QStringLiteral("ABCD12345E26QQ2-2324-C.data");
        {
            Database db;
            db.open(ProgramFolder::file(gDataFileName), QStringLiteral("another password"), true);
            db.exec(QStringLiteral("CREATE TABLE Tran (DocNo TEXT)"));
        }
        ui::testing::setNextAnswer(ui::Ok);
        ui::testing::setNextAnswer(ui::Ok);
        QCOMPARE(PrepareStatementDatabase(false), DatabaseStep::Stopped);
        const auto shown = ui::testing::shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.at(0).text, kCorrectionsMade);
        QCOMPARE(shown.at(1).icon, ui::Critical);
        // The user is told what to do: set the password it was keyed with back where a password line stands.
        QVERIFY2(shown.at(1).text.contains(gDataFileName)
                     && shown.at(1).text.contains(QLatin1String("It was keyed with another password: set that "
                                                                "password back in amendara.conf, on the line "
                                                                "password= under [database]"))
                     && shown.at(1).text.contains(QLatin1String("Or its first page is damaged, or it is no database "
                                                                "at all")),
                 qPrintable(shown.at(1).text));
        QVERIFY(!shown.at(1).text.contains(ProgramFolder::databasePassword()));

        ui::testing::reset();
        ui::testing::setNextAnswer(ui::Ok);
        QVERIFY(!OpenStatementDatabase(gDb, gDataFileName));
        QVERIFY(!gDb.isOpen());
        QCOMPARE(ui::testing::shown().size(), 1);
    }

    void closingStampsCorrectionsMadeDate_data()
    {
        QTest::addColumn<bool>("hasRow");
        QTest::newRow("update the row") << true;
        QTest::newRow("insert a row") << false;
    }

    void closingStampsCorrectionsMadeDate()
    {
        QFETCH(bool, hasRow);
        gDataFileName = QStringLiteral("ABCD12345E24QQ1-2324-C.data");
        test::createStatementDatabase(gDataFileName);
        test::openStatementDatabase(gDb, gDataFileName);
        if (hasRow)
            gDb.exec(QStringLiteral("INSERT INTO VersionInfo VALUES ('123456789012345', '0', '01042024', "
                                    "'2024-04-02 10:00:00', NULL)"));
        platform::clock::setNow(QDateTime(QDate(2024, 5, 6), QTime(14, 7, 8)));
        CloseStatementDatabase();
        QVERIFY(!gDb.isOpen());
        QVERIFY(ui::testing::shown().isEmpty());

        Database db;
        test::openStatementDatabase(db, gDataFileName);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM VersionInfo")).toInt(), 1);
        auto row = db.prepare(QStringLiteral("SELECT * FROM VersionInfo"));
        QVERIFY(row.next());
        QCOMPARE(row.text(QStringLiteral("CorrectionsMadeDate")), QStringLiteral("2024-05-06 14:07:08"));
        QCOMPARE(row.text(QStringLiteral("OrgRRRNo")), hasRow ? QStringLiteral("123456789012345") : QString());
        QVERIFY(row.isNull(QStringLiteral("FileCreatedDate")));

        // With no statement database open nothing is written and nothing is shown.
        CloseStatementDatabase();
        QVERIFY(ui::testing::shown().isEmpty());
    }

    void failingStampIsReported()
    {
        gDataFileName = QStringLiteral("ABCD12345E24QQ2-2324-C.data");
        test::createStatementDatabase(gDataFileName);
        test::openStatementDatabase(gDb, gDataFileName);
        gDb.exec(QStringLiteral("DROP TABLE VersionInfo"));
        ui::testing::setNextAnswer(ui::Ok);
        CloseStatementDatabase();
        QCOMPARE(ui::testing::shown().size(), 1);
        QCOMPARE(ui::testing::shown().first().title, QStringLiteral("Formivo"));
        QVERIFY(!gDb.isOpen());
    }
    // A database still keyed with the shipped password after the setting named another one is re-keyed when
    // next opened. A disk that fills up meanwhile is told as such and leaves nothing but the database as it
    // was; so does a program killed halfway, whose copy the next start removes; then the re-key completes and
    // the corrections are all there.
    void shippedPasswordRekeyed()
    {
        const QString path = statementWithOneCorrection();
        const QString shipped = ProgramFolder::databasePassword();
        const QString configured = QStringLiteral("An0ther secret");
        const auto restore = passwordSetting(configured);
        const auto corrections = [&path](const QString &key) {
            Database db;
            db.open(path, key);
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM RTran")).toInt();
        };
        const auto copies
            = [] { return QDir(ProgramFolder::path()).entryList({ QStringLiteral("*.building-*") }, QDir::Files); };
        const qint64 half = QFileInfo(path).size() / 2;

        const QStringList shown = test::runOnFullDisk(half, [] { OpenStatementDatabase(gDb, gDataFileName); });
        QCOMPARE(shown,
                 QStringList { QStringLiteral("The disk of [ ") + QDir::toNativeSeparators(ProgramFolder::path())
                               + QStringLiteral(" ] is full or cannot be written. Make room on it and try again.") });
        QCOMPARE(corrections(shipped), 1);
        QCOMPARE(copies(), QStringList());

        const pid_t child = fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_DFL); // the program folder's start made writes past the limit fail
            const rlimit limit { rlim_t(half), rlim_t(half) };
            setrlimit(RLIMIT_FSIZE, &limit); // the copy's first write past it ends the process
            Database db;
            try {
                openKeyed(db, path);
            } catch (...) {
            }
            _exit(0);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
        QCOMPARE(corrections(shipped), 1);
        QVERIFY(!copies().isEmpty()); // the copy, and its journal when the kill came inside a write
        removeAbandonedBuilds(ProgramFolder::path());
        QCOMPARE(copies(), QStringList());

        QVERIFY(OpenStatementDatabase(gDb, gDataFileName));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT COUNT(*) FROM RTran")).toInt(), 1);
        gDb.close();
        QVERIFY_THROWS_EXCEPTION(platform::db::Error, corrections(shipped));
        QCOMPARE(corrections(configured), 1);
        QCOMPARE(copies(), QStringList());
        QVERIFY(ui::testing::shown().isEmpty());
    }

    // A statement database still keyed with the shipped password is re-keyed as it opens: when it is immutable,
    // its re-keyed copy cannot take its place, and the file is named with its flag, not the folder's rights.
    void immutableStatementNamedWhenRekeyed()
    {
        const QString path = statementWithOneCorrection();
        const auto restore = passwordSetting(QStringLiteral("An0ther secret"));
        if (!test::setImmutable(path, true))
            QSKIP("no file here can be made immutable (needs root on a file system with immutable files)");
        const auto mutableAgain = qScopeGuard([&path] { test::setImmutable(path, false); });
        ui::testing::setNextAnswer(ui::Ok);
        QVERIFY(!OpenStatementDatabase(gDb, gDataFileName));
        const QString native = QDir::toNativeSeparators(path);
        QCOMPARE(ui::testing::shownTexts(),
                 QStringList { QStringLiteral("The file [ ") + native
                               + QStringLiteral(" ] is immutable: its immutable flag is set, so nobody may change, "
                                                "rename or replace it, not even its owner or the administrator. Clear "
                                                "the flag (sudo chattr -i \"")
                               + native + QStringLiteral("\") and try again.") });
        QCOMPARE(QDir(ProgramFolder::path()).entryList({ QStringLiteral("*.building-*") }, QDir::Files), QStringList());
    }

    // The template re-keyed to the user's password is the installed one still: the next start keeps it, rather
    // than copying in the bundled one for the next load to re-key again; once that password is no longer set, the
    // bundled one takes its place, keyed with the password in force. A template the program did not key is
    // replaced by the bundled one at start.
    void rekeyedTemplateKeptAtStart()
    {
        const QString templatePath = ProgramFolder::file(QStringLiteral("base.sys"));
        const QString bundled = ProgramFolder::bundledResourcesPath() + QStringLiteral("/base.sys");
        const auto contents = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const auto start = [] {
            QString error;
            QVERIFY2(ProgramFolder::initialise(ProgramFolder::path(), ProgramFolder::bundledResourcesPath(), &error),
                     qPrintable(error));
        };
        const auto reinstall = qScopeGuard([&] {
            QFile::remove(templatePath);
            start();
        });
        const auto restore = passwordSetting(QStringLiteral("Own t3mplate key"));
        start();
        keyTemplate(templatePath);
        const QByteArray keyed = contents(templatePath);
        QVERIFY(keyed != contents(bundled));
        start();
        QCOMPARE(contents(templatePath), keyed);
        Database db;
        db.open(templatePath, QStringLiteral("Own t3mplate key"));
        db.close();
        // Keyed with a password no longer set, it gives way to the bundled one, keyed with the password in force.
        ProgramFolder::setSetting(QStringLiteral("database/password"), QStringLiteral("An0ther key"));
        keyTemplate(templatePath);
        db.open(templatePath, QStringLiteral("An0ther key"));
        db.close();
        ProgramFolder::setSetting(QStringLiteral("database/password"), ProgramFolder::shippedDatabasePassword());
        keyTemplate(templatePath);
        QCOMPARE(contents(templatePath), contents(bundled));
        ProgramFolder::setSetting(QStringLiteral("database/password"), QStringLiteral("Own t3mplate key"));
        keyTemplate(templatePath);

        QFile other(templatePath);
        QVERIFY(other.open(QIODevice::ReadWrite));
        QVERIFY(other.seek(other.size() - 1));
        QVERIFY(other.write("x") == 1);
        other.close();
        start();
        QCOMPARE(contents(templatePath), contents(bundled));
        QVERIFY(ui::testing::shown().isEmpty());
    }

    // A database keyed while the password line was read in the INI syntax (`a;b` as "a") keeps that reading of
    // the line: it is re-keyed to the password as written when next opened, corrections and all.
    void passwordAsReadBefore_data()
    {
        QTest::addColumn<QByteArray>("line"); // what follows "password=" on its line
        QTest::newRow("semicolon") << QByteArray("a;b");
        QTest::newRow("comma") << QByteArray("a, b");
        QTest::newRow("quote") << QByteArray("a\"b");
        QTest::newRow("backslash") << QByteArray("a\\tb");
    }

    void passwordAsReadBefore()
    {
        QFETCH(QByteArray, line);
        const QString path = statementWithOneCorrection();
        const QString shipped = ProgramFolder::shippedDatabasePassword();
        const QString conf = ProgramFolder::file(QStringLiteral("amendara.conf"));
        QFile file(conf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray shippedConf = file.readAll();
        file.close();
        const auto restore = qScopeGuard([&] {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(shippedConf);
        });
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[database]\npassword=" + line + "\n[validation]\njavaCommand=java\n");
        file.close();
        const QVariant read = QSettings(conf, QSettings::IniFormat).value(QStringLiteral("database/password"));
        const QString before
            = read.typeId() == QMetaType::QStringList ? read.toStringList().join(u',') : read.toString();
        QVERIFY(before != ProgramFolder::databasePassword());
        {
            Database db;
            db.open(path, shipped);
            db.rekey(before);
        }

        QVERIFY(OpenStatementDatabase(gDb, gDataFileName));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT COUNT(*) FROM RTran")).toInt(), 1);
        gDb.close();
        Database db;
        db.open(path, QString::fromUtf8(line));
        QVERIFY_THROWS_EXCEPTION(platform::db::Error, db.open(path, before));
        QVERIFY(ui::testing::shown().isEmpty());
    }

    // The start removes only the partly built databases the program names so; a file of the user's that merely
    // holds ".building-" in its name stays.
    void abandonedBuildsRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a statement database's") << "ABCD12345E26QQ2-2324-C.data.building-Ab12Cd" << true;
        QTest::newRow("its journal") << "ABCD12345E26QQ2-2324-C.data.building-Ab12Cd-journal" << true;
        QTest::newRow("an original statement's") << "ABCD12345E27EQQ4-2324.data.building-zzZZ09" << true;
        QTest::newRow("an older name's") << "ABCD12345E24QQ3.data.building-Ab12Cd" << true;
        QTest::newRow("the template's") << "base.sys.building-Ab12Cd" << true;
        QTest::newRow("the wizard's") << "Form1.sys.building-Ab12Cd" << true;
        QTest::newRow("a plan") << "Office.building-plan.txt" << false;
        QTest::newRow("a workbook") << "rent.building-2024.xlsx" << false;
        QTest::newRow("seven characters") << "ABCD12345E26QQ2-2324-C.data.building-Ab12Cd7" << false;
        QTest::newRow("five characters") << "ABCD12345E26QQ2-2324-C.data.building-Ab12C" << false;
        QTest::newRow("not a statement's name") << "notes.data.building-Ab12Cd" << false;
        QTest::newRow("another form") << "ABCD12345E25QQ2-2324-C.data.building-Ab12Cd" << false;
        QTest::newRow("ten characters that are no TAN") << "My notes!!26QQ1.data.building-plan01" << false;
        QTest::newRow("a TAN in small letters") << "abcd12345e26QQ2-2324-C.data.building-Ab12Cd" << false;
    }
    void abandonedBuildsRemoved()
    {
        QFETCH(QString, name);
        QFETCH(bool, removed);
        const QString path = ProgramFolder::file(name);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("held");
        }
        const auto cleanUp = qScopeGuard([&path] { QFile::remove(path); });
        removeAbandonedBuilds(ProgramFolder::path());
        QCOMPARE(!QFile::exists(path), removed);
    }

    // An empty password in the settings is refused: the template, a statement database made from it and one
    // reopened keep the shipped password, corrections and all, instead of becoming plain files.
    void emptyPasswordRefused()
    {
        const QString path = statementWithOneCorrection();
        const QString shipped = ProgramFolder::shippedDatabasePassword();
        const auto restore = passwordSetting(QString());

        QVERIFY(OpenStatementDatabase(gDb, gDataFileName));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT COUNT(*) FROM RTran")).toInt(), 1);
        gDb.close();
        QVERIFY(!isPlain(path));
        Database db;
        db.open(path, shipped);
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RTran")).toInt(), 1);
        db.close();

        gDataFileName = QStringLiteral("ABCD12345E26QQ4-2324-C.data");
        QCOMPARE(PrepareStatementDatabase(false), DatabaseStep::Created);
        gDb.close();
        QVERIFY(!isPlain(ProgramFolder::file(gDataFileName)));
        QVERIFY(!isPlain(ProgramFolder::file(QStringLiteral("base.sys"))));
        QVERIFY(ui::testing::shown().isEmpty());
    }
};

AMENDARA_TEST(StatementDbTest)
#include "tst_statementdb.moc"
