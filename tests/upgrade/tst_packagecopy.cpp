#include "testmain.h"
#include "upgradefixture.h"

#include "upgrade/packagecopy.h"

#include <QProcess>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace upgrade;
using upgradetest::readFile;

class tst_PackageCopy : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        failCommitStepForTesting(0);
        setChangeHookForTesting({});
    }

    // Every package file lands where its rule says; a read-only program is replaced, databases are kept, the
    // marker goes. A subfolder of the package is left out.
    void copiesByRule()
    {
        upgradetest::World w;
        for (const char *name :
             { "BRENLOW2.EXE", "Upgrade.exe", "A.SYS", "detail.txt", "EULA.rtf", "new.mdb", "old.mdb", "x.dll" })
            w.packageFile(name, QByteArray("new ") + name);
        w.packageFile("Temp/unzipped.txt", "a subfolder is no part of the package");
        w.productFile("BRENLOW2.EXE", "old program");
        QFile::setPermissions(w.product() + "/BRENLOW2.EXE", QFile::ReadOwner | QFile::ExeOwner);
        w.productFile("old.mdb", "the user's data");
        upgradetest::writeFile(w.marker(), w.product().toUtf8());

        QStringList progress;
        const CopyOutcome r = copyPackage(
            { w.package(), w.product(), "TAXELLO", w.marker(), {} },
            [&](int i, int n, const QString &name) { progress << QStringLiteral("%1/%2 %3").arg(i).arg(n).arg(name); });
        QVERIFY2(r.ok, qPrintable(r.error.description));
        QCOMPARE(progress.size(), 8);
        QCOMPARE(progress.first(), QStringLiteral("1/8 A.SYS"));
        QCOMPARE(readFile(w.product() + "/BRENLOW2.EXE"), QByteArray("new BRENLOW2.EXE"));
        QCOMPARE(readFile(w.product() + "/A.sys"), QByteArray("new A.SYS"));
        QCOMPARE(readFile(w.product() + "/Upgrade.exe"), QByteArray("new Upgrade.exe"));
        QCOMPARE(readFile(w.product() + "/new.mdb"), QByteArray("new new.mdb"));
        QCOMPARE(readFile(w.product() + "/old.mdb"), QByteArray("the user's data"));
        QVERIFY(!QFile::exists(w.marker()));
        QVERIFY(r.notes.join('\n').contains("old.mdb"));
        QVERIFY(r.notes.join('\n').contains("x.dll not registered"));
        // No staging or backup leftovers.
        QCOMPARE(QDir(w.product()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 8);
    }

    // A failure midway puts back every file as it was, removes what was added, and keeps the marker.
    void rollsBackOnFailure_data()
    {
        QTest::addColumn<int>("failingStep");
        QTest::newRow("first file") << 1;
        QTest::newRow("midway") << 3;
        QTest::newRow("last file") << 5;
    }
    void rollsBackOnFailure()
    {
        QFETCH(int, failingStep);
        upgradetest::World w;
        for (const char *name : { "ASSETRA.EXE", "Assetra2.chm", "b.rpt", "c.dll", "d.txt" })
            w.packageFile(name, QByteArray("new ") + name);
        w.productFile("ASSETRA.EXE", "old program");
        w.productFile("Assetra Help.chm", "old help");
        w.productFile("d.txt", "old d");
        QFile::setPermissions(w.product() + "/d.txt", QFile::ReadOwner);
        upgradetest::writeFile(w.marker(), w.product().toUtf8());
        const auto before = upgradetest::snapshot(w.product());
        const auto permissions = QFile::permissions(w.product() + "/d.txt");

        failCommitStepForTesting(failingStep);
        const CopyOutcome r = copyPackage({ w.package(), w.product(), "ASSETRA", w.marker(), {} });
        QVERIFY(!r.ok);
        QVERIFY(r.restored);
        QCOMPARE(r.error.number, int(errors::PermissionDenied));
        QCOMPARE(upgradetest::snapshot(w.product()), before);
        QCOMPARE(QFile::permissions(w.product() + "/d.txt"), permissions);
        QVERIFY(!QFileInfo::exists(w.product() + "/Reports")); // made for the copy, removed again
        QCOMPARE(QDir(w.product()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
        QVERIFY(QFile::exists(w.marker()));
    }

    // The old help file gives way to a new one of another name; one of the same name simply replaces it.
    void oldHelp()
    {
        upgradetest::World w;
        w.packageFile("Assetra Help.chm", "new help");
        w.productFile("Assetra Help.chm", "old help");
        QVERIFY(copyPackage({ w.package(), w.product(), "ASSETRA", {}, {} }).ok);
        QCOMPARE(readFile(w.product() + "/Assetra Help.chm"), QByteArray("new help"));

        upgradetest::World v;
        v.packageFile("Assetra 2.chm", "new help");
        v.productFile("Assetra Help.chm", "old help");
        QVERIFY(copyPackage({ v.package(), v.product(), "ASSETRA", {}, {} }).ok);
        QVERIFY(!QFile::exists(v.product() + "/Assetra Help.chm"));
        QCOMPARE(readFile(v.product() + "/Assetra 2.chm"), QByteArray("new help"));
    }

    // A package file replaces the installed file whose name differs only in letter case, in the product folder
    // and in its subfolders: one file remains, under the installed name. A database so named is kept.
    void replacesWhateverTheCase()
    {
        upgradetest::World w;
        w.packageFile("MORVALT.EXE", "new program");
        w.packageFile("Help.CHM", "new help");
        w.packageFile("DATA.MDB", "empty database");
        w.packageFile("Tool.exe", "new tool");
        w.productFile("morvalt.exe", "old program");
        w.productFile("help.chm", "old help");
        w.productFile("data.mdb", "the user's data");
        w.productFile("DOS/tool.EXE", "old tool");
        const CopyOutcome r = copyPackage({ w.package(), w.product(), "MORVALT", {}, {} });
        QVERIFY2(r.ok, qPrintable(r.error.description));
        QCOMPARE(upgradetest::snapshot(w.product()),
                 (QMap<QString, QByteArray> { { "morvalt.exe", "new program" },
                                              { "help.chm", "new help" },
                                              { "data.mdb", "the user's data" },
                                              { "DOS/tool.EXE", "old tool" },
                                              { "Tool.exe", "new tool" } }));
        QCOMPARE(r.keptDatabases, QStringList { "data.mdb" });

        // The subfolder a rule names is found in any letter case too.
        upgradetest::World t;
        t.packageFile("TOOL.EXE", "new tool");
        t.productFile("DOS/tool.exe", "old tool");
        QVERIFY(copyPackage({ t.package(), t.product(), "TOVRENA", {}, {} }).ok);
        QCOMPARE(upgradetest::snapshot(t.product()), (QMap<QString, QByteArray> { { "DOS/tool.exe", "new tool" } }));
    }

    // Links inside the product folder are never followed out of it: a linked file is replaced as a link (what
    // it points to is neither written nor made writable), and a linked folder on a target's way stops the copy
    // before anything changes.
    void staysInTheProductFolder()
    {
        upgradetest::World w;
        const QString outside = w.dir.path() + "/outside";
        upgradetest::writeFile(outside + "/keep.exe", "not the product's");
        QFile::setPermissions(outside + "/keep.exe", QFile::ReadOwner);
        w.packageFile("BRENLOW2.EXE", "new program");
        QVERIFY(QFile::link(outside + "/keep.exe", w.product() + "/BRENLOW2.EXE"));
        QVERIFY(copyPackage({ w.package(), w.product(), "TAXELLO", {}, {} }).ok);
        QCOMPARE(readFile(w.product() + "/BRENLOW2.EXE"), QByteArray("new program"));
        QVERIFY(!QFileInfo(w.product() + "/BRENLOW2.EXE").isSymLink());
        QCOMPARE(readFile(outside + "/keep.exe"), QByteArray("not the product's"));
        QCOMPARE(QFile::permissions(outside + "/keep.exe") & QFile::WriteOwner, QFile::Permissions());

        upgradetest::World t;
        t.packageFile("TOOL.EXE", "new tool");
        t.packageFile("a.txt", "new a");
        upgradetest::writeFile(t.dir.path() + "/elsewhere/tool.exe", "someone else's");
        QVERIFY(QFile::link(t.dir.path() + "/elsewhere", t.product() + "/Dos"));
        const auto before = upgradetest::snapshot(t.product());
        const CopyOutcome r = copyPackage({ t.package(), t.product(), "TOVRENA", {}, {} });
        QVERIFY(!r.ok);
        QVERIFY(r.error.description.contains("outside the product folder"));
        QCOMPARE(upgradetest::snapshot(t.product()), before);
        QCOMPARE(upgradetest::snapshot(t.dir.path() + "/elsewhere"),
                 (QMap<QString, QByteArray> { { "tool.exe", "someone else's" } }));
        QCOMPARE(QDir(t.product()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList { "Dos" });
    }

    // What the copy writes is its owner's alone to read and write; a file that replaces an installed file that
    // could run, or that comes runnable, stays runnable by its owner, whatever rights the package file came with.
    void runBit_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("installed"); // the installed file's mode; 0: none; -1: a link to a program elsewhere
        QTest::addColumn<int>("packaged");
        QTest::addColumn<int>("expected");
        QTest::newRow("program, package file not runnable") << "BRENLOW2.EXE" << 0755 << 0644 << 0700;
        QTest::newRow("read-only program") << "BRENLOW2.EXE" << 0555 << 0444 << 0700;
        QTest::newRow("helper runnable by its group only") << "helper" << 0710 << 0600 << 0700;
        QTest::newRow("link to a program") << "BRENLOW2.EXE" << -1 << 0644 << 0700;
        QTest::newRow("runnable package file, nothing installed") << "helper" << 0 << 0755 << 0700;
        QTest::newRow("neither runnable") << "notes.txt" << 0644 << 0644 << 0600;
    }
    void runBit()
    {
        QFETCH(QString, file);
        QFETCH(int, installed);
        QFETCH(int, packaged);
        QFETCH(int, expected);
        upgradetest::World w;
        w.packageFile(file, "new");
        QVERIFY(upgradetest::setMode(w.package() + '/' + file, packaged));
        if (installed > 0) {
            w.productFile(file, "old");
            QVERIFY(upgradetest::setMode(w.product() + '/' + file, installed));
        } else if (installed < 0) {
            const QString elsewhere = w.dir.path() + "/bin/program";
            upgradetest::writeFile(elsewhere, "old");
            QVERIFY(upgradetest::setMode(elsewhere, 0755));
            QVERIFY(QFile::link(elsewhere, w.product() + '/' + file));
        }
        const CopyOutcome r = copyPackage({ w.package(), w.product(), "TAXELLO", {}, {} });
        QVERIFY2(r.ok, qPrintable(r.error.description));
        QCOMPARE(readFile(w.product() + '/' + file), QByteArray("new"));
        QCOMPARE(QString::number(upgradetest::modeOf(w.product() + '/' + file), 8), QString::number(expected, 8));
    }

    // Only plain files make the package. A link, whatever it points to, is never followed; a FIFO or a socket is no
    // file to copy; a file under a name the copy works under would be taken for its own work. Each refuses the
    // package, naming the entry, before anything is written, in the product folder or elsewhere; a plain subfolder
    // beside it is no part of the package and is not what is named.
    void refusesEntries_data()
    {
        QTest::addColumn<QString>("entry"); // the entry's name in the package
        QTest::addColumn<QString>("kind"); // "link:<target below the world's folder>", "fifo", "socket" or "file"
        QTest::addColumn<QString>("reason");
        const QString link = "The package holds a link, which Upgrade does not follow";
        const QString own = "The package holds a file under a name that Upgrade uses for its own work";
        QTest::newRow("link to a file outside the package") << "zlink.dat"
                                                            << "link:outside/secret.txt" << link;
        QTest::newRow("link to a file of the package") << "zlink.dat"
                                                       << "link:package/a.txt" << link;
        QTest::newRow("link to nothing") << "zlink.dat"
                                         << "link:outside/missing.txt" << link;
        QTest::newRow("link to a folder outside") << "zlink"
                                                  << "link:outside" << link;
        QTest::newRow("link to a subfolder of the package") << "zlink"
                                                            << "link:package/sub" << link;
        QTest::newRow("fifo") << "zpipe"
                              << "fifo"
                              << "The package holds a FIFO, which Upgrade does not copy";
        QTest::newRow("socket") << "zsocket"
                                << "socket"
                                << "The package holds a socket, which Upgrade does not copy";
        QTest::newRow("journal") << ".upgrade-journal"
                                 << "file" << own;
        QTest::newRow("journal, other case") << ".Upgrade-Journal"
                                             << "file" << own;
        QTest::newRow("journal being written") << ".upgrade-journal.Ab3dE9"
                                               << "file" << own;
        QTest::newRow("backup folder") << ".upgrade-backup-1"
                                       << "file" << own;
        QTest::newRow("a later backup folder") << ".upgrade-backup-12"
                                               << "file" << own;
        QTest::newRow("staged file of a package file") << ".upgrade-a.txt.new"
                                                       << "file" << own;
        QTest::newRow("staged file of an installed file") << ".upgrade-BRENLOW2.EXE.NEW"
                                                          << "file" << own;
    }
    void refusesEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        upgradetest::World w;
        upgradetest::writeFile(w.dir.path() + "/outside/secret.txt", "not for the product");
        w.packageFile("a.txt", "new a");
        w.packageFile("sub/b.txt", "in a subfolder");
        w.productFile("a.txt", "old a");
        w.productFile("BRENLOW2.EXE", "old program");
        const QString path = w.package() + '/' + entry;
        if (kind.startsWith("link:")) {
            QVERIFY(QFile::link(w.dir.path() + '/' + kind.mid(5), path));
        } else if (kind == "fifo") {
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == "socket") {
            const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            qstrncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof address.sun_path);
            const bool bound = bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
            close(fd);
            QVERIFY(bound);
        } else {
            w.packageFile(entry, "a file of the package");
        }
        upgradetest::writeFile(w.marker(), w.product().toUtf8());
        const auto before = upgradetest::snapshot(w.product());
        const QString pending = w.config() + "/Upgrade/pending-upgrade.txt";
        int changes = 0;
        setChangeHookForTesting([&](int) { ++changes; });
        const CopyOutcome r = copyPackage({ w.package(), w.product(), "TAXELLO", w.marker(), pending });
        setChangeHookForTesting({});
        QVERIFY(!r.ok);
        QVERIFY(r.restored);
        QCOMPARE(r.error.number, int(errors::PathAccess));
        QCOMPARE(r.error.description, reason + ": " + QDir::toNativeSeparators(path));
        QCOMPARE(changes, 0);
        QCOMPARE(upgradetest::snapshot(w.product()), before);
        QCOMPARE(QDir(w.product()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList { "a.txt", "BRENLOW2.EXE" }));
        QVERIFY(!QFileInfo::exists(w.config() + "/Upgrade"));
        QVERIFY(QFile::exists(w.marker()));
    }

    // A copy that meets a full disk (here the copying process's file-size limit, which a write past it meets as
    // it would a full disk) says so in plain words, naming the file, and leaves the product folder as it was.
    void diskFull_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("file");
        QTest::newRow("a package file") << 4096 << "zbig.dat";
        QTest::newRow("the journal") << 64 << ".upgrade-journal";
    }
    void diskFull()
    {
        QFETCH(int, limit);
        QFETCH(QString, file);
        upgradetest::World w;
        w.packageFile("BRENLOW2.EXE", "new program");
        w.packageFile("zbig.dat", QByteArray(100000, 'z'));
        w.productFile("BRENLOW2.EXE", "old program");
        upgradetest::writeFile(w.marker(), w.product().toUtf8());
        const auto before = upgradetest::snapshot(w.product());
        QProcess child;
        child.start(QStringLiteral(UPGRADE_COPYCHILD),
                    { w.package(), w.product(), "TAXELLO", w.marker(), QString(), "0", "0", QString::number(limit) });
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.readAllStandardOutput().left(2), QByteArray("0 "));
        const QString error = QString::fromUtf8(child.readAllStandardError()).trimmed();
        QVERIFY2(error.startsWith(QStringLiteral("%1 No space left on device").arg(errors::DiskFull))
                     && error.contains(file),
                 qPrintable(error));
        QCOMPARE(upgradetest::snapshot(w.product()), before);
        QCOMPARE(QDir(w.product()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList { "BRENLOW2.EXE" });
        QVERIFY(QFile::exists(w.marker()));
    }

    // A subfolder the rules need but the product lacks stops the copy before anything changes.
    void missingSubfolder()
    {
        upgradetest::World w;
        w.packageFile("a.txt", "a");
        w.packageFile("tool.exe", "t");
        w.productFile("a.txt", "old a");
        const auto before = upgradetest::snapshot(w.product());
        const CopyOutcome r = copyPackage({ w.package(), w.product(), "TOVRENA", {}, {} });
        QVERIFY(!r.ok);
        QCOMPARE(r.error.number, int(errors::PathNotFound));
        QVERIFY(r.error.description.endsWith("/Dos"));
        QCOMPARE(upgradetest::snapshot(w.product()), before);

        // An empty package copies nothing and succeeds.
        upgradetest::World e;
        QVERIFY(copyPackage({ e.package(), e.product(), "TAXELLO", {}, {} }).ok);
        // The package's own folder is never a target.
        QVERIFY(!copyPackage({ w.package(), w.package(), "TAXELLO", {}, {} }).ok);
    }
};

AMENDARA_TEST(tst_PackageCopy)
#include "tst_packagecopy.moc"
