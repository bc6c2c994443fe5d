// The workbook import of the deductee screen of statements up to 2009-10: the right click and access code that
// reveal it, the checks of a workbook as a whole in their order, the columns chosen by their headers' codes and
// names by form, the record check that refuses a row (and with it the workbook), the consecutive serials, and
// the screen driven as a user does it until it closes.

#include "deductee/edit/olderdeducteeimport.h"
#include "deducteefixture.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/clock.h"
#include "platform/db/database.h"
#include "platform/programfolder.h"
#include "seams.h"
#include "sheetcells.h"
#include "testmain.h"
#include "testworkbook.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <limits>

using namespace amendara;
using namespace deducteetest;
namespace ui = platform::ui;

namespace {

constexpr qint64 Rs = 10000;

using Cells = QMap<QString, QVariant>; // by column letters; a QString is text, a double a number, a QDate a date

int columnNumber(const QString &letters)
{
    int n = 0;
    for (QChar c : letters)
        n = n * 26 + (c.unicode() - u'A' + 1);
    return n;
}

struct SheetSpec
{
    QString name;
    QList<Cells> rows; // from row 1
};

// A workbook of `sheets`, saved on sheet `active`.
QString makeWorkbook(const QString &dir, const QList<SheetSpec> &sheets, int active = 0)
{
    static int serial = 0;
    const QString path = dir + QStringLiteral("/older%1.xlsx").arg(++serial);
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_format *dates = workbook_add_format(book);
    format_set_num_format(dates, "dd/mm/yyyy");
    for (int s = 0; s < sheets.size(); ++s) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, sheets[s].name.toUtf8().constData());
        for (int r = 0; r < sheets[s].rows.size(); ++r) {
            for (auto it = sheets[s].rows[r].cbegin(); it != sheets[s].rows[r].cend(); ++it)
                writeCell(sheet, r + 1, columnNumber(it.key()), it.value(), dates);
        }
        if (s == active)
            worksheet_activate(sheet);
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("the test workbook could not be written");
    return path;
}

// The headers of the deductee sheet of Forms 26Q and 27Q (A1 ends with the form's code), with column O the
// total tax deposited; column S "Gross" (the value of purchase).
Cells headers26Q()
{
    return { { "A", "Deductee Sr. No. (414)" },
             { "B", "Challan Sr. No." },
             { "C", "Deductee Code (415)" },
             { "D", "PAN of the Deductee (416)" },
             { "E", "Name of the Deductee (417)" },
             { "F", "Date of Payment (418)" },
             { "G", "Amount Paid (419)" },
             { "H", "Paid by Book Entry (420)" },
             { "I", "TDS (421)" },
             { "J", "Surcharge (422)" },
             { "K", "Education Cess (423)" },
             { "L", "Total Tax Deducted (424)" },
             { "M", "PAN Ref" },
             { "N", "Rate of Deduction (427)" },
             { "O", "Total Tax Deposited (425)" },
             { "P", "Date of Deduction (426)" },
             { "Q", "Reason for Non-Deduction (428)" },
             { "R", "Remarks" },
             { "S", "Gross" },
             { "T", "TDS after the last scanned column (421)" } };
}

// Form 24Q: the employee's serial in C, no code or book entry; column S is past the scanned ones.
Cells headers24Q()
{
    return { { "A", "Employee Sr. No. (313)" },
             { "B", "Challan" },
             { "C", "Employee Sr. No. (314)" },
             { "D", "PAN of the Employee (315)" },
             { "E", "Name of the Employee (316)" },
             { "F", "Date of Payment (317)" },
             { "G", "Amount Paid (318)" },
             { "H", "TDS (319)" },
             { "I", "Surcharge (320)" },
             { "J", "Education Cess (321)" },
             { "K", "Total Tax Deducted (322)" },
             { "L", "PAN Reference" },
             { "M", "Remarks" },
             { "N", "Remarks" },
             { "O", "Total Tax Deposited (323)" },
             { "P", "Date of Deduction (324)" },
             { "Q", "Reason (326)" },
             { "R", "Remarks" },
             { "S", "TDS after the last scanned column (319)" } };
}

// A deductee of 26Q paid 10/11/2009 and taxed a tenth of `amount` the next day, deposited as deducted.
Cells row26Q(const QString &pan, const QString &name, double amount)
{
    return { { "A", "1" },         { "B", "1" },  { "C", "2" },
             { "D", pan },         { "E", name }, { "F", QDate(2009, 11, 10) },
             { "G", amount },      { "H", "N" },  { "I", amount / 10 },
             { "L", amount / 10 }, { "N", 10.0 }, { "O", amount / 10 },
             { "P", "11/11/2009" } };
}

Cells row24Q(double employee, const QString &pan, const QString &name, double amount)
{
    return { { "A", "1" },
             { "C", employee },
             { "D", pan },
             { "E", name },
             { "F", QDate(2009, 11, 10) },
             { "G", amount },
             { "H", amount / 10 },
             { "O", amount / 10 },
             { "P", QDate(2009, 11, 11) } };
}

imports::ImportResult import(const QString &path, const QString &period = QStringLiteral("1"))
{
    const imports::ImportTarget target { gDb.path(), platform::ProgramFolder::databasePassword(),
                                         StatementKind::fromSettings() };
    const StatementKind kind = StatementKind::fromSettings();
    const deductee::ScreenTraits &traits = deductee::screenTraits(deductee::Generation::Older);
    const deductee::OlderImportLists lists { traits.correctedCodes(kind),
                                             { QStringLiteral("Y"), QStringLiteral("N") },
                                             traits.correctedRemarks(kind) };
    return imports::runImport(target, deductee::olderWorkbookImport(path, period, lists));
}

// "DDSrNo:Mode:name" of every revised row, in serial order.
QStringList revisedRows()
{
    QStringList out;
    platform::db::Statement st
        = gDb.prepare(QStringLiteral("SELECT DDSrNo, Mode, PartyName FROM RTran ORDER BY DDSrNo"));
    while (st.next())
        out << QStringLiteral("%1:%2:%3").arg(st.text(0), st.text(1), st.text(2));
    return out;
}

QString revised(qint64 serial, const QString &column)
{
    platform::db::Statement st = gDb.prepare(QStringLiteral("SELECT %1 FROM RTran WHERE DDSrNo = ?").arg(column));
    st.bind(1, serial);
    if (!st.next())
        return QStringLiteral("<no row>");
    return st.isNull(0) ? QStringLiteral("<null>") : st.text(0);
}

void click(QWidget *form, const char *button)
{
    QTest::mouseClick(child<QPushButton>(form, QLatin1String(button)), Qt::LeftButton);
}

// A right click on Add, the code typed, OK.
void reveal(QWidget *f, const QString &code = QStringLiteral("KoVenta"))
{
    QTest::mouseClick(child<QPushButton>(f, QStringLiteral("cmdAdd")), Qt::RightButton);
    QTest::keyClicks(child<QLineEdit>(f, QStringLiteral("txtPassword")), code);
    click(f, "cmdPassOK");
}

} // namespace

class TestOlderDeducteeImport : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { openStatement(); }
    void init()
    {
        ui::testing::reset();
        test::clearExpectedBoxes();
        olderStatement();
    }
    void cleanup()
    {
        platform::clock::reset();
        platform::ProgramFolder::setSetting(frmTrans::accessCodeSetting(), QVariant());
        AMD_VERIFY_BOXES();
    }
    void cleanupTestCase() { gDb.close(); }

    // The access code, trimmed and in its own letter case, shows "Read From Excel"; the shipped code gives way to
    // the program folder's setting. A refused code keeps the frame open with what was typed.
    void accessCode_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("shipped") << QString() << QStringLiteral("KoVenta") << true;
        QTest::newRow("surrounding blanks") << QString() << QStringLiteral("  KoVenta ") << true;
        QTest::newRow("other case") << QString() << QStringLiteral("koventa") << false;
        QTest::newRow("inner blank") << QString() << QStringLiteral("Ko Venta") << false;
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("own setting") << QStringLiteral("Other1") << QStringLiteral("Other1") << true;
        QTest::newRow("shipped after own setting") << QStringLiteral("Other1") << QStringLiteral("KoVenta") << false;
    }
    void accessCode()
    {
        QFETCH(QString, setting);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        if (!setting.isEmpty())
            platform::ProgramFolder::setSetting(frmTrans::accessCodeSetting(), setting);
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        QVERIFY(!shown(f, "cmdReadExcel"));
        QVERIFY(!shown(f, "fraPassword"));
        if (!accepted)
            test::expectBox({ QStringLiteral("Invalid Password! Please try again!"), ui::Ok, ui::NoIcon, QString() });
        reveal(f, typed);
        AMD_VERIFY_BOXES();
        QCOMPARE(shown(f, "cmdReadExcel"), accepted);
        QCOMPARE(shown(f, "fraPassword"), !accepted);
        QCOMPARE(text(f, "txtPassword"), accepted ? QString() : typed);
        QVERIFY(!shown(f, "fmSelectExcel"));
    }

    // Only the right button asks for the code; the left one's click is Add.
    void rightClickAsks()
    {
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        click(f, "cmdAdd");
        QVERIFY(!shown(f, "fraPassword"));
        QCOMPARE(child<QPushButton>(f, QStringLiteral("cmdAdd"))->text(), QStringLiteral("&Save"));
        click(f, "cmdModify"); // Cancel
        QTest::mouseClick(child<QPushButton>(f, QStringLiteral("cmdAdd")), Qt::RightButton);
        QVERIFY(shown(f, "fraPassword"));
        QCOMPARE(child<QPushButton>(f, QStringLiteral("cmdAdd"))->text(), QStringLiteral("&Add"));
        QCOMPARE(child<QLineEdit>(f, QStringLiteral("txtPassword"))->echoMode(), QLineEdit::Password);
        QVERIFY(test::savePicture(f, QStringLiteral("older-import-password")));
    }

    // The workbook as a whole: column O with what the challan's deductees deposit already against its deposit
    // (down to the last used row), then A1's code by form, then the sheet "Deductee"; each refusal stores nothing.
    void workbookChecks_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("a1");
        QTest::addColumn<QStringList>("sheetNames"); // the first is the active one, holding the rows
        QTest::addColumn<QList<double>>("amounts"); // rows of one tenth deposited
        QTest::addColumn<QVariant>("usedRowPastEnd"); // column O of a row after an empty column A (invalid: none)
        QTest::addColumn<qint64>("depositedAlready"); // by a submitted row of the challan
        QTest::addColumn<QString>("refusal"); // empty: imported

        const QString a1 = QStringLiteral("Deductee Sr. No. (414)");
        const QStringList named { QStringLiteral("Deductee") };
        QTest::newRow("column O equal to the deposit")
            << "26Q" << a1 << named << QList<double> { 6000, 4000 } << QVariant() << qint64(0) << QString();
        QTest::newRow("one paisa more") << "26Q" << a1 << named << QList<double> { 6000, 4000.1 } << QVariant()
                                        << qint64(0) << deductee::kOverChallanAmount;
        QTest::newRow("with the deductees' deposit")
            << "26Q" << a1 << named << QList<double> { 6000 } << QVariant() << qint64(400) << QString();
        QTest::newRow("with the deductees' deposit, a paisa more")
            << "26Q" << a1 << named << QList<double> { 6000.1 } << QVariant() << qint64(400)
            << deductee::kOverChallanAmount;
        QTest::newRow("column O past the rows") << "26Q" << a1 << named << QList<double> { 6000 } << QVariant(400.01)
                                                << qint64(0) << deductee::kOverChallanAmount;
        // Column O adds up its cells by the rule of every amount column: a text that is a number is that number.
        QTest::newRow("column O past the rows, written as text")
            << "26Q" << a1 << named << QList<double> { 6000 } << QVariant(" 400.01 ") << qint64(0)
            << deductee::kOverChallanAmount;
        QTest::newRow("column O past the rows, written as text, within")
            << "26Q" << a1 << named << QList<double> { 6000 } << QVariant(" 400 ") << qint64(0) << QString();
        QTest::newRow("amount before form and sheet")
            << "26Q" << QStringLiteral("(313)") << QStringList { QStringLiteral("Sheet1") } << QList<double> { 10001 }
            << QVariant() << qint64(0) << deductee::kOverChallanAmount;
        QTest::newRow("24Q code on 26Q") << "26Q" << QStringLiteral("Employee (313)") << named << QList<double> { 100 }
                                         << QVariant() << qint64(0) << deductee::kWrongFormSheet;
        QTest::newRow("26Q code on 24Q") << "24Q" << a1 << named << QList<double> { 100 } << QVariant() << qint64(0)
                                         << deductee::kWrongFormSheet;
        QTest::newRow("form before sheet")
            << "27Q" << QStringLiteral("(415)") << QStringList { QStringLiteral("Sheet1") } << QList<double> { 100 }
            << QVariant() << qint64(0) << deductee::kWrongFormSheet;
        QTest::newRow("sheet in other case")
            << "26Q" << a1 << QStringList { QStringLiteral("deductee") } << QList<double> { 100 } << QVariant()
            << qint64(0) << deductee::kNoDeducteeSheet;
        QTest::newRow("headers from a sheet not active")
            << "26Q" << a1 << QStringList { QStringLiteral("Data"), QStringLiteral("Deductee") }
            << QList<double> { 100 } << QVariant() << qint64(0) << QString();
    }
    void workbookChecks()
    {
        QFETCH(QString, form);
        QFETCH(QString, a1);
        QFETCH(QStringList, sheetNames);
        QFETCH(QList<double>, amounts);
        QFETCH(QVariant, usedRowPastEnd);
        QFETCH(qint64, depositedAlready);
        QFETCH(QString, refusal);
        setStatement(form, QStringLiteral("2009-2010"), QStringLiteral("Q3"));
        if (depositedAlready > 0)
            addTran(QStringLiteral("1"), 1, QStringLiteral("Submitted"), { { "TaxAllot", depositedAlready * Rs } });

        const bool form24 = form == QLatin1String("24Q");
        Cells headers = form24 ? headers24Q() : headers26Q();
        QList<Cells> data { headers };
        data[0].insert(QStringLiteral("A"), a1);
        for (int i = 0; i < amounts.size(); ++i)
            data << (form24
                         ? row24Q(i + 1, QStringLiteral("AAAPA1111A"), QStringLiteral("Employee %1").arg(i), amounts[i])
                         : row26Q(QStringLiteral("AAAPA1111A"), QStringLiteral("Party %1").arg(i), amounts[i]));
        if (usedRowPastEnd.isValid()) {
            data << Cells();
            data << Cells { { "O", usedRowPastEnd } };
        }
        QList<SheetSpec> sheets { { sheetNames.first(), data } };
        for (int i = 1; i < sheetNames.size(); ++i)
            sheets << SheetSpec { sheetNames[i], { headers } };
        const QStringList before = revisedRows();
        const imports::ImportResult result = import(makeWorkbook(m_dir.path(), sheets));
        if (refusal.isEmpty()) {
            QVERIFY2(result.imported(), qPrintable(result.failureText()));
            QCOMPARE(result.storedRows, amounts.size());
        } else {
            QCOMPARE(result.outcome, imports::ImportResult::Outcome::Refused);
            QVERIFY(result.refusedRows.isEmpty());
            QCOMPARE(result.reason, refusal);
            QCOMPARE(revisedRows(), before);
        }
    }

    // Form 27EQ has no code of its own in A1.
    void anyA1On27EQ()
    {
        setStatement(QStringLiteral("27EQ"), QStringLiteral("2009-2010"), QStringLiteral("Q3"));
        Cells headers = headers26Q();
        headers.insert(QStringLiteral("A"), QStringLiteral("Collectee"));
        Cells row = row26Q(QStringLiteral("AAAPA1111A"), QStringLiteral("Buyer"), 1000);
        row.insert(QStringLiteral("S"), 5000.0); // the value of purchase
        const imports::ImportResult result
            = import(makeWorkbook(m_dir.path(), { { QStringLiteral("Deductee"), { headers, row } } }));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(revised(1, QStringLiteral("PostedTds")), QString::number(5000 * Rs));
    }

    // Each header's code picks its column's field on the form's own codes, its name the PAN reference and the
    // TDS; columns A, B and those past the scanned ones reach nothing; an empty code is "1", an empty reason
    // none; nothing of one row is left over for the next.
    void mappingByForm()
    {
        // Form 26Q: two rows, the second leaving empty what the first gives.
        Cells first = row26Q(QStringLiteral("aaapa1111a"), QStringLiteral("First Party"), 3000);
        first.insert(QStringLiteral("C"), QString());
        first.insert(QStringLiteral("H"), QStringLiteral("Y"));
        first.insert(QStringLiteral("J"), 20.0);
        first.insert(QStringLiteral("K"), 9.0);
        first.insert(QStringLiteral("M"), QStringLiteral("ref1234567"));
        first.insert(QStringLiteral("O"), 329.0);
        first.insert(QStringLiteral("Q"), QStringLiteral("A"));
        first.insert(QStringLiteral("T"), 999.0);
        Cells second = row26Q(QStringLiteral("AAACB2222B"), QStringLiteral("Second Co"), 2000);
        second.insert(QStringLiteral("C"), QStringLiteral("1"));
        const imports::ImportResult result
            = import(makeWorkbook(m_dir.path(), { { QStringLiteral("Deductee"), { headers26Q(), first, second } } }));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(revisedRows(), QStringList({ QStringLiteral("1:A:First Party"), QStringLiteral("2:A:Second Co") }));
        const auto columns = [](qint64 serial) {
            QStringList out;
            for (const char *column : { "Pan", "PanRef", "Status", "DocDt", "DocAmt", "PaidCr", "GrossAmt", "SurAmt",
                                        "EduCess", "TdsAmt", "TaxAllot", "DedDt", "TdsRate", "SplSection" })
                out << revised(serial, QLatin1String(column));
            return out.join(QLatin1Char('|'));
        };
        QCOMPARE(columns(1),
                 QStringLiteral("AAAPA1111A|REF1234567|1|2009-11-10|30000000|Y|3000000|200000|90000|3290000|"
                                "3290000|2009-11-11|10.0|A"));
        QCOMPARE(columns(2),
                 QStringLiteral("AAACB2222B|<null>|1|2009-11-10|20000000|N|2000000|0|0|2000000|"
                                "2000000|2009-11-11|10.0|"));

        // Form 24Q: the employee's serial in the rate, the PAN reference by its name; column S not scanned.
        clearStatement();
        addChallan(QStringLiteral("1"), { { "TdsCd", "92" }, { "TdsAmt", 1000 * Rs }, { "NilChln", "N" } });
        setStatement(QStringLiteral("24Q"), QStringLiteral("2009-2010"), QStringLiteral("Q3"));
        Cells employee = row24Q(17, QStringLiteral("AAAPE3333E"), QStringLiteral("Employee"), 4000);
        employee.insert(QStringLiteral("L"), QStringLiteral("EMP0000017"));
        employee.insert(QStringLiteral("S"), 1.0);
        const imports::ImportResult salaries
            = import(makeWorkbook(m_dir.path(), { { QStringLiteral("Deductee"), { headers24Q(), employee } } }));
        QVERIFY2(salaries.imported(), qPrintable(salaries.failureText()));
        QCOMPARE(revised(1, QStringLiteral("TdsRate")), QStringLiteral("17.0"));
        QCOMPARE(revised(1, QStringLiteral("PanRef")), QStringLiteral("EMP0000017"));
        QCOMPARE(revised(1, QStringLiteral("GrossAmt")), QString::number(400 * Rs));
        QCOMPARE(revised(1, QStringLiteral("PaidCr")), QStringLiteral("N"));
    }

    // A row the record check refuses, or whose list cell names no entry, refuses the workbook: the rows before
    // it are not kept, so the workbook mended can be imported again as it stands.
    void refusedRowStoresNothing_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("record check") << "D" << QVariant(QStringLiteral("AAAP1111A")) << QStringLiteral("Invalid PAN");
        QTest::newRow("book entry left empty")
            << "H" << QVariant(QString()) << QStringLiteral("Book Entry Can not Be Empty");
        QTest::newRow("no entry of the list") << "Q" << QVariant(QStringLiteral("Z"))
                                              << QStringLiteral("column Q: \"Z\" is not an entry of its list (A, B, T, "
                                                                "NONE, or none).");
        // A cell that holds no value (NaN or an infinity, a formula whose result was never saved) is refused in
        // every column the import reads, column O's sum included, naming the cell as written.
        const QList<test::NoValueCell> unreadable
            = test::noValueCells(QVariant::fromValue(Formula { QStringLiteral("=1+1") }));
        for (const char *column : { "C", "D", "E", "F", "G", "O" }) {
            for (const auto &u : unreadable)
                QTest::addRow("%s in column %s", u.name, column)
                    << column << u.cell << QStringLiteral("column %1: %2.").arg(QLatin1String(column), u.why);
        }
        // Column O's sum takes a cell as every amount column does: a date is no amount, whatever its serial.
        QTest::newRow("a date in column O")
            << "O" << QVariant(QDate(2009, 11, 10)) << QStringLiteral("column O: \"10/11/2009\" is not a number.");
    }
    void refusedRowStoresNothing()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, reason);
        Cells bad = row26Q(QStringLiteral("AAAPB2222B"), QStringLiteral("Second"), 1000);
        bad.insert(column, value);
        const QString path
            = makeWorkbook(m_dir.path(),
                           { { QStringLiteral("Deductee"),
                               { headers26Q(), row26Q(QStringLiteral("AAAPA1111A"), QStringLiteral("First"), 1000), bad,
                                 row26Q(QStringLiteral("AAAPC3333C"), QStringLiteral("Third"), 1000) } } });
        QVERIFY(dropFormulaResults(path) && test::savedBySpreadsheet(path));
        const imports::ImportResult result = import(path);
        QCOMPARE(result.outcome, imports::ImportResult::Outcome::Refused);
        QCOMPARE(result.refusedRows, QList<int> { 3 });
        QCOMPARE(result.reason, reason);
        QCOMPARE(revisedRows(), QStringList());
    }

    // The rows take consecutive serials from the challan's next one (on a consolidated statement at least its
    // expected next line).
    void consecutiveSerials()
    {
        addDeductees(QStringLiteral("1"), 2);
        const QString path
            = makeWorkbook(m_dir.path(),
                           { { QStringLiteral("Deductee"),
                               { headers26Q(), row26Q(QStringLiteral("AAAPA1111A"), QStringLiteral("One"), 100),
                                 row26Q(QStringLiteral("AAAPB2222B"), QStringLiteral("Two"), 100),
                                 row26Q(QStringLiteral("AAAPC3333C"), QStringLiteral("Three"), 100) } } });
        QVERIFY(import(path).imported());
        QCOMPARE(revisedRows(),
                 QStringList({ QStringLiteral("3:A:One"), QStringLiteral("4:A:Two"), QStringLiteral("5:A:Three") }));

        clearStatement();
        addChallan(QStringLiteral("1"),
                   { { "TdsCd", "94C" }, { "TdsAmt", 1000 * Rs }, { "NilChln", "N" }, { "ExpectedDedLineNumber", 9 } });
        setStatement(QStringLiteral("26Q"), QStringLiteral("2009-2010"), QStringLiteral("Q3"));
        gConsolidatedFile = true;
        const imports::ImportTarget target { gDb.path(), platform::ProgramFolder::databasePassword(),
                                             StatementKind::fromSettings() };
        QVERIFY(target.kind.consolidated);
        QVERIFY(import(path).imported());
        QCOMPARE(revisedRows(),
                 QStringList({ QStringLiteral("9:A:One"), QStringLiteral("10:A:Two"), QStringLiteral("11:A:Three") }));
    }

    // As a user: the code, "Read From Excel", a refused workbook of each kind with the screen's state after it,
    // then the workbook that imports, "Process Completed" and the screen closed.
    void asAUser()
    {
        addDeductees(QStringLiteral("1"), 1);
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        reveal(f);
        click(f, "cmdReadExcel");
        QVERIFY(shown(f, "fmSelectExcel"));
        for (const char *button : { "cmdAdd", "cmdModify", "cmdDelete" })
            QVERIFY2(!child(f, QLatin1String(button))->isEnabled(), button);
        QVERIFY(test::savePicture(f, QStringLiteral("older-import-frame")));

        test::expectBox({ QStringLiteral("Please Select a Excel Sheet"), ui::Ok, ui::NoIcon, QString() });
        click(f, "cmdOk");
        AMD_VERIFY_BOXES();

        // Not a sheet "Deductee": the path emptied, the frame open.
        const QString wrong = makeWorkbook(m_dir.path(), { { QStringLiteral("Sheet1"), { headers26Q() } } });
        ui::testing::setNextFileName(wrong);
        click(f, "cmdBrowse");
        QCOMPARE(text(f, "txtExcelSheet"), wrong);
        test::expectBox({ QStringLiteral("Wrong Excel File"), ui::Ok, ui::NoIcon, QString() });
        click(f, "cmdOk");
        AMD_VERIFY_BOXES();
        QVERIFY(shown(f, "fmSelectExcel"));
        QCOMPARE(text(f, "txtExcelSheet"), QString());

        // A row the check refuses: the row named, the frame closed, the screen browsing.
        Cells bad = row26Q(QStringLiteral("AAAPB2222B"), QStringLiteral("Bad"), 100);
        bad.insert(QStringLiteral("E"), QString());
        const QString refused = makeWorkbook(
            m_dir.path(),
            { { QStringLiteral("Deductee"),
                { headers26Q(), row26Q(QStringLiteral("AAAPA1111A"), QStringLiteral("Good"), 100), bad } } });
        child<QLineEdit>(f, QStringLiteral("txtExcelSheet"))->setText(refused);
        test::expectBox({ QStringLiteral("Row 3 of sheet \"Deductee\": Name of the Dedctee Can not Be Empty\r\n"
                                         "Nothing was imported."),
                          ui::Ok, ui::Critical, QString() });
        click(f, "cmdOk");
        AMD_VERIFY_BOXES();
        QVERIFY(!shown(f, "fmSelectExcel"));
        QVERIFY(shown(f, "cmdReadExcel"));
        QVERIFY(child(f, QStringLiteral("cmdAdd"))->isEnabled());
        QCOMPARE(revisedRows(), QStringList());
        QVERIFY(screen->isVisible());

        // Over the challan: the frame and "Read From Excel" hidden, the commands back.
        click(f, "cmdReadExcel");
        const QString over = makeWorkbook(
            m_dir.path(),
            { { QStringLiteral("Deductee"),
                { headers26Q(), row26Q(QStringLiteral("AAAPA1111A"), QStringLiteral("Big"), 10001) } } });
        child<QLineEdit>(f, QStringLiteral("txtExcelSheet"))->setText(over);
        test::expectBox({ deductee::kOverChallanAmount, ui::Ok, ui::Critical, QString() });
        click(f, "cmdOk");
        AMD_VERIFY_BOXES();
        QVERIFY(!shown(f, "fmSelectExcel"));
        QVERIFY(!shown(f, "cmdReadExcel"));
        for (const char *button : { "cmdAdd", "cmdModify", "cmdDelete", "cmdExit" })
            QVERIFY2(child(f, QLatin1String(button))->isEnabled(), button);

        // Revealed again, a good workbook: every row stored, one message, the screen closed.
        reveal(f);
        click(f, "cmdReadExcel");
        const QString good
            = makeWorkbook(m_dir.path(),
                           { { QStringLiteral("Deductee"),
                               { headers26Q(), row26Q(QStringLiteral("AAAPA1111A"), QStringLiteral("Good One"), 100),
                                 row26Q(QStringLiteral("AAAPB2222B"), QStringLiteral("Good Two"), 200) } } });
        child<QLineEdit>(f, QStringLiteral("txtExcelSheet"))->setText(good);
        test::expectBox({ QStringLiteral("Process Completed"), ui::Ok, ui::NoIcon, QString() });
        click(f, "cmdOk");
        AMD_VERIFY_BOXES();
        QVERIFY(!screen->isVisible());
        QCOMPARE(revisedRows(), QStringList({ QStringLiteral("2:A:Good One"), QStringLiteral("3:A:Good Two") }));

        // Shown again, the challan lists them.
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        QCOMPARE(child<QTableView>(f, QStringLiteral("lstDeductee"))->model()->rowCount(), 3);
        QVERIFY(!shown(f, "cmdReadExcel"));
        QVERIFY(test::savePicture(f, QStringLiteral("older-import-after")));
    }

    // The list refresh nothing calls: the challan's only row, else the row of the serial last added.
    void lstDeducteeRefresh()
    {
        addDeductees(QStringLiteral("1"), 1, 7);
        auto screen = showScreen<frmTrans>();
        QWidget *f = screen.get();
        auto *list = child<QTableView>(f, QStringLiteral("lstDeductee"));
        screen->lstDeducteeRefresh();
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->currentIndex().row(), 0);

        addDeductees(QStringLiteral("1"), 3, 1);
        click(f, "cmdAdd"); // the serial an addition takes: 8
        QCOMPARE(screen->newDDSrNo(), qint64(8));
        click(f, "cmdModify"); // Cancel
        addTran(QStringLiteral("1"), 8, QStringLiteral("Added by hand"));
        screen->lstDeducteeRefresh();
        QCOMPARE(list->model()->rowCount(), 5);
        QCOMPARE(list->model()->index(list->currentIndex().row(), 0).data().toString(), QStringLiteral("8"));
        QCOMPARE(text(f, "txtCoName"), QStringLiteral("Added by hand"));
        QCOMPARE(child<QPushButton>(f, QStringLiteral("cmdAdd"))->text(), QStringLiteral("&Add"));
    }
};

AMENDARA_TEST(TestOlderDeducteeImport)
#include "tst_olderdeducteeimport.moc"
