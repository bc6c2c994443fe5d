#include "pictures.h"
#include "seams.h"
#include "testmain.h"
#include "upgradefixture.h"

#include "platform/shell.h"
#include "upgrade/frmUpgrade.h"
#include "upgrade/packagecopy.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

using namespace upgrade;
using amendara::test::expectBox;
using namespace platform::ui;

namespace {

// A window over a fixture world; ending the program is recorded instead of done.
struct Wizard
{
    upgradetest::World &world;
    frmUpgrade window;
    int endedWith = -1;

    explicit Wizard(upgradetest::World &w)
        : world(w)
        , window(
              UpgradeEnvironment { w.package(), w.config(), { w.dir.path() }, w.dir.path(), "https://maker.example" })
    {
        window.setEndHandler([this](int code) { endedWith = code; });
    }
    template<typename T> T *find(const char *name)
    {
        T *w = window.findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    void click(const char *name)
    {
        if (!window.isVisible())
            window.show();
        QTest::mouseClick(find<QAbstractButton>(name), Qt::LeftButton);
    }
    bool shows(const char *name) { return find<QWidget>(name)->isVisibleTo(&window); }
    QString finalPath() { return find<QLabel>("lblFinalPath")->text().remove(QChar(0x200B)); }
};

// Text of a visible label or button that its box cuts off, with the control's name; empty when all fit.
QStringList clippedTexts(QWidget *top)
{
    QStringList clipped;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(top) || w->width() <= 0)
            continue;
        QString text;
        int room = w->width();
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->wordWrap() || label->text().isEmpty())
                continue;
            text = label->text();
            room = label->contentsRect().width();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
            if (w->sizeHint().width() > w->width() || w->sizeHint().height() > w->height() + 2)
                clipped << QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
            continue;
        } else {
            continue;
        }
        if (w->fontMetrics().horizontalAdvance(text.remove('&')) > room)
            clipped << QStringLiteral("%1 \"%2\"").arg(w->objectName(), text);
        // Inside its parent
        const QRect inParent = w->geometry();
        if (w->parentWidget() && w->x() >= 0 && !w->parentWidget()->rect().contains(inParent))
            clipped << QStringLiteral("%1 outside its frame").arg(w->objectName());
    }
    return clipped;
}

// Visible controls of one panel that overlap each other.
QStringList overlaps(QWidget *parent, const QList<QWidget *> &except = {})
{
    QList<QWidget *> shown;
    for (QWidget *w : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(parent) && !except.contains(w) && !w->inherits("QScrollBar")
            && w->objectName() != "qt_scrollarea_viewport" && w->objectName() != "qt_scrollarea_hcontainer"
            && w->objectName() != "qt_scrollarea_vcontainer")
            shown.append(w);
    }
    QStringList found;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        for (qsizetype j = i + 1; j < shown.size(); ++j) {
            if (shown[i]->geometry().intersects(shown[j]->geometry()))
                found << shown[i]->objectName() + " overlaps " + shown[j]->objectName();
        }
    }
    return found;
}

// Checks that nothing is cut off or overlaps, and keeps a picture when pictures are asked for.
void savePicture(QWidget *w, const QString &name)
{
    QVERIFY(amendara::test::savePicture(w, QStringLiteral("upgrade-") + name));
    QStringList clipped = clippedTexts(w);
    clipped << overlaps(w, { w->findChild<QWidget *>("fmUpgrade") });
    for (const char *panel : { "fmUpgrade1", "fmSearch", "fmOptions", "fmFinal" })
        clipped << overlaps(w->findChild<QWidget *>(panel));
    QVERIFY2(clipped.isEmpty(), qPrintable(name + QStringLiteral(": ") + clipped.join(QStringLiteral(", "))));
}

} // namespace

class tst_UpgradeWindow : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        AMD_VERIFY_BOXES();
        QCOMPARE(platform::ui::testing::pendingAnswers(), 0);
        platform::ui::testing::reset();
        platform::shell::testing::reset();
        failCommitStepForTesting(0);
        setChangeHookForTesting({});
    }

    // Start-up: the product from detail.txt, the folder from the marker when that folder holds the product. The
    // first step shows from the start: the folder found, or the choice of browsing or searching.
    void startup_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<QByteArray>("marker"); // "<none>": no marker file
        QTest::addColumn<bool>("folderKnown");
        QTest::newRow("known code, no marker")
            << QByteArray("TAXELLO\r\nRelease 7\r\n") << QByteArray("<none>") << false;
        QTest::newRow("marker names the product") << QByteArray("taxello\r\n") << QByteArray("<product>") << true;
        QTest::newRow("empty marker") << QByteArray("TAXELLO\r\n") << QByteArray() << false;
        QTest::newRow("marker names another folder") << QByteArray("TAXELLO\r\n") << QByteArray("/") << false;
    }
    void startup()
    {
        QFETCH(QByteArray, detail);
        QFETCH(QByteArray, marker);
        QFETCH(bool, folderKnown);
        upgradetest::World w;
        w.detail(detail);
        w.productFile("brenlow2.exe", "program");
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(w.package() + "/Taxello.bmp", "BMP"));
        if (marker != "<none>")
            upgradetest::writeFile(w.marker(), marker == "<product>" ? w.product().toUtf8() + "\r\n" : marker);
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        QCOMPARE(z.window.productExe(), QStringLiteral("BRENLOW2.EXE"));
        QCOMPARE(z.window.pathKnown(), folderKnown);
        QVERIFY(z.shows("fmUpgrade1") && z.shows("txtVersion") && !z.shows("fmSearch"));
        QCOMPARE(z.shows("fmFinal"), folderKnown);
        QCOMPARE(z.shows("fmOptions"), !folderKnown);
        if (folderKnown)
            QCOMPARE(z.finalPath(), QFileInfo(w.product() + "/brenlow2.exe").canonicalFilePath());
        QVERIFY(z.find<QPlainTextEdit>("txtVersion")
                    ->toPlainText()
                    .endsWith(QString::fromLatin1(detail).remove('\r').trimmed()));
        QVERIFY(!z.find<QPushButton>("cmdStepOne")->isEnabled());
        QVERIFY(!z.find<QPushButton>("cmdStepOne1")->isEnabled()); // the step's own "Next" waits for the terms
        QVERIFY(z.find<QRadioButton>("optBrowse")->isChecked());
        QVERIFY(!z.find<QLabel>("Image1")->pixmap().isNull());
        z.window.show();
        savePicture(&z.window, QStringLiteral("start-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
    }

    // A product code that is not in the table is told at once, and the program ends: nothing could be upgraded.
    void unknownProduct_data()
    {
        QTest::addColumn<QByteArray>("detail");
        QTest::addColumn<QString>("message");
        QTest::newRow("leading blank") << QByteArray(" TAXELLO\r\n")
                                       << "detail.txt names the product \" TAXELLO\", which Upgrade does not know. "
                                          "Upgrade cannot go on.";
        QTest::newRow("empty first line")
            << QByteArray("\r\nTAXELLO\r\n") << "The first line of detail.txt names no product. Upgrade cannot go on.";
    }
    void unknownProduct()
    {
        QFETCH(QByteArray, detail);
        QFETCH(QString, message);
        upgradetest::World w;
        w.detail(detail);
        Wizard z(w);
        expectBox({ message, Ok, Critical, "Upgrade" });
        QVERIFY(!z.window.Form_Load());
        QCOMPARE(z.endedWith, 1);
    }

    // A copy cut short is finished at the next start, and the start says so.
    void finishesACopyCutShort()
    {
        upgradetest::World w;
        w.detail("TAXELLO\r\n");
        w.packageFile("BRENLOW2.EXE", "new program");
        w.packageFile("a.txt", "new a");
        w.productFile("BRENLOW2.EXE", "old program");
        int stagedAt = 0;
        setChangeHookForTesting([&](int change) {
            if (QDir(w.product()).entryList({ ".upgrade-a.txt.new" }, QDir::Files | QDir::Hidden).size() == 1
                && !stagedAt)
                stagedAt = change;
            if (stagedAt && change == stagedAt + 2)
                throw 1; // the process ends here, as far as the product folder can tell
        });
        Wizard z(w);
        try {
            copyPackage({ w.package(), w.product(), "TAXELLO", w.marker(), z.window.pendingPath() });
            QFAIL("the copy was not cut short");
        } catch (int) {
        }
        setChangeHookForTesting({});
        QVERIFY(QFile::exists(z.window.pendingPath()));
        expectBox("The upgrade of " + QFileInfo(w.product()).canonicalFilePath()
                  + " was cut short last time. It has now been completed.");
        QVERIFY(z.window.Form_Load());
        QCOMPARE(upgradetest::snapshot(w.product()),
                 (QMap<QString, QByteArray> {
                     { "BRENLOW2.EXE", "new program" }, { "a.txt", "new a" }, { "detail.txt", "TAXELLO\r\n" } }));
        QVERIFY(!QFile::exists(z.window.pendingPath()));
    }

    // A kill while the journal or the pending file is being written leaves the write's temporary file (the name
    // followed by '.' and six letters or digits). The next start removes exactly those; look-alikes, a link (and
    // what it points to) and a folder so named stay.
    void removesUnfinishedWritesAtStart()
    {
        upgradetest::World w;
        w.detail("TAXELLO\r\n");
        w.productFile("BRENLOW2.EXE", "program");
        const QString own = w.config() + "/Upgrade";
        Wizard z(w);
        upgradetest::writeFile(z.window.pendingPath(), w.product().toUtf8()); // killed while writing the journal
        const QStringList removed { w.product() + "/.upgrade-journal.Ab3dE9", own + "/pending-upgrade.txt.x1Y2z3" };
        for (const QString &path : removed)
            upgradetest::writeFile(path, "upgrade-journal 1\nphase staging\n");
        const QStringList kept { w.product() + "/.upgrade-journal.abcde",
                                 w.product() + "/.upgrade-journal.Ab3dE9x",
                                 w.product() + "/.upgrade-journal.Ab-dE9",
                                 w.product() + "/x.upgrade-journal.Ab3dE9",
                                 w.product() + "/.UPGRADE-JOURNAL.Ab3dE9",
                                 own + "/pending-upgrade.txt.bak",
                                 own + "/upgrade.conf.Ab3dE9",
                                 own + "/pending-upgrade.txt.Zz9Zz9/inside" };
        for (const QString &path : kept)
            upgradetest::writeFile(path, "not a leftover");
        const QString outside = w.dir.path() + "/outside.txt";
        upgradetest::writeFile(outside, "elsewhere");
        QVERIFY(QFile::link(outside, w.product() + "/.upgrade-journal.Qq1Qq1"));
        QVERIFY(QFile::link(outside, own + "/pending-upgrade.txt.Qq1Qq1"));

        QVERIFY(z.window.Form_Load()); // nothing to finish or undo: no message
        QVERIFY(!QFileInfo::exists(z.window.pendingPath()));
        for (const QString &path : removed)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString &path : kept)
            QCOMPARE(upgradetest::readFile(path), QByteArray("not a leftover"));
        QVERIFY(QFileInfo(w.product() + "/.upgrade-journal.Qq1Qq1").isSymLink());
        QVERIFY(QFileInfo(own + "/pending-upgrade.txt.Qq1Qq1").isSymLink());
        QCOMPARE(upgradetest::readFile(outside), QByteArray("elsewhere"));
    }

    // detail.txt is read beside the program; without it the program reports and ends.
    void missingDetail()
    {
        upgradetest::World w;
        Wizard z(w);
        expectBox(
            "52Bad file name or number\r\nUpgrade could not complete \r\nPls close all applications and try again");
        QVERIFY(!z.window.Form_Load());
        QCOMPARE(z.endedWith, 1);
    }

    void reporter()
    {
        upgradetest::World w;
        Wizard z(w);
        expectBox({ "There are no record to display", Ok, Exclamation, "Upgrade" });
        QVERIFY(z.window.ShowUpgradeError({ 3021, "No current record", {} }));
        QCOMPARE(z.endedWith, -1);
        expectBox("DataBase file missing ");
        QVERIFY(!z.window.ShowUpgradeError({ 3024, "Could not find file", {} }));
        QCOMPARE(z.endedWith, 1);
    }

    // The terms enable "Proceed"; once clicked it stays disabled until the terms are ticked again.
    void proceedNeedsTerms()
    {
        upgradetest::World w;
        w.detail("TAXELLO\r\n");
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        z.click("chkAgree");
        QVERIFY(z.find<QPushButton>("cmdStepOne")->isEnabled());
        platform::ui::testing::setNextFileName(QString()); // the folder dialog cancelled
        z.click("cmdStepOne");
        QVERIFY(!z.find<QPushButton>("cmdStepOne")->isEnabled());
        z.click("chkAgree");
        z.click("chkAgree");
        QVERIFY(z.find<QPushButton>("cmdStepOne")->isEnabled());
        QCOMPARE(z.endedWith, -1);
    }

    // Browsing: a root is refused, a folder without the product offers browsing again, the product's program
    // is matched in any letter case, and the confirmed folder is upgraded.
    void browseAndUpgrade()
    {
        upgradetest::World w;
        w.detail("TAXELLO\r\nRelease 7\r\n");
        w.packageFile("BRENLOW2.EXE", "new program");
        w.packageFile("Taxello.chm", "help");
        w.packageFile("data.mdb", "empty database");
        w.productFile("Brenlow2.Exe", "old program");
        w.productFile("Data.mdb", "the user's data");
        upgradetest::writeFile(w.marker(), w.product().toUtf8());
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        z.click("chkAgree");
        platform::ui::testing::setNextFileName("/");
        expectBox({ "Please select Correct Folder", Ok, Exclamation, "Upgrade" });
        platform::ui::testing::setNextFileName(w.config());
        expectBox(
            { w.config() + " does not contain TAXELLO\n\nWould you like to browse again", Yes, Question, "Upgrade" });
        platform::ui::testing::setNextFileName(w.product());
        const QString product = QFileInfo(w.product()).canonicalFilePath();
        expectBox(
            { "You have selected " + product + "\n\nContinue Upgrade into this folder", Yes, Question, "Upgrade" });
        expectBox("Upgradation Successfully Over\r\n\r\nThese databases were already in the product folder and were "
                  "kept, not replaced:\r\nData.mdb");
        z.click("cmdStepOne");
        QCOMPARE(z.endedWith, 0);
        // The program keeps its installed name; the database is the user's.
        QCOMPARE(upgradetest::snapshot(w.product()),
                 (QMap<QString, QByteArray> { { "Brenlow2.Exe", "new program" },
                                              { "Taxello.chm", "help" },
                                              { "Data.mdb", "the user's data" },
                                              { "detail.txt", "TAXELLO\r\nRelease 7\r\n" } }));
        QVERIFY(!QFile::exists(w.marker()));
        QCOMPARE(z.find<QLabel>("lblProgrerss")->text(), QStringLiteral("4 Of 4"));
        QVERIFY(!z.shows("cmdStepOne"));
        savePicture(&z.window, "browse-done");
    }

    // Answering No to browsing again searches below the chosen root; with several matches nothing is chosen
    // for the user, and "Finish" wants an explicit tick.
    void searchSeveral()
    {
        upgradetest::World w;
        w.detail("TAXELLO\r\n");
        w.packageFile("BRENLOW2.EXE", "new program");
        w.productFile("BRENLOW2.EXE", "old program");
        upgradetest::writeFile(w.dir.path() + "/old/Taxello/brenlow2.exe", "older program");
        upgradetest::writeFile(w.dir.path() + "/package/Temp/BRENLOW2.EXE", "the package's own");
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        z.window.show();
        z.click("chkAgree");
        platform::ui::testing::setNextFileName(w.config());
        expectBox(
            { w.config() + " does not contain TAXELLO\n\nWould you like to browse again", No, Question, "Upgrade" });
        QSignalSpy finished(&z.window, &frmUpgrade::searchFinished);
        expectBox("TAXELLO found more than one directory. \r\nPlease select the folder which you are currently using");
        z.click("cmdStepOne");
        QVERIFY(z.shows("fmSearch"));
        QVERIFY(z.shows("cmdStop"));
        QVERIFY(finished.wait(10000));
        AMD_VERIFY_BOXES();

        auto *list = z.find<QListWidget>("lstFolder");
        QVERIFY(z.shows("lstFolder"));
        QCOMPARE(list->count(), 2);
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        QVERIFY(!z.shows("cmdNext") && !z.shows("cmdStop"));
        savePicture(&z.window, "search-several");

        expectBox({ "Please Select TAXELLO Folder From The List", Ok, Critical, "Upgrade" });
        z.click("cmdFinish");
        AMD_VERIFY_BOXES();
        QCOMPARE(z.endedWith, -1);

        // Ticking one entry unticks the other; the path shown follows the tick.
        list->item(1)->setCheckState(Qt::Checked);
        list->item(0)->setCheckState(Qt::Checked);
        QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(z.finalPath(), QDir::toNativeSeparators(list->item(0)->data(Qt::UserRole).toString()));
        QVERIFY(z.finalPath().endsWith("apps/Taxello/BRENLOW2.EXE"));
        savePicture(&z.window, "search-ticked");
        expectBox("Upgradation Successfully Over");
        z.click("cmdFinish");
        QCOMPARE(z.endedWith, 0);
        QCOMPARE(upgradetest::readFile(w.product() + "/BRENLOW2.EXE"), QByteArray("new program"));
        QCOMPARE(upgradetest::readFile(w.dir.path() + "/old/Taxello/brenlow2.exe"), QByteArray("older program"));
    }

    // A search that finds nothing says so and lets the user search again; one that finds one folder shows it
    // for "Finish".
    void searchNoneThenOne()
    {
        upgradetest::World w;
        w.detail("MORVALT\r\n");
        w.packageFile("MORVALT.EXE", "new");
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        z.window.show();
        z.click("chkAgree");
        z.find<QRadioButton>("optSearch")->setChecked(true);
        z.click("cmdStepOne");
        QVERIFY(z.shows("fmSearch") && z.shows("cmdNext"));
        savePicture(&z.window, "search-frame");
        QSignalSpy finished(&z.window, &frmUpgrade::searchFinished);
        expectBox("MORVALT not found\r\nUpdation not Succeeded");
        z.click("cmdNext");
        QVERIFY(finished.wait(10000));
        AMD_VERIFY_BOXES();
        QVERIFY(z.find<QPushButton>("cmdNext")->isEnabled() && z.find<QPushButton>("cmdExit")->isEnabled());

        upgradetest::writeFile(w.dir.path() + "/apps/Morvalt/Morvalt.exe", "old");
        z.click("cmdNext");
        QVERIFY(finished.wait(10000));
        QVERIFY(z.window.pathKnown());
        QVERIFY(z.shows("fmFinal") && !z.shows("lstFolder") && !z.shows("cmdNext"));
        QVERIFY(z.finalPath().endsWith("/apps/Morvalt/Morvalt.exe"));
        savePicture(&z.window, "search-one");
    }

    // "Stop Search" asks first; No stops the search, which then reports what it found.
    void stopSearch()
    {
        upgradetest::World w;
        w.detail("MORVALT\r\n");
        for (int i = 0; i < 50; ++i)
            upgradetest::writeFile(w.dir.path() + QStringLiteral("/tree/%1/a/b/file.txt").arg(i), "x");
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        z.click("chkAgree");
        z.find<QRadioButton>("optSearch")->setChecked(true);
        z.click("cmdStepOne");
        QSignalSpy finished(&z.window, &frmUpgrade::searchFinished);
        z.click("cmdNext");
        // Until its end is handled the search counts as running, however fast its thread was.
        QVERIFY(z.window.searching());
        QVERIFY(z.shows("cmdStop") && z.shows("Label1") && !z.find<QPushButton>("cmdNext")->isEnabled());
        savePicture(&z.window, "searching");
        expectBox("Searching stopped. Do you want to continue", No);
        z.click("cmdStop");
        AMD_VERIFY_BOXES();
        QVERIFY(!z.find<QPushButton>("cmdStop")->isEnabled());
        expectBox("MORVALT not found\r\nUpdation not Succeeded");
        QVERIFY(finished.wait(10000));
        QVERIFY(!z.window.searching());
    }

    // A copy that fails midway leaves the product as it was and says so; the program then ends.
    void copyFailureRollsBack()
    {
        upgradetest::World w;
        w.detail("TAXELLO\r\n");
        w.packageFile("BRENLOW2.EXE", "new program");
        w.packageFile("a.txt", "new a");
        w.productFile("BRENLOW2.EXE", "old program");
        upgradetest::writeFile(w.marker(), w.product().toUtf8());
        const auto before = upgradetest::snapshot(w.product());
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        z.click("chkAgree");
        failCommitStepForTesting(2);
        expectBox("70Permission denied: " + QFileInfo(w.product()).canonicalFilePath()
                  + "/a.txt. The product folder was left as it was before the upgrade.\r\nUpgrade could not complete "
                    "\r\nPls close all applications and try again");
        z.click("cmdFinish");
        QCOMPARE(z.endedWith, 1);
        QCOMPARE(upgradetest::snapshot(w.product()), before);
        QVERIFY(QFile::exists(w.marker()));
    }

    // The product folder holds tax data: what the upgrade writes there is the owner's alone, a file it
    // replaces and a file it adds alike, whatever rights the package's files came with; a program keeps its
    // owner's right to run it, and a folder the copy makes is private too.
    void upgradedFilesArePrivate()
    {
        upgradetest::World w;
        w.detail("ASSETRA\r\n");
        w.packageFile("ASSETRA.EXE", "new program");
        w.packageFile("base.sys", "new template");
        w.packageFile("new.txt", "new file");
        w.packageFile("Fixed.rpt", "report");
        w.productFile("Assetra.exe", "old program");
        w.productFile("base.sys", "old template");
        const auto rw = QFile::ReadOwner | QFile::WriteOwner;
        const auto shared = rw | QFile::ReadGroup | QFile::ReadOther;
        const auto runnable = shared | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        for (const char *name : { "base.sys", "new.txt", "Fixed.rpt", "detail.txt" })
            QVERIFY(QFile::setPermissions(w.package() + '/' + name, shared));
        QVERIFY(QFile::setPermissions(w.package() + "/ASSETRA.EXE", runnable));
        QVERIFY(QFile::setPermissions(w.product() + "/base.sys", rw));
        upgradetest::writeFile(w.marker(), w.product().toUtf8() + "\r\n");
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        z.click("chkAgree");
        expectBox("Upgradation Successfully Over");
        z.click("cmdFinish");
        QCOMPARE(z.endedWith, 0);
        QCOMPARE(upgradetest::readFile(w.product() + "/base.sys"), QByteArray("new template"));
        const auto rights = [&w](const char *name) {
            return QString::number(int(QFile::permissions(w.product() + '/' + name)
                                       & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser)),
                                   16);
        };
        const QString file = QString::number(int(rw), 16), folder = QString::number(int(rw | QFile::ExeOwner), 16);
        QCOMPARE(rights("base.sys"), file); // replaced
        QCOMPARE(rights("new.txt"), file); // added
        QCOMPARE(rights("detail.txt"), file);
        QCOMPARE(rights("Assetra.exe"), folder); // replaced, and still runnable by its owner
        QCOMPARE(rights("Reports"), folder); // made by the copy
        QCOMPARE(rights("Reports/Fixed.rpt"), file);
        savePicture(&z.window, "private-done");
    }

    // What Upgrade keeps in the user's config folder is its owner's alone: its folder 0700 and the pending file
    // 0600 while a copy runs; a folder and settings file that an earlier version left readable by others are made
    // so at start.
    void configIsPrivate_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::newRow("folder made by the copy") << false;
        QTest::newRow("left readable by an earlier version") << true;
    }
    void configIsPrivate()
    {
        QFETCH(bool, earlier);
        upgradetest::World w;
        w.detail("TAXELLO\r\n");
        w.packageFile("BRENLOW2.EXE", "new program");
        w.productFile("BRENLOW2.EXE", "old program");
        upgradetest::writeFile(w.marker(), w.product().toUtf8());
        const QString folder = w.config() + "/Upgrade";
        const QString settings = folder + "/upgrade.conf";
        const auto mode = [](const QString &path) { return QString::number(upgradetest::modeOf(path), 8); };
        if (earlier) {
            upgradetest::writeFile(settings, "[web]\nhost=https://maker.example\n");
            QVERIFY(upgradetest::setMode(folder, 0755) && upgradetest::setMode(settings, 0644));
        }
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        if (earlier)
            QCOMPARE(mode(folder) + ' ' + mode(settings), QStringLiteral("700 600"));
        QStringList seen;
        setChangeHookForTesting([&](int) {
            if (QFileInfo::exists(z.window.pendingPath()))
                seen << mode(folder) + ' ' + mode(z.window.pendingPath());
        });
        z.click("chkAgree");
        expectBox("Upgradation Successfully Over");
        z.click("cmdFinish");
        QCOMPARE(z.endedWith, 0);
        seen.removeDuplicates();
        QCOMPARE(seen, QStringList { "700 600" });
        QVERIFY(!QFileInfo::exists(z.window.pendingPath()));
    }

    // "Change Path" offers the choice again; its "Next" locates the folder as "Proceed" does.
    void changePath()
    {
        upgradetest::World w;
        w.detail("TAXELLO\r\n");
        w.productFile("BRENLOW2.EXE", "program");
        upgradetest::writeFile(w.marker(), w.product().toUtf8());
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        z.click("chkAgree");
        z.click("cmdChangePath");
        QVERIFY(z.shows("fmOptions") && !z.shows("fmFinal"));
        platform::ui::testing::setNextFileName(QString());
        z.click("cmdStepOne1");
        QCOMPARE(platform::ui::testing::shown().size(), 1); // the folder dialog
        QCOMPARE(platform::ui::testing::shown().first().text, QStringLiteral("Please select TAXELLO folder."));
        z.click("cmdCancel1");
        QCOMPARE(z.endedWith, 0);
    }

    void linksAndExit()
    {
        upgradetest::World w;
        w.detail("TAXELLO\r\n");
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        z.window.show();
        QTest::mouseClick(z.find<QLabel>("lblEula"), Qt::LeftButton);
        QTest::mouseClick(z.find<QLabel>("lblOrsolin"), Qt::LeftButton);
        QTest::mouseClick(z.find<QLabel>("lblLocalDealer"), Qt::LeftButton);
        QTest::mouseClick(z.find<QLabel>("lblZentiq"), Qt::LeftButton);
        const auto calls = platform::shell::testing::calls();
        QCOMPARE(calls.size(), 4);
        QCOMPARE(calls.at(0).target, w.package() + "/EULA.rtf");
        QCOMPARE(calls.at(1).target, QStringLiteral("https://maker.example/product_etdsorsolin.html"));
        QCOMPARE(calls.at(2).target, QStringLiteral("https://maker.example/contact_us.asp"));
        QCOMPARE(calls.at(3).target, QStringLiteral("https://maker.example/"));
        z.click("cmdCancel");
        QCOMPARE(z.endedWith, 0);
    }

    // The window's unzip method names no archive: it shows the wrapper's message.
    void unzipping()
    {
        upgradetest::World w;
        w.detail("TAXELLO\r\n");
        Wizard z(w);
        QVERIFY(z.window.Form_Load());
        QVERIFY(z.window.unzip()->HonorDirectories());
        expectBox("cannot find the archive \"\"\r\n");
        z.window.Unzipping();
        QVERIFY(!z.window.unzip());
        QVERIFY(!QFileInfo::exists(z.window.TempFolderPath()));
    }
};

AMENDARA_TEST(tst_UpgradeWindow)
#include "tst_upgradewindow.moc"
