#include "testmain.h"
#include "upgradefixture.h"

#include "upgrade/packagecopy.h"

using namespace upgrade;
using upgradetest::readFile;

class tst_PackageCopy : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { failCommitStepForTesting(0); }

    // Every package file lands where its rule says; a read-only program is replaced, databases are kept, the
    // marker goes.
    void copiesByRule()
    {
        upgradetest::World w;
        for (const char *name :
             { "BRENLOW2.EXE", "Upgrade.exe", "A.SYS", "detail.txt", "EULA.rtf", "new.mdb", "old.mdb", "x.dll" })
            w.packageFile(name, QByteArray("new ") + name);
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
