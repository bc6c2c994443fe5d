/*
 * Checks how the CSI download page is built from its template, which earlier CSI files the build
 * deletes, and how the pane shows the result. buildCsiDownloadPage reads the template in the
 * program folder, writes the page beside it and clears matching files from the statement's output
 * folder; the pane then reads that page from the same place. The tests therefore work in the
 * program folder itself and share its files, so each of them must start without the template, page
 * and output folder of the one before.
 */
#include "platform/ui/messagebox.h"
#include "testmain.h"
#include "validationfixture.h"
#include "writer/csipage.h"

#include <QFileInfo>

#include <QTextBrowser>

using namespace amendara;
using namespace amendara::validationtest;

class CsiPageTest : public QObject
{
    Q_OBJECT
private:
    QString templ() const { return platform::ProgramFolder::file(QStringLiteral("Temp_CsiDownload.htm")); }
    QString page() const { return platform::ProgramFolder::file(QStringLiteral("CsiDownload.htm")); }
    // Has to lie below the program folder, because CSI files are deleted only there.
    QString revised() const { return platform::ProgramFolder::file(QStringLiteral("AcmeLtd202324/Revised")); }

private slots:
    // Qt Test runs this after each test and each data row, also after a failure.
    // missingTemplateWritesNoPage relies on it, since a template left behind would let the page be
    // built.
    void cleanup()
    {
        QFile::remove(templ());
        QFile::remove(page());
        QDir(revised()).removeRecursively();
    }

    void fillsPlaceholders_data()
    {
        QTest::addColumn<QString>("tan");
        QTest::addColumn<QByteArray>("expected");
        // The year "2023-2024" gives the start, 1 April 2023, and the date passed in gives the
        // end, 5 July 2024. The start date stands twice in the template under the same
        // placeholders, so every occurrence has to be filled.
        QTest::newRow("statement") << "MUMR12345K"
                                   << QByteArray("<p>MUMR12345K 01/04/2023-05/07/2024 01.04.2023 05.07.2024 "
                                                 "[01/04/2023]</p>");
        // Inserted values are escaped, and a value holding a placeholder's text is not filled again.
        QTest::newRow("escaped") << "<b>&'\"T_TO_DT_DD"
                                 << QByteArray("<p>&lt;b&gt;&amp;&#39;&quot;T_TO_DT_DD 01/04/2023-05/07/2024 "
                                               "01.04.2023 05.07.2024 [01/04/2023]</p>");
    }
    void fillsPlaceholders()
    {
        QFETCH(QString, tan);
        QFETCH(QByteArray, expected);
        writeFile(templ(),
                  "<p>TAN_OF_DEDUCTOR T_FROM_DT_DD/T_FROM_DT_MM/T_FROM_DT_YY-T_TO_DT_DD/T_TO_DT_MM/T_TO_DT_YY "
                  "H_FROM_DT_DD.H_FROM_DT_MM.H_FROM_DT_YY H_TO_DT_DD.H_TO_DT_MM.H_TO_DT_YY "
                  "[T_FROM_DT_DD/T_FROM_DT_MM/T_FROM_DT_YY]</p>");
        const CsiPageBuild build = buildCsiDownloadPage(revised(), tan, QStringLiteral("2023-2024"), QDate(2024, 7, 5));
        QVERIFY(build.written);
        QCOMPARE(readFile(page()), expected);
        // The mask leaves out Qt's bits for the current user; what remains must be read and write
        // for the owner alone.
        QCOMPARE(int(QFileInfo(page()).permissions()) & 0x7077, int(QFile::ReadOwner | QFile::WriteOwner));
    }

    // Only the statement's earlier CSI files go: regular files directly in the output folder whose name begins
    // with the TAN and goes on beyond it. Links, folders and other names stay, and so does everything in a
    // folder outside the program folder.
    void deletesOnlyTheStatementsCsiFiles()
    {
        // The content of the template does not matter here; it only lets the build run.
        writeFile(templ(), "x");
        const QDir dir(revised());
        // The first two names match, as case is ignored. The third has nothing after the TAN, the
        // fourth has another TAN and the fifth another extension, so these three stay.
        for (const char *name :
             { "MUMR12345K_1.csi", "mumr12345k_2.CSI", "MUMR12345K.csi", "OTHR12345K_1.csi", "MUMR12345K_1.txt" })
            writeFile(dir.filePath(QLatin1String(name)), "csi");
        QVERIFY(dir.mkpath(QStringLiteral("MUMR12345K_dir.csi")));
        QTemporaryDir outside;
        writeFile(outside.filePath(QStringLiteral("MUMR12345K_9.csi")), "keep");
        // The link has a matching name but points out of the program folder. Neither the link nor
        // its target may be deleted.
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("MUMR12345K_9.csi")),
                            dir.filePath(QStringLiteral("MUMR12345K_link.csi"))));

        CsiPageBuild build = buildCsiDownloadPage(revised(), QStringLiteral("MUMR12345K"), QStringLiteral("2023-2024"),
                                                  QDate(2024, 7, 5));
        // Sorted because the order of deletion is not part of what is promised; capitals sort
        // before small letters.
        build.deleted.sort();
        QCOMPARE(build.deleted, (QStringList { "MUMR12345K_1.csi", "mumr12345k_2.CSI" }));
        // QDir::System also lists links whose target is gone, so the link would still be seen if
        // the file behind it had been deleted.
        QStringList left = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        left.sort();
        QCOMPARE(left,
                 (QStringList { "MUMR12345K.csi", "MUMR12345K_1.txt", "MUMR12345K_dir.csi", "MUMR12345K_link.csi",
                                "OTHR12345K_1.csi" }));
        QCOMPARE(readFile(outside.filePath(QStringLiteral("MUMR12345K_9.csi"))), QByteArray("keep"));

        // The same TAN and a matching file, but in a folder outside the program folder: nothing is
        // deleted.
        build = buildCsiDownloadPage(outside.path(), QStringLiteral("MUMR12345K"), QStringLiteral("2023-2024"),
                                     QDate(2024, 7, 5));
        QVERIFY(build.deleted.isEmpty());
        QVERIFY(QFile::exists(outside.filePath(QStringLiteral("MUMR12345K_9.csi"))));
    }

    void missingTemplateWritesNoPage()
    {
        // No template is written in this test. The earlier page must survive the failed build
        // unchanged, and the error text must say something.
        writeFile(page(), "earlier page");
        const CsiPageBuild build = buildCsiDownloadPage(revised(), QStringLiteral("MUMR12345K"),
                                                        QStringLiteral("2023-2024"), QDate(2024, 7, 5));
        QVERIFY(!build.written);
        QVERIFY(!build.error.isEmpty());
        QCOMPARE(readFile(page()), QByteArray("earlier page"));
    }

    // The pane shows the local page as it stands; a missing page shows nothing and reports nothing.
    void paneShowsTheLocalPage()
    {
        ucDownloadCSI missing;
        QVERIFY(missing.WebBrowser->toPlainText().isEmpty());
        QCOMPARE(ucDownloadCSI::pageLocation(), page());

        writeFile(page(), "<html><body><p>Download for MUMR12345K</p></body></html>");
        // The pane loads the page when it is constructed, with no call to Refresh.
        ucDownloadCSI pane;
        QCOMPARE(pane.WebBrowser->toPlainText(), QStringLiteral("Download for MUMR12345K"));
        // A click on a link must not make the pane load another page by itself.
        QVERIFY(!pane.WebBrowser->openLinks());
        writeFile(page(), "<p>Rebuilt</p>");
        // The pane does not follow changes of the file; Refresh reads it again.
        pane.Refresh();
        QCOMPARE(pane.WebBrowser->toPlainText(), QStringLiteral("Rebuilt"));
        // Covers the whole test, including the pane that was made while the page was missing.
        QVERIFY(platform::ui::testing::shown().isEmpty());
    }
};

AMENDARA_TEST(CsiPageTest)
#include "tst_csipage.moc"
