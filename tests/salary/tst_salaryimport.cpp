// The salary workbook import: the sheet list Browse offers, the actions of column A, line and record numbers
// that follow the table's highest ones (an empty table from the floor), the 96-column map on statements of
// 2013-14, 2016-17, 2018-19 and 2023-24 stored as the screen stores the same record, a value for a field the
// statement's year lacks refused, the screen's record check on every added record, and the delete rows.

#include "import/importrun.h"
#include "main/fieldregistry.h"
#include "main/settings.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "salary/frmImportSalaryDetails.h"
#include "salary/salaryedit.h"
#include "salary/salaryimport.h"
#include "salaryfixture.h"
#include "salaryui.h"
#include "seams.h"
#include "sheetcells.h"
#include "testmain.h"
#include "workbook/workbook.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

#include <limits>

using namespace amendara;
using namespace salarytest;
using amendara::test::expectBox;
using salary::Layout;
using salary::Snapshot;
using test::numberCell;
using test::SheetRow;
using test::textCell;
using workbook::Cell;
namespace ui = platform::ui;

namespace {

std::unique_ptr<workbook::Workbook> book(const QList<SheetRow> &rows)
{
    return test::bookOf(salary::kSalarySheet, rows);
}

// The boxes of a record that passes the check of the year's layout: the reference record with the year's
// employment dates (and its standard deduction where 2018-19 caps it lower).
Snapshot boxesOfYear(int year)
{
    Snapshot b = validBoxes(salary::layoutForYear(year));
    b.insert(QStringLiteral("mskFromDate"), QStringLiteral("01/04/%1").arg(year));
    b.insert(QStringLiteral("mskToDate"), QStringLiteral("31/03/%1").arg(year + 1));
    if (year < 2018) {
        // Before 2018-19 the ceiling of 80C with 80CCC and 80CCD is 100000; the chapter VI-A total stays the same.
        b.insert(QStringLiteral("txt80c"), QStringLiteral("100000"));
        b.insert(QStringLiteral("txtOtherAmt"), QStringLiteral("50000"));
    }
    if (year == 2018) {
        b.insert(QStringLiteral("txtStdDed"), QStringLiteral("40000"));
        b.insert(QStringLiteral("txtIncomeChargable"), QStringLiteral("857500"));
        b.insert(QStringLiteral("txtGrossTotIn"), QStringLiteral("857500"));
        b.insert(QStringLiteral("txtTotTaxIncome"), QStringLiteral("707500"));
    }
    return b;
}

// An add row holding the boxes' texts in the columns the map binds to their fields.
SheetRow addRow(const Snapshot &boxes, const QString &action = QStringLiteral("Add"))
{
    SheetRow row { { 1, textCell(action) } };
    const StatementKind kind = salary::statementContext().kind();
    for (const imports::CellBinding &binding : salary::salarySheetBindings()) {
        const fields::Field *f = fields::findField(fields::Table::Salary, QLatin1StringView(binding.key), kind);
        if (f && f->correctedControl && boxes.contains(QLatin1String(f->correctedControl)))
            row.insert(binding.column, textCell(boxes.value(QLatin1String(f->correctedControl))));
    }
    return row;
}

SheetRow actionRow(const QString &action, const Cell &recordNumber = Cell())
{
    return { { 1, textCell(action) }, { 2, recordNumber } };
}

struct Run
{
    imports::ImportResult result;
    std::optional<salary::Finding> failedCheck;
};

Run importRows(const workbook::Sheet &sheet, qint64 floor = 0)
{
    Run run;
    const salary::Context context = salary::statementContext();
    // The test databases are not keyed.
    run.result = imports::runImport({ gDb.path(), QString(), StatementKind::fromSettings() },
                                    [&](imports::ImportSession &session) {
                                        salary::importSalaryRows(session, sheet, context, floor, &run.failedCheck);
                                    });
    return run;
}

// A value as the statement database holds it.
QVariant stored(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<platform::Currency>())
        return qlonglong(value.value<platform::Currency>().raw());
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value;
}

} // namespace

class TestSalaryImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        ui::testing::enable();
        platform::clock::setNow(QDateTime(QDate(2024, 7, 5), QTime(10, 0)));
    }
    void init() { ui::testing::reset(); }
    void cleanup() { AMD_VERIFY_BOXES(); }
    void cleanupTestCase() { platform::clock::reset(); }

    void sheetListOffersTheSalarySheetsAndTheFirst_data()
    {
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("accepted"); // the entry the import takes, "" for none
        QTest::newRow("first sheet Salary_Corrected")
            << QStringList { "Salary_Corrected", "Notes" } << QStringList { "", "Salary_Corrected", "Salary_Corrected" }
            << "Salary_Corrected";
        QTest::newRow("another case, not first")
            << QStringList { "Notes", "salary_corrected" } << QStringList { "", "Notes" } << "";
        QTest::newRow("another case, first") << QStringList { "salary_corrected", "Notes" }
                                             << QStringList { "", "salary_corrected" } << "salary_corrected";
        QTest::newRow("second sheet") << QStringList { "Notes", "Salary_Corrected" }
                                      << QStringList { "", "Salary_Corrected", "Notes" } << "Salary_Corrected";
    }
    void sheetListOffersTheSalarySheetsAndTheFirst()
    {
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, offered);
        QFETCH(QString, accepted);
        workbook::Workbook b;
        for (const QString &name : sheets)
            b.addSheet(name);
        b.setActiveSheetIndex(int(sheets.size()) - 1); // the rows never come from the active sheet for that
        QCOMPARE(salary::offeredSheets(b), offered);
        const workbook::Sheet *taken = nullptr;
        for (const QString &entry : offered) {
            if (const workbook::Sheet *sheet = salary::salarySheet(b, entry))
                taken = sheet;
        }
        QCOMPARE(taken ? taken->name() : QString(), accepted);
    }

    void actionsOfColumnA_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("action");
        const int add = int(salary::Action::Add), del = int(salary::Action::Delete),
                  pan = int(salary::Action::PanUpdate), none = int(salary::Action::None);
        for (auto [text, action] : { std::pair { "Add", add },
                                     { "A", add },
                                     { "Delete", del },
                                     { "D", del },
                                     { "PAN_Update", pan },
                                     { "add", none },
                                     { "ADD", none },
                                     { "Add ", none },
                                     { "P", none },
                                     { "", none } })
            QTest::addRow("%s", text) << QString::fromLatin1(text) << action;
    }
    void actionsOfColumnA()
    {
        QFETCH(QString, text);
        QFETCH(int, action);
        QCOMPARE(int(salary::actionOf(text)), action);
    }

    // Add rows take the line and record numbers after the table's highest, in sheet order; delete rows mark the
    // records they name; PAN_Update and unknown actions change nothing and are listed; nothing after the first row
    // without an action is read.
    void actionsAndNumbering()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(38, 5, QVariant());
        insertSalary(39, 6, QStringLiteral("F"));
        insertSalary(40, 12, QVariant());
        const Snapshot boxes = boxesOfYear(2023);
        const auto b = book({ addRow(boxes), addRow(boxes, QStringLiteral("A")),
                              actionRow(QStringLiteral("Delete"), numberCell(5)),
                              actionRow(QStringLiteral("D"), textCell(QStringLiteral("12"))),
                              actionRow(QStringLiteral("PAN_Update")), addRow(boxes, QStringLiteral("add")),
                              actionRow(QStringLiteral("P")), actionRow(QString()), addRow(boxes) });
        const Run run = importRows(b->sheet(0));
        QVERIFY2(run.result.imported(), qPrintable(run.result.failureText()));
        QCOMPARE(run.result.storedRows, 2);
        QCOMPARE(run.result.skippedRows, QList<int>({ 6, 7, 8 }));
        QCOMPARE(value(QStringLiteral("SELECT group_concat(LineNo || ':' || SalRecNo || ':' || Mode, ' ') FROM "
                                      "(SELECT * FROM Salary WHERE Mode = 'A' ORDER BY rowid)"))
                     .toString(),
                 QStringLiteral("41:13:A 42:14:A"));
        QCOMPARE(salaryRow(5).value("mode").toString(), QStringLiteral("D"));
        QCOMPARE(salaryRow(12).value("mode").toString(), QStringLiteral("D"));
        QCOMPARE(salaryRow(6).value("mode").toString(), QStringLiteral("F"));
        QCOMPARE(value(QStringLiteral("SELECT count(*) FROM Salary")).toInt(), 5);
    }

    // A record number is a whole number however the cell holds it: 2, 2.0 and 1e3 name records 2, 2 and 1000.
    void recordNumbersAreWhole_data()
    {
        QTest::addColumn<QVariant>("cell"); // see test::cellOf
        QTest::addColumn<qint64>("marked");
        QTest::newRow("2") << QVariant(2.0) << qint64(2);
        QTest::newRow("2.0 as text") << QVariant("2.0") << qint64(2);
        QTest::newRow("1e3 as text") << QVariant("1e3") << qint64(1000);
        QTest::newRow("1e3 as a number") << QVariant(1e3) << qint64(1000);
    }
    void recordNumbersAreWhole()
    {
        QFETCH(QVariant, cell);
        QFETCH(qint64, marked);
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(1, 2, QVariant());
        insertSalary(2, 1000, QVariant());
        const auto b = book({ actionRow(QStringLiteral("Delete"), test::cellOf(cell)) });
        const Run run = importRows(b->sheet(0));
        QVERIFY2(run.result.imported(), qPrintable(run.result.failureText()));
        QCOMPARE(value(QStringLiteral("SELECT group_concat(SalRecNo, ' ') FROM Salary WHERE Mode = 'D'")).toString(),
                 QString::number(marked));
    }

    // Line and record numbers are 32-bit: an added record may take 2,147,483,647 but not pass it; a sheet whose
    // record would is refused whole.
    void numbersUpTo2147483647_data()
    {
        QTest::addColumn<qint64>("lineNo"); // of the record there
        QTest::addColumn<qint64>("salRecNo");
        QTest::addColumn<QString>("reason"); // none: imported
        QTest::newRow("the last record number") << qint64(5) << qint64(2147483646) << QString();
        QTest::newRow("past the last record number")
            << qint64(5) << qint64(2147483647)
            << "the salary record would take record number 2147483648; records are numbered up to 2147483647.";
        QTest::newRow("past the last line number")
            << qint64(2147483647) << qint64(5)
            << "the salary record would take line number 2147483648; records are numbered up to 2147483647.";
    }
    void numbersUpTo2147483647()
    {
        QFETCH(qint64, lineNo);
        QFETCH(qint64, salRecNo);
        QFETCH(QString, reason);
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(lineNo, salRecNo, QVariant());
        const auto b = book({ addRow(boxesOfYear(2023)) });
        const Run run = importRows(b->sheet(0));
        if (reason.isEmpty()) {
            QVERIFY2(run.result.imported(), qPrintable(run.result.failureText()));
            QCOMPARE(salaryRow(2147483647).value("mode").toString(), QStringLiteral("A"));
        } else {
            QCOMPARE(run.result.refusedRows, QList<int> { 2 });
            QCOMPARE(run.result.reason, reason);
            QCOMPARE(value(QStringLiteral("SELECT count(*) FROM Salary")).toInt(), 1);
        }
    }

    // An empty table has no highest number: the first record takes line 1 and the record number 1, or the floor.
    void emptyTableNumbersFromTheFloor_data()
    {
        QTest::addColumn<qint64>("floor");
        QTest::addColumn<qint64>("first");
        QTest::newRow("no floor") << qint64(0) << qint64(1);
        QTest::newRow("floor 25") << qint64(25) << qint64(25);
    }
    void emptyTableNumbersFromTheFloor()
    {
        QFETCH(qint64, floor);
        QFETCH(qint64, first);
        openStatement(m_dir, QStringLiteral("2023-2024"));
        const Snapshot boxes = boxesOfYear(2023);
        const auto b = book({ addRow(boxes), addRow(boxes) });
        const Run run = importRows(b->sheet(0), floor);
        QVERIFY2(run.result.imported(), qPrintable(run.result.failureText()));
        QCOMPARE(value(QStringLiteral("SELECT group_concat(LineNo || ':' || SalRecNo, ' ') FROM "
                                      "(SELECT * FROM Salary ORDER BY rowid)"))
                     .toString(),
                 QStringLiteral("1:%1 2:%2").arg(first).arg(first + 1));
    }

    // The map on the statements of each salary layout's years: the added record holds what the screen stores for
    // the same boxes, and the total exemption that no box shows; a zero in a column the year lacks is no value.
    void mapStoresWhatTheScreenStores_data()
    {
        QTest::addColumn<int>("year");
        for (int year : { 2013, 2016, 2018, 2023 })
            QTest::addRow("%d", year) << year;
    }
    void mapStoresWhatTheScreenStores()
    {
        QFETCH(int, year);
        openStatement(m_dir, QStringLiteral("%1-%2").arg(year).arg(year + 1));
        const salary::Context context = salary::statementContext();
        const Layout layout = salary::layoutForYear(year);
        const Snapshot boxes = boxesOfYear(year);
        SheetRow row = addRow(boxes);
        row.insert(24, numberCell(year >= 2018 ? 2500 : 0)); // X: total exemption
        row.insert(96, numberCell(0)); // CR: other special allowance, from 2023-24
        const auto b = book({ row });
        const Run run = importRows(b->sheet(0));
        QVERIFY2(run.result.imported(), qPrintable(run.result.failureText()));

        // The workbook carries no regime: the record shows the regime box as a record stored without one does.
        Snapshot shown = boxes;
        if (shown.contains(QStringLiteral("cmbNewTaxRegime")))
            shown.insert(QStringLiteral("cmbNewTaxRegime"), salary::regimeToScreen(QVariant()));
        const CorrectionRecord typed = salary::correctionFromBoxes(shown, layout, context);
        const Row added = salaryRow(1);
        QCOMPARE(added.value("mode").toString(), QStringLiteral("A"));
        for (const QString &key : typed.correctedKeys()) {
            const QByteArray k = key.toLatin1();
            QCOMPARE(added.value(key.toLower()), stored(typed.corrected(QLatin1StringView(k))));
        }
        if (year >= 2018)
            QCOMPARE(added.value("totamtofexemption"), amt("2500"));
        QVERIFY(added.value("empfromdate").isValid());
        QVERIFY(added.value("superannuationcontributionfrom").isNull());
    }

    // Nothing is stored when a row is refused: a value for a field the statement's year lacks, a record the
    // screen's check refuses (an add row without its employment date among them), a text longer than its field
    // takes, and the delete rows the screen could not carry out.
    void aRefusedRowStoresNothing_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("column"); // of an add row; -1: column B of a delete row, 0: column A
        QTest::addColumn<QVariant>("cell"); // see test::cellOf
        QTest::addColumn<QString>("reason");
        const auto text = [](const QString &t) { return QVariant(t); };
        QTest::newRow("2018 column on 2016-17")
            << 2016 << 9 << text("900000") << "column I (GrossSalaryA) has no place in a statement of 2016-2017.";
        QTest::newRow("landlord on 2013-14")
            << 2013 << 78 << text("ABCPL1234L") << "column BZ (LandLordPAN1) has no place in a statement of 2013-2014.";
        QTest::newRow("2023 column on 2018-19")
            << 2018 << 96 << text("100") << "column CR (OtherSplAllowance) has no place in a statement of 2018-2019.";
        QTest::newRow("no employment date") << 2023 << 7 << text("") << "Please Enter the Date !";
        QTest::newRow("date before the year") << 2023 << 7 << text("31/03/2023") << "Invalid Date";
        QTest::newRow("PAN") << 2023 << 3 << text("ABCDE1234F") << "Invalid PAN";
        QTest::newRow("amount") << 2023 << 16 << text("2,50") << "column P: \"2,50\" is not a number.";
        QTest::newRow("long name") << 2023 << 5 << text(QString(80, QLatin1Char('N')))
                                   << "column E holds 80 characters; it takes at most 75.";
        QTest::newRow("delete of no number") << 2023 << -1 << text("five") << "column B: \"five\" is not a number.";
        // Read by the rule of every number column: 7 typed into a date cell names no record 7, nor does -7.
        QTest::newRow("delete of a record in a date cell") << 2023 << -1 << QVariant::fromValue(test::serialDateCell(7))
                                                           << "column B: \"07/01/1900\" is not a number.";
        QTest::newRow("delete of record -7")
            << 2023 << -1 << QVariant(-7.0) << "column B: \"-7\" is negative; the column takes no number below 0.";
        QTest::newRow("delete of record 0")
            << 2023 << -1 << QVariant(0.0) << "column B: \"0\" is not the record number of a salary record.";
        QTest::newRow("delete of an added record")
            << 2023 << -1 << text("14")
            << "salary record 14 was added in this correction; it can be removed on the salary screen, not marked "
               "deleted.";
        QTest::newRow("delete of a record reported in Form 26A")
            << 2023 << -1 << text("7") << "Salary details cannot be deleted.";
        // The record number is a whole number: a fraction the sheet shows is refused, not rounded to a record.
        for (const QVariant &fraction : { QVariant(1.5), QVariant(2.5), text("2.5"), QVariant(6.99999999999999) })
            QTest::addRow("delete of record %s", qPrintable(test::cellOf(fraction).asWritten()))
                << 2023 << -1 << fraction
                << QStringLiteral("column B: \"%1\" is not a whole number.").arg(test::cellOf(fraction).asWritten());
        // A cell that holds no value is refused in every column the import reads, naming the cell as written.
        const QList<test::NoValueCell> unreadable = test::noValueCells();
        const struct
        {
            const char *name;
            int column;
        } columns[] = { { "action", 0 },   { "record number", -1 }, { "PAN", 3 },          { "name", 5 },
                        { "category", 6 }, { "employed from", 7 },  { "gross salary", 9 }, { "professional tax", 16 } };
        for (const auto &c : columns) {
            for (const auto &u : unreadable)
                QTest::addRow("%s in the %s column", u.name, c.name)
                    << 2023 << c.column << u.cell
                    << QStringLiteral("column %1: %2.")
                           .arg(imports::columnLetters(c.column > 0        ? c.column
                                                           : c.column == 0 ? 1
                                                                           : 2),
                                u.why);
        }
    }
    void aRefusedRowStoresNothing()
    {
        QFETCH(int, year);
        QFETCH(int, column);
        QFETCH(QVariant, cell);
        QFETCH(QString, reason);
        openStatement(m_dir, QStringLiteral("%1-%2").arg(year).arg(year + 1));
        insertSalary(1, 7, QVariant(), { { QStringLiteral("EmpPan"), QStringLiteral("ABCPF7777F") } });
        insertSalary(2, 14, QStringLiteral("A"));
        insertRow(QStringLiteral("Tran"),
                  { { QStringLiteral("Period"), QStringLiteral("1") },
                    { QStringLiteral("Pan"), QStringLiteral("abcpf7777f") },
                    { QStringLiteral("UpdMode"), QStringLiteral("F") } });
        const QVariant before = value(QStringLiteral("SELECT group_concat(SalRecNo || ':' || ifnull(Mode, '')) FROM "
                                                     "Salary"));
        SheetRow row = addRow(boxesOfYear(year));
        if (column > 0)
            row.insert(column, test::cellOf(cell));
        else if (column == 0)
            row.insert(1, test::cellOf(cell));
        else
            row = actionRow(QStringLiteral("Delete"), test::cellOf(cell));
        const auto b = book({ addRow(boxesOfYear(year)), row });
        const Run run = importRows(b->sheet(0));
        QCOMPARE(run.result.outcome, imports::ImportResult::Outcome::Refused);
        QCOMPARE(run.result.refusedRows, QList<int> { 3 });
        QCOMPARE(run.result.reason, reason);
        QCOMPARE(value(QStringLiteral("SELECT group_concat(SalRecNo || ':' || ifnull(Mode, '')) FROM Salary")), before);
    }

    // A delete row for a record that is not there changes nothing and is listed; one for a record marked deleted
    // already (a rerun) changes nothing.
    void deleteRowsThatChangeNothing()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(1, 3, QStringLiteral("D"));
        const auto b
            = book({ actionRow(QStringLiteral("D"), numberCell(3)), actionRow(QStringLiteral("D"), numberCell(9)) });
        const Run run = importRows(b->sheet(0));
        QVERIFY2(run.result.imported(), qPrintable(run.result.failureText()));
        QCOMPARE(run.result.storedRows, 0);
        QCOMPARE(run.result.skippedRows, QList<int> { 3 });
        QCOMPARE(salaryRow(3).value("mode").toString(), QStringLiteral("D"));
    }

    // A delete row whose record number is a formula an .xls writer (xlwt) saved without working it out is refused
    // for that, not as an empty record number.
    void deleteRowOfAFormulaNeverWorkedOut()
    {
        openStatement(m_dir, QStringLiteral("2023-2024"));
        insertSalary(1, 2, QVariant());
        const QString path = m_dir.filePath(QStringLiteral("delete.xls"));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     { QStringLiteral("-c"),
                       QStringLiteral("import sys, xlwt\n"
                                      "book = xlwt.Workbook()\n"
                                      "sheet = book.add_sheet(sys.argv[2])\n"
                                      "sheet.write(0, 0, 'Action')\n"
                                      "sheet.write(1, 0, 'Delete')\n"
                                      "sheet.write(1, 1, xlwt.Formula('1+1'))\n"
                                      "book.save(sys.argv[1])\n"),
                       path, salary::kSalarySheet });
        QVERIFY2(python.waitForFinished(60000) && python.exitCode() == 0, python.readAllStandardError().constData());
        workbook::setXlsReaderProgram(qEnvironmentVariable("AMENDARA_BINARY_DIR")
                                      + QStringLiteral("/src/app/amendara-xlsread"));
        QString error;
        const std::unique_ptr<workbook::Workbook> b = workbook::Workbook::open(path, &error);
        QVERIFY2(b, qPrintable(error));
        const Run run = importRows(b->sheet(0));
        QCOMPARE(run.result.outcome, imports::ImportResult::Outcome::Refused);
        QCOMPARE(run.result.refusedRows, QList<int> { 2 });
        QCOMPARE(run.result.reason,
                 QStringLiteral("column B: it holds a formula whose result was never saved: open the workbook in a "
                                "spreadsheet program and save it there as .xlsx first."));
        QCOMPARE(salaryRow(2).value("mode").toString(), QString());
    }

    // The window as it opens: nothing waits, no sheet is chosen so Import refuses, and View Template File opens
    // the template of the program folder once the user says so.
    void windowOpensReady()
    {
        platform::shell::testing::enable();
        platform::shell::testing::reset();
        frmImportSalaryDetails window;
        window.show();
        QVERIFY(!child<QLabel>(&window, "lblWait")->isVisible());
        QVERIFY(button(&window, "btnImportSalary")->isEnabled());
        expectBox({ "Invalid Sheet Name", ui::Ok, ui::Critical, "Challan Import" });
        QTest::mouseClick(button(&window, "btnImportSalary"), Qt::LeftButton);
        AMD_VERIFY_BOXES();

        expectBox({ "Do you wish to view the Excel Template ", ui::No, ui::Question, QString() });
        QTest::mouseClick(button(&window, "Command1"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QVERIFY(platform::shell::testing::calls().isEmpty());
        expectBox({ "Do you wish to view the Excel Template ", ui::Yes, ui::Question, QString() });
        QTest::mouseClick(button(&window, "Command1"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(platform::shell::testing::calls().size(), 1);
        QCOMPARE(platform::shell::testing::calls().first().target,
                 platform::ProgramFolder::file(QStringLiteral("SalaryImportDataFinalTemplate.xls")));

        // Exit leaves by the button, which brings the salary screen back; the close box does not.
        QTest::mouseClick(button(&window, "btnImportExitSalary"), Qt::LeftButton);
        QVERIFY(window.leftByExit());
        window.show();
        QVERIFY(!window.leftByExit());
        window.close();
        QVERIFY(!window.leftByExit());
        platform::shell::testing::disable();
    }
};

AMENDARA_TEST(TestSalaryImport)
#include "tst_salaryimport.moc"
