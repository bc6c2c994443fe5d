/*
 * Builds throwaway folder trees on disk, runs searchProduct over them and checks which copies of a
 * program file it reports. The table-driven test writes the files of a row, searches, and compares
 * the matches as paths relative to the root; the other tests cover folders passed over, an early
 * stop, an empty program name and a missing root. Each test owns its QTemporaryDir, so no state
 * passes from one to the next.
 */
#include "testmain.h"
#include "upgradefixture.h"

#include "upgrade/productsearch.h"

using namespace upgrade;

class tst_ProductSearch : public QObject
{
    Q_OBJECT
private slots:
    // A small tree: which copies of the program file the search lists.
    void search_data()
    {
        QTest::addColumn<QStringList>("files"); // relative to the root
        QTest::addColumn<QStringList>("found");
        // The copy directly in the root is not a match; a search looks only in the folders below
        // it.
        QTest::newRow("none") << QStringList { "a/readme.txt", "a/b/BRENLOW2.TXT", "BRENLOW2.EXE" } << QStringList {};
        QTest::newRow("one, any letter case")
            << QStringList { "apps/Taxello/brenlow2.Exe" } << QStringList { "apps/Taxello/brenlow2.Exe" };
        // The depth counts folders below the root: a/b/c/d is four and is searched, a/b/c/d/e is
        // five and is not.
        QTest::newRow("four levels deep, not five") << QStringList { "a/b/c/d/BRENLOW2.EXE", "a/b/c/d/e/BRENLOW2.EXE" }
                                                    << QStringList { "a/b/c/d/BRENLOW2.EXE" };
        QTest::newRow("several, sorted") << QStringList { "z/BRENLOW2.EXE", "b/x/BRENLOW2.EXE", "a/BRENLOW2.EXE" }
                                         << QStringList { "a/BRENLOW2.EXE", "b/x/BRENLOW2.EXE", "z/BRENLOW2.EXE" };
        QTest::newRow("excluded folders, case counts")
            << QStringList { "x/TEMP/BRENLOW2.EXE", "x/Temp/BRENLOW2.EXE", "x/RECYCLER/BRENLOW2.EXE",
                             "x/Recycle/BRENLOW2.EXE", "x/WZSE0.TMP/BRENLOW2.EXE" }
            << QStringList { "x/Recycle/BRENLOW2.EXE", "x/Temp/BRENLOW2.EXE" };
        // Here Temp is left out because of its path, not its name: the row above finds x/Temp. The
        // request names pkg/Temp/BRENLOW2.EXE and pkg itself, yet pkg/sub is still searched.
        QTest::newRow("the package and its own copy")
            << QStringList { "pkg/Temp/BRENLOW2.EXE", "pkg/BRENLOW2.EXE", "pkg/sub/BRENLOW2.EXE" }
            << QStringList { "pkg/sub/BRENLOW2.EXE" };
    }
    void search()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, found);
        QTemporaryDir root;
        for (const QString &f : files)
            upgradetest::writeFile(root.path() + '/' + f, "x");
        // Matches are compared against the canonical root, since a temporary folder reached
        // through a link would otherwise give relative paths starting with "..".
        const QString canonicalRoot = QFileInfo(root.path()).canonicalFilePath();
        const SearchResult r = searchProduct({ root.path(),
                                               QStringLiteral("BRENLOW2.EXE"),
                                               root.path() + "/pkg/Temp/BRENLOW2.EXE",
                                               root.path() + "/pkg",
                                               {} },
                                             {}, {});
        QStringList relative;
        for (const QString &m : r.matches)
            relative << QDir(canonicalRoot).relativeFilePath(m);
        // The comparison of lists depends on order, so this also checks the sorting.
        QCOMPARE(relative, found);
        QVERIFY(!r.stopped);
    }

    // A folder that cannot be read is passed over and the search goes on; links to folders are not followed.
    void unreadableAndLinks()
    {
        QTemporaryDir root;
        upgradetest::writeFile(root.path() + "/a/locked/BRENLOW2.EXE", "x");
        upgradetest::writeFile(root.path() + "/b/BRENLOW2.EXE", "x");
        // Following this link would report the program in b a second time.
        QVERIFY(QFile::link(root.path() + "/b", root.path() + "/a/link"));
        const QString locked = QFileInfo(root.path() + "/a/locked").canonicalFilePath();
        QFile::setPermissions(locked, {});
        SearchRequest request { root.path(), QStringLiteral("BRENLOW2.EXE"), {}, {}, {} };
        request.readable = [locked](const QString &folder) { return folder != locked; }; // also when run as root
        const SearchResult r = searchProduct(request, {}, {});
        // Rights come back before the checks, because a failing check returns at once and the
        // temporary folder could then not be removed.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(r.matches.size(), 1);
        QVERIFY(r.matches.first().endsWith("/b/BRENLOW2.EXE"));
        QCOMPARE(r.skipped, QStringList { locked });
    }

    // The stop check ends the search at once; what was found so far stays.
    void stop()
    {
        QTemporaryDir root;
        for (const char *f : { "a/BRENLOW2.EXE", "b/BRENLOW2.EXE", "c/BRENLOW2.EXE" })
            upgradetest::writeFile(root.path() + '/' + f, "x");
        QStringList examined;
        // The stop check reads the list that the second callback fills, so it turns true once two
        // paths are reported and the third copy is never reached.
        const SearchResult r = searchProduct(
            { root.path(), QStringLiteral("BRENLOW2.EXE"), {}, {}, {} }, [&] { return examined.size() >= 2; },
            [&](const QString &path) { examined << path; });
        QVERIFY(r.stopped);
        QCOMPARE(examined.size(), 2);
        QCOMPARE(r.matches.size(), 2);
        // An unknown product (no program name) finds nothing.
        QVERIFY(searchProduct({ root.path(), QString(), {}, {}, {} }, {}, {}).matches.isEmpty());
        QVERIFY(searchProduct({ root.path() + "/gone", "BRENLOW2.EXE", {}, {}, {} }, {}, {}).rootMissing);
    }
};

AMENDARA_TEST(tst_ProductSearch)
#include "tst_productsearch.moc"
