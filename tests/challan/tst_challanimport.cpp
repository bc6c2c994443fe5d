// The challan workbook import: the row checks in their order with their messages, identifiers that a number cell
// holds without their leading zeros, the serials that follow the highest one, the rows a book entry stores, the
// sheet whose name was checked, and the whole sheet stored or nothing. Then the window "Import" driven as a user
// drives it, and the challan screen's hidden "&Import" showing the imported challans in its list.

#include "challan/challanimport.h"
#include "challan/frmImport.h"
#include "challanfixture.h"
#include "import/importrun.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "seams.h"
#include "sheetcells.h"
#include "statementfixture.h"
#include "testmain.h"
#include "workbook/workbook.h"
#include "workbook/workbookwriter.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <limits>

using namespace amendara;
using namespace challantest;
namespace ui = platform::ui;
using test::dateCell;
using test::numberCell;
using test::SheetRow;
using test::textCell;
using workbook::Cell;
using workbook::CellKind;

namespace {

// A bank challan of 1040 deposited on 15/06/2012, minor head 200.
SheetRow bankChallan()
{
    return { { 1, textCell("1") },        { 2, numberCell(1000) },   { 3, numberCell(0) },
             { 4, numberCell(40) },       { 5, numberCell(0) },      { 6, numberCell(0) },
             { 7, numberCell(0) },        { 8, numberCell(1040) },   { 9, textCell("N") },
             { 10, textCell("0510308") }, { 11, textCell("12345") }, { 12, dateCell(QDate(2012, 6, 15)) },
             { 13, textCell("200") },     { 14, numberCell(0) },     { 15, numberCell(0) },
             { 16, textCell("N") } };
}

// A book entry: BSR code and transfer voucher held as numbers, the zeros they were typed with lost.
SheetRow bookEntry()
{
    SheetRow row = bankChallan();
    row[9] = textCell("Y");
    row[10] = numberCell(510308);
    row[11] = numberCell(123);
    row.remove(13);
    return row;
}

std::unique_ptr<workbook::Workbook> book(const QList<SheetRow> &rows)
{
    return test::bookOf(challan::kChallanSheet, rows, QStringLiteral("Sr No"));
}

// The same rows written as an .xlsx: numbers as numbers, dates as dates, texts as texts.
QString writeWorkbook(const QString &path, const QList<SheetRow> &rows,
                      const QString &sheetName = challan::kChallanSheet)
{
    workbook::WorkbookWriter writer(path);
    if (!writer.begin())
        return writer.error();
    const int sheet = writer.addSheet(sheetName);
    writer.writeText(sheet, 1, 1, QStringLiteral("Sr No"));
    for (int i = 0; i < rows.size(); ++i) {
        for (auto it = rows[i].begin(); it != rows[i].end(); ++it) {
            const Cell &c = it.value();
            if (c.kind == CellKind::Number)
                writer.writeNumber(sheet, i + 2, it.key(), c.number);
            else if (c.kind == CellKind::Date)
                writer.writeDate(sheet, i + 2, it.key(), c.date);
            else
                writer.writeText(sheet, i + 2, it.key(), c.text);
        }
    }
    return writer.finish() ? QString() : writer.error();
}

challan::Layout layoutOf(int year)
{
    return challan::Layout { challan::Generation::Newer, gFormNo, year, 1 };
}

struct Run
{
    imports::ImportResult result;
    std::optional<challan::Message> failedCheck;
};

Run importRows(const workbook::Sheet &sheet, int year)
{
    Run run;
    run.result
        = imports::runImport({ gDb.path(), platform::ProgramFolder::databasePassword(), StatementKind::fromSettings() },
                             [&](imports::ImportSession &session) {
                                 challan::importChallanRows(session, sheet, layoutOf(year), 0, &run.failedCheck);
                             });
    return run;
}

// A 26Q statement of 2012-13 of a State Government deductor, which may add challans, with the challans 1 to 7
// entered out of order.
void openWithSevenChallans(int year = 2012)
{
    openStatement(QStringLiteral("26Q"), year, 1, QStringLiteral("S"));
    for (const char *period : { "3", "1", "7", "2", "6", "4", "5" })
        addChallan(QLatin1String(period));
}

QWidget *activeModal()
{
    return QApplication::activeModalWidget();
}

} // namespace

class TestChallanImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        test::prepareProgramFolder();
        ui::testing::enable();
    }
    void init() { ui::testing::reset(); }
    void cleanup() { AMD_VERIFY_BOXES(); }

    void rowChecksInOrder_data()
    {
        QTest::addColumn<QStringList>("cells"); // P nil, I book entry, J BSR, K voucher, M minor head, N, O
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        const int info = ui::Information, none = ui::NoIcon, excl = ui::Exclamation;
        const QString am = QStringLiteral("Amendara"), zEza = QStringLiteral("zEza");
        QTest::newRow("not nil, book entry y")
            << QStringList { "N", "y", "", "", "", "", "" } << "Book Entry can be Y or N" << info << am;
        QTest::newRow("nil, book entry y: the minor head rule")
            << QStringList { "Y", "y", "", "", "200", "", "" } << "Minor Head should be blank" << info << am;
        QTest::newRow("nil, book entry X, no minor head")
            << QStringList { "Y", "X", "", "", "", "", "" } << QString() << 0 << QString();
        QTest::newRow("bank, minor head 400 with blanks")
            << QStringList { "N", "N", "", "", " 400 ", "", "" } << QString() << 0 << QString();
        QTest::newRow("bank, minor head 300")
            << QStringList { "N", "N", "", "", "300", "", "" } << "Minor Head can be 200 or 400 " << info << am;
        QTest::newRow("book entry, no BSR code")
            << QStringList { "N", "Y", " ", "12345", "", "0", "0" } << "BSR Code cannot be blank" << none << QString();
        QTest::newRow("book entry, BSR code after a blank")
            << QStringList { "N", "Y", " 0510308", "12345", "", "0", "0" } << "BSR Code length is 7" << none
            << QString();
        QTest::newRow("book entry, no voucher") << QStringList { "N", "Y", "0510308", "", "", "0", "0" }
                                                << "Transfer Voucher No cannot be blank" << none << QString();
        QTest::newRow("book entry, four-digit voucher") << QStringList { "N", "Y", "0510308", "1234", "", "0", "0" }
                                                        << "Transfer Voucher No length is 5" << none << QString();
        QTest::newRow("book entry, no interest allocated") << QStringList { "N", "Y", "0510308", "12345", "", "", "0" }
                                                           << "Interest Allocated Can not Be Empty" << excl << zEza;
        QTest::newRow("book entry, no other amount allocated")
            << QStringList { "N", "Y", "0510308", "12345", "", "0", "" } << "Other Amt Allocated Can not Be Empty"
            << excl << zEza;
        QTest::newRow("book entry, complete")
            << QStringList { "N", "Y", "0510308", "12345", "", "0", "0" } << QString() << 0 << QString();
    }
    void rowChecksInOrder()
    {
        QFETCH(QStringList, cells);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, title);
        challan::ChallanSheetRow row;
        row.nilChallan = cells[0];
        row.bookEntry = cells[1];
        row.bsrCode = cells[2];
        row.voucher = cells[3];
        row.minorHead = cells[4];
        row.interestAllocated = cells[5];
        row.otherAllocated = cells[6];
        const std::optional<challan::Message> failed = challan::checkChallanRow(row);
        QCOMPARE(failed.has_value(), !message.isEmpty());
        if (failed) {
            QCOMPARE(failed->text, message);
            QCOMPARE(int(failed->icon), icon);
            QCOMPARE(failed->title, title);
        }
    }

    // A number cell has lost the zeros its BSR code or voucher was typed with; a text keeps what it holds.
    void identifiersKeepTheirLeadingZeros()
    {
        SheetRow asText = bookEntry();
        asText[10] = textCell("510308");
        const auto b = book({ bookEntry(), asText });
        const challan::ChallanSheetRow numbers = challan::readCheckedCells(b->sheet(0), 2);
        QCOMPARE(numbers.bsrCode, QStringLiteral("0510308"));
        QCOMPARE(numbers.voucher, QStringLiteral("00123"));
        QVERIFY(!challan::checkChallanRow(numbers));
        const std::optional<challan::Message> text
            = challan::checkChallanRow(challan::readCheckedCells(b->sheet(0), 3));
        QVERIFY(text);
        QCOMPARE(text->text, QStringLiteral("BSR Code length is 7"));
    }

    // The allocations of a book entry are amounts, read under any number format as the amounts of columns B to G
    // are: a currency written by the currency button of an Indian locale, quoted or bare does not refuse the row.
    // A date of one blank is empty, as in every date column.
    void amountsUnderACurrencyImport_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("Indian currency tag") << "[$\u20B9-4009] #,##0.00";
        QTest::newRow("rupees quoted") << "\"Rs. \"#,##0.00";
        QTest::newRow("dollar") << "$#,##0.00";
    }
    void amountsUnderACurrencyImport()
    {
        QFETCH(QString, code);
        openWithSevenChallans();
        const workbook::NumberFormat format = workbook::numberFormat(164, code);
        const auto amount = [&format](double value) {
            Cell c = numberCell(value);
            format.describe(c);
            return c;
        };
        SheetRow row = bookEntry();
        for (const int column : { 2, 8, 14, 15 })
            row[column] = amount(row[column].number);
        row[14] = amount(25);
        row[12] = textCell(QStringLiteral(" "));
        QVERIFY(row[14].shownWithText);
        const auto b = book({ row });
        const Run run = importRows(b->sheet(0), 2012);
        QVERIFY2(run.result.imported(), qPrintable(run.result.failureText()));
        const Row stored = rowOf(QStringLiteral("RChallan"), QStringLiteral("8"));
        QCOMPARE(stored.value("intallot"), amt("25"));
        QCOMPARE(stored.value("tdsamt"), amt("1000"));
        QVERIFY(stored.value("chlndt").isNull());
    }

    void rowsComeFromTheCheckedSheet()
    {
        workbook::Workbook b;
        b.addSheet(QStringLiteral("challan_addition"));
        b.addSheet(QStringLiteral("Other"));
        b.setActiveSheetIndex(1); // saved with the other sheet active
        QCOMPARE(challan::challanSheet(b, QStringLiteral("challan_addition")), &b.sheet(0));
        QCOMPARE(challan::challanSheet(b, QStringLiteral("Other")), nullptr);
        QCOMPARE(challan::challanSheet(b, QString()), nullptr);
    }

    void rowsEndAtTheFirstEmptyMarker()
    {
        SheetRow unmarked = bankChallan();
        unmarked[1] = textCell(QString());
        const auto b = book({ bankChallan(), bankChallan(), unmarked, bankChallan() });
        QCOMPARE(challan::lastDataRow(b->sheet(0)), 3);
        QCOMPARE(challan::lastDataRow(book({})->sheet(0)), 1);
    }

    // Two rows after the challans 1 to 7 take the serials 8 and 9, each an added correction beside its bare stub
    // row; an empty date stays empty; a book entry keeps its voucher apart from a bank challan's serial.
    void rowsAddChallansAfterTheHighestSerial()
    {
        openWithSevenChallans();
        SheetRow undated = bankChallan();
        undated.remove(12);
        const auto b = book({ undated, bookEntry() });
        const Run run = importRows(b->sheet(0), 2012);
        QVERIFY2(run.result.imported(), qPrintable(run.result.failureText()));
        QCOMPARE(run.result.storedRows, 2);
        QCOMPARE(periods(QStringLiteral("RChallan")), QStringList({ "8", "9" }));
        QCOMPARE(periods(QStringLiteral("Challan")).mid(7), QStringList({ "8", "9" }));

        const Row bank = rowOf(QStringLiteral("RChallan"), QStringLiteral("8"));
        QCOMPARE(bank.value("zezamode").toString(), QStringLiteral("A"));
        QCOMPARE(bank.value("tdsamt"), amt("1000"));
        QCOMPARE(bank.value("educess"), amt("40"));
        QCOMPARE(bank.value("challan").toString(), QStringLiteral("12345"));
        QCOMPARE(bank.value("bsrcode").toString(), QStringLiteral("0510308"));
        QVERIFY(bank.value("chlndt").isNull());
        QCOMPARE(bank.value("nilchln").toString(), QStringLiteral("N"));
        const Row entry = rowOf(QStringLiteral("RChallan"), QStringLiteral("9"));
        QCOMPARE(entry.value("paidby").toString(), QStringLiteral("Y"));
        QCOMPARE(entry.value("tvoucher").toString(), QStringLiteral("00123"));
        QVERIFY(entry.value("challan").isNull());
        QCOMPARE(entry.value("bsrcode").toString(), QStringLiteral("0510308"));
        QCOMPARE(entry.value("chlndt").toString(), QStringLiteral("2012-06-15"));
        const Row stub = rowOf(QStringLiteral("Challan"), QStringLiteral("9"));
        QVERIFY(stub.value("tdsamt").isNull());
    }

    // A refused row, a cell its field cannot take or a statement that takes no added challans: nothing is stored.
    // A cell that holds no value (NaN or an infinity, a formula whose result was never saved) is refused in every
    // column the import reads, the end marker and column Q included, naming the column and the cell as written.
    void aRefusedRowStoresNothing_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("badRow"); // sheet row of the bad data row; 0: none
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("cell"); // see test::cellOf
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("check");
        QTest::newRow("third row fails a check")
            << 2012 << 4 << 13 << QVariant("300") << "Minor Head can be 200 or 400 " << true;
        QTest::newRow("no number in the TDS column")
            << 2012 << 3 << 2 << QVariant("1,00") << "column B: \"1,00\" is not a number." << false;
        QTest::newRow("no date") << 2012 << 2 << 12 << QVariant("31/02/2012")
                                 << "column L: \"31/02/2012\" is not a date (dd/mm/yyyy)." << false;
        QTest::newRow("statement of 2013-14")
            << 2013 << 2 << 0 << QVariant()
            << "Addition of new Challans in Correction Statement(s) has been discontinued." << false;
        QTest::newRow("beyond an amount, quoted as written")
            << 2012 << 3 << 2 << QVariant(1e308) << "column B: \"1E+308\" is beyond what an amount holds." << false;
        const QList<test::NoValueCell> unreadable = test::noValueCells();
        const struct
        {
            const char *name;
            int column;
        } columns[]
            = { { "marker", 1 }, { "amount", 2 },     { "book entry", 9 },   { "BSR code", 10 }, { "voucher", 11 },
                { "date", 12 },  { "allocated", 14 }, { "nil challan", 16 }, { "column Q", 17 } };
        for (const auto &c : columns) {
            for (const auto &u : unreadable)
                QTest::addRow("%s in the %s column", u.name, c.name)
                    << 2012 << 3 << c.column << u.cell
                    << QStringLiteral("column %1: %2.").arg(imports::columnLetters(c.column), u.why) << false;
        }
    }
    void aRefusedRowStoresNothing()
    {
        QFETCH(int, year);
        QFETCH(int, badRow);
        QFETCH(int, column);
        QFETCH(QVariant, cell);
        QFETCH(QString, reason);
        QFETCH(bool, check);
        openWithSevenChallans(year);
        const QString before = test::dumpDatabase(gDb);
        QList<SheetRow> rows { bankChallan(), bankChallan(), bankChallan() };
        if (column > 0)
            rows[badRow - 2][column] = test::cellOf(cell);
        const auto b = book(rows);
        const Run run = importRows(b->sheet(0), year);
        QCOMPARE(run.result.outcome, imports::ImportResult::Outcome::Refused);
        QCOMPARE(run.result.refusedRows, QList<int> { badRow });
        QCOMPARE(run.result.reason, reason);
        QCOMPARE(run.failedCheck.has_value(), check);
        QCOMPARE(test::dumpDatabase(gDb), before);
    }

    // Challan serials are 16-bit: two rows after challan 32765 take 32766 and 32767; after 32766 the second row
    // would take 32768, and the sheet is refused.
    void serialsUpTo32767_data()
    {
        QTest::addColumn<QString>("highest");
        QTest::addColumn<bool>("imported");
        QTest::newRow("up to 32767") << "32765" << true;
        QTest::newRow("past 32767") << "32766" << false;
    }
    void serialsUpTo32767()
    {
        QFETCH(QString, highest);
        QFETCH(bool, imported);
        openStatement(QStringLiteral("26Q"), 2012, 1, QStringLiteral("S"));
        addChallan(highest);
        const QString before = test::dumpDatabase(gDb);
        const auto b = book({ bankChallan(), bankChallan() });
        const Run run = importRows(b->sheet(0), 2012);
        QCOMPARE(run.result.imported(), imported);
        if (imported) {
            QCOMPARE(rowOf(QStringLiteral("RChallan"), QStringLiteral("32767")).value("zezamode").toString(),
                     QStringLiteral("A"));
        } else {
            QCOMPARE(run.result.refusedRows, QList<int> { 3 });
            QCOMPARE(run.result.reason,
                     QStringLiteral("the challan would take serial 32768; challans are numbered up to 32767."));
            QCOMPARE(test::dumpDatabase(gDb), before);
        }
    }

    // The window as a user meets it: Import before Browse, Browse offering the first sheet, the import's message,
    // and a refused workbook that leaves the window ready for another try.
    void windowImportsTheChosenSheet()
    {
        openWithSevenChallans();
        const QString good = m_dir.filePath(QStringLiteral("challans.xlsx"));
        QCOMPARE(writeWorkbook(good, { bankChallan(), bookEntry() }), QString());
        SheetRow bad = bankChallan();
        bad[16] = textCell("N");
        bad[9] = textCell("y");
        const QString refused = m_dir.filePath(QStringLiteral("refused.xlsx"));
        QCOMPARE(writeWorkbook(refused, { bankChallan(), bad }), QString());

        frmImport window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *lblWait = child<QLabel>(&window, "lblWait");
        auto *btnImport = child<QPushButton>(&window, "btnImport");
        QVERIFY(!lblWait->isVisible());

        test::expectBox({ "Invalid Sheet Name", ui::Ok, ui::Critical, "Challan Import" });
        QTest::mouseClick(btnImport, Qt::LeftButton);
        AMD_VERIFY_BOXES();

        ui::testing::setNextFileName(good);
        QTest::mouseClick(child<QPushButton>(&window, "btnBrowse"), Qt::LeftButton);
        ui::testing::takeShown();
        auto *sheets = child<QComboBox>(&window, "cmbSheet");
        QCOMPARE(sheets->count(), 2);
        QCOMPARE(sheets->itemText(0), QString());
        QCOMPARE(sheets->itemText(1), QStringLiteral("Challan_Addition"));
        QCOMPARE(child<QLineEdit>(&window, "txtFileName")->text(), good);
        sheets->setCurrentIndex(1);
        QVERIFY(test::savePicture(&window, QStringLiteral("challan-import-chosen")));

        test::expectBox({ "2 - Records has been successfully imported. ", ui::Ok, ui::Information, "Narvelo" });
        QTest::mouseClick(btnImport, Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(periods(QStringLiteral("RChallan")), QStringList({ "8", "9" }));
        QVERIFY(!lblWait->isVisible());
        QVERIFY(btnImport->isEnabled());

        child<QLineEdit>(&window, "txtFileName")->setText(refused);
        test::expectBox({ "Row 3 of sheet \"Challan_Addition\": Book Entry can be Y or N\r\nNothing was imported.",
                          ui::Ok, ui::Information, "Amendara" });
        QTest::mouseClick(btnImport, Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(periods(QStringLiteral("RChallan")), QStringList({ "8", "9" }));
        QVERIFY(!lblWait->isVisible());
        QVERIFY(btnImport->isEnabled());
        QVERIFY(test::savePicture(&window, QStringLiteral("challan-import-after-refusal")));

        QTest::keyClick(&window, Qt::Key_Escape); // Esc leaves, as Exit
        QVERIFY(!window.isVisible());
    }

    // The challan screen's hidden "&Import" opens the window; the challans imported meanwhile show in its list.
    void challanScreenListsTheImportedChallans()
    {
        openWithSevenChallans();
        const QString path = m_dir.filePath(QStringLiteral("one.xlsx"));
        QCOMPARE(writeWorkbook(path, { bankChallan() }), QString());
        auto screen = showScreen();
        auto *cmdImport = child<QPushButton>(screen.get(), "cmdImport");
        QVERIFY(!cmdImport->isVisible()); // nothing shows it
        QCOMPARE(list(screen.get())->topLevelItemCount(), 7);

        bool driven = false;
        QTimer::singleShot(0, [&] {
            auto *window = qobject_cast<frmImport *>(activeModal());
            QVERIFY(window);
            ui::testing::setNextFileName(path);
            QTest::mouseClick(child<QPushButton>(window, "btnBrowse"), Qt::LeftButton);
            ui::testing::takeShown();
            child<QComboBox>(window, "cmbSheet")->setCurrentIndex(1);
            test::expectBox(QStringLiteral("1 - Records has been successfully imported. "));
            QTest::mouseClick(child<QPushButton>(window, "btnImport"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(window, "btnImportExit"), Qt::LeftButton);
            driven = true;
        });
        QMetaObject::invokeMethod(screen.get(), "cmdImport_Click");
        QVERIFY(driven);
        AMD_VERIFY_BOXES();
        QCOMPARE(list(screen.get())->topLevelItemCount(), 8);
        QVERIFY(listTexts(screen.get(), 0).contains(QStringLiteral("8")));
        QVERIFY(test::savePicture(screen.get(), QStringLiteral("challan-screen-after-import")));
        screen->close();
    }
};

AMENDARA_TEST(TestChallanImport)
#include "tst_challanimport.moc"
