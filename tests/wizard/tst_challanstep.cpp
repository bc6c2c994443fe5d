// The challan step "Step 2 of 4 - Challan" driven as a user would after Verify: a sheet with wrong rows shows
// them with their cells marked and counted and writes the error listing; a correct sheet says so (and asks for
// a NIL return when nothing was deposited); a large sheet is read off the user-interface thread with its
// progress shown and the window usable, and Cancel while it reads keeps nothing of it.

#include "controls.h"
#include "main/routines.h"
#include "pictures.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "seams.h"
#include "testmain.h"
#include "wizard/frmReadChallan.h"
#include "wizard/frmWelcome.h"
#include "wizard/wizardsettings.h"
#include "wizard/workbookverify.h"
#include "wizard/workingdb.h"
#include "wizardfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

using namespace amendara;
using namespace amendara::test;
using wizardfixture::SheetSpec;

namespace {

QStringList good(int serial, const QString &amount = QStringLiteral("1000"))
{
    return wizardfixture::challanRow(serial, amount);
}

} // namespace

class TestChallanStep : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_made = 0;
    int m_ends = 0;

    // Verifies a 26Q workbook with these challan rows, as the start screen's Verify would; in `folder` of the
    // test's folder when one is named.
    void verify(const QList<QStringList> &rows, bool asRecords = false, const QString &folder = QString())
    {
        QVERIFY(folder.isEmpty() || QDir(m_dir.path()).mkpath(folder));
        const QString path = m_dir.filePath((folder.isEmpty() ? QString() : folder + u'/')
                                            + QStringLiteral("tds%1.xlsx").arg(++m_made));
        QString error;
        QVERIFY2(!wizardfixture::makeWorkbook(path,
                                              { SheetSpec { QStringLiteral("CHALLAN"), 21, rows },
                                                SheetSpec { QStringLiteral("DEDUCTEE"), 23, {} } },
                                              &error)
                      .isEmpty(),
                 qPrintable(error));
        wizard::resetSettings();
        wizard::settings().errorRowsOnly = true;
        const wizard::WorkbookVerdict v
            = wizard::verifyWorkbook({ QStringLiteral("2005-2006"), QStringLiteral("Form 26Q"), QStringLiteral("Q2"),
                                       QStringLiteral("Govt."), path, m_dir.path() },
                                     wizard::settings());
        QCOMPARE(v.end, wizard::WorkbookVerdict::End::Verified);
        if (asRecords)
            wizard::settings().challanViaDao = true;
    }
    // Runs the step to its end.
    void run(frmReadChallan &form)
    {
        QSignalSpy done(&form, &frmReadChallan::readingFinished);
        form.Form_Activate();
        QVERIFY(done.wait(60000));
    }
    int storedChallans(const QString &where = QString())
    {
        return wizard::settings().database->scalar(QStringLiteral("SELECT count(*) FROM challan") + where).toInt();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                                    platform::ProgramFolder::bundledResourcesPath()));
        QVERIFY(m_dir.isValid());
        testing::setProgramEndHandler([this] { ++m_ends; });
        platform::clock::setNow(QDateTime(QDate(2006, 3, 20), QTime(10, 0)));
    }
    void cleanup()
    {
        AMD_VERIFY_BOXES();
        wizard::resetSettings();
    }
    void cleanupTestCase()
    {
        testing::setProgramEndHandler({});
        frmWelcome::release();
    }

    void wrongRowsAreShownCountedAndListed()
    {
        QStringList mismatch = good(2);
        mismatch[3] = "100";
        mismatch[7] = "1200";
        QStringList badSection = good(3);
        badSection[1] = "94Z";
        QStringList nilWrong = good(5, "0");
        // A workbook deep in folders of long names: its path is longer than the window is wide.
        const QString folder = QStringLiteral("Quarterly TDS statements of every branch office/Financial year "
                                              "2005-2006 corrections/Second quarter July to September/Form 26Q "
                                              "challan corrections as sent by the bank");
        verify({ good(1), mismatch, badSection, good(4), nilWrong }, false, folder);
        frmReadChallan form;
        run(form);
        // The path is cut in its middle: its start and the workbook's name show, the whole path in the tip.
        auto *path = control<QLabel>(&form, "lblExcelFile");
        QCOMPARE(path->toolTip(), wizard::settings().excelFilePath);
        QVERIFY(path->text().startsWith(m_dir.path().left(5)));
        QVERIFY(path->text().endsWith(QFileInfo(wizard::settings().excelFilePath).fileName()));
        QVERIFY(path->fontMetrics().horizontalAdvance(path->text()) <= path->contentsRect().width() - path->indent());
        auto *grid = control<QTableView>(&form, "flxChallan");
        QCOMPARE(grid->model()->rowCount(), 3); // only the rows with errors
        QCOMPARE(grid->model()->index(0, 7).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
        QVERIFY(!grid->model()->index(0, 6).data(Qt::BackgroundRole).isValid());
        QCOMPARE(control<QLabel>(&form, "lblAmtMismatch")->text(), QStringLiteral("1"));
        QCOMPARE(control<QLabel>(&form, "lblSection")->text(), QStringLiteral("1"));
        QCOMPARE(control<QLabel>(&form, "lblNILInd")->text(), QStringLiteral("1"));
        QVERIFY(control(&form, "cmdNext")->isEnabled());
        QVERIFY(!control(&form, "fmChallan")->isVisible());
        // Stored: the correct rows and the mismatch in full, the rejected ones by serial only.
        QCOMPARE(storedChallans(), 5);
        QCOMPARE(storedChallans(QStringLiteral(" WHERE TdsCd IS NULL")), 2);
        QFile listing(wizard::settings().errFilePath);
        QVERIFY(listing.open(QIODevice::ReadOnly));
        QCOMPARE(int(listing.permissions() & 0x0077), 0); // nothing for group and others
        const QByteArray text = listing.readAll();
        QVERIFY(text.startsWith("Sheet Name\tRow No.\tColumn Name\tError Value\tError Description\r\n\r\n"));
        QVERIFY(text.contains("Challan\t2\tTotal Tax Deposited as per Challan\t1200\tTotal Amt Mismatch\r\n"));
        QVERIFY(text.contains("Challan\t3\tSection Code\t94Z\tInvalid Section\r\n"));
        QVERIFY(text.endsWith("\r\n\r\n\r\n"));
        QCOMPARE(form.windowTitle(), QStringLiteral("Step 2 of 4 - Challan"));
        QVERIFY(savePicture(&form, QStringLiteral("wizard-challan-errors")));

        // Ran once: a second activation only hides the window.
        form.Form_Activate();
        QVERIFY(!form.isVisible());
        QVERIFY(!form.reading());
    }

    // The grid's columns widen to the longest values read: no amount or number is cut short.
    void longValuesFitTheirColumns()
    {
        QStringList wide = good(1, QStringLiteral("123456789012"));
        wide[1] = "94Z"; // a row with an error, so that the grid keeps it
        wide[8] = "123456789012345";
        verify({ wide });
        frmReadChallan form;
        run(form);
        auto *grid = control<QTableView>(&form, "flxChallan");
        QCOMPARE(grid->model()->rowCount(), 1);
        for (int c = 0; c < wizard::kChallanSheetColumns; ++c) {
            const QString text = grid->model()->index(0, c).data().toString();
            QVERIFY2(grid->fontMetrics().horizontalAdvance(text) < grid->columnWidth(c), qPrintable(text));
        }
        QVERIFY(savePicture(&form, QStringLiteral("wizard-challan-wide")));
    }

    void correctSheet()
    {
        verify({ good(1), good(2) });
        frmReadChallan form;
        expectBox({ "No Error Found in Challan Sheet", platform::ui::Ok, platform::ui::Information, QString() });
        run(form);
        AMD_VERIFY_BOXES();
        QCOMPARE(form.gridRows(), 0);
        QCOMPARE(storedChallans(), 2);
        QVERIFY(control(&form, "cmdNext")->isEnabled());
        QCOMPARE(control<QLabel>(&form, "lblSrNo")->text(), QStringLiteral("2"));
        QCOMPARE(control<QLabel>(&form, "lblTdsAmt")->text(), QStringLiteral("2000.00"));
        QVERIFY(savePicture(&form, QStringLiteral("wizard-challan-correct")));
        click(&form, "cmdNext");
        QVERIFY(!form.isVisible());
    }

    // A sheet read cell by cell ends at its first row without a serial; read as records it passes over it.
    void rowsWithoutSerial()
    {
        QStringList noSerial = good(1);
        noSerial[0].clear();
        verify({ noSerial, good(1) });
        frmReadChallan form;
        expectBox("No Error Found in Challan Sheet");
        expectBox({ "Do you want to Create NIL Return", platform::ui::No, platform::ui::Question, QString() });
        expectBox("Please enter Challan Details and try again");
        run(form);
        AMD_VERIFY_BOXES();
        QCOMPARE(storedChallans(), 0);
        QVERIFY(!control(&form, "cmdNext")->isEnabled());

        verify({ noSerial, good(1) }, true);
        frmReadChallan records;
        expectBox("No Error Found in Challan Sheet");
        run(records);
        AMD_VERIFY_BOXES();
        QCOMPARE(storedChallans(), 1);
    }

    // 20,000 rows: read off the user-interface thread, the window usable and its progress shown meanwhile.
    void largeSheetWithProgress()
    {
        QList<QStringList> rows;
        for (int i = 1; i <= 20000; ++i) {
            QStringList r = good(i);
            if (i % 1000 == 0)
                r[9] = "12345678"; // a wrong BSR code now and then
            rows << r;
        }
        verify(rows);
        frmReadChallan form;
        QSignalSpy done(&form, &frmReadChallan::readingFinished);
        form.Form_Activate();
        QVERIFY(form.reading());
        QVERIFY(!control(&form, "cmdNext")->isEnabled());
        QVERIFY(!control(&form, "flxChallan")->isEnabled());
        click(&form, "cmdHelp1"); // the window answers while it reads
        QCOMPARE(platform::shell::testing::calls().last().target,
                 platform::ProgramFolder::file(QStringLiteral("help/Challan.html")));
        int progressSeen = 0;
        bool pictured = false;
        auto *bar = control<QProgressBar>(&form, "prgRead");
        while (done.isEmpty()) {
            QTest::qWait(10);
            if (bar->value() > 0 && bar->value() < bar->maximum()) {
                ++progressSeen;
                if (!pictured)
                    pictured = savePicture(&form, QStringLiteral("wizard-challan-reading"));
            }
        }
        qInfo("progress seen %d times while reading", progressSeen);
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(control<QLabel>(&form, "lblSrNo")->text(), QStringLiteral("20000"));
        QCOMPARE(form.gridRows(), 20);
        QCOMPARE(control<QLabel>(&form, "lblBSRCode")->text(), QStringLiteral("20"));
        QCOMPARE(storedChallans(), 20000);
        QVERIFY(savePicture(&form, QStringLiteral("wizard-challan-large")));
    }

    // Cancel while the sheet is read: the reading stops, nothing of it is kept, and the program ends.
    void cancelWhileReading()
    {
        QList<QStringList> rows;
        for (int i = 1; i <= 20000; ++i)
            rows << good(i);
        verify(rows);
        m_ends = 0;
        {
            frmReadChallan form;
            form.Form_Activate();
            QVERIFY(form.reading());
            click(&form, "cmdCancel");
            QVERIFY(!form.reading());
            QCOMPARE(m_ends, 1);
            QVERIFY(!wizard::settings().database);
        }
        platform::db::Database db;
        wizard::openWorkingDatabase(db);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM challan")).toInt(), 0);
    }

private:
    static void click(QWidget *form, const char *name) { control<QAbstractButton>(form, name)->click(); }
};

AMENDARA_TEST(TestChallanStep)
#include "tst_challanstep.moc"
