// The two-sheet deductee import: the workbooks refused as a whole (the form's code in A1, no sheet of either
// name), the first sheet of either name deciding the kind, the addition columns told by header codes and names,
// the row checks of modifications, what Modify and Delete store, and a refused row storing nothing.

#include "deductee/edit/deducteeedit.h"
#include "deductee/edit/twosheetimport.h"
#include "deducteefixture.h"
#include "main/settings.h"
#include "main/statementstore.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "seams.h"
#include "sheetcells.h"
#include "statementfixture.h"
#include "testmain.h"
#include "testworkbook.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <limits>

using namespace amendara;
using namespace amendara::imports;
using namespace deducteetest;
namespace ui = platform::ui;

namespace {

// Cells by (row, column), as writeCell takes them.
using Cells = QMap<QPair<int, int>, QVariant>;
struct TestSheet
{
    QString name;
    Cells cells;
};

// A workbook of `sheets`, saved with sheet `active` selected.
QString makeWorkbook(const QString &dir, const QList<TestSheet> &sheets, int active)
{
    static int serial = 0;
    const QString path = dir + QStringLiteral("/twosheet%1.xlsx").arg(++serial);
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_format *dates = workbook_add_format(book);
    format_set_num_format(dates, "dd/mm/yyyy");
    for (int s = 0; s < sheets.size(); ++s) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, sheets[s].name.toUtf8().constData());
        for (auto it = sheets[s].cells.cbegin(); it != sheets[s].cells.cend(); ++it)
            writeCell(sheet, it.key().first, it.key().second, it.value(), dates, book);
        if (s == active)
            worksheet_activate(sheet);
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("the test workbook could not be written");
    return path;
}

ImportResult import(const QString &path, const QString &period = QStringLiteral("1"))
{
    const ImportTarget target { gDb.path(), platform::ProgramFolder::databasePassword(),
                                StatementKind::fromSettings() };
    return runImport(target, deductee::twoSheetImport(path, period));
}

// The headers of an addition sheet of Form 26Q, A to S.
Cells additionHeaders()
{
    const char *headers[] = { "Deductee Sr. No. (412)",
                              "PAN Ref No (413)",
                              "Deductee Code (414)",
                              "PAN of the deductee (415)",
                              "Name of the deductee (416)",
                              "Section (417)",
                              "Date of payment (418)",
                              "Amount paid (419)",
                              "Total tax deposited (420)",
                              "Total tax deducted (421)",
                              "Date of deduction (422)",
                              "Tds rate of deduction (423)",
                              "Reason for Non-deduction / lower deduction",
                              "Certificate number issued by the Assessing Officer u/s 197",
                              "Gross",
                              "Tds",
                              "Surcharge",
                              "Education Cess",
                              "Gross Amount" };
    Cells cells;
    for (int i = 0; i < int(std::size(headers)); ++i)
        cells.insert({ 1, i + 1 }, QString::fromLatin1(headers[i]));
    return cells;
}

// An addition row at sheet row `row`: serial, code 2, PAN, name, section 94C, paid 15/07/2023, amount 10000, tax
// 1000 (TDS 1000 deducted on 15/07/2023 at rate 10).
void additionRow(Cells &cells, int row, double serial, const QString &name)
{
    const QDate paid(2023, 7, 15);
    const QList<QVariant> values { serial,    QString(),
                                   2.0,       QStringLiteral("ABCPE1234F"),
                                   name,      QStringLiteral("94C"),
                                   paid,      10000.0,
                                   1000.0,    1000.0,
                                   paid,      10.0,
                                   QString(), QString(),
                                   QString(), 1000.0 };
    for (int i = 0; i < values.size(); ++i) {
        if (!(values[i].typeId() == QMetaType::QString && values[i].toString().isEmpty()))
            cells.insert({ row, i + 1 }, values[i]);
    }
}

// A modification row at sheet row `row` of deductee `serial` of challan 1, of `kind`, with the cells `more`
// by column.
void modificationRow(Cells &cells, int row, double serial, const QString &kind, const QMap<int, QVariant> &more = {})
{
    cells.insert({ row, 1 }, serial);
    cells.insert({ row, 2 }, QStringLiteral("1"));
    cells.insert({ row, 6 }, kind);
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        cells.insert({ row, it.key() }, it.value());
}

Cells modificationSheet(const QString &a1 = QStringLiteral("Deductee Sr. No. (412)"))
{
    return Cells { { { 1, 1 }, a1 } };
}

// The first column of every row of `sql` on gDb, as text.
QStringList texts(const QString &sql)
{
    QStringList out;
    platform::db::Statement st = gDb.prepare(sql);
    while (st.next())
        out << st.text(0);
    return out;
}

QStringList revisedRows()
{
    return texts(QStringLiteral(
        "SELECT Period || ' ' || DDSrNo || ' ' || ifnull(Mode, '-') || ' ' || ifnull(PartyName, '-') || ' ' ||"
        " ifnull(DocAmt / 10000, '-') || ' ' || ifnull(TdsAmt / 10000, '-') || ' ' || ifnull(TaxAllot / 10000, '-')"
        " FROM RTran ORDER BY Period, DDSrNo, rowid"));
}

} // namespace

class TestTwoSheetImport : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Challan 1 of a Q2 2023-24 (or `year`) statement of `form` (deposit 50000) with submitted rows 1 to 3.
    void prepare(const QString &form = QStringLiteral("26Q"), int year = 2023)
    {
        clearStatement();
        setStatement(form, QStringLiteral("%1-%2").arg(year).arg(year + 1), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsAmt", 50000 * 10000LL }, { "NilChln", "N" }, { "TdsCd", "94C" } });
        addDeductees(QStringLiteral("1"), 3);
    }

private slots:
    void initTestCase()
    {
        openStatement();
        platform::clock::setNow(QDateTime(QDate(2024, 1, 10), QTime(10, 0)));
    }
    void cleanupTestCase() { gDb.close(); }

    // A1 of the sheet the workbook was saved on must end with the form's code; then a sheet of either name
    // must exist, named exactly.
    void workbookRefusals_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("a1");
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("26Q, code of 24Q") << "26Q"
                                          << "Sr. No. (313)"
                                          << "Deductee_Modification"
                                          << "Select Correct Excel Sheet";
        QTest::newRow("26Q, code of 24Q, no sheet") << "26Q"
                                                    << "(313)"
                                                    << "Sheet1"
                                                    << "Select Correct Excel Sheet";
        QTest::newRow("24Q, code of 26Q") << "24Q"
                                          << "(412)"
                                          << "Deductee_Modification"
                                          << "Select Correct Excel Sheet";
        QTest::newRow("24Q") << "24Q"
                             << "Sr. No. (313)"
                             << "Deductee_Modification" << QString();
        QTest::newRow("27Q") << "27Q"
                             << "(412)"
                             << "Deductee_Modification" << QString();
        QTest::newRow("27EQ, any A1") << "27EQ"
                                      << "anything"
                                      << "Deductee_Modification" << QString();
        QTest::newRow("another letter case") << "26Q"
                                             << "(412)"
                                             << "deductee_addition"
                                             << "Wrong Excel File";
    }
    void workbookRefusals()
    {
        QFETCH(QString, form);
        QFETCH(QString, a1);
        QFETCH(QString, sheetName);
        QFETCH(QString, refusal);
        prepare(form);
        const ImportResult result
            = import(makeWorkbook(dir.path(), { TestSheet { sheetName, modificationSheet(a1) } }, 0));
        QCOMPARE(result.imported(), refusal.isEmpty());
        if (!refusal.isEmpty())
            QCOMPARE(result.failureText(), refusal);
    }

    // The first sheet of either name decides the kind; the rows and A1 come from the sheet saved active.
    void firstMatchingSheetWins()
    {
        prepare();
        Cells rows = modificationSheet();
        modificationRow(rows, 2, 2, QStringLiteral("delete"));
        const ImportResult result = import(makeWorkbook(
            dir.path(),
            { TestSheet { QStringLiteral("Notes"), rows }, TestSheet { QStringLiteral("Deductee_Modification"), {} },
              TestSheet { QStringLiteral("Deductee_Addition"), additionHeaders() } },
            0));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(revisedRows(), QStringList { "1 2 D - 0 0 0" });
    }

    // Additions go to the chosen challan at its next serials, their columns told by the header code or the
    // beginning of the header's name: a "Tds ... (423)" header gives both the rate and the TDS. A row starts
    // from empty boxes: nothing of the row before is carried into it.
    void additions()
    {
        prepare();
        Cells rows = additionHeaders();
        rows.insert({ 1, 12 }, QStringLiteral("Tds rate of deduction (423)"));
        additionRow(rows, 2, 7, QStringLiteral("ANIL"));
        additionRow(rows, 3, 8, QStringLiteral("BINA"));
        rows.insert({ 3, 3 }, 3.0); // a deductee code the list lacks: its first entry
        rows.insert({ 3, 12 }, 10.123456789); // a rate in full, as every import keeps it
        rows.insert({ 2, 13 }, QStringLiteral("b"));
        rows.insert({ 2, 2 }, QStringLiteral("ABCDE1234F"));
        const ImportResult result
            = import(makeWorkbook(dir.path(), { TestSheet { QStringLiteral("Deductee_Addition"), rows } }, 0));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(result.storedRows, 2);
        QCOMPARE(revisedRows(), (QStringList { "1 4 A ANIL 10000 1000 1000", "1 5 A BINA 10000 1000 1000" }));
        const QStringList stored = texts(QStringLiteral(
            "SELECT ifnull(PanRef, '-') || ' ' || Status || ' ' || Pan || ' ' || DocDt || ' ' || DedDt || ' ' ||"
            " TdsRate || ' ' || ifnull(nullif(SplSection, ''), '-') || ' ' || (GrossAmt / 10000) FROM RTran"
            " ORDER BY DDSrNo"));
        QCOMPARE(stored,
                 (QStringList { "ABCDE1234F 2 ABCPE1234F 2023-07-15 2023-07-15 10.0 B 1000",
                                "- 1 ABCPE1234F 2023-07-15 2023-07-15 10.123456789 - 1000" }));
    }

    // An amount of an addition written as text is the number it shows, its digits maybe grouped by commas; a text
    // that is not wholly a number is refused naming the cell, never read by its leading digits.
    void additionAmountTexts()
    {
        prepare();
        Cells rows = additionHeaders();
        additionRow(rows, 2, 7, QStringLiteral("ANIL"));
        rows.insert({ 2, 8 }, QStringLiteral("10,000.00"));
        rows.insert({ 2, 9 }, QStringLiteral(" 1,000 "));
        rows.insert({ 2, 16 }, QStringLiteral("1,000.00"));
        const ImportResult result
            = import(makeWorkbook(dir.path(), { TestSheet { QStringLiteral("Deductee_Addition"), rows } }, 0));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(revisedRows(), QStringList { "1 4 A ANIL 10000 1000 1000" });

        rows.insert({ 2, 8 }, QStringLiteral("10000 Rs"));
        const ImportResult refused
            = import(makeWorkbook(dir.path(), { TestSheet { QStringLiteral("Deductee_Addition"), rows } }, 0));
        QCOMPARE(refused.refusedRows, QList<int> { 2 });
        QCOMPARE(refused.reason, QStringLiteral("column H: \"10000 Rs\" is not a number."));
    }

    // An addition's dates (418, 422) are date cells or texts dd/mm/yyyy and its amounts and rate take no negative:
    // any other cell refuses the row naming it, as the deductee workbook's columns do, never added with the date
    // empty or the amount as it stands.
    void additionCellsRefused_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("reason");
        const auto noDate = [](int column, const QString &text) {
            return QStringLiteral("column %1: \"%2\" is not a date (dd/mm/yyyy).").arg(columnLetters(column), text);
        };
        for (const int column : { 7, 11 }) {
            for (const char *text : { "16-07-2023", "31/06/2023", "abc" })
                QTest::addRow("%s in column %d", text, column) << column << QVariant(text) << noDate(column, text);
            QTest::addRow("a number in column %d", column) << column << QVariant(45122.0) << noDate(column, "45122");
        }
        QTest::newRow("a negative surcharge") << 17 << QVariant(-50.0)
                                              << QStringLiteral("column Q: \"-50\" is negative; the column takes no "
                                                                "amount below 0.");
        QTest::newRow("a negative rate") << 12 << QVariant("-10")
                                         << QStringLiteral("column L: \"-10\" is negative; the column takes no "
                                                           "amount below 0.");
    }
    void additionCellsRefused()
    {
        QFETCH(int, column);
        QFETCH(QVariant, cell);
        QFETCH(QString, reason);
        prepare();
        Cells rows = additionHeaders();
        additionRow(rows, 2, 7, QStringLiteral("ANIL"));
        additionRow(rows, 3, 8, QStringLiteral("BINA"));
        rows.insert({ 3, column }, cell);
        const ImportResult result
            = import(makeWorkbook(dir.path(), { TestSheet { QStringLiteral("Deductee_Addition"), rows } }, 0));
        QCOMPARE(result.outcome, ImportResult::Outcome::Refused);
        QCOMPARE(result.refusedRows, QList<int> { 3 });
        QCOMPARE(result.reason, reason);
        QVERIFY(revisedRows().isEmpty());
    }

    // An addition is checked once filled: a refusal names the row's deductee serial and stores nothing.
    void refusedAddition()
    {
        prepare();
        Cells rows = additionHeaders();
        additionRow(rows, 2, 7, QStringLiteral("ANIL"));
        additionRow(rows, 3, 8, QStringLiteral("BINA"));
        rows.insert({ 3, 9 }, 900.0); // deposited differs from deducted
        const ImportResult result
            = import(makeWorkbook(dir.path(), { TestSheet { QStringLiteral("Deductee_Addition"), rows } }, 0));
        QCOMPARE(result.outcome, ImportResult::Outcome::Refused);
        QCOMPARE(result.refusedRows, QList<int> { 3 });
        QVERIFY2(result.failureText().contains(QLatin1String("deductee Serial No. '8': Total tax deposited is not "
                                                             "matching with Total tax deducted")),
                 qPrintable(result.failureText()));
        QVERIFY(revisedRows().isEmpty());
    }

    // From 2013-14 a deductee row has a section code of its own: an addition takes it from the column headed
    // "(417)", which it must fill with a code of the screen's list; a correction's column L, when filled, corrects
    // it. Before, neither column is read and an addition takes the challan's section.
    void sections_data()
    {
        QTest::addColumn<bool>("addition");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("header"); // of column F of the addition sheet
        QTest::addColumn<QString>("section"); // the row's section cell
        QTest::addColumn<QString>("stored"); // RSection, "-" for none
        QTest::addColumn<QString>("refusal"); // empty: imported
        const struct
        {
            const char *name;
            bool addition;
            int year;
            const char *header, *section, *stored, *refusal;
        } cases[] = {
            { "added", true, 2023, "Section (417)", "194", "194", "" },
            { "added, empty", true, 2023, "Section (417)", "", "",
              "column F holds no section code, which an added deductee needs." },
            { "added, a section the list lacks", true, 2023, "Section (417)", "92B", "",
              "column F: \"92B\" is not a section code of this statement." },
            { "added, no column headed (417)", true, 2023, "Section", "194", "",
              "No header of the sheet \"Deductee_Addition\" ends with \"(417)\": the column of the section code, "
              "which an added deductee needs." },
            { "added in 2012-13: the column is not read", true, 2012, "Section (417)", "XYZ", "-", "" },
            { "corrected", false, 2023, "", "194", "194", "" },
            { "corrected, empty: stays as submitted", false, 2023, "", "", "-", "" },
            { "corrected, a section the list lacks", false, 2023, "", "XYZ", "",
              "column L: \"XYZ\" is not a section code of this statement." },
            { "corrected in 2012-13: the column is not read", false, 2012, "", "XYZ", "-", "" },
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.addition << c.year << c.header << c.section << c.stored << c.refusal;
    }
    void sections()
    {
        QFETCH(bool, addition);
        QFETCH(int, year);
        QFETCH(QString, header);
        QFETCH(QString, section);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        prepare(QStringLiteral("26Q"), year);
        Cells rows = addition ? additionHeaders() : modificationSheet();
        if (addition) {
            rows.insert({ 1, 6 }, header);
            additionRow(rows, 2, 7, QStringLiteral("ANIL"));
            rows.remove({ 2, 6 });
            if (!section.isEmpty())
                rows.insert({ 2, 6 }, section);
        } else {
            modificationRow(rows, 2, 1, QStringLiteral("Modify"));
            if (!section.isEmpty())
                rows.insert({ 2, 12 }, section);
        }
        const QString sheet = addition ? QStringLiteral("Deductee_Addition") : QStringLiteral("Deductee_Modification");
        const ImportResult result = import(makeWorkbook(dir.path(), { TestSheet { sheet, rows } }, 0));
        if (!refusal.isEmpty()) {
            QCOMPARE(result.outcome, ImportResult::Outcome::Refused);
            QCOMPARE(result.reason, refusal);
            QVERIFY(revisedRows().isEmpty());
            return;
        }
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(texts(QStringLiteral("SELECT Mode || ' ' || ifnull(RSection, '-') FROM RTran")),
                 QStringList { (addition ? QStringLiteral("A ") : QStringLiteral("U ")) + stored });
    }

    // The row checks of a modification row, in order; a refused row stores nothing of the workbook.
    void modificationChecks_data()
    {
        QTest::addColumn<QVariantMap>("cells"); // by column number
        QTest::addColumn<QString>("refusal");
        const auto cells = [](std::initializer_list<std::pair<int, QVariant>> list) {
            QVariantMap m;
            for (const auto &[column, value] : list)
                m.insert(QString::number(column), value);
            return m;
        };
        QTest::newRow("placeholder PAN") << cells({ { 8, "PANNOTAVBL" } }) << QString();
        QTest::newRow("PAN of 9") << cells({ { 8, "ABCPE1234" } })
                                  << "Invalid PAN: column H: \"ABCPE1234\" holds 9 characters; a PAN has 10.";
        QTest::newRow("PAN in small letters")
            << cells({ { 8, "abcpe1234f" } })
            << "Invalid PAN: column H: \"abcpe1234f\" is in small letters; a PAN is written in capitals.";
        QTest::newRow("PAN reference of 9")
            << cells({ { 8, "ABCPE1234F" }, { 3, "123456789" } }) << "Pan. Ref. No. should be 10 Letters";
        QTest::newRow("empty PAN reference") << cells({ { 8, "ABCPE1234F" } }) << QString();
        QTest::newRow("amount paid below the tax")
            << cells({ { 16, 10.0 }, { 26, 20.0 } })
            << "Invalid Amount Paid/Credited: column P: \"10\" is below the total tax deducted in column Z, 20.00.";
        QTest::newRow("submitted amount below the tax") << cells({ { 26, 500.0 } })
                                                        << "Invalid Tds Amt: the amount paid in force, 200.00, is "
                                                           "below the total tax deducted in column Z, 500.00.";
        QTest::newRow("quarter's last day") << cells({ { 14, QDate(2023, 9, 30) } }) << QString();
        QTest::newRow("after the quarter")
            << cells({ { 14, QDate(2023, 10, 1) } })
            << "Invalid Date: column N: \"01/10/2023\" is after the statement's quarter, which ends on 30/09/2023.";
        QTest::newRow("year's first day") << cells({ { 14, QDate(2023, 4, 1) } }) << QString();
        QTest::newRow("before the year")
            << cells({ { 14, QDate(2023, 3, 31) } })
            << "Invalid Date: column N: \"31/03/2023\" is before the statement's year, which begins on 01/04/2023.";
        // A cell of blanks alone is empty, as in every date column: the date in force stays.
        QTest::newRow("a date of one blank") << cells({ { 14, " " } }) << QString();
        // A cell that is no date is refused naming the column and the cell, as every column's.
        QTest::newRow("not a date") << cells({ { 14, "31/02/2023" } })
                                    << "column N: \"31/02/2023\" is not a date (dd/mm/yyyy).";
        QTest::newRow("a number shown as a number")
            << cells({ { 14, 45044.0 } }) << "column N: \"45044\" is not a date (dd/mm/yyyy).";
        QTest::newRow("an elapsed time") << cells({ { 14, QVariant::fromValue(Formatted { 1.5, "[h]:mm" }) } })
                                         << "column N: \"1.5\" is not a date (dd/mm/yyyy).";
        QTest::newRow("zero amount") << cells({ { 16, 0.0 }, { 26, 0.0 } })
                                     << "Zero is not allowed in [Amount Paid/Credited].";
    }
    void modificationChecks()
    {
        QFETCH(QVariantMap, cells);
        QFETCH(QString, refusal);
        prepare();
        QMap<int, QVariant> more;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it)
            more.insert(it.key().toInt(), it.value());
        Cells rows = modificationSheet();
        modificationRow(rows, 2, 1, QStringLiteral("Modify"), { { 10, QStringLiteral("FIRST") } });
        modificationRow(rows, 3, 2, QStringLiteral("MODIFY"), more);
        const ImportResult result
            = import(makeWorkbook(dir.path(), { TestSheet { QStringLiteral("Deductee_Modification"), rows } }, 0));
        if (refusal.isEmpty()) {
            QVERIFY2(result.imported(), qPrintable(result.failureText()));
            QCOMPARE(result.storedRows, 2);
            return;
        }
        QCOMPARE(result.failureText(),
                 QStringLiteral("Row 3 of sheet \"Deductee_Modification\": %1\r\nNothing was imported.").arg(refusal));
        QVERIFY(revisedRows().isEmpty());
    }

    // A cell that holds no value (NaN or an infinity, a formula whose result was never saved) is refused in every
    // column either sheet reads, naming the cell as written; so is a fraction in a whole-number cell (the serial,
    // the deductee code), never rounded.
    void cellsRefused_data()
    {
        QTest::addColumn<bool>("addition");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("reason");
        const QList<test::NoValueCell> unreadable
            = test::noValueCells(QVariant::fromValue(Formula { QStringLiteral("=1+1") }));
        const struct
        {
            bool addition;
            const char *name;
            int column;
        } columns[] = {
            { false, "serial", 1 },      { false, "challan", 2 },  { false, "PAN reference", 3 },
            { false, "code", 5 },        { false, "kind", 6 },     { false, "PAN", 8 },
            { false, "name", 10 },       { false, "date", 14 },    { false, "amount paid", 16 },
            { false, "total", 26 },      { true, "added PAN", 4 }, { true, "added name", 5 },
            { true, "added amount", 8 },
        };
        for (const auto &c : columns) {
            for (const auto &u : unreadable)
                QTest::addRow("%s in the %s column", u.name, c.name)
                    << c.addition << c.column << u.cell
                    << QStringLiteral("column %1: %2.").arg(columnLetters(c.column), u.why);
        }
        for (const QVariant &fraction : { QVariant(1.5), QVariant(2.5), QVariant("2.5") }) {
            for (const int column : { 1, 5 })
                QTest::addRow("%s in column %d", qPrintable(fraction.toString()), column)
                    << false << column << fraction
                    << QStringLiteral("column %1: \"%2\" is not a whole number.")
                           .arg(columnLetters(column), fraction.toString());
        }
        // A whole number is read by the rule of every number column: a date cell, TRUE, a percentage or a number
        // below 0 is refused.
        const workbook::Cell firstDay = test::serialDateCell(1); // 1 typed into a cell formatted as a date
        const workbook::Cell yes = test::booleanCell(true);
        const struct
        {
            const char *name;
            QVariant cell;
            const char *why;
        } notWhole[] = {
            { "a date cell", QVariant::fromValue(firstDay), "\"01/01/1900\" is not a number" },
            { "TRUE", QVariant::fromValue(yes), "\"TRUE\" is not a number" },
            { "100% shown", QVariant::fromValue(Formatted { 1, "0%" }),
              "\"1\" is shown as a percentage, which is no whole number" },
            { "-1", QVariant(-1.0), "\"-1\" is negative; the column takes no number below 0" },
        };
        for (const auto &c : notWhole) {
            for (const int column : { 1, 5 })
                QTest::addRow("%s in column %d", c.name, column)
                    << false << column << c.cell
                    << QStringLiteral("column %1: %2.").arg(columnLetters(column), QLatin1String(c.why));
        }
        // A text column reads what the sheet shows: a number whose format adds text of its own is refused.
        QTest::newRow("a certificate shown with the text of its format")
            << true << 14 << QVariant::fromValue(Formatted { 1234, "\"MUM\"0000000" })
            << "column N: \"1234\" is shown with text its number format adds; write the whole value as text.";
    }
    void cellsRefused()
    {
        QFETCH(bool, addition);
        QFETCH(int, column);
        QFETCH(QVariant, cell);
        QFETCH(QString, reason);
        prepare();
        Cells rows = addition ? additionHeaders() : modificationSheet();
        if (addition) {
            additionRow(rows, 2, 7, QStringLiteral("ANIL"));
            additionRow(rows, 3, 8, QStringLiteral("BINA"));
        } else {
            modificationRow(rows, 2, 1, QStringLiteral("Modify"));
            modificationRow(rows, 3, 2, QStringLiteral("Modify"));
        }
        rows.insert({ 3, column }, cell);
        const QString sheet = addition ? QStringLiteral("Deductee_Addition") : QStringLiteral("Deductee_Modification");
        const QString path = makeWorkbook(dir.path(), { TestSheet { sheet, rows } }, 0);
        QVERIFY(dropFormulaResults(path) && test::savedBySpreadsheet(path));
        const ImportResult result = import(path);
        QCOMPARE(result.outcome, ImportResult::Outcome::Refused);
        QCOMPARE(result.refusedRows, QList<int> { 3 });
        QCOMPARE(result.reason, reason);
        QVERIFY(revisedRows().isEmpty());
    }

    // The whole-number cells take 2, 2.0 and 1e3 as 2, 2 and 1000, however the cell holds them.
    void wholeNumbers_data()
    {
        QTest::addColumn<QVariant>("serial");
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("stored"); // DDSrNo and Status
        QTest::newRow("2") << QVariant(2.0) << QVariant(2.0) << "2 2";
        QTest::newRow("2.0 as text") << QVariant("2.0") << QVariant("2.0") << "2 2";
        QTest::newRow("1e3 as text") << QVariant("1e3") << QVariant("1e3") << "1000 1000";
        QTest::newRow("1E+3 as a number") << QVariant(1e3) << QVariant(1.0) << "1000 1";
    }
    void wholeNumbers()
    {
        QFETCH(QVariant, serial);
        QFETCH(QVariant, code);
        QFETCH(QString, stored);
        prepare();
        addDeductees(QStringLiteral("1"), 1, 1000);
        Cells rows = modificationSheet();
        modificationRow(rows, 2, 0, QStringLiteral("Modify"), { { 5, code } });
        rows.insert({ 2, 1 }, serial);
        const ImportResult result
            = import(makeWorkbook(dir.path(), { TestSheet { QStringLiteral("Deductee_Modification"), rows } }, 0));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(texts(QStringLiteral("SELECT DDSrNo || ' ' || Status FROM RTran")), QStringList { stored });
    }

    // Modify: a new correction is an update, a deleted deductee is undeleted and updated, an added one stays
    // added; Delete leaves one row marked deleted with no amounts; another kind is read, not imported.
    void modifyAndDelete()
    {
        prepare();
        addRTran(QStringLiteral("1"), 2, QStringLiteral("D"), { { "DocAmt", 0 }, { "TaxAllot", 0 } });
        addRTran(QStringLiteral("1"), 3, QStringLiteral("U"), { { "PartyName", "EARLIER" } });
        addTran(QStringLiteral("1"), 4, QStringLiteral("ADDED"));
        addRTran(QStringLiteral("1"), 4, QStringLiteral("A"), { { "PartyName", "ADDED" } });
        Cells rows = modificationSheet();
        modificationRow(rows, 2, 1, QStringLiteral("Modify"), { { 10, QStringLiteral("NEW") } });
        modificationRow(rows, 3, 2, QStringLiteral("modify"), { { 10, QStringLiteral("BACK") } });
        modificationRow(rows, 4, 4, QStringLiteral("Modify"), { { 10, QStringLiteral("RENAMED") } });
        modificationRow(rows, 5, 3, QStringLiteral("DELETE"));
        modificationRow(rows, 6, 1, QStringLiteral("Change"));
        const ImportResult result
            = import(makeWorkbook(dir.path(), { TestSheet { QStringLiteral("Deductee_Modification"), rows } }, 0));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(result.storedRows, 4);
        QCOMPARE(result.skippedRows, QList<int> { 6 });
        const QStringList revised = revisedRows();
        QCOMPARE(revised.size(), 4);
        QVERIFY2(revised[0].startsWith(QLatin1String("1 1 U NEW ")), qPrintable(revised[0]));
        QVERIFY2(revised[1].startsWith(QLatin1String("1 2 U BACK ")), qPrintable(revised[1]));
        QCOMPARE(revised[2], QStringLiteral("1 3 D EARLIER 0 0 0"));
        QVERIFY2(revised[3].startsWith(QLatin1String("1 4 A RENAMED ")), qPrintable(revised[3]));
        QVERIFY(gDb.scalar(QStringLiteral("SELECT DedDt IS NULL FROM RTran WHERE DDSrNo = 3")).toBool());
    }

    // The serials of a modification sheet name the deductees as they stood before the import, whatever an
    // earlier row deletes: the workbook stores what its rows make one by one through the edit service, each on
    // the deductee its serials named. Challan 1 holds submitted rows 1 to 3 and the added ADDED4 to ADDED6.
    void serialsAsTheyStoodBefore_data()
    {
        QTest::addColumn<QStringList>("rows"); // kind and serial
        QTest::addColumn<QStringList>("revised"); // serial, mode and name of the revised rows after
        QTest::newRow("delete two added") << QStringList { "Delete 4", "Delete 5" } << QStringList { "4 A ADDED6" };
        QTest::newRow("delete two added, the later first")
            << QStringList { "Delete 5", "Delete 4" } << QStringList { "4 A ADDED6" };
        QTest::newRow("delete three added") << QStringList { "Delete 4", "Delete 6", "Delete 5" } << QStringList {};
        QTest::newRow("delete, then modify a later serial")
            << QStringList { "Delete 4", "Modify 6" } << QStringList { "4 A ADDED5", "5 A M6" };
        QTest::newRow("a mix of submitted and added rows")
            << QStringList { "Delete 1", "Delete 5", "Modify 2", "Modify 6", "Delete 4" }
            << QStringList { "1 D -", "2 U M2", "4 A M6" };
    }
    void serialsAsTheyStoodBefore()
    {
        QFETCH(QStringList, rows);
        QFETCH(QStringList, revised);
        Cells cells = modificationSheet();
        for (int i = 0; i < rows.size(); ++i) {
            const QStringList kindAndSerial = rows[i].split(u' ');
            modificationRow(cells, i + 2, kindAndSerial[1].toDouble(), kindAndSerial[0],
                            { { 10, QStringLiteral("M") + kindAndSerial[1] } });
        }
        prepare();
        addDeducteesThroughEdit(QStringLiteral("1"), 4, 3);
        const ImportResult result
            = import(makeWorkbook(dir.path(), { TestSheet { QStringLiteral("Deductee_Modification"), cells } }, 0));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(result.storedRows, rows.size());
        const QStringList imported = test::rowTexts(gDb, { QStringLiteral("Tran"), QStringLiteral("RTran") });
        QCOMPARE(texts(QStringLiteral("SELECT DDSrNo || ' ' || Mode || ' ' || ifnull(PartyName, '-') FROM RTran"
                                      " ORDER BY DDSrNo")),
                 revised);

        // The same changes one by one through the edit service.
        prepare();
        addDeducteesThroughEdit(QStringLiteral("1"), 4, 3);
        const StatementKind kind = StatementKind::fromSettings();
        StatementStore store(gDb, kind);
        deductee::DeducteeEdit edit(store);
        workbook::Workbook book;
        workbook::Sheet &sheet = book.addSheet(QStringLiteral("Deductee_Modification"));
        QList<qint64> targets;
        for (int i = 0; i < rows.size(); ++i) {
            const int serial = rows[i].split(u' ')[1].toInt();
            sheet.set(i + 2, 10, test::textCell(QStringLiteral("M%1").arg(serial)));
            targets << gDb.scalar(QStringLiteral("SELECT rowid FROM Tran WHERE Period = '1' AND DDSrNo = ?"), serial)
                           .toLongLong();
        }
        for (int i = 0; i < rows.size(); ++i) {
            const std::optional<CorrectionRecord> current = store.deductee(targets[i]);
            if (rows[i].startsWith(QLatin1String("Delete"))) {
                if (current && current->mode != CorrectionMode::Deleted)
                    edit.remove(targets[i], deductee::keptOnDelete(*current));
                continue;
            }
            CorrectionRecord correction(fields::Table::Deductee);
            imports::bindRow(correction, sheet, i + 2, deductee::modificationColumns(), kind);
            edit.modify(targets[i], correction);
        }
        QCOMPARE(imported, test::rowTexts(gDb, { QStringLiteral("Tran"), QStringLiteral("RTran") }));
    }

    // The screen's entry, which nothing in the program starts: an empty path is asked for, a workbook refused
    // as a whole empties the path and leaves the screen open, a completed import closes it.
    void screenEntry()
    {
        prepare();
        const auto screen = showScreen();
        QDialog *f = screen.get();
        screen->lstChallan_ItemClick(0);
        auto *path = child<QLineEdit>(f, QStringLiteral("txtExcelSheet"));
        path->clear();
        amendara::test::expectBox(QStringLiteral("Please Select a Excel Sheet"));
        screen->ImportModificationSheets();
        AMD_VERIFY_BOXES();

        path->setText(makeWorkbook(dir.path(), { TestSheet { QStringLiteral("Sheet1"), modificationSheet() } }, 0));
        amendara::test::expectBox(QStringLiteral("Wrong Excel File"));
        screen->ImportModificationSheets();
        AMD_VERIFY_BOXES();
        QVERIFY(path->text().isEmpty());
        QVERIFY(f->isVisible());

        Cells rows = additionHeaders();
        additionRow(rows, 2, 7, QStringLiteral("ANIL"));
        path->setText(makeWorkbook(dir.path(), { TestSheet { QStringLiteral("Deductee_Addition"), rows } }, 0));
        amendara::test::expectBox(
            amendara::test::ExpectedBox { QStringLiteral("Process Completed"), ui::Ok, ui::Information, QString() });
        screen->ImportModificationSheets();
        AMD_VERIFY_BOXES();
        QVERIFY(!f->isVisible());
        QCOMPARE(revisedRows(), QStringList { "1 4 A ANIL 10000 1000 1000" });
    }
};

AMENDARA_TEST(TestTwoSheetImport)
#include "tst_twosheetimport.moc"
