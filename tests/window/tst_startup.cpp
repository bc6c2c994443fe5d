/*
 * Runs the steps of a program start against real files and compares what is left on disk and what
 * the user is told. Many tests take their rows from a slot ending in _data: the row is built on
 * disk, a start routine is called, then the folder, the password in force and the messages
 * recorded by platform::ui::testing are compared. The program folder set up in initTestCase() is
 * shared, so tests that change its settings put them back, mostly through scope guards that also
 * run when a check returns early. An answer has to be queued before a call that shows a message.
 */
#include "challan/frmImport.h"
#include "controls.h"
#include "main/routines.h"
#include "main/statementdb.h"
#include "platform/db/database.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "storagefaults.h"
#include "testmain.h"
#include "window/frmRMain.h"
#include "window/frmSplash.h"
#include "window/renameolddata.h"
#include "window/startup.h"
#include "windowfixture.h"
#include "wizard/frmWelcome.h"

#include <QDateTime>
#include <QDir>
#include <QScopeGuard>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace amendara;
using amendara::test::control;
using amendara::test::setImmutable;

namespace {

// Writes a file of the given kind: "year:<Year>" a statement database whose Parameter row has that Year,
// "norow" one with an empty Parameter table, "notable" one without Parameter, "otherkey:<Year>" a database
// keyed with another password, "garbage" a file that is no database, "link to a pipe" a link to a named pipe.
void writeStatementFile(const QString &path, const QString &kind)
{
    // The pipe itself stands under a second name ending in .data.pipe. filesIn() does not list it,
    // because QDir::Files without QDir::System passes over pipes, while the link to it is listed.
    if (kind == QLatin1String("link to a pipe")) {
        const QString pipe = path + QStringLiteral(".pipe");
        // A failed QCOMPARE or QVERIFY in a helper returns from the helper alone: the test is
        // marked as failed, but the calling test function runs on.
        QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY(QFile::link(pipe, path));
        return;
    }
    if (kind == QLatin1String("garbage")) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a database");
        return;
    }
    // The key is the password in force at the time of the call, so a test that wants the shipped
    // key must write its files before it changes the setting. Here and wherever else a new
    // database is made, open() gets true as its third argument; calls on a database that already
    // stands leave it out.
    const bool otherKey = kind.startsWith(QLatin1String("otherkey:"));
    platform::db::Database db;
    db.open(path, otherKey ? QStringLiteral("not-the-password") : platform::ProgramFolder::databasePassword(), true);
    // The unrelated table gives the file real, keyed pages. SQLite writes nothing for a database
    // without content, and an empty file would try another case than a database that lacks the
    // table.
    if (kind == QLatin1String("notable")) {
        db.exec(QStringLiteral("CREATE TABLE Other(x)"));
        return;
    }
    db.exec(QStringLiteral("CREATE TABLE Parameter(Status TEXT, Year TEXT)"));
    // section() from field 1 takes what follows the first colon: "year:2023-2024" stores
    // 2023-2024, and "year:" stores an empty Year, which differs from "norow", where no row is
    // there to read.
    if (kind != QLatin1String("norow"))
        db.prepare(QStringLiteral("INSERT INTO Parameter(Year) VALUES(?)")).run(kind.section(u':', 1));
}

// A statement database of the template with its statement's TAN, year 2023-2024 and original receipt number,
// and `corrections` corrected deductee rows.
void writeStatement(const QString &path, const QString &tan, const QString &prn, int corrections)
{
    // QFile::copy() refuses a target that exists. Removing it first lets the same path be written
    // again for the next copy.
    QFile::remove(path);
    QVERIFY(QFile::copy(platform::ProgramFolder::file(QStringLiteral("base.sys")), path));
    // QFile::copy() takes over the rights of its source, so a read-only template would give a
    // database the inserts below could not write to.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    platform::db::Database db;
    db.open(path, platform::ProgramFolder::databasePassword());
    // TAN, year and receipt number are what two copies have in common when they count as one
    // statement. A test gets another statement by passing another TAN or number, and another
    // version of the same one by passing another count of corrections.
    db.prepare(QStringLiteral("INSERT INTO Parameter(Tan, Year) VALUES(?, '2023-2024')")).run(tan);
    db.prepare(QStringLiteral("INSERT INTO VersionInfo(OrgRRRNo, PrevRRRNo, DateCreation) VALUES(?, ?, '01042024')"))
        .run(prn, prn);
    // A count of 2 adds rows with DocNo 0 and 1, a count of 0 adds none. The rows make the bytes
    // differ from a copy without corrections although the statement stays the same.
    for (int i = 0; i < corrections; ++i)
        db.prepare(QStringLiteral("INSERT INTO RTran(DocNo, Period, Mode) VALUES(?, '1', 'U')"))
            .run(QString::number(i));
}

// A file that cannot be opened reads as empty, the same as an empty one. The tests use this to
// compare a backup that does not exist before and after a call without asking first whether it
// stands.
QByteArray contentsOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening with WriteOnly cuts an existing file to nothing first, so the file ends up holding
// exactly these bytes. A short write counts as a failure.
bool writeContents(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// setFileTime() needs an open file, and ReadWrite opens it without cutting it. Call this after the
// last write, since writing would set the time to now again.
bool touch(const QString &path, const QDateTime &when)
{
    QFile f(path);
    return f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime);
}

// The order is by name, so the expected lists must be written in that order:
// "ABCD12345E26QQ3-2324.data" comes before "ABCD12345E26QQ3.data", as a hyphen sorts before a dot.
// Folders and pipes are left out.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// to fill the rows of the slot it is named after. The tests share one process and one program
// folder, so what one leaves behind is seen by those after it.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests; if it fails, Qt Test runs none of them. The tests that point
    // ProgramFolder at a folder of their own make the same call again to return to this state.
    void initTestCase()
    {
        QVERIFY(platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                                    platform::ProgramFolder::bundledResourcesPath()));
    }

    // The rows give a file name, what the file holds, and the full listing of the folder
    // afterwards. A file is renamed when its base name has 15 or 16 characters, its extension is
    // data in some letter case, and a usable Year can be read from it; otherwise it keeps its
    // name.
    void renameOldDataFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("expected");

        const QString old = QStringLiteral("ABCD12345E26QQ3");
        // The suffix is the last two digits of both years: 2023-2024 gives 2324, so
        // ABCD12345E26QQ3.data, with 15 characters before the dot, becomes
        // ABCD12345E26QQ3-2324.data.
        QTest::newRow("15 characters") << old + ".data"
                                       << "year:2023-2024" << QStringList { old + "-2324.data" };
        QTest::newRow("16 characters, 27EQ") << "ABCD12345E27EQQ2.data"
                                             << "year:2019-2020" << QStringList { "ABCD12345E27EQQ2-1920.data" };
        // The extension is matched in any letter case, and the new name has it in small letters,
        // so DATA and Data both end as data.
        QTest::newRow("DATA") << old + ".DATA"
                              << "year:2023-2024" << QStringList { old + "-2324.data" };
        QTest::newRow("Data") << old + ".Data"
                              << "year:2023-2024" << QStringList { old + "-2324.data" };
        // The length of the base name decides, not its pattern. The year 2008-2009 gives 0809,
        // which shows that the leading zeros are kept.
        QTest::newRow("any 15 characters") << "x23456789012345.data"
                                           << "year:2008-2009" << QStringList { "x23456789012345-0809.data" };
        // Neither a shorter extension nor one with another behind it counts, though the base name
        // and the Year would do.
        QTest::newRow(".dat") << old + ".dat"
                              << "year:2023-2024" << QStringList { old + ".dat" };
        QTest::newRow(".data.bak") << old + ".data.bak"
                                   << "year:2023-2024" << QStringList { old + ".data.bak" };
        // One character below the shortest old name: the database holds a good Year, and the file
        // still keeps its name.
        QTest::newRow("14 characters") << "ABCD12345E26Q3.data"
                                       << "year:2023-2024" << QStringList { "ABCD12345E26Q3.data" };
        // Current names have 20 characters before the dot, or 22 with -C, so they do not count as
        // old names. A second start therefore adds no second year.
        QTest::newRow("current name") << "ABCD12345E24QQ4-2324.data"
                                      << "year:2023-2024" << QStringList { "ABCD12345E24QQ4-2324.data" };
        QTest::newRow("current name -C") << "ABCD12345E24QQ4-2324-C.data"
                                         << "year:2023-2024" << QStringList { "ABCD12345E24QQ4-2324-C.data" };
        // From here on the name is an old one, but no year can be had from the file. It must keep
        // its name rather than get an empty or broken suffix.
        QTest::newRow("no Parameter row") << old + ".data"
                                          << "norow" << QStringList { old + ".data" };
        QTest::newRow("no Parameter table") << old + ".data"
                                            << "notable" << QStringList { old + ".data" };
        QTest::newRow("empty Year") << old + ".data"
                                    << "year:" << QStringList { old + ".data" };
        // A Year that is there but is not of the form 2023-2024 must not be cut into a suffix.
        QTest::newRow("Year not a year") << old + ".data"
                                         << "year:20-2" << QStringList { old + ".data" };
        // This file and the one with another password fail when they are opened as a database.
        // RenameOldDataFiles() has to take that failure itself, since an exception that left it
        // would fail the row.
        QTest::newRow("not a database") << old + ".data"
                                        << "garbage" << QStringList { old + ".data" };
        QTest::newRow("other password") << old + ".data"
                                        << "otherkey:2023-2024" << QStringList { old + ".data" };
        // Opening a named pipe to read waits until someone writes to it, so a start that opened
        // this one like a plain file could hang. The link bears an old name, which makes it look
        // like a candidate.
        QTest::newRow("a link to a named pipe") << old + ".data"
                                                << "link to a pipe" << QStringList { old + ".data" };
    }

    void renameOldDataFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QStringList, expected);
        // The routine works on whatever folder it is given, so these rows use one of their own and
        // leave the program folder alone. The databases in it are still keyed with the program's
        // password.
        QTemporaryDir dir;
        writeStatementFile(dir.filePath(name), kind);
        RenameOldDataFiles(dir.path());
        // The whole listing is compared, not just the one name, so a second copy or a journal left
        // beside the database would fail the row too.
        QCOMPARE(filesIn(dir.path()), expected);
    }

    // A statement database of the current scheme that already has the new name is never replaced.
    void renameNeverOverwrites()
    {
        QTemporaryDir dir;
        writeStatementFile(dir.filePath("ABCD12345E26QQ3.data"), QStringLiteral("year:2023-2024"));
        // The database under the new name holds a Year that does not fit its name. That tells the
        // two files apart afterwards: 2023-2024 read from this name would mean it had been
        // replaced.
        writeStatementFile(dir.filePath("ABCD12345E26QQ3-2324.data"), QStringLiteral("year:1999-2000"));
        RenameOldDataFiles(dir.path());
        // The old file stays as well: when the new name is taken, the pass neither replaces the
        // other file nor deletes its own.
        QCOMPARE(filesIn(dir.path()), (QStringList { "ABCD12345E26QQ3-2324.data", "ABCD12345E26QQ3.data" }));
        platform::db::Database db;
        db.open(dir.filePath("ABCD12345E26QQ3-2324.data"), platform::ProgramFolder::databasePassword());
        QCOMPARE(db.scalar(QStringLiteral("SELECT Year FROM Parameter")).toString(), QStringLiteral("1999-2000"));
    }

    // With a password of its own set, a database still keyed with the shipped one is named by its year as it is:
    // it is re-keyed when it is next opened for use, not copied whole while the program starts.
    void renameLeavesTheShippedKey()
    {
        QTemporaryDir dir;
        // Written before the setting changes, so the file is keyed with the password in force
        // until then.
        writeStatementFile(dir.filePath("ABCD12345E26QQ3.data"), QStringLiteral("year:2023-2024"));
        const QString shipped = platform::ProgramFolder::databasePassword();
        platform::ProgramFolder::setSetting(QStringLiteral("database/password"), QStringLiteral("a key of our own"));
        RenameOldDataFiles(dir.path());
        // Put back before the first check, because a failed check returns at once and would leave
        // the other password in force for the tests that follow.
        platform::ProgramFolder::setSetting(QStringLiteral("database/password"), shipped);
        QCOMPARE(filesIn(dir.path()), QStringList { "ABCD12345E26QQ3-2324.data" });
        platform::db::Database db;
        // Opening the renamed file with the shipped password shows that it was not keyed anew,
        // though another password was in force during the rename.
        db.open(dir.filePath("ABCD12345E26QQ3-2324.data"), shipped);
        QCOMPARE(db.scalar(QStringLiteral("SELECT Year FROM Parameter")).toString(), QStringLiteral("2023-2024"));
    }

    // The two pages, then the main window; the second Proceed brings old names in the program folder up to
    // date on the way.
    void proceedTwiceOpensTheMainWindow()
    {
        // The file goes into the real program folder, because the second Proceed brings that
        // folder up to date and takes no other path.
        const QString old = platform::ProgramFolder::file(QStringLiteral("ABCD12345E26QQ3.data"));
        writeStatementFile(old, QStringLiteral("year:2023-2024"));

        auto *splash = new frmSplash;
        // The splash deletes itself once it is closed, so it has to be on the heap and the test
        // must not delete it. The QPointer turns null at that moment, which is how the test sees
        // that it is gone.
        splash->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<frmSplash> alive(splash);
        splash->show();
        QCOMPARE(splash->windowTitle(), QStringLiteral("Amendara"));
        // A child widget counts as visible only while its window is shown, so this can be asked
        // only after show().
        QVERIFY(control<QFrame>(splash, "fmLogo")->isVisible());
        QVERIFY(!control<QFrame>(splash, "fraDisclaimer")->isVisible());
        QCOMPARE(control<QLabel>(splash, "lblBeforeYouBegin")->text(), QStringLiteral("Before you begin :"));
        QCOMPARE(control<QLabel>(splash, "lblNotice")->text(),
                 QStringLiteral("This software will require the original / consolidated file submitted earlier i.e "
                                "the file with .fvu / .tds extension. The corrections can be carried out only in "
                                "this file."));

        // The click is delivered before mouseClick() returns, so the change of page can be checked
        // on the next line without waiting.
        QTest::mouseClick(control<QPushButton>(splash, "cmdProceed2"), Qt::LeftButton);
        QVERIFY(!control<QFrame>(splash, "fmLogo")->isVisible());
        QVERIFY(control<QFrame>(splash, "fraDisclaimer")->isVisible());
        QCOMPARE(control<QLabel>(splash, "lblDisclaimerHeading")->text(), QStringLiteral("Disclaimer"));
        QCOMPARE(control<QLabel>(splash, "lblDisclaimer")->text(),
                 QStringLiteral(
                     "Every  effort  has been made to incorporate all changes in Amendara which was necessitated "
                     "due to change in latest File format of Consolidated TDS file by NSDL / TRACES.  It is "
                     "notified that we will not be responsible for any data  loss  which  may occur due to new file "
                     "format,  since,  correction made  in  earlier  downloaded  consolidated  file  will have to be "
                     "reset  and entered again in new downloaded consolidated file."));

        QTest::mouseClick(control<QPushButton>(splash, "cmdProceed"), Qt::LeftButton);
        // WA_DeleteOnClose deletes the window later, from the event loop. QTRY_VERIFY keeps events
        // running until the pointer is null or its time is up; a plain QVERIFY could look too
        // early.
        QTRY_VERIFY(!alive);
        frmRMain *main = nullptr;
        // The splash hands back no pointer to the window it opens, so the window is looked up by
        // type among the top-level widgets. One that is loaded but not shown does not count.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<frmRMain *>(w); m && m->isVisible())
                main = m;
        QVERIFY(main);
        QCOMPARE(main->windowTitle(), QStringLiteral("Correction Statement"));
        // Both names are checked: the old one gone and the new one there means the database was
        // moved and not copied.
        QVERIFY(!QFile::exists(old));
        QVERIFY(QFile::exists(platform::ProgramFolder::file(QStringLiteral("ABCD12345E26QQ3-2324.data"))));

        // Closing must also delete the main window, again from the event loop. Until it is gone it
        // could be found by a later search of the top-level widgets.
        QPointer<frmRMain> mainAlive(main);
        main->close();
        QTRY_VERIFY(!mainAlive);
        QVERIFY(platform::ui::testing::shown().isEmpty());
    }

    // The challan import takes the statement wizard's icon, which loads the wizard's start screen hidden: the
    // one way the program reaches the wizard.
    void importLoadsTheWizardHidden()
    {
        // Released first, so that a wizard loaded by an earlier test cannot stand in for the one
        // this test expects to be loaded.
        frmWelcome::release();
        connectWizardEntry();
        // Connecting the entry must not load the wizard by itself; it comes into being when the
        // import form asks for its icon.
        QVERIFY(!frmWelcome::exists());
        {
            // The block ends the form's life before the wizard, whose icon it uses, is released
            // below.
            frmImport import;
            import.show();
            QVERIFY(frmWelcome::exists());
            // The wizard has to be loaded, since its icon is needed, and yet stay hidden: the user
            // asked for the import, not for the wizard.
            QVERIFY(!frmWelcome::loaded().isVisible());
            QVERIFY(frmWelcome::loaded().isLoaded());
            // Copies of a QIcon share one cache key. Equal keys therefore mean that the form holds
            // the wizard's own icon and not a second one loaded from the same picture.
            QCOMPARE(import.windowIcon().cacheKey(), frmWelcome::loaded().windowIcon().cacheKey());
        }
        QVERIFY(platform::ui::testing::shown().isEmpty()); // the date-format check asks nothing
        // Both steps undo global state: the wizard is released, and the icon source is emptied so
        // that an import form in a later test does not load the wizard again.
        frmWelcome::release();
        setWizardIconSource({});
    }

    // A start that cannot go on says why and what to do in a window, and ends; a file the user put into the program
    // folder for another program, whose rights another account keeps, is named with what to do, and the start goes
    // on: it holds no tax data.
    void startFailures_data()
    {
        // "locked", "under a file", "under a pipe", "under a link to nothing", "no resources", or "readable:<name>"
        // (immutable, so that its rights stay)
        QTest::addColumn<QString>("setup");
        // Decides three checks: the result of takeProgramFolder(), the icon of the message, which
        // is Exclamation when the start goes on and Critical when it ends, and whether
        // ProgramFolder has moved to the new folder.
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QStringList>("told"); // parts of the one message; <home> stands for the program folder

        QTest::newRow("another Amendara on the folder")
            << "locked" << false
            << QStringList { "Amendara is already running on the program folder [ <home> ]. Only one Amendara can work "
                             "on it at a time." };
        // What stands where a folder must is named: the rights are not the cause.
        for (const auto &[setup, kind] :
             { std::pair { "under a file", "a file" }, std::pair { "under a pipe", "a named pipe (FIFO)" },
               std::pair { "under a link to nothing", "a link to nothing" } })
            QTest::newRow(setup) << setup << false
                                 << QStringList { QStringLiteral(
                                                      "Amendara cannot create its program folder [ <home> ]: "
                                                      "[ <tmp>/file ] is %1, and a folder must stand there. "
                                                      "Move it away or remove it, or name another program "
                                                      "folder in AMENDARA_HOME.")
                                                      .arg(kind) };
        // An immutable file of the user's own: chown and chmod cannot help, clearing the flag does.
        QTest::newRow("a statement database others can read")
            << "readable:ABCD12345E26QQ1-2324-C.data" << false
            << QStringList {
                   "Other accounts can read the file [ <home>/ABCD12345E26QQ1-2324-C.data ] in the program "
                   "folder, and Amendara cannot take that right from it: it is immutable (chattr +i): nobody, "
                   "its owner included, may change its rights. The program folder holds tax data, so "
                   "Amendara does not start while others can read what it holds. Clear its immutable flag "
                   "(sudo chattr -i \"<home>/ABCD12345E26QQ1-2324-C.data\"); then start Amendara again."
               };
        // The same jar name stops the start under Backup and is merely told when it stands
        // directly in the program folder, as the next row shows. The place decides, not the
        // extension alone.
        QTest::newRow("a jar in Backup others can read")
            << "readable:Backup/Valid87.Jar" << false
            << QStringList { "Other accounts can read the file [ <home>/Backup/Valid87.Jar ]" };
        QTest::newRow("a validation utility's jar others can read")
            << "readable:Valid87.Jar" << true
            << QStringList { "They hold no tax data, so Amendara goes on:\r\n<home>/Valid87.Jar: it is immutable "
                             "(chattr +i): nobody, its owner included, may change its rights. Clear its immutable flag "
                             "(sudo chattr -i \"<home>/Valid87.Jar\")." };
        // Only the beginning of the message is given, because what follows depends on the
        // temporary folder of the run.
        QTest::newRow("the bundled resources missing")
            << "no resources" << false << QStringList { "The resources Amendara ships with are missing: " };
    }

    void startFailures()
    {
        QFETCH(QString, setup);
        QFETCH(bool, goesOn);
        QFETCH(QStringList, told);
        namespace seam = platform::ui::testing;
        // Messages and answers left over from an earlier test must not count here, as the number
        // of messages is compared exactly.
        seam::reset();
        // Declared before the guard on purpose. Locals are destroyed in reverse order, so the
        // guard clears the immutable flag first, and the temporary folder can then delete the
        // file.
        QTemporaryDir tmp;
        const QString bundle = tmp.filePath(QStringLiteral("bundle"));
        QVERIFY(QDir().mkpath(bundle));
        // A bundle with nothing but a settings file is enough to count as present; the row about
        // the resources points at a folder that was never made.
        QVERIFY(writeContents(bundle + QStringLiteral("/amendara.conf"), "[database]\npassword=x\n"));
        QString home = tmp.filePath(QStringLiteral("home"));
        QString readable;
        // An immutable file cannot be deleted, not even by root, so the flag must be cleared or
        // the temporary folder would stay behind. ProgramFolder is then returned to the default
        // folder, which the row that goes on has left.
        const auto restore = qScopeGuard([&] {
            if (!readable.isEmpty())
                setImmutable(readable, false);
            QVERIFY(platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                                        platform::ProgramFolder::bundledResourcesPath()));
        });
        // Stands for a second running program. It is made for the plain home folder and is locked
        // in one row; both locks live in the same process, and the later one must still be
        // refused.
        platform::InstanceLock other(home);
        if (setup == QLatin1String("locked")) {
            QVERIFY(other.tryLock());
        } else if (setup.startsWith(QLatin1String("under a "))) {
            // The obstacle takes the place of a parent folder: home becomes "file/home" below it,
            // so creating the folder fails at "file", which is the path the message has to name.
            const QString file = tmp.filePath(QStringLiteral("file"));
            if (setup == QLatin1String("under a file"))
                QVERIFY(writeContents(file, "x"));
            else if (setup == QLatin1String("under a pipe"))
                QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            else
                QVERIFY(QFile::link(tmp.filePath(QStringLiteral("nothing")), file));
            // Changed after the obstacle is in place and before the second lock is made, so that
            // the lock is given the path that cannot be created.
            home = tmp.filePath(QStringLiteral("file/home"));
        } else if (setup.startsWith(QLatin1String("readable:"))) {
            // "readable:Backup/Valid87.Jar" gives Backup/Valid87.Jar under home. Making the parent
            // path below creates home itself and, where named, the Backup folder.
            readable = home + u'/' + setup.section(u':', 1);
            QVERIFY(QDir().mkpath(QFileInfo(readable).path()));
            QVERIFY(writeContents(readable, "PK of another account"));
            // Readable by all, writable by its owner: the kind of rights a start would normally
            // take back. Contents and rights have to be set before the file is made immutable, as
            // neither can be changed after that.
            QVERIFY(QFile::setPermissions(readable,
                                          QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther
                                              | QFileDevice::WriteOwner));
            if (!setImmutable(readable, true)) {
                // Emptied so that the guard does not try to clear a flag that was never set.
                readable.clear();
                QSKIP("no file here keeps rights its user cannot change (needs root on a file system with "
                      "immutable files)");
            }
        }
        const QString resources
            = setup == QLatin1String("no resources") ? tmp.filePath(QStringLiteral("none")) : bundle;

        // Queued before the call because each row leads to one message, and a message needs an
        // answer for the call to return.
        seam::setNextAnswer(platform::ui::Ok);
        platform::InstanceLock lock(home);
        QCOMPARE(takeProgramFolder(lock, home, resources), goesOn);
        const QList<seam::Shown> shown = seam::takeShown();
        // One message in every row, also where the start goes on. A second one, or none, fails the
        // test.
        QCOMPARE(shown.size(), 1);
        // Taken by value because the placeholders for the program folder and the temporary folder
        // are filled in here, once their real paths are known.
        for (QString part : told) {
            part.replace(QLatin1String("<home>"), QDir::toNativeSeparators(home));
            part.replace(QLatin1String("<tmp>"), QDir::toNativeSeparators(tmp.path()));
            QVERIFY2(shown.at(0).text.contains(part), qPrintable(shown.at(0).text));
        }
        QCOMPARE(shown.at(0).icon, goesOn ? platform::ui::Exclamation : platform::ui::Critical);
        QCOMPARE(shown.at(0).title, QStringLiteral("Amendara"));
        // A start that is refused must leave ProgramFolder on the folder it had. Only the row that
        // goes on finds it at the new one.
        QCOMPARE(platform::ProgramFolder::path(), goesOn ? home : platform::ProgramFolder::defaultPath());
    }

    // A start finds under "Backup" copies that a reset had written but not yet named when the program was killed,
    // or files planted under such a name. A copy the statement database holds whole (its bytes, or the first of
    // them) is removed; a whole copy of the statement (its receipt number that of the database, or of the backup
    // when no database stands) becomes the backup when it is the newest; every other is kept, and the start names
    // it with its reason, once.
    void startSettlesUnfinishedBackups_data()
    {
        // Each copy: "<kind>" or "<kind>@<seconds older than now>". Kinds: "same" (the bytes of the statement
        // database), "journal" (the same, with a -journal beside it that the engine rolls back and removes),
        // "statement:<n>" (the statement with n corrections), "other" (another statement of the same TAN and
        // year), "othertan" (a statement of another TAN), "template", "link" (to the statement database),
        // "fifo", "unreadable" (a copy of the statement the engine cannot open), "cut:<bytes>" (the first bytes
        // of the statement database), "cutother:<bytes>" (the first bytes of a copy of the statement with a
        // correction), "damagedpage" (such a copy whole, one page damaged), "otherkey" (a database keyed with
        // another password), "enginejournal" (a rollback journal as the engine writes it). A copy
        // planted under a name of its own gives it after "=" (else a reset's name is made up for it).
        // "stands", "none", "otherkey" (keyed with another password), or "none, its backup" (the backup holds the
        // statement; else it is no database)
        QTest::addColumn<QString>("database");
        // A backup 60 seconds old is older than a copy without an age, which gets the time of the
        // test run. With -60 its time lies in the future, so the copy is the older one.
        QTest::addColumn<int>("backupAge"); // seconds the backup is older than now (negative: newer); 0: none
        QTest::addColumn<QString>("password"); // set in amendara.conf for the start; empty: the shipped one
        QTest::addColumn<QStringList>("copies");
        // per copy: "removed", "adopted", "left" (not named), or "kept" and its reason
        QTest::addColumn<QStringList>("outcomes");

        // The reasons begin with "kept" because the test cuts those four characters off and puts
        // the file's path in their place to get the text it looks for in the message.
        const QString newer = QStringLiteral("kept (the backup beside it is newer)");
        const QString other = QStringLiteral("kept (it holds another statement than the one its name gives)");
        const QString notAFile
            = QStringLiteral("kept (it is a link, a folder or a special file, not a copy: it is left as it is)");
        const QStringList removed { QStringLiteral("removed") };
        const QStringList adopted { QStringLiteral("adopted") };
        const QString damaged = QStringLiteral("kept (it is cut short or damaged, and holds other bytes than the "
                                               "statement database of its name: it may hold corrections that database "
                                               "lacks)");
        // To read a row: the database stands, the backup is 60 seconds old, the shipped password
        // is in force, and the one copy has the bytes of the database. Nothing would be lost with
        // such a copy, so it goes.
        QTest::newRow("the same as the database") << "stands" << 60 << "" << QStringList { "same" } << removed;
        QTest::newRow("the same, with a journal") << "stands" << 60 << "" << QStringList { "journal" } << removed;
        QTest::newRow("the statement, older backup")
            << "stands" << 60 << "" << QStringList { "statement:1" } << adopted;
        // Without a backup there is no time to compare with, so the copy becomes the backup.
        QTest::newRow("the statement, no backup") << "stands" << 0 << "" << QStringList { "statement:1" } << adopted;
        // With the database gone, the backup takes its part: it holds the same receipt number as
        // the copy, so the newer copy may replace it.
        QTest::newRow("the statement, no database, its backup")
            << "none, its backup" << 60 << "" << QStringList { "statement:1" } << adopted;
        // A copy of another quarter's statement (same TAN and year) planted under this one's name: the backup
        // holds the only copy of the corrections.
        QTest::newRow("another statement, no database, its backup")
            << "none, its backup" << 60 << "" << QStringList { "other" } << QStringList { other };
        QTest::newRow("the statement, no database, backup not readable")
            << "none" << 60 << "" << QStringList { "statement:1" }
            << QStringList { "kept (no statement database stands under its name, and the backup beside it could not "
                             "be read to compare it with)" };
        QTest::newRow("the statement, no database, no backup")
            << "none" << 0 << "" << QStringList { "statement:1" }
            << QStringList { "kept (neither a statement database nor a backup stands under its name to compare it "
                             "with)" };
        // The copy is the right statement, but the backup is 60 seconds newer, so replacing it
        // would put older data in its place.
        QTest::newRow("the statement, newer backup")
            << "stands" << -60 << "" << QStringList { "statement:1" } << QStringList { newer };
        // A copy of a database still keyed with the shipped password, taken before the setting named another.
        QTest::newRow("the statement, shipped password")
            << "stands" << 60 << "a password of our own" << QStringList { "statement:1" } << adopted;
        // The second copy is the newest and becomes the backup. The first, 30 seconds older, is
        // newer than the backup the row began with, yet is kept as older than the one just
        // adopted. Adopting them in turn without comparing would lose this.
        QTest::newRow("two copies of the statement")
            << "stands" << 60 << "" << QStringList { "statement:1@30", "statement:2" }
            << QStringList { newer, "adopted" };
        QTest::newRow("the statement, database of another password")
            << "otherkey" << 60 << "" << QStringList { "statement:1" }
            << QStringList { "kept (the statement database of its name could not be read to compare it with)" };
        QTest::newRow("another statement") << "stands" << 60 << "" << QStringList { "other" } << QStringList { other };
        // Even with no database to compare with, the TAN in the copy, OTHR12345X, contradicts the
        // TANL12345A in its name, and that is the reason told.
        QTest::newRow("another TAN, no database")
            << "none" << 60 << "" << QStringList { "othertan" } << QStringList { other };
        QTest::newRow("the template") << "stands" << 60 << "" << QStringList { "template" }
                                      << QStringList { "kept (it holds no statement, as the template does)" };
        QTest::newRow("a link") << "stands" << 60 << "" << QStringList { "link" } << QStringList { notAFile };
        QTest::newRow("a named pipe") << "stands" << 60 << "" << QStringList { "fifo" } << QStringList { notAFile };
        QTest::newRow("unreadable") << "stands" << 60 << "" << QStringList { "unreadable" }
                                    << QStringList { "kept (it could not be read)" };
        QTest::newRow("another password")
            << "stands" << 60 << "" << QStringList { "otherkey" }
            << QStringList { "kept (it does not open with the database password in force: it was keyed with another "
                             "password, and opens once that password is set back in amendara.conf under [database]; "
                             "or its first page is damaged, or it is no database at all, which the database engine "
                             "cannot tell apart from another password)" };
        // The four rows cut the database at its second page's end, inside that page, inside the
        // first page, and to nothing, the pages being 4096 bytes. Each result is still the
        // beginning of the database that stands, so it can be removed without opening it as a
        // database.
        QTest::newRow("cut at a page") << "stands" << 60 << "" << QStringList { "cut:8192" } << removed;
        QTest::newRow("cut inside a page") << "stands" << 60 << "" << QStringList { "cut:6000" } << removed;
        QTest::newRow("cut in the first page") << "stands" << 0 << "" << QStringList { "cut:1000" } << removed;
        QTest::newRow("empty") << "stands" << 60 << "" << QStringList { "cut:0" } << removed;
        // Cut short, but not from the statement database: its pages may hold corrections.
        QTest::newRow("cut, other bytes")
            << "stands" << 60 << "" << QStringList { "cutother:8192" } << QStringList { damaged };
        // Its length is right, so comparing sizes would not find the damage; the copy also holds a
        // correction that the database lacks, which is why it must be kept.
        QTest::newRow("a damaged page, full size")
            << "stands" << 60 << "" << QStringList { "damagedpage" } << QStringList { damaged };
        // Only the names a reset gives are settled; a name that looks meant for one is named with what differs.
        const QString own = QStringLiteral("TANL12345A26QQ1-2324-C.bak.new-abcdef");
        QTest::newRow("eight characters after the mark")
            << "stands" << 60 << "" << QStringList { "statement:1=TANL12345A26QQ1-2324-C.bak.new-abcdefgh" }
            << QStringList { "kept (Amendara gives such a copy six letters or digits after .new- and nothing after "
                             "them but -journal, -wal or -shm: it is not taken for one)" };
        QTest::newRow("another letter case")
            << "stands" << 60 << "" << QStringList { "statement:1=tanl12345a26QQ1-2324-C.BAK.new-abcdef" }
            << QStringList { "kept (its name differs only in letter case from " + own
                             + ", the name Amendara gives such a copy: it is not taken for one)" };
        // The name says journal, but the file is a whole statement database. Deleting it by its
        // name would destroy data, so what it holds is looked at too.
        QTest::newRow("a statement database under a journal's name")
            << "none" << 0 << "" << QStringList { "statement:1=" + own + "-journal" }
            << QStringList { "kept (it holds more than the database engine writes beside a copy, a database "
                             "perhaps: it is left as it is)" };
        // The copy this journal belongs to is not there, so the engine's leftover serves nothing
        // and is removed.
        QTest::newRow("the engine's journal of a copy gone")
            << "stands" << 60 << "" << QStringList { "enginejournal=" + own + "-journal" } << removed;
        // These names have the mark and endings of a copy, but notes is not the name of a
        // statement. Such files are neither touched nor told to the user.
        QTest::newRow("a file of the user's")
            << "stands" << 60 << "" << QStringList { "cut:100=notes.bak.new-wal", "cut:100=notes.bak.new-abcdef" }
            << QStringList { "left", "left" };
        // The same cut that is removed beside a standing database is kept here, since nothing is
        // left to show that its bytes also stand elsewhere.
        QTest::newRow("cut short, no database")
            << "none" << 60 << "" << QStringList { "cut:8192" }
            << QStringList { "kept (it is cut short or damaged, and no statement database stands under its name)" };
    }

    void startSettlesUnfinishedBackups()
    {
        QFETCH(QString, database);
        QFETCH(int, backupAge);
        QFETCH(QString, password);
        QFETCH(QStringList, copies);
        QFETCH(QStringList, outcomes);
        namespace seam = platform::ui::testing;
        seam::reset();

        const QString folder = platform::ProgramFolder::file(QStringLiteral("Backup"));
        const QString statement = platform::ProgramFolder::file(QStringLiteral("TANL12345A26QQ1-2324-C.data"));
        const QString backup = folder + QStringLiteral("/TANL12345A26QQ1-2324-C.bak");
        const QString shipped = platform::ProgramFolder::shippedDatabasePassword();
        // An earlier run or test may have left files here, and the whole folder is compared at the
        // end.
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        // Set up before any file is planted, so a check that fails halfway still removes the
        // planted files and brings the shipped password back.
        const auto restore = qScopeGuard([&] {
            platform::ProgramFolder::setSetting(QStringLiteral("database/password"), shipped);
            QDir(folder).removeRecursively();
            QFile::remove(statement);
        });

        // The statement, its backup and the copies of kind "statement" share this number, which is
        // what makes them one statement. The kind "other" gets a different one.
        const QString prn = QStringLiteral("123456789012345");
        // No more than a keyed database is needed: it cannot be opened with the password in force,
        // so its tables are not reached.
        if (database == QLatin1String("otherkey")) {
            platform::db::Database db;
            db.open(statement, QStringLiteral("not-the-password"), true);
            db.exec(QStringLiteral("CREATE TABLE VersionInfo(OrgRRRNo TEXT)"));
        } else {
            writeStatement(statement, QStringLiteral("TANL12345A"), prn, 0);
        }
        // Read before the file may be removed. Copies of the kinds "same" and "cut" are made from
        // these bytes even when no database stands, and the check at the end compares the database
        // with them.
        const QByteArray statementBytes = contentsOf(statement);
        if (database.startsWith(QLatin1String("none")))
            QVERIFY(QFile::remove(statement));
        const QDateTime now = QDateTime::currentDateTime();
        // In one kind of row the backup has to be a real statement, because it is compared with
        // the copy. Elsewhere a line of text will do: its bytes show whether it was replaced, and
        // with no database standing it is the backup that cannot be read.
        if (backupAge != 0) {
            if (database == QLatin1String("none, its backup"))
                writeStatement(backup, QStringLiteral("TANL12345A"), prn, 0);
            else
                QVERIFY(writeContents(backup, "the backup of an earlier reset"));
            QVERIFY(touch(backup, now.addSecs(-backupAge)));
        }
        // Empty when there is no backup, which fits the reading after the call, since contentsOf()
        // gives nothing for a file that is not there.
        const QByteArray backupBefore = contentsOf(backup);

        QStringList paths;
        // The bytes of each copy as it was planted, by the same index as the paths. A kept copy
        // must still hold them, and an adopted one must have given them to the backup.
        QList<QByteArray> planted;
        std::optional<test::UnreadableDatabase> unreadable;
        for (qsizetype i = 0; i < copies.size(); ++i) {
            // "statement:1=NAME" splits at the equals sign into the kind and a name of its own.
            // "statement:1@30" has no such name; its part before the at sign is the kind and the
            // part after it the age in seconds.
            const QString spec = copies.at(i).section(u'=', 0, 0), plantedName = copies.at(i).section(u'=', 1);
            const QString kind = spec.section(u'@', 0, 0);
            // The made-up names are told apart by their first letter: copy 0 ends in .new-Ax12y3
            // and copy 1 in .new-bx12y3, six characters as a reset gives. The string of letters
            // serves up to six copies.
            const QString path = !plantedName.isEmpty()
                ? folder + u'/' + plantedName
                : backup + QStringLiteral(".new-") + QStringLiteral("AbCdEf").at(i) + QStringLiteral("x12y3");
            paths << path;
            const QString statementCopy = folder + QStringLiteral("/statement.tmp");
            // "statement:2" gets two corrections; the other kinds get one, so that their bytes
            // differ from those of the statement database, which has none.
            if (kind.startsWith(QLatin1String("statement:")) || kind.startsWith(QLatin1String("cutother:"))
                || kind == QLatin1String("unreadable") || kind == QLatin1String("damagedpage"))
                writeStatement(statementCopy, QStringLiteral("TANL12345A"), prn,
                               kind.startsWith(QLatin1String("statement:")) ? kind.section(u':', 1).toInt() : 1);
            if (kind == QLatin1String("same") || kind == QLatin1String("journal")) {
                QVERIFY(writeContents(path, statementBytes));
            } else if (kind.startsWith(QLatin1String("cut:"))) {
                // Zero bytes gives an empty file, and a length beyond the end would give the whole
                // database.
                QVERIFY(writeContents(path, statementBytes.left(kind.section(u':', 1).toInt())));
            } else if (kind.startsWith(QLatin1String("cutother:"))) {
                QVERIFY(writeContents(path, contentsOf(statementCopy).left(kind.section(u':', 1).toInt())));
            } else if (kind == QLatin1String("damagedpage")) {
                // Only bytes are exchanged and the length stays the same. With pages of 4096
                // bytes, offset 8192 is where the third page begins, so the first two can still be
                // read.
                QByteArray bytes = contentsOf(statementCopy);
                bytes.replace(8192, 100, QByteArray(100, '\x5a')); // the third page no longer decrypts
                QVERIFY(writeContents(path, bytes));
            } else if (kind == QLatin1String("other")) {
                writeStatement(path, QStringLiteral("TANL12345A"), QStringLiteral("999999999999999"), 1);
            } else if (kind == QLatin1String("othertan")) {
                writeStatement(path, QStringLiteral("OTHR12345X"), prn, 1);
            } else if (kind == QLatin1String("enginejournal")) {
                // A real journal is got from a scratch database: an update inside an open
                // transaction makes the engine save the old pages beside it first. The file has to
                // be copied before the transaction ends, because the engine removes it then.
                const QString scratch = folder + QStringLiteral("/scratch.db");
                platform::db::Database db;
                db.open(scratch, shipped, true);
                db.exec(QStringLiteral("CREATE TABLE t(x)"));
                db.exec(QStringLiteral("INSERT INTO t VALUES(randomblob(5000))"));
                db.exec(QStringLiteral("BEGIN"));
                db.exec(QStringLiteral("UPDATE t SET x = randomblob(6000)"));
                QVERIFY(writeContents(path, contentsOf(scratch + QStringLiteral("-journal"))));
                // Shows that the engine had written the journal by the time it was copied; an
                // empty file would try another case.
                QVERIFY(QFileInfo(path).size() > 0);
                // Closing rolls the open transaction back and removes the journal. Only then can
                // the scratch database be deleted with nothing left in the folder that is
                // compared.
                db.close();
                QFile::remove(scratch);
            } else if (kind == QLatin1String("template")) {
                QVERIFY(QFile::copy(platform::ProgramFolder::file(QStringLiteral("base.sys")), path));
            } else if (kind == QLatin1String("link")) {
                QVERIFY(QFile::link(statement, path));
            } else if (kind == QLatin1String("fifo")) {
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            } else if (kind == QLatin1String("otherkey")) {
                platform::db::Database db;
                db.open(path, QStringLiteral("not-the-password"), true);
                db.exec(QStringLiteral("CREATE TABLE VersionInfo(OrgRRRNo TEXT)"));
            } else {
                // Reached by the kinds "statement" and "unreadable", which use the prepared copy
                // whole. It is moved into place, so no second file remains.
                QVERIFY(QFile::rename(statementCopy, path));
                if (kind == QLatin1String("unreadable"))
                    unreadable.emplace(path);
            }
            // The kinds that take only bytes from the prepared copy leave it standing. It lies in
            // the folder under test and would show up in the listing.
            QFile::remove(statementCopy);
            if (kind == QLatin1String("journal")) // a journal left by a transaction never finished: hot
                QVERIFY(writeContents(path + QStringLiteral("-journal"), QByteArray(1024, '\x5a')));
            // A link is left out as well: setting its time would go through to the statement
            // database and change that.
            const bool plain = kind != QLatin1String("link") && kind != QLatin1String("fifo");
            planted << (plain ? contentsOf(path) : QByteArray()); // a pipe would wait for a writer
            // Without an at sign the age is an empty text, which toInt() turns into 0, so the copy
            // gets the time of the test run.
            if (plain)
                QVERIFY(touch(path, now.addSecs(-spec.section(u'@', 1).toInt())));
        }

        // Set after the files were written, so they are all still keyed as before and the start
        // meets them with another password in force.
        if (!password.isEmpty())
            platform::ProgramFolder::setSetting(QStringLiteral("database/password"), password);
        // Rows differ in whether a message appears, so a standing answer is used instead of one
        // queued for the next message, which might never come.
        seam::answerAllWith(platform::ui::Ok);
        noticeUnfinishedBackups();
        // The object that makes the copy unreadable is needed during the call alone and is gone
        // before the folder is compared.
        unreadable.reset();

        // What should be left is worked out from the outcomes: a copy that is kept or left stays
        // in the folder by name, while a removed or adopted one is not added and so must be gone.
        QStringList left;
        QStringList reasons;
        QByteArray backupAfter = backupBefore;
        for (qsizetype i = 0; i < paths.size(); ++i) {
            const QString &outcome = outcomes.at(i);
            // The adopted copy's bytes become those expected in the backup. In the row with two
            // copies just one is adopted, so the order of the loop does not matter.
            if (outcome == QLatin1String("adopted")) {
                backupAfter = planted.at(i);
            } else if (outcome == QLatin1String("left")) {
                left << QFileInfo(paths.at(i)).fileName();
                QCOMPARE(contentsOf(paths.at(i)), planted.at(i));
            } else if (outcome.startsWith(QLatin1String("kept"))) {
                left << QFileInfo(paths.at(i)).fileName();
                // mid(4) drops "kept" and leaves a blank and the reason in brackets, so the path
                // and its reason must stand side by side in the message.
                reasons << QDir::toNativeSeparators(paths.at(i)) + outcome.mid(4);
                // The contents of a pipe or a link are not read: a pipe would wait for a writer,
                // and a link would show the database instead.
                if (QFileInfo(paths.at(i)).isFile() && !QFileInfo(paths.at(i)).isSymLink())
                    QCOMPARE(contentsOf(paths.at(i)), planted.at(i));
            }
        }
        // The backup is expected when it was there from the beginning or when an adopted copy has
        // become it.
        if (backupAge != 0 || backupAfter != backupBefore)
            left << QFileInfo(backup).fileName();
        left.sort();
        // System and Hidden are asked for so that pipes and dot files are listed as well. A
        // leftover of the start cannot go unnoticed that way.
        QStringList found
            = QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        // Both lists are sorted by the same function, because the order QDir gives may treat
        // letter case differently.
        found.sort();
        QCOMPARE(found, left);
        QCOMPARE(contentsOf(backup), backupAfter);
        // Settling the copies must not change the database itself, not even where a copy came with
        // a journal or was a link to it.
        if (!database.startsWith(QLatin1String("none")))
            QCOMPARE(contentsOf(statement), statementBytes);

        const QList<seam::Shown> shown = seam::takeShown();
        // One message names all the kept copies together; when none is kept, nothing is shown.
        QCOMPARE(shown.size(), reasons.isEmpty() ? 0 : 1);
        for (const QString &reason : reasons)
            QVERIFY2(shown.at(0).text.contains(reason), qPrintable(shown.at(0).text));
        if (!reasons.isEmpty()) {
            QCOMPARE(shown.at(0).icon, platform::ui::Exclamation);
            QCOMPARE(shown.at(0).title, QStringLiteral("Amendara"));
        }
        // Takes the standing answer back, so that it cannot answer messages in later tests.
        seam::reset();
    }

    // An empty or blank database password in the settings is refused, and the start says so once.
    void emptyDatabasePasswordIsTold_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks") << QStringLiteral("  \t ");
    }

    void emptyDatabasePasswordIsTold()
    {
        QFETCH(QString, password);
        namespace seam = platform::ui::testing;
        seam::reset();
        // With the shipped password set there is nothing to tell. This first call shows that the
        // message below comes from the refused setting.
        noticeRefusedDatabasePassword();
        QVERIFY(seam::shown().isEmpty());

        const QString shipped = platform::ProgramFolder::shippedDatabasePassword();
        platform::ProgramFolder::setSetting(QStringLiteral("database/password"), password);
        const auto restore
            = qScopeGuard([&] { platform::ProgramFolder::setSetting(QStringLiteral("database/password"), shipped); });
        // A refused password falls back to the shipped one; it does not leave the databases
        // without a key.
        QCOMPARE(platform::ProgramFolder::databasePassword(), shipped);
        seam::setNextAnswer(platform::ui::Ok);
        noticeRefusedDatabasePassword();
        const QList<seam::Shown> shown = seam::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(
            shown.at(0).text.startsWith(QLatin1String("The database password in amendara.conf is empty or blank.")));
        // The message may say that the shipped password is in force but must not give it away.
        QVERIFY(!shown.at(0).text.contains(shipped));
        QCOMPARE(shown.at(0).icon, platform::ui::Exclamation);
        QCOMPARE(shown.at(0).title, QStringLiteral("Amendara"));
    }

    // The password line at start: one the program takes is in force exactly as written (a statement database
    // keyed with the shipped password opens, and is re-keyed with it), one it refuses is told at start naming what
    // it cannot hold while the database keeps the shipped password untouched; the settings after it are read
    // either way.
    void passwordLineAtStart_data()
    {
        // The rows hold raw bytes rather than text, since some of them are no valid UTF-8.
        QTest::addColumn<QByteArray>("line"); // what follows "password=" on its line
        QTest::addColumn<QString>("password"); // in force; empty: refused
        QTest::addColumn<QString>("told"); // part of the refusal's message

        // A row with no message part is one where the password is taken, and the test chooses its
        // checks by that.
        const auto taken = [](const char *name, const QByteArray &line, const QString &password) {
            QTest::newRow(name) << line << password << QString();
        };
        taken("quote", "a\"b", "a\"b");
        taken("semicolon", "a;b", "a;b");
        taken("semicolon first", ";secret", ";secret");
        taken("comma", "a, b", "a, b");
        taken("hash", "a#b", "a#b");
        taken("equals", "=a=", "=a=");
        // In the file this is a, backslash, t, backslash. The backslashes stay as characters,
        // though QSettings would read them as escapes. The last one is no problem here because a
        // blank line follows; the refused row at the end has text there.
        taken("backslash", "a\\t\\", "a\\t\\");
        taken("blanks inside", "a \t b", "a \t b");
        // Blanks around an unquoted value are dropped and those within it stay, so this one is in
        // force as "a b".
        taken("blanks at the ends", " \ta b ", "a b");
        // One pair of outer quotes is taken off and the blanks inside it stay. A user can give a
        // password that begins or ends with a blank this way, and quotes further in need no
        // escape.
        taken("quoted", "\" a\"b; \"", " a\"b; ");
        taken("escapes stay", "\\x41\\\"\\n", "\\x41\\\"\\n");
        // Just one pair comes off: with two quotes at each end, one at each end is left as part of
        // the password.
        taken("quoted, quotes inside", "\"\"both\"\"", "\"both\"");
        taken("non-ASCII", "\xe0\xa4\x95\xc3\xa4\xe2\x82\xac", QStringLiteral("\u0915\u00e4\u20ac"));
        // A carriage return right before the line's end belongs to the line ending and is dropped.
        // One inside the value is refused, as a row below shows.
        taken("line ends CRLF", "crlf\r", "crlf");

        // An empty password marks the row as refused. The text given is the part of the message
        // that says what is wrong with the line.
        const auto refused = [](const char *name, const QByteArray &line, const QString &told) {
            QTest::newRow(name) << line << QString() << told;
        };
        refused("empty", "", "is empty or blank");
        refused("quoted blanks", "\"  \"", "is empty or blank");
        // A quote at one end leaves open whether it belongs to the password, so the line is
        // refused rather than read one way or the other.
        refused("quote at the start only", "\"abc", "it holds a double quote (\") at one end only");
        refused("quote at the end only", "abc\"", "it holds a double quote (\") at one end only");
        refused("a quote alone", "\"", "it holds a double quote (\") at one end only");
        refused("carriage return inside", "ab\rcd", "it holds a carriage return");
        refused("control character", "a\x1b", "it holds the control character U+001B");
        // The byte FF occurs nowhere in valid UTF-8, so the line cannot be turned into text
        // without loss.
        refused("not UTF-8", "a\xff", "it holds a byte that is not UTF-8 text");
        // The line break inside the value puts a second password line into the file, and neither
        // of the two is picked.
        refused("two lines", "first\npassword=second", "names the database password on more than one line");
        refused("continued over a line of no setting", "first\\\nsecond",
                "it holds a backslash (\\) at its end, and the line after it holds no setting");
    }

    void passwordLineAtStart()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, password);
        QFETCH(QString, told);
        namespace seam = platform::ui::testing;
        seam::reset();

        const QString conf = platform::ProgramFolder::file(QStringLiteral("amendara.conf"));
        // This test writes the settings file itself, since setSetting() would not produce these
        // raw lines. The old contents are kept to put the file back whole.
        const QByteArray shippedConf = contentsOf(conf);
        const QString name = QStringLiteral("ABCD12345E26QQ1-2324-C.data");
        const QString path = platform::ProgramFolder::file(name);
        // Written while the shipped settings still stand, so the database has the shipped key
        // before the line under test comes into force.
        writeStatementFile(path, QStringLiteral("year:2023-2024"));
        const auto restore = qScopeGuard([&] {
            QFile::remove(path);
            writeContents(conf, shippedConf);
        });
        const QByteArray before = contentsOf(path);
        const QString shipped = platform::ProgramFolder::shippedDatabasePassword();
        // Another section with a comment and a value with a blank in it follows the password.
        // Reading that value at the end shows that an odd password line has not swallowed what
        // comes after it.
        QVERIFY(writeContents(
            conf, "[database]\npassword=" + line + "\n\n[validation]\n; run by\njavaCommand=/opt/jdk 17/bin/java\n"));

        if (!told.isEmpty())
            seam::setNextAnswer(platform::ui::Ok);
        noticeRefusedDatabasePassword();
        const QList<seam::Shown> shown = seam::takeShown();
        platform::db::Database db;
        // This is the step that keys the database anew when a password of the user's own is in
        // force, so it has to come before the key is checked.
        QVERIFY(OpenStatementDatabase(db, name));
        // Closed before the file is opened with other keys and before its bytes are compared.
        db.close();
        // A key that does not fit makes this throw, which the check with the shipped password
        // below relies on.
        const auto yearWith = [&](const QString &key) {
            platform::db::Database check;
            check.open(path, key);
            return check.scalar(QStringLiteral("SELECT Year FROM Parameter")).toString();
        };
        if (told.isEmpty()) {
            QCOMPARE(platform::ProgramFolder::databasePassword(), password);
            QVERIFY(shown.isEmpty());
            QCOMPARE(yearWith(password), QStringLiteral("2023-2024"));
            // Opening with the new password is not proof enough: the old one must have stopped
            // working too.
            QVERIFY_THROWS_EXCEPTION(platform::db::Error, yearWith(shipped));
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.at(0).text.contains(told), qPrintable(shown.at(0).text));
            QVERIFY(shown.at(0).text.contains(
                QLatin1String("the template and the statement databases keep the password Amendara ships with.")));
            QCOMPARE(platform::ProgramFolder::databasePassword(), shipped);
            // Opening the database under a refused password must leave it the same to the last
            // byte, not merely readable.
            QCOMPARE(contentsOf(path), before);
        }
        QCOMPARE(platform::ProgramFolder::setting(QStringLiteral("validation/javaCommand")).toString(),
                 QStringLiteral("/opt/jdk 17/bin/java"));
        QVERIFY(seam::shown().isEmpty());
    }

    // A line that looks meant for the database password but stands where none is read is named at start, with
    // where a password line must stand; nothing is re-keyed, and the settings after it are read. A database keyed
    // with the line's password while the line stood right is named: it does not open until the line is put back.
    void misplacedPasswordLineAtStart_data()
    {
        QTest::addColumn<QByteArray>("conf");
        // The messages give a line's number and name but not its value, which may well be the
        // user's password.
        QTest::addColumn<QStringList>("told"); // each a line of the message; none: nothing is told
        QTest::addColumn<QString>("address"); // the blog address read; the default when the file gives none
        QTest::addColumn<bool>("keyedByTheLine"); // the database was keyed with "Own secret"
        const QString blog = QStringLiteral("https://blog.example/");
        QTest::newRow("another letter case") << QByteArray("[database]\nPassword=Own secret\n")
                                             << QStringList { "line 2: Password= (the name is "
                                                              "written password, in small letters)" }
                                             << "default" << false;
        // Blanks around the name and the equals sign do not matter and are not shown in the
        // message; the letter case alone keeps the line from being read.
        QTest::newRow("capitals, blanks")
            << QByteArray("[database]\n  PASSWORD = Own secret\r\n")
            << QStringList { "line 2: PASSWORD= (the name is written password, in small letters)" } << "default"
            << false;
        // Lines are counted from 1 over the whole file, and both misplaced lines are named, each
        // with its own section.
        QTest::newRow("under another section")
            << QByteArray("[deductee]\naccessCode=x\npassword=Own secret\n[General]\npassword=Own\n")
            << QStringList { "line 3: password= (it stands under [deductee])",
                             "line 5: password= (it stands under [General])" }
            << "default" << false;
        QTest::newRow("above every section")
            << QByteArray("password=Own secret\n[blog]\naddress=x\n")
            << QStringList { "line 1: password= (it stands above every section)" } << "x" << false;
        // The header is named as well as the line below it. Were only the line named, the user
        // would see password= in small letters and not find what is wrong.
        QTest::newRow("a [Database] header")
            << QByteArray("[Database]\npassword=Own secret\n")
            << QStringList { "line 1: [Database] (the section is written [database], in small letters)",
                             "line 2: password= (it stands under [Database])" }
            << "default" << false;
        // The commented line under [database] is not taken for a password line, while the one in
        // another section is named for its place and not for its letter case.
        QTest::newRow("a section of its own after [database]")
            << QByteArray("[database]\n; password=Own secret\n[deductee]\nPassword=Other\n")
            << QStringList { "line 4: Password= (it stands under [deductee])" } << "default" << false;
        // QSettings writes a key with a section into its name with a backslash, so a user who
        // knows its files may write the line like this; the program does not take it.
        QTest::newRow("the section in the name, as QSettings writes it")
            << QByteArray("[General]\ndatabase\\password=Own secret\n[blog]\naddress=" + blog.toUtf8() + "\n")
            << QStringList { "line 2: database\\password= (the section is not written in the name: the line is "
                             "password= under [database])" }
            << blog << false;
        QTest::newRow("on the header's line")
            << QByteArray("[database] password=Own secret\n[blog]\naddress=" + blog.toUtf8() + "\n")
            << QStringList { "line 1: [database] password= (it stands on the header's line: it goes on a line of its "
                             "own below the header)" }
            << blog << false;
        // A quote left open ends with its line: the settings after it are read.
        QTest::newRow("an open quote under [database]")
            << QByteArray("[database]\nPassword=\"abc\n[blog]\naddress=" + blog.toUtf8() + "\n")
            << QStringList { "line 2: Password= (the name is written password, in small letters)" } << blog << false;
        QTest::newRow("an open quote under [version]")
            << QByteArray("[version]\npassword=\"abc\naddress=\n[blog]\naddress=\"" + blog.toUtf8() + "\n")
            << QStringList { "line 2: password= (it stands under [version])" } << blog << false;
        // The one row where the line once stood right and a database took its password, so the
        // message has to name that database too.
        QTest::newRow("keyed with the line's password before it moved")
            << QByteArray("[database]\nPassword=Own secret\n")
            << QStringList { "line 2: Password= (the name is written password, in small letters)" } << "default"
            << true;
        // Names read with their escapes, as QSettings reads them.
        QTest::newRow("escaped, another letter case")
            << QByteArray("[Datab%61se]\r%50assword=Own secret\r")
            << QStringList { "line 1: [Datab%61se] (the section is written [database], in small letters)",
                             "line 2: %50assword= (it stands under [Datab%61se])" }
            << "default" << false;
        // %61 stands for a and %70 for p, so these names read as [database] and password. The line
        // is in force, and there is nothing to tell.
        QTest::newRow("escaped, in force")
            << QByteArray("[datab%61se]\n%70assword=Own secret\n") << QStringList() << "default" << false;
        // A UTF-8 byte order mark at the start of the file is skipped, so it does not become part
        // of the header's name.
        QTest::newRow("in force") << QByteArray("\xEF\xBB\xBF[database]\n password = Own secret\n") << QStringList()
                                  << "default" << false;
        // Lines after a semicolon or a hash are comments, and passwords= is another name, so none
        // of them looks meant for the password.
        QTest::newRow("comments and other names")
            << QByteArray("[deductee]\n;password=x\n#password=y\npasswords=z\n") << QStringList() << "default" << false;
    }

    void misplacedPasswordLineAtStart()
    {
        QFETCH(QByteArray, conf);
        QFETCH(QStringList, told);
        QFETCH(QString, address);
        QFETCH(bool, keyedByTheLine);
        namespace seam = platform::ui::testing;
        seam::reset();
        const QString confPath = platform::ProgramFolder::file(QStringLiteral("amendara.conf"));
        const QByteArray shippedConf = contentsOf(confPath);
        const QString name = QStringLiteral("ABCD12345E26QQ1-2324-C.data");
        const QString path = platform::ProgramFolder::file(name);
        writeStatementFile(path, QStringLiteral("year:2023-2024"));
        const auto restore = qScopeGuard([&] {
            QFile::remove(path);
            writeContents(confPath, shippedConf);
        });
        // Read before the settings change. A misplaced line has no effect when the same password
        // is in force afterwards.
        const QString before = platform::ProgramFolder::databasePassword();
        // Puts the line where it counts and opens the database, which is thereby keyed with "Own
        // secret". Writing the row's settings afterwards is the user moving or changing that line.
        if (keyedByTheLine) {
            QVERIFY(writeContents(confPath, "[database]\npassword=Own secret\n"));
            platform::db::Database db;
            QVERIFY(OpenStatementDatabase(db, name));
        }
        // Taken after the possible new key, so it is the state the notice must leave untouched in
        // both kinds of row.
        const QByteArray keyed = contentsOf(path);
        QVERIFY(writeContents(confPath, conf));
        // Asked while the row's settings stand, since the file is changed once more further down.
        const QString inForce = platform::ProgramFolder::databasePassword();

        if (!told.isEmpty())
            seam::setNextAnswer(platform::ui::Ok);
        noticeMisplacedPasswordLines();
        const QList<seam::Shown> shown = seam::takeShown();
        // Checked in rows without a message too: whatever the password line looks like, the
        // settings after it have to be read.
        QCOMPARE(platform::ProgramFolder::setting(QStringLiteral("blog/address"), QStringLiteral("default")).toString(),
                 address);
        // Here the line is in force or there is none, so the checks below, which expect the
        // password to be unchanged, do not apply.
        if (told.isEmpty()) {
            QVERIFY(shown.isEmpty());
            return;
        }
        QCOMPARE(shown.size(), 1);
        const QStringList lines = shown.at(0).text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines.mid(1, told.size()), told);
        const QStringList named { QStringLiteral("These statement databases do not open with the database password in "
                                                 "force:"),
                                  name };
        // What lies between the named lines and the closing text. With one named line and a keyed
        // database the message has 5 lines, and the two from index 2 are the heading and the
        // database; without one it has 3, and the count is 0.
        QCOMPARE(lines.mid(told.size() + 1, lines.size() - told.size() - 2), keyedByTheLine ? named : QStringList());
        QCOMPARE(lines.last(),
                 QStringLiteral("A database password is read only from the line password= under the section "
                                "[database], both in small letters. Nothing is keyed with these lines. A statement "
                                "database keyed with the password of such a line while it stood as password= under "
                                "[database] keeps that password: it does not open until the line is put back there "
                                "(or it was keyed with another password, or its first page is damaged)."));
        // Both passwords used in the rows begin with this word, so one check covers them.
        QVERIFY(!shown.at(0).text.contains(QLatin1String("Own")));
        QCOMPARE(shown.at(0).icon, platform::ui::Exclamation);
        QCOMPARE(shown.at(0).title, QStringLiteral("Amendara"));
        // The misplaced lines key nothing: the database keeps the password it had.
        QCOMPARE(inForce, before);
        QCOMPARE(contentsOf(path), keyed);
        platform::db::Database db;
        if (keyedByTheLine) {
            // With the shipped password in force, the database keyed by the line must fail to open
            // and say so once. Putting the right line back is then enough to open it again.
            seam::setNextAnswer(platform::ui::Ok); // "... does not open with the database password in force"
            QVERIFY(!OpenStatementDatabase(db, name));
            QCOMPARE(seam::takeShown().size(), 1);
            QVERIFY(writeContents(confPath, "[database]\npassword=Own secret\n"));
        }
        // Reached by both kinds of row: with the line back in place, or with a database that never
        // took its password.
        QVERIFY(OpenStatementDatabase(db, name));
    }

    // A settings file saved as UTF-16 (as Notepad saves "Unicode") or UTF-32, or holding a zero byte, is no text the
    // program reads: the start says what it holds and what to do; every setting takes its default and the shipped
    // password stays in force.
    void settingsFileNotTextAtStart_data()
    {
        QTest::addColumn<QByteArray>("conf");
        QTest::addColumn<QStringList>("told"); // the message's start, and a part of it
        const QString text = QStringLiteral("[database]\npassword=Own secret\n[blog]\naddress=https://blog.example/\n");
        // The flag decides whether a byte order mark is written. Without one, the encoding can be
        // recognised only by the bytes of the text.
        const auto encoded = [&](bool bom, QStringConverter::Encoding encoding) {
            QStringEncoder encoder(encoding, bom ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
            return QByteArray(encoder.encode(text));
        };
        const QStringList utf16 { "amendara.conf cannot be read as text: it was saved as UTF-16",
                                  "Save amendara.conf as UTF-8" };
        QTest::newRow("UTF-16 with a byte order mark") << encoded(true, QStringConverter::Utf16LE) << utf16;
        QTest::newRow("UTF-16 without one") << encoded(false, QStringConverter::Utf16LE) << utf16;
        QTest::newRow("UTF-16, big-endian") << encoded(true, QStringConverter::Utf16BE) << utf16;
        // UTF-32 text is full of zero bytes too, so it could be taken for UTF-16 or for a file
        // with stray zero bytes. The row asks for the right name.
        QTest::newRow("UTF-32") << encoded(false, QStringConverter::Utf32LE)
                                << QStringList { "amendara.conf cannot be read as text: it was saved as UTF-32, and "
                                                 "Amendara reads it as UTF-8.",
                                                 "Save amendara.conf as UTF-8" };
        QTest::newRow("UTF-8 with a zero byte")
            << text.toUtf8().insert(text.indexOf(u"[blog]"), '\0')
            << QStringList {
                   "amendara.conf cannot be read as text: its line 3 holds a zero byte (NUL), which no text "
                   "holds",
                   "Remove the zero bytes from amendara.conf while Amendara is not running (nano shows one as "
                   "^@; or run: sed -i 's/\\x0//g' \"<conf>\")"
               };
    }

    void settingsFileNotTextAtStart()
    {
        QFETCH(QByteArray, conf);
        QFETCH(QStringList, told);
        namespace seam = platform::ui::testing;
        seam::reset();
        const QString confPath = platform::ProgramFolder::file(QStringLiteral("amendara.conf"));
        const QByteArray shippedConf = contentsOf(confPath);
        const auto restore = qScopeGuard([&] { writeContents(confPath, shippedConf); });
        QVERIFY(writeContents(confPath, conf));

        // Both notices are called but one answer is queued: the unreadable file may be told by
        // just one of them, or the user would read the same thing twice.
        seam::setNextAnswer(platform::ui::Ok);
        noticeRefusedDatabasePassword();
        noticeMisplacedPasswordLines();
        const QList<seam::Shown> shown = seam::takeShown();
        QCOMPARE(shown.size(), 1);
        const QString text = shown.at(0).text;
        QVERIFY2(text.startsWith(told.at(0)), qPrintable(text));
        QVERIFY2(text.contains(QString(told.at(1)).replace(QLatin1String("<conf>"), confPath)), qPrintable(text));
        // Only the UTF-16 rows may speak of UTF-16. A text that names it for the other files would
        // send the user to the wrong remedy.
        QVERIFY(told.at(0).contains(QLatin1String("UTF-16")) || !text.contains(QLatin1String("UTF-16")));
        QCOMPARE(platform::ProgramFolder::databasePassword(), platform::ProgramFolder::shippedDatabasePassword());
        QCOMPARE(platform::ProgramFolder::setting(QStringLiteral("blog/address"), QStringLiteral("default")).toString(),
                 QStringLiteral("default"));
    }

    // An amendara.conf the start cannot read stops it, named with what stands there or whose it is and what to do:
    // the shipped password would otherwise key new statements in place of the user's own. A named pipe does not
    // hold the start.
    void unreadableSettingsFileStopsTheStart_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("told"); // parts of the message; <conf> stands for the file; none: goes on
        const QString stops = QStringLiteral("So Amendara does not start until it can read the file.");
        // A file that can be read and no file at all both let the start go on. In neither case is
        // a password of the user's own passed over.
        QTest::newRow("a file") << "file" << QStringList();
        QTest::newRow("nothing") << "nothing" << QStringList();
        QTest::newRow("a named pipe") << "named pipe"
                                      << QStringList {
                                             "The settings file [ <conf> ] is a named pipe (FIFO), not a file.", stops,
                                             "Move it away or remove it"
                                         };
        QTest::newRow("a folder") << "folder"
                                  << QStringList { "The settings file [ <conf> ] is a folder, not a file.", stops };
        // The account in the advice is nobody because the test runs this case as that user.
        QTest::newRow("another account's, 0600")
            << "root's"
            << QStringList {
                   "The settings file [ <conf> ] cannot be read: it belongs to the account root, whose rights "
                   "do not let your account read it (it was saved with sudo, say).",
                   "the database password Amendara ships with would be in force", stops,
                   "Make it yours (sudo chown nobody \"<conf>\"); then start Amendara again."
               };
    }

    void unreadableSettingsFileStopsTheStart()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, told);
        // Giving files to other accounts and running as one of them takes root.
        if (::geteuid() != 0)
            QSKIP("needs root, to try the file as another account");
        namespace seam = platform::ui::testing;
        QTemporaryDir tmp;
        const QString home = tmp.filePath(QStringLiteral("home"));
        const QString conf = home + QStringLiteral("/amendara.conf");
        const auto restore = qScopeGuard([] {
            QVERIFY(platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                                        platform::ProgramFolder::bundledResourcesPath()));
        });
        QVERIFY(QDir().mkpath(home));
        if (kind == QLatin1String("file") || kind == QLatin1String("root's"))
            QVERIFY(writeContents(conf, "[database]\npassword=Own secret\n"));
        else if (kind == QLatin1String("named pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(conf).constData(), 0600), 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(conf));
        const bool asNobody = kind == QLatin1String("root's");
        // QTemporaryDir makes its folder for its owner alone, so the other account needs the right
        // to pass through it before it can reach the program folder. Without that, the settings
        // file would fail for the wrong reason.
        if (asNobody) {
            // The program folder is nobody's; the file in it root's alone.
            QCOMPARE(::chmod(QFile::encodeName(tmp.path()).constData(), 0711), 0);
            QCOMPARE(::chown(QFile::encodeName(home).constData(), 65534, 65534), 0);
            // Root wrote the file and keeps it, and these rights shut out other accounts, though
            // the folder around it belongs to the account that starts the program.
            QCOMPARE(::chmod(QFile::encodeName(conf).constData(), 0600), 0);
        }
        // Run in a child (as nobody where the case needs it), ended if it waits: whether the start goes on, and what
        // it told.
        const QByteArray out = test::runInChild(
            [&home] {
                // Called in the child, so that the folder is opened with that account's rights.
                // The text returned on failure matches none of the expected results and so fails
                // the row.
                if (!platform::ProgramFolder::initialise(home, QString()))
                    return QByteArray("<no folder>");
                seam::reset();
                seam::setNextAnswer(platform::ui::Ok);
                // The result comes back as text: the first line says whether the start goes on,
                // and a line per message follows with the number of its icon, a blank and its
                // text.
                QByteArray told = settingsFileReadable() ? "goes on" : "stops";
                for (const seam::Shown &shown : seam::takeShown())
                    told += '\n' + QByteArray::number(int(shown.icon)) + ' ' + shown.text.toUtf8();
                return told;
            },
            asNobody ? test::NobodyUid : uid_t(-1));
        QVERIFY2(out != "<stopped>", "the start waited");
        const QString text = QString::fromUtf8(out);
        if (told.isEmpty()) {
            QCOMPARE(text, QStringLiteral("goes on"));
            return;
        }
        // Ties the refusal to its message: the first thing after "stops" has to be a message with
        // the Critical icon.
        QVERIFY2(text.startsWith(QStringLiteral("stops\n%1 ").arg(int(platform::ui::Critical))), qPrintable(text));
        for (QString part : told)
            QVERIFY2(text.contains(part.replace(QLatin1String("<conf>"), conf)), qPrintable(text));
        QVERIFY(!text.contains(QLatin1String("Own secret")));
    }

    // A password refused after the databases took one of the user's own: the start names the databases that keep
    // that one (they do not open with the shipped password now in force), untouched, and they open again once it
    // is set back.
    void refusedPasswordNamesTheDatabasesKeyedWithTheEarlierOne()
    {
        namespace seam = platform::ui::testing;
        seam::reset();
        const QString conf = platform::ProgramFolder::file(QStringLiteral("amendara.conf"));
        const QByteArray shippedConf = contentsOf(conf);
        const QString own = QStringLiteral("Kx9 of our own"),
                      shipped = platform::ProgramFolder::shippedDatabasePassword();
        // The first database is opened with the user's own password and takes it. The second is
        // not opened until later and so keeps the shipped one, which makes it the one the message
        // must not name.
        const QString keyed = QStringLiteral("ABCD12345E26QQ1-2324-C.data"),
                      left = QStringLiteral("ABCD12345E26QQ2-2324-C.data");
        const QString backup = platform::ProgramFolder::file(QStringLiteral("Backup/ABCD12345E26QQ1-2324-C.bak"));
        const auto restore = qScopeGuard([&] {
            QFile::remove(platform::ProgramFolder::file(keyed));
            QFile::remove(platform::ProgramFolder::file(left));
            QFile::remove(backup);
            writeContents(conf, shippedConf);
        });
        // Both are written before the setting changes and so begin with the shipped key.
        writeStatementFile(platform::ProgramFolder::file(keyed), QStringLiteral("year:2023-2024"));
        writeStatementFile(platform::ProgramFolder::file(left), QStringLiteral("year:2023-2024"));
        platform::ProgramFolder::setSetting(QStringLiteral("database/password"), own);
        platform::db::Database db;
        QVERIFY(OpenStatementDatabase(db, keyed));
        db.close();
        QVERIFY(QDir().mkpath(QFileInfo(backup).path()));
        // Copied after the database was keyed anew and closed, so the backup bears the user's own
        // password as well and has to be named too.
        QVERIFY(QFile::copy(platform::ProgramFolder::file(keyed), backup));
        const QByteArray before = contentsOf(platform::ProgramFolder::file(keyed));

        // An empty password is refused, so the shipped one is in force again while two of the
        // files still have the other.
        platform::ProgramFolder::setSetting(QStringLiteral("database/password"), QString());
        seam::setNextAnswer(platform::ui::Ok);
        noticeRefusedDatabasePassword();
        const QList<seam::Shown> shown = seam::takeShown();
        QCOMPARE(shown.size(), 1);
        const QString text = shown.at(0).text;
        // The names are compared together with the sentences before and after them, so a third
        // file in the list would break the match. The backup is given with its folder.
        QVERIFY2(text.contains(QLatin1String("they keep the password they were given when amendara.conf named one of "
                                             "your own, and open again once that password is set back there:\r\n")
                               + keyed + QLatin1String("\r\n") + QDir::toNativeSeparators(QStringLiteral("Backup/"))
                               + QFileInfo(backup).fileName()
                               + QLatin1String("\r\nThe template and the other statement "
                                               "databases keep the password Amendara "
                                               "ships with.")),
                 qPrintable(text));
        QVERIFY(!text.contains(left));
        // Neither password may appear, although the message is about both.
        QVERIFY(!text.contains(own) && !text.contains(shipped));
        seam::setNextAnswer(platform::ui::Ok); // "... its password does not match"
        // Refused with a message of its own. The recorded messages are taken here so that the
        // check at the end begins with none.
        QVERIFY(!OpenStatementDatabase(db, keyed));
        QCOMPARE(seam::takeShown().size(), 1);
        QVERIFY(OpenStatementDatabase(db, left));
        db.close();
        // The notice and the failed opening have both gone over this database by now, and neither
        // may have changed a byte.
        QCOMPARE(contentsOf(platform::ProgramFolder::file(keyed)), before);

        platform::ProgramFolder::setSetting(QStringLiteral("database/password"), own);
        QVERIFY(OpenStatementDatabase(db, keyed));
        db.close();
        // The database opens with no further message once the user's own password is back, as the
        // notice promised.
        QVERIFY(seam::shown().isEmpty());
    }
};

// The generated moc code is included after the class because it needs the full definition. Qt Test
// finds the slots through it, and a class with Q_OBJECT in a source file has no header that would
// bring it in.
AMENDARA_TEST(TestStartup)
#include "tst_startup.moc"
