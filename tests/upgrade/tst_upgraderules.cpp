/*
 * Checks the upgrade rules that can be tested without a window: reading detail.txt and the marker,
 * finding the product's program, wording error messages, choosing where each package file goes,
 * and formatting progress. Most tests are tables: a slot ending in _data fills named columns, and
 * Qt Test runs the slot of the same name once for each row. Rows that look odd, with kept blanks,
 * mixed letter case or missing separators, pin exact behaviour. The tests share no state; those
 * that need files build a World of their own.
 */
#include "testmain.h"
#include "upgradefixture.h"

#include "upgrade/upgraderules.h"

#include <QRegularExpression>

using namespace upgrade;
using platform::ui::MsgIcon;

// Qt Test finds the tests as private slots and pairs X_data with X by name, so both must be
// renamed together. A column is likewise looked up by its string, which has to match the name and
// type in QFETCH or FETCHED.
class tst_UpgradeRules : public QObject
{
    Q_OBJECT
private slots:
    // The first line of detail.txt names the product; the product table gives its program and pictures.
    void productFromDetail_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("text");
        // The code is the first line in upper case, while the text keeps the file's own spelling.
        // In the text each line gets a line feed in front, carriage returns go, and the final line
        // break adds nothing: "taxello\r\nVersion 9.1\r\n" becomes "\ntaxello\nVersion 9.1".
        QTest::newRow("known code, lower case") << QByteArray("taxello\r\nVersion 9.1\r\n") << "TAXELLO"
                                                << "BRENLOW2.EXE"
                                                << "Taxello.bmp"
                                                << "\ntaxello\nVersion 9.1";
        // The first line is not trimmed, so the blank becomes part of the code and the lookup
        // finds neither program nor picture.
        QTest::newRow("leading blank matches nothing") << QByteArray(" MORVALT\n") << " MORVALT"
                                                       << ""
                                                       << ""
                                                       << "\n MORVALT";
        // A product named on the second line does not count. The text starts with two line feeds,
        // one for the empty line and one for DROVINT.
        QTest::newRow("empty first line gives no code") << QByteArray("\r\nDROVINT\r\n") << ""
                                                        << ""
                                                        << ""
                                                        << "\n\nDROVINT";
        QTest::newRow("product without pictures") << QByteArray("Ledgora") << "LEDGORA"
                                                  << "Ledgora.EXE"
                                                  << ""
                                                  << "\nLedgora";
        // Byte 0xE9 must come out as U+00E9, which decoding as UTF-8 would not give. The blank
        // before the line break stays in both code and text.
        QTest::newRow("Latin-1 text, trailing blank kept") << QByteArray("ASSETRALITE \n\xe9") << "ASSETRALITE "
                                                           << ""
                                                           << "" << QStringLiteral("\nASSETRALITE \n\u00e9");
        // With no lines at all, the text has no leading line feed either.
        QTest::newRow("empty file") << QByteArray() << ""
                                    << ""
                                    << ""
                                    << "";
    }
    void productFromDetail()
    {
        QFETCH(QByteArray, detail);
        const Detail d = parseDetail(detail);
        QCOMPARE(d.code, FETCHED(QString, code));
        QCOMPARE(d.text, FETCHED(QString, text));
        // The lookup takes the code just parsed, not one from the table, so each row covers
        // parsing and lookup together.
        const Product p = productFor(d.code);
        QCOMPARE(p.exe, FETCHED(QString, exe));
        QCOMPARE(p.picture, FETCHED(QString, picture));
    }

    // An empty marker, or one whose first line is empty, counts as absent.
    void marker_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<none>": no file
        QTest::addColumn<QString>("folder"); // "" for absent
        QTest::newRow("missing") << QByteArray("<none>") << "";
        QTest::newRow("empty") << QByteArray() << "";
        // The path on the second line must not be picked up in place of the empty first one.
        QTest::newRow("empty first line") << QByteArray("\r\n/opt/Taxello\r\n") << "";
        QTest::newRow("folder") << QByteArray("/opt/Taxello\r\nignored\r\n") << "/opt/Taxello";
    }
    void marker()
    {
        QFETCH(QByteArray, content);
        upgradetest::World w;
        if (content != "<none>")
            upgradetest::writeFile(w.marker(), content);
        // The folder comes back as written in the marker; nothing here creates /opt/Taxello, so
        // reading does not depend on its existence.
        const auto folder = readMarkerFolder(w.marker());
        // An absent folder is turned into an empty string, which lets the one column express both
        // outcomes.
        QCOMPARE(folder.value_or(QString()), FETCHED(QString, folder));
    }

    void productFileIgnoresCase()
    {
        upgradetest::World w;
        w.productFile(QStringLiteral("brenlow2.exe"), "x");
        // The result carries the name found on disk, not the one asked for, so it can be opened on
        // a file system that tells letter case apart.
        QCOMPARE(productFileIn(w.product(), QStringLiteral("BRENLOW2.EXE")), w.product() + "/brenlow2.exe");
        QVERIFY(productFileIn(w.product(), QStringLiteral("MORVALT.EXE")).isEmpty());
        QVERIFY(productFileIn(w.product(), QString()).isEmpty()); // an unknown product matches no folder
        QVERIFY(!isRootFolder(w.product()));
        QVERIFY(isRootFolder(QStringLiteral("/")));
        // A trailing slash is enough to count as a root: the same folder passes without it and is
        // refused with it.
        QVERIFY(isRootFolder(w.product() + "/"));
    }

    void reporter_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("shows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("ends");
        // Known numbers have a fixed text that replaces the error's own description. The trailing
        // blank is part of the expected text.
        QTest::newRow("3024") << 3024 << true << "DataBase file missing " << int(platform::ui::NoIcon) << true;
        QTest::newRow("3021") << 3021 << true << "There are no record to display" << int(platform::ui::Exclamation)
                              << false;
        // This number and the next two are passed over in silence: no message, and the program
        // goes on.
        QTest::newRow("3167") << 3167 << false << "" << 0 << false;
        QTest::newRow("3420") << 3420 << false << "" << 0 << false;
        QTest::newRow("0") << 0 << false << "" << 0 << false;
        // A message alone does not end the program; here, as for 3021, the user can carry on.
        QTest::newRow("3262") << 3262 << true << "Another user is using it. Try Later ..." << 0 << false;
        // Error 61 has its own advice and leaves the number out, unlike the general case below.
        QTest::newRow("disk full")
            << 61 << true
            << "Permission denied\r\nUpgrade could not complete \r\nMake room on the disk and try "
               "again"
            << 0 << true;
        // The general case puts the number straight before the description with no separator,
        // giving "70Permission denied", and ends the program.
        QTest::newRow("other") << 70 << true
                               << "70Permission denied\r\nUpgrade could not complete \r\nPls close all applications "
                                  "and try again"
                               << 0 << true;
    }
    void reporter()
    {
        QFETCH(int, number);
        // The description is the same for all rows, so a row whose expected text lacks "Permission
        // denied" shows that it was not used.
        const ErrorReport r = reportFor({ number, QStringLiteral("Permission denied"), {} });
        QCOMPARE(r.shows, FETCHED(bool, shows));
        QCOMPARE(r.text, FETCHED(QString, text));
        QCOMPARE(int(r.icon), FETCHED(int, icon));
        QCOMPARE(r.endsProgram, FETCHED(bool, ends));
    }

    // Product code x file name -> where the file goes and what happens around its copy.
    void copyRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("extras"); // r: clear read-only, d: database, c<folder>, g<registration>, h<old help>
        QTest::newRow("program") << "TAXELLO"
                                 << "BRENLOW2.EXE" << 1 << "BRENLOW2.EXE"
                                 << "r";
        QTest::newRow("program, Tovrena main") << "TOVRENA"
                                               << "TovrenaSoft.exe" << 1 << "TovrenaSoft.exe"
                                               << "r";
        // For this product, programs other than the main one go to a subfolder. The extras hold no
        // c entry, so the rule does not ask for that folder to be created.
        QTest::newRow("program, Tovrena other") << "TOVRENA"
                                                << "tool.exe" << 1 << "Dos/tool.exe"
                                                << "r";
        // The name is checked as well as the extension: despite its .exe ending this file gets
        // rule 11, not rule 1, and its read-only flag is left alone.
        QTest::newRow("upgrade program itself") << "TAXELLO"
                                                << "Upgrade.exe" << 11 << "Upgrade.exe"
                                                << "";
        QTest::newRow("linux program, no extension") << "TAXELLO"
                                                     << "upgrade" << 11 << "upgrade"
                                                     << "";
        QTest::newRow("database") << "MORVALT"
                                  << "Data.mdb" << 2 << "Data.mdb"
                                  << "rd";
        QTest::newRow("database, Vosketa") << "VOSKETA"
                                           << "Data.MDB" << 2 << "Database/Data.MDB"
                                           << "rd";
        // Counts as a database although its extension is not mdb, so it gets the same two flags as
        // Data.mdb.
        QTest::newRow("statement database") << "TAXELLO"
                                            << "AAAA12345B-26Q.data" << 2 << "AAAA12345B-26Q.data"
                                            << "rd";
        QTest::newRow("report, Assetra") << "ASSETRA"
                                         << "a.rpt" << 3 << "Reports/a.rpt"
                                         << "rcReports";
        QTest::newRow("report, Assetra lite") << "ASSETRALITE"
                                              << "a.RPT" << 3 << "Reports/a.RPT"
                                              << "rcReports";
        // Only the Assetra codes above send reports to a Reports folder; here the file stays at
        // the top and no folder is asked for.
        QTest::newRow("report, other") << "TAXELLO"
                                       << "a.rpt" << 3 << "a.rpt"
                                       << "r";
        QTest::newRow("library, Assetra") << "ASSETRA"
                                          << "x.dll" << 4 << "x.dll"
                                          << "g1";
        QTest::newRow("library, other") << "TAXELLO"
                                        << "x.dll" << 4 << "x.dll"
                                        << "g2";
        // This name is exempt from registration only in exactly this letter case. The next row
        // differs just in ".dll" and gets registration 2 like an ordinary library.
        QTest::newRow("library, interop as named") << "TAXELLO"
                                                   << "Interop.Traces.Dll" << 4 << "Interop.Traces.Dll"
                                                   << "";
        QTest::newRow("library, interop other case") << "TAXELLO"
                                                     << "Interop.Traces.dll" << 4 << "Interop.Traces.dll"
                                                     << "g2";
        QTest::newRow("library, second interop") << "TAXELLO"
                                                 << "Interop.Harbrest.dll" << 4 << "Interop.Harbrest.dll"
                                                 << "";
        QTest::newRow("control") << "TAXELLO"
                                 << "grid.ocx" << 5 << "grid.ocx"
                                 << "";
        QTest::newRow("terms, Tovrena") << "TOVRENA"
                                        << "EULA.rtf" << 6 << "DOS/EULA.rtf"
                                        << "";
        QTest::newRow("picture") << "TAXELLO"
                                 << "Taxello.bmp" << 6 << "Taxello.bmp"
                                 << "";
        QTest::newRow("backup") << "TAXELLO"
                                << "old.BAK" << 7 << "old.BAK"
                                << "";
        QTest::newRow("validation jar") << "TAXELLO"
                                        << "valid2183.Jar" << 8 << "valid2183.Jar"
                                        << "r";
        QTest::newRow("template") << "TAXELLO"
                                  << "A.SYS" << 9 << "A.sys"
                                  << "";
        // Only the part after the last dot is lowered, so the dot inside the name must not cut it
        // short: base.v2.SYS becomes base.v2.sys.
        QTest::newRow("template, two dots") << "TAXELLO"
                                            << "base.v2.SYS" << 9 << "base.v2.sys"
                                            << "";
        QTest::newRow("help, Assetra new name") << "ASSETRA"
                                                << "Assetra2.chm" << 10 << "Assetra2.chm"
                                                << "hAssetra Help.chm";
        // The file being copied already bears the old help name, so no old help is reported;
        // compare the row above.
        QTest::newRow("help, Assetra same name") << "ASSETRA"
                                                 << "Assetra Help.chm" << 10 << "Assetra Help.chm"
                                                 << "";
        QTest::newRow("help, other product") << "TAXELLO"
                                             << "Taxello.chm" << 11 << "Taxello.chm"
                                             << "";
        QTest::newRow("details") << "TAXELLO"
                                 << "detail.txt" << 11 << "detail.txt"
                                 << "";
        // The blank after the extension does not stop the match with rule 1, yet it is kept in the
        // target name.
        QTest::newRow("extension with blank") << "TAXELLO"
                                              << "x.exe " << 1 << "x.exe "
                                              << "r";
    }
    void copyRules()
    {
        QFETCH(QString, extras);
        const CopyRule r = copyRuleFor(FETCHED(QString, code), FETCHED(QString, file));
        QCOMPARE(r.rule, FETCHED(int, rule));
        QCOMPARE(r.target, FETCHED(QString, target));
        // Flags are read only from the part before the first c, g or h, since the names that
        // follow contain the same letters. "hAssetra Help.chm" gives no flags, whereas a search of
        // the whole string would find the r in "Assetra".
        const QString flags = extras.section(QRegularExpression("[cgh]"), 0, 0);
        QCOMPARE(r.clearReadOnly, flags.contains('r'));
        QCOMPARE(r.database, flags.contains('d'));
        // Only Reports is recognised; a row with another folder after c needs a change here.
        QCOMPARE(r.createFolder, extras.contains("cReports") ? QStringLiteral("Reports") : QString());
        QCOMPARE(int(r.registration), extras.contains("g1") ? 1 : extras.contains("g2") ? 2 : 0);
        // Everything after the first h is taken as the old help name, so this entry has to come
        // last in the extras, and no entry before it may contain an h.
        const int h = extras.indexOf('h');
        QCOMPARE(r.oldHelp, h >= 0 ? extras.mid(h + 1) : QString());
    }

    void progress() { QCOMPARE(progressText(3, 12), QStringLiteral("3 Of 12")); }
};

// The class with Q_OBJECT is defined in this source file, so the generated .moc file has to be
// included after it.
AMENDARA_TEST(tst_UpgradeRules)
#include "tst_upgraderules.moc"
