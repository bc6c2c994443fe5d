// "Import From Excel" on the deductee screen as a user works it: the button behind the marker file, the frame,
// the workbook imported with the screen's list shown again, and the progress window with its Stop. An addition
// imported stores the same rows and writes the same C3 lines as the same addition typed on the screen.

#include "deductee/edit/deducteeimport.h"
#include "deducteefixture.h"
#include "deducteetyping.h"
#include "import/importdialog.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "seams.h"
#include "statementfixture.h"
#include "testmain.h"
#include "writer/correctionwriter.h"

#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <xlsxwriter.h>

using namespace amendara;
using namespace deducteetest;
using test::expectBox;
namespace ui = platform::ui;

namespace {

constexpr qint64 Rs = 10000;

void click(QWidget *form, const char *name)
{
    QTest::mouseClick(child<QPushButton>(form, QLatin1String(name)), Qt::LeftButton);
}

// A 26Q statement of 2023-24 Q2: challan 1 under 94C with 5000 deposited and three submitted rows.
void statement()
{
    clearStatement();
    setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
    addChallan(QStringLiteral("1"),
               { { "TdsCd", "94C" },
                 { "TdsAmt", 5000 * Rs },
                 { "NilChln", "N" },
                 { "ChlnDt", "2023-08-20" },
                 { "Challan", "12345" },
                 { "BSRCode", "0510308" } });
    for (int serial = 1; serial <= 3; ++serial) {
        insertRow(QStringLiteral("Tran"),
                  { { "Period", "1" },
                    { "DDSrNo", serial },
                    { "DocNo", QString::number(100 + serial) },
                    { "Glcd", 1 },
                    { "PartyName", QStringLiteral("PAYEE %1").arg(serial) },
                    { "Pan", QStringLiteral("ABCPA%1A").arg(1000 + serial) },
                    { "IsPanValid", 1 },
                    { "Status", 2 },
                    { "DocAmt", 10000 * Rs },
                    { "GrossAmt", 1000 * Rs },
                    { "SurAmt", 0 },
                    { "EduCess", 0 },
                    { "TdsAmt", 1000 * Rs },
                    { "TaxAllot", 1000 * Rs },
                    { "TdsRate", 10.0 },
                    { "DocDt", "2023-07-10" },
                    { "DedDt", "2023-07-10" },
                    { "PaidCr", "N" },
                    { "Section", "94C" } });
    }
}

// The workbook of one addition: 500 deducted at 10% of 5000 under the challan's 94C on 12/08/2023.
QString additionWorkbook(const QString &dir)
{
    const QString path = dir + QStringLiteral("/addition.xlsx");
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *welcome = workbook_add_worksheet(book, "Welcome");
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Deductee");
    worksheet_write_string(welcome, 2, 6, "26Q Deductee workbook", nullptr);
    const char *headers[] = { "Action", "Sr. No.",   "Challan Sr. No.", "PAN Ref.", "",      "",          "PAN",
                              "Name",   "Section",   "Paid on",         "Amount",   "TDS",   "Surcharge", "Cess",
                              "",       "Deposited", "Deducted on",     "Rate",     "Reason" };
    for (int c = 0; c < int(std::size(headers)); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c], nullptr);
    worksheet_write_string(sheet, 1, 0, "Add", nullptr);
    worksheet_write_string(sheet, 1, 2, "1", nullptr);
    worksheet_write_string(sheet, 1, 6, "ABCPN1234N", nullptr);
    worksheet_write_string(sheet, 1, 7, "NEW PAYEE", nullptr);
    worksheet_write_string(sheet, 1, 8, "94C", nullptr);
    worksheet_write_string(sheet, 1, 9, "12/08/2023", nullptr);
    worksheet_write_number(sheet, 1, 10, 5000, nullptr);
    worksheet_write_number(sheet, 1, 11, 500, nullptr);
    worksheet_write_number(sheet, 1, 15, 500, nullptr);
    lxw_format *dates = workbook_add_format(book);
    format_set_num_format(dates, "dd/mm/yyyy");
    lxw_datetime deducted { 2023, 8, 12, 0, 0, 0 };
    worksheet_write_datetime(sheet, 1, 16, &deducted, dates);
    worksheet_write_number(sheet, 1, 17, 10, nullptr);
    worksheet_activate(sheet);
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("the workbook could not be written");
    return path;
}

writer::StatementContext context()
{
    writer::StatementContext ctx;
    ctx.formNo = QStringLiteral("26Q");
    ctx.quarter = QStringLiteral("Q2");
    ctx.finYearCode = QStringLiteral("202324");
    ctx.assessYearCode = QStringLiteral("202425");
    ctx.paramYear = QStringLiteral("2023-2024");
    ctx.fileCreationDate = QDate(2023, 10, 15);
    return ctx;
}

// The deductee rows and the C3 lines of the correction file (the file header, which carries the date, left out).
struct Outcome
{
    QStringList rows;
    QStringList lines;
};
Outcome outcome()
{
    Outcome out;
    out.rows = test::rowTexts(gDb, { QStringLiteral("Tran"), QStringLiteral("RTran") });
    writer::CorrectionWriter writer(gDb, context(), writer::readDeductorRow(gDb, false),
                                    [&out](QStringView line) { out.lines << line.toString(); });
    writer.write(writer::planBatches(gDb, context()));
    out.lines.removeFirst();
    return out;
}

QString markerFile()
{
    return platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt"));
}

} // namespace

class TestDeducteeImportScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        openStatement();
        platform::clock::setNow(QDateTime(QDate(2023, 10, 15), QTime(10, 0)));
    }
    void init()
    {
        ui::testing::reset();
        test::clearExpectedBoxes();
        statement();
        gConsolidatedFile = true;
        QFile marker(markerFile());
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    void cleanup()
    {
        AMD_VERIFY_BOXES();
        QFile::remove(markerFile());
    }
    void cleanupTestCase()
    {
        platform::clock::reset();
        gDb.close();
    }

    void theButtonNeedsTheMarkerFile()
    {
        QVERIFY(shown(showActiveScreen().get(), "cmdReadExcel"));
        QFile::remove(markerFile());
        QVERIFY(!shown(showActiveScreen().get(), "cmdReadExcel"));
    }

    // The frame: an empty path is refused, a workbook is imported and the challan's list shows its row; Cancel
    // gives the edit buttons back.
    void importThroughTheFrame()
    {
        auto form = showActiveScreen();
        QWidget *f = form.get();
        click(f, "cmdReadExcel");
        QVERIFY(shown(f, "fmSelectExcel"));
        QVERIFY(!child<QPushButton>(f, QStringLiteral("cmdAdd"))->isEnabled());
        expectBox({ QStringLiteral("Please Select a Excel Sheet"), ui::Ok, ui::NoIcon, QStringLiteral("Narvelo") });
        click(f, "cmdOk");
        AMD_VERIFY_BOXES();
        const QString path = additionWorkbook(dir.path());
        ui::testing::setNextFileName(path);
        click(f, "cmdBrowse");
        QCOMPARE(text(f, "txtExcelSheet"), QDir::toNativeSeparators(path));
        expectBox({ QStringLiteral("1 - Records has been successfully imported. "), ui::Ok, ui::Information,
                    QStringLiteral("Narvelo") });
        click(f, "cmdOk");
        AMD_VERIFY_BOXES();
        auto *list = child<QTableView>(f, QStringLiteral("lstDeductee"));
        QCOMPARE(list->model()->rowCount(), 4);
        QCOMPARE(list->model()->index(3, 1).data().toString(), QStringLiteral("NEW PAYEE"));
        QVERIFY(!child<QPushButton>(f, QStringLiteral("cmdAdd"))->isEnabled());
        QVERIFY(test::savePicture(f, QStringLiteral("deductee-import-frame")));
        click(f, "cmdCancel");
        QVERIFY(!shown(f, "fmSelectExcel"));
        QVERIFY(child<QPushButton>(f, QStringLiteral("cmdAdd"))->isEnabled());
    }

    // The same addition typed on the screen and imported: the same rows, the same correction file.
    void anImportedAdditionIsATypedOne()
    {
        {
            auto form = showActiveScreen();
            QWidget *f = form.get();
            click(f, "cmdAdd");
            test::typeAddedDeductee(f,
                                    { QStringLiteral("ABCPN1234N"), QStringLiteral("NEW PAYEE"),
                                      QStringLiteral("12082023"), QStringLiteral("5000"), QStringLiteral("500") });
            expectBox(QStringLiteral("Record Updated Successfully"));
            click(f, "cmdAdd");
            AMD_VERIFY_BOXES();
        }
        const Outcome typed = outcome();
        statement();
        const imports::ImportTarget target { gDb.path(), platform::ProgramFolder::databasePassword(),
                                             StatementKind::fromSettings() };
        const imports::ImportResult result
            = imports::runImport(target, deductee::workbookImport(additionWorkbook(dir.path())));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        const Outcome imported = outcome();
        QCOMPARE(imported.rows, typed.rows);
        QCOMPARE(imported.lines, typed.lines);
        // The file holds the addition as a C3 batch: the challan and its one added deductee.
        QCOMPARE(imported.lines.size(), 3);
        QVERIFY2(imported.lines[2].contains(QLatin1String("^DD^")), qPrintable(imported.lines[2]));
        QVERIFY(imported.lines[2].contains(QLatin1String("^A^")));
        QVERIFY(imported.lines[2].contains(QLatin1String("ABCPN1234N")));
    }

    // The progress window: the rows so far, and Stop asks the import to stop and says so.
    void theProgressWindow()
    {
        imports::ImportProgressDialog dialog(nullptr, QStringLiteral("Import From Excel"));
        dialog.started();
        dialog.progressed(40000, 100000);
        QCOMPARE(child<QProgressBar>(&dialog, QStringLiteral("pbImport"))->value(), 40000);
        QVERIFY(test::savePicture(&dialog, QStringLiteral("deductee-import-progress")));
        dialog.close(); // the close box stops the import; the window stays until it has ended
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.stopButton()->isEnabled());
        dialog.finished();
        QVERIFY(!dialog.isVisible());
    }
};

AMENDARA_TEST(TestDeducteeImportScreen)
#include "tst_deducteeimportscreen.moc"
