// The deductee workbook import by form and kind of row: what each row stores through the edit service, the
// form named on "Welcome", the serials and DocNo values of additions, the cells as the layout takes them, and
// the workbooks refused as a whole (a row past its width, a row of no challan or deductee, a row the record check
// refuses), which leave the statement database exactly as it was.

#include "challan/challanimport.h"
#include "deductee/edit/deducteeedit.h"
#include "deductee/edit/deducteeimport.h"
#include "deductee/edit/olderdeducteeimport.h"
#include "deductee/edit/twosheetimport.h"
#include "deducteefixture.h"
#include "main/settings.h"
#include "main/statementstore.h"
#include "platform/programfolder.h"
#include "salary/salaryimport.h"
#include "seams.h"
#include "sheetcells.h"
#include "statementfixture.h"
#include "testmain.h"
#include "testworkbook.h"
#include "workbook/workbook.h"
#include "writer/createfile.h"

#include <QProcess>
#include <QTemporaryDir>

#include <limits>

using namespace amendara;
using namespace amendara::imports;
using namespace deducteetest;

namespace {

constexpr qint64 Rs = 10000;

// A cell of a test workbook: a QString is text, a double a number, a QDate a date; an invalid one is empty.
using Cells = QMap<QString, QVariant>; // by column letters
struct SheetRow
{
    Cells cells;
};

int columnNumber(const QString &letters)
{
    int n = 0;
    for (QChar c : letters)
        n = n * 26 + (c.unicode() - u'A' + 1);
    return n;
}

// A workbook: "Welcome" (G3 `welcome`, none when null) first, then "Deductees" (headers, the rows from row 2),
// saved on "Deductees" unless `welcomeActive`.
QString makeWorkbook(const QString &dir, const QList<Cells> &rows, const QString &welcome = QString(),
                     const QString &welcomeName = QStringLiteral("Welcome"), bool welcomeActive = false)
{
    static int serial = 0;
    const QString path = dir + QStringLiteral("/import%1.xlsx").arg(++serial);
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *front = welcome.isNull() ? nullptr : workbook_add_worksheet(book, welcomeName.toUtf8().constData());
    lxw_worksheet *data = workbook_add_worksheet(book, "Deductees");
    lxw_format *dates = workbook_add_format(book);
    format_set_num_format(dates, "dd/mm/yyyy");
    if (front)
        worksheet_write_string(front, 2, 6, welcome.toUtf8().constData(), nullptr);
    worksheet_write_string(data, 0, 0, "Action", nullptr);
    lxw_worksheet *target = welcomeActive ? front : data;
    for (int r = 0; r < rows.size(); ++r) {
        for (auto it = rows[r].cbegin(); it != rows[r].cend(); ++it)
            writeCell(target, r + 2, columnNumber(it.key()), it.value(), dates, book);
    }
    worksheet_activate(target);
    if (workbook_close(book) != LXW_NO_ERROR)
        qFatal("the test workbook could not be written");
    return path;
}

ImportResult import(const QString &path)
{
    const ImportTarget target { gDb.path(), platform::ProgramFolder::databasePassword(),
                                StatementKind::fromSettings() };
    return runImport(target, deductee::workbookImport(path));
}

// A row of each form's layout with the same values: PAN, name, payment and deduction dates in Q2 of the year,
// amount 10000, TDS 1000, deposit 1000, rate 10.
Cells rowOf(const QString &form, const QString &kind, double serial, const QString &challan, int year = 2023)
{
    Cells c { { "A", kind }, { "B", serial }, { "C", challan } };
    // From 2013-14 an addition names its own section, the challan's section of these tests.
    if (kind == QLatin1String("Add") && form == QLatin1String("24Q"))
        c.insert(QStringLiteral("H"), QStringLiteral("92B"));
    else if (kind == QLatin1String("Add") && form == QLatin1String("26Q"))
        c.insert(QStringLiteral("I"), QStringLiteral("94C"));
    const QDate paid(year, 7, 15);
    const QString paidText = paid.toString(QStringLiteral("dd/MM/yyyy"));
    if (form == QLatin1String("24Q")) {
        c.insert({ { "F", "ABCPE1234F" },
                   { "G", "ANIL" },
                   { "I", paidText },
                   { "J", paid },
                   { "K", 10000.0 },
                   { "L", 1000.0 },
                   { "M", 0.0 },
                   { "N", 0.0 },
                   { "P", 1000.0 } });
    } else if (form == QLatin1String("26Q")) {
        c.insert({ { "G", "ABCPE1234F" },
                   { "H", "ANIL" },
                   { "J", paidText },
                   { "Q", paid },
                   { "K", 10000.0 },
                   { "L", 1000.0 },
                   { "M", 0.0 },
                   { "N", 0.0 },
                   { "P", 1000.0 },
                   { "R", 10.0 } });
    } else {
        c.insert({ { "F", "ABCPE1234F" },
                   { "G", "ANIL" },
                   { "H", "195" },
                   { "I", paidText },
                   { "P", paid },
                   { "J", 10000.0 },
                   { "K", 1000.0 },
                   { "L", 0.0 },
                   { "M", 0.0 },
                   { "O", 1000.0 },
                   { "Q", 10.0 },
                   { "T", "A" },
                   { "Y", "anil@example.com" } });
    }
    return c;
}

QStringList revisedRows()
{
    QStringList out;
    platform::db::Statement st = gDb.prepare(QStringLiteral(
        "SELECT Period || ' ' || DDSrNo || ' ' || DocNo || ' ' || ifnull(Mode, '-') || ' ' || ifnull(PartyName, '-')"
        " || ' ' || ifnull(DocAmt / 10000, '-') || ' ' || ifnull(TaxAllot / 10000, '-') FROM RTran"
        " ORDER BY Period, DDSrNo, rowid"));
    while (st.next())
        out << st.text(0);
    return out;
}

QLatin1StringView k(const char *key)
{
    return QLatin1StringView(key);
}

// The fields of the DD records of the correction file written now (field 1, the line number, at index 0).
QList<QStringList> deducteeRecords()
{
    gParamYear = gFinYear;
    gPrnNo = QStringLiteral("123456789012345");
    gFileCreationDate = QDate(gFinYearStart.year() + 1, 1, 10);
    const writer::StatementContext ctx = writer::statementContextFromSettings();
    QList<QStringList> records;
    writer::CorrectionWriter w(gDb, ctx, writer::readDeductorRow(gDb, false), [&records](QStringView line) {
        const QStringList fields = line.toString().split(u'^');
        if (fields.value(1) == QLatin1String("DD"))
            records << fields;
    });
    w.write(writer::planBatches(gDb, ctx));
    return records;
}

// The cells of `rows` as the sheet of a workbook read into memory.
std::unique_ptr<workbook::Workbook> sheetOf(const QList<Cells> &rows)
{
    auto book = std::make_unique<workbook::Workbook>();
    workbook::Sheet &sheet = book->addSheet(QStringLiteral("Deductees"));
    for (int r = 0; r < rows.size(); ++r) {
        for (auto it = rows[r].cbegin(); it != rows[r].cend(); ++it) {
            const QVariant &v = it.value();
            sheet.set(r + 2, columnNumber(it.key()),
                      v.typeId() == QMetaType::Double      ? test::numberCell(v.toDouble())
                          : v.typeId() == QMetaType::QDate ? test::dateCell(v.toDate())
                                                           : test::textCell(v.toString()));
        }
    }
    return book;
}

// The Modify and Delete rows of `rows` made one by one through the edit service, each on the deductee its
// serials named before the first of them: what the sheet's rows mean.
void oneByOne(const QString &form, const QList<Cells> &rows)
{
    const StatementKind kind = StatementKind::fromSettings();
    StatementStore store(gDb, kind);
    deductee::DeducteeEdit edit(store);
    QList<qint64> targets;
    for (const Cells &row : rows)
        targets << gDb.scalar(QStringLiteral("SELECT rowid FROM Tran WHERE Period = ? AND DDSrNo = ?"),
                              row.value(QStringLiteral("C")).toString(), row.value(QStringLiteral("B")).toLongLong())
                       .toLongLong();
    const std::unique_ptr<workbook::Workbook> book = sheetOf(rows);
    for (int i = 0; i < rows.size(); ++i) {
        const std::optional<CorrectionRecord> current = store.deductee(targets[i]);
        if (rows[i].value(QStringLiteral("A")).toString() == QLatin1String("Delete")) {
            if (current && current->mode != CorrectionMode::Deleted)
                edit.remove(targets[i], deductee::keptOnDelete(*current));
            continue;
        }
        CorrectionRecord correction(fields::Table::Deductee);
        imports::bindRow(correction, book->sheet(0), i + 2, deductee::workbookLayout(form), kind);
        correction.setCorrected(k("PaidCr"), QStringLiteral("N"));
        correction.setCorrected(k("TdsAmt"), QVariant::fromValue(platform::Currency::fromRaw(1000 * Rs)));
        edit.modify(targets[i], correction);
    }
}

// A number under a number format, for the text columns of every import: the text a text column takes, or none
// where the format shows more than the number's digits (`percent`: as a percentage).
struct ShownNumber
{
    const char *name;
    const char *code; // "" for the general format
    int builtIn; // a built-in format the workbook writes no code for (0: none); `code` is xlwt's for it
    double value;
    const char *taken; // nullptr: refused
    bool percent = false;
};
const ShownNumber kShownNumbers[] = {
    { "the general format", "", 0, 1234, "1234" },
    { "zeros padding a code", "0000000", 0, 510308, "0510308" },
    { "grouped digits", "#,##0", 0, 1234567, "1234567" },
    { "decimals", "0.00", 0, 12, "12" },
    { "a locale tag", "[$-4009]0000000000", 0, 123456789, "0123456789" },
    { "a negative number's own sign", "0;-0", 0, -5, "-5" },
    { "a blank beside the digits", "#,##0_);(#,##0)", 0, 1234, "1234" },
    { "a currency quoted", "\"\u20B9\"#,##0.00", 0, 1500, nullptr },
    { "a currency escaped", "\\\u20B9#,##0.00", 0, 1500, nullptr },
    { "a currency tag", "[$\u20B9-4009] #,##0.00", 0, 1500, nullptr },
    { "a currency written bare", "\u20B9#,##0.00", 0, 1500, nullptr },
    { "a currency after the digits", "#,##0.00 \u20AC", 0, 1500, nullptr },
    { "a dollar", "$#,##0.00", 0, 1500, nullptr },
    { "rupees quoted", "\"Rs. \"#,##0.00", 0, 1500, nullptr },
    { "the built-in currency format 7", "\"$\"#,##0.00_);(\"$\"#,##0.00)", 7, 1500, nullptr },
    { "the built-in accounting format 44", "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)", 44, 1500, nullptr },
    { "a sign the number lacks", "+0", 0, 5, nullptr },
    { "a negative number in brackets", "0;(0)", 0, -5, nullptr },
    { "text of the format's own", "\"MUM\"0000000", 0, 1234, nullptr },
    { "a time", "h:mm", 0, 0.5, nullptr },
    { "an elapsed time, 3 shown 72:00", "[h]:mm", 0, 3, nullptr },
    { "a fraction", "# ?/?", 0, 0.5, nullptr },
    { "an exponent", "0.00E+00", 0, 1500, nullptr },
    { "a percentage, 1 shown 100%", "0%", 0, 1, nullptr, true },
    { "a percentage, 0.5 shown 50.00%", "0.00%", 0, 0.5, nullptr, true },
};

// kShownNumbers in column A, a row each, as an .xlsx written by libxlsxwriter or an .xls written by xlwt.
QString writeShownNumbers(const QString &path, bool xls, QString *error)
{
    if (xls) {
        QStringList arguments { QStringLiteral("-c"),
                                QStringLiteral("import sys, xlwt\n"
                                               "book = xlwt.Workbook()\n"
                                               "sheet = book.add_sheet('Numbers')\n"
                                               "cells = sys.argv[2:]\n"
                                               "for row in range(0, len(cells), 2):\n"
                                               "    style = xlwt.easyxf(num_format_str=cells[row] or 'general')\n"
                                               "    sheet.write(row // 2, 0, float(cells[row + 1]), style)\n"
                                               "book.save(sys.argv[1])\n"),
                                path };
        for (const ShownNumber &n : kShownNumbers)
            arguments << QString::fromUtf8(n.code) << QString::number(n.value, 'g', 17);
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (!python.waitForFinished(60000) || python.exitCode() != 0)
            *error = QString::fromLocal8Bit(python.readAllStandardError());
        return path;
    }
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Numbers");
    for (int row = 0; row < int(std::size(kShownNumbers)); ++row) {
        const ShownNumber &n = kShownNumbers[row];
        lxw_format *format = nullptr;
        if (n.builtIn || *n.code) {
            format = workbook_add_format(book);
            if (n.builtIn)
                format_set_num_format_index(format, uint8_t(n.builtIn));
            else
                format_set_num_format(format, n.code);
        }
        worksheet_write_number(sheet, lxw_row_t(row), 0, n.value, format);
    }
    if (workbook_close(book) != LXW_NO_ERROR)
        *error = QStringLiteral("the workbook could not be written");
    return path;
}

// A column of an import that reads a text: through its binding, or its cell's text itself (`binding.key` null).
struct TextColumn
{
    QString where;
    fields::Table table;
    CellBinding binding;
};

// Every column of every import that takes a text or an amount from a cell, by its binding table; the columns an
// import reads the text of itself (a kind of row, a challan's serial, a code its check reads) as their text.
QList<TextColumn> importColumns()
{
    QList<TextColumn> columns;
    const auto add = [&columns](const QString &import, fields::Table table, std::span<const CellBinding> bindings) {
        for (const CellBinding &b : bindings)
            columns.append({ import + QStringLiteral(" column ") + columnLetters(b.column), table, b });
    };
    const auto ownText = [&columns](const QString &import, std::initializer_list<int> read) {
        for (const int column : read)
            columns.append({ import + QStringLiteral(" column ") + columnLetters(column), fields::Table::Deductee,
                             CellBinding { column, nullptr, Take::Text } });
    };
    for (const char *form : { "24Q", "26Q", "27Q" })
        add(QStringLiteral("deductee %1").arg(QLatin1String(form)), fields::Table::Deductee,
            deductee::workbookLayout(QLatin1String(form)));
    ownText(QStringLiteral("deductee"), { 1, 3 });
    add(QStringLiteral("two-sheet"), fields::Table::Deductee, deductee::modificationColumns());
    ownText(QStringLiteral("two-sheet"), { 2, 3, 6, 8 });
    // The boxes of an addition that take no amount, rate or date read their cell's text.
    ownText(QStringLiteral("two-sheet addition"), { 2, 3, 4, 5, 6 });
    QStringList olderHeaders { QStringLiteral("Action"), QStringLiteral("PAN Ref") };
    for (const char *code : { "(415)", "(416)", "(417)", "(418)", "(419)", "(420)", "(421)", "(422)", "(423)", "(425)",
                              "(426)", "(427)", "(428)" })
        olderHeaders << QLatin1String(code);
    const QList<CellBinding> older = deductee::olderBindings(olderHeaders, QStringLiteral("26Q"));
    add(QStringLiteral("older deductee"), fields::Table::Deductee, older);
    add(QStringLiteral("challan"), fields::Table::Challan, challan::challanSheetBindings());
    ownText(QStringLiteral("challan"), { 9, 10, 11, 13, 16 });
    add(QStringLiteral("salary"), fields::Table::Salary, salary::salarySheetBindings());
    ownText(QStringLiteral("salary"), { 1 });
    return columns;
}

const fields::Field *anyYearField(fields::Table table, const char *key)
{
    for (const fields::Field &f : fields::tableInfo(table).fields) {
        if (qstrcmp(f.key, key) == 0)
            return &f;
    }
    return nullptr;
}

} // namespace

class TestDeducteeImport : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Challan 1 (deposit 50000, section 192 / 194C / 195) with submitted rows 1 and 2 (DocNo 1000001, 1000002),
    // of Form 27Q with a nature of remittance and a country.
    void prepare(const QString &form, int year = 2023)
    {
        clearStatement();
        setStatement(form, QStringLiteral("%1-%2").arg(year).arg(year + 1), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"),
                   { { "TdsAmt", 50000 * Rs },
                     { "NilChln", "N" },
                     { "TdsCd", form == QLatin1String("27Q") ? "195" : (form == QLatin1String("24Q") ? "92B" : "94C") },
                     { "ChlnDt", QStringLiteral("%1-07-20").arg(year) } });
        addDeductees(QStringLiteral("1"), 2);
        gDb.exec(QStringLiteral("UPDATE Tran SET DocDt = DedDt"));
        if (form == QLatin1String("27Q"))
            gDb.exec(QStringLiteral("UPDATE Tran SET NatureOfRemit = (SELECT Code FROM RemittNatureNew LIMIT 1),"
                                    " CountryOfRemit = (SELECT Code FROM RemittCountry LIMIT 1)"));
    }

    // Imports a workbook of `row` alone: imported, or (a `refusal`) refused with it, storing nothing.
    void importOneRow(const Cells &row, const QString &refusal)
    {
        const ImportResult result = import(makeWorkbook(dir.path(), { row }));
        if (refusal.isEmpty()) {
            QVERIFY2(result.imported(), qPrintable(result.failureText()));
            return;
        }
        QCOMPARE(result.failureText(),
                 QStringLiteral("Row 2 of sheet \"Deductees\": %1\r\nNothing was imported.").arg(refusal));
        QVERIFY(revisedRows().isEmpty());
    }

private slots:
    void initTestCase()
    {
        openStatement();
        workbook::setXlsReaderProgram(qEnvironmentVariable("AMENDARA_BINARY_DIR")
                                      + QStringLiteral("/src/app/amendara-xlsread"));
    }
    void cleanupTestCase() { gDb.close(); }

    void eachFormAndKindOfRow_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("revised");
        for (const char *form : { "24Q", "26Q", "27Q" }) {
            // Form 27Q asks a nature of remittance of an addition from 2013-14, which the layout does not hold.
            const int addYear = qstrcmp(form, "27Q") == 0 ? 2012 : 2023;
            QTest::addRow("%s Add", form)
                << form << addYear << "Add" << QStringList { "1 3 1000003 A ANIL 10000 1000" };
            QTest::addRow("%s Modify", form)
                << form << 2023 << "Modify" << QStringList { "1 2 1000002 U ANIL 10000 1000" };
            QTest::addRow("%s Delete", form) << form << 2023 << "Delete" << QStringList { "1 2 1000002 D - 0 0" };
        }
    }
    void eachFormAndKindOfRow()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(QString, kind);
        QFETCH(QStringList, revised);
        prepare(form, year);
        const ImportResult result = import(makeWorkbook(dir.path(), { rowOf(form, kind, 2, "1", year) }, form));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(result.storedRows, 1);
        QCOMPARE(deductee::importedMessage(result), QStringLiteral("1 - Records has been successfully imported. "));
        QCOMPARE(revisedRows(), revised);
        if (kind != QLatin1String("Delete")) {
            QCOMPARE(gDb.scalar(QStringLiteral("SELECT Pan || ' ' || PaidCr || ' ' || (TdsAmt / 10000) || ' ' || DedDt "
                                               "|| ' ' || DocDt FROM RTran"))
                         .toString(),
                     QStringLiteral("ABCPE1234F N 1000 %1-07-15 %1-07-15").arg(year));
        }
        if (form == QLatin1String("27Q") && kind == QLatin1String("Modify")) {
            QCOMPARE(gDb.scalar(QStringLiteral("SELECT RSection || ' ' || RItTdsRate || ' ' || REmailIdDeductee "
                                               "FROM RTran"))
                         .toString(),
                     QStringLiteral("195 A anil@example.com"));
        }
    }

    // "Welcome"!G3 names the form in its first three characters, exactly; only a sheet named exactly "Welcome"
    // is read, and rows are read from the sheet the workbook was saved on.
    void theFormOnWelcome_data()
    {
        QTest::addColumn<QString>("g3");
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("another form") << "26Q"
                                      << "Welcome" << false;
        QTest::newRow("lower case") << "24q"
                                    << "Welcome" << false;
        QTest::newRow("the form and more") << "24Q Deductee corrections"
                                           << "Welcome" << true;
        QTest::newRow("a sheet of another case is not read") << "26Q"
                                                             << "WELCOME" << true;
    }
    void theFormOnWelcome()
    {
        QFETCH(QString, g3);
        QFETCH(QString, sheetName);
        QFETCH(bool, accepted);
        prepare(QStringLiteral("24Q"));
        const ImportResult result
            = import(makeWorkbook(dir.path(), { rowOf(QStringLiteral("24Q"), "Add", 0, "1") }, g3, sheetName));
        QCOMPARE(result.imported(), accepted);
        if (!accepted) {
            QCOMPARE(result.failureText(), QStringLiteral("Please Select Valid File Format for 24Q"));
            QVERIFY(revisedRows().isEmpty());
        }
    }

    // Additions take the challan's next serials and the next DocNo values, in sheet order; rows of another kind
    // are listed, not counted; the first row with an empty column A ends the sheet.
    void additionsInSequence()
    {
        prepare(QStringLiteral("26Q"));
        addChallan(QStringLiteral("3"), { { "TdsAmt", 50000 * Rs }, { "NilChln", "N" }, { "TdsCd", "94C" } });
        addDeductees(QStringLiteral("3"), 1, 10);
        gDb.exec(QStringLiteral("DELETE FROM Tran WHERE Period = '1'"));
        gDb.exec(QStringLiteral("UPDATE Tran SET DocNo = '4711' WHERE Period = '3'"));
        Cells first = rowOf(QStringLiteral("26Q"), "Add", 0, "3");
        Cells other = first;
        other.insert(QStringLiteral("A"), QStringLiteral("add"));
        Cells second = first;
        second.insert(QStringLiteral("H"), QStringLiteral("BINA"));
        Cells after = first;
        const ImportResult result
            = import(makeWorkbook(dir.path(), { first, other, second, Cells { { "B", 1.0 } }, after }));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(result.storedRows, 2);
        QCOMPARE(deductee::importedMessage(result),
                 QStringLiteral("2 - Records has been successfully imported. \r\nRows not imported: 3. Column A of "
                                "these rows holds none of Add, Modify and Delete."));
        QCOMPARE(revisedRows(), (QStringList { "3 11 4712 A ANIL 10000 1000", "3 12 4713 A BINA 10000 1000" }));
    }

    // The serials of a sheet name the deductees as they stood before the import, whatever an earlier row of it
    // deletes: the workbook stores what its rows make one by one through the edit service, each on the deductee
    // its serials named. Challan 1 holds submitted rows 1 and 2 and the added ADDED3 to ADDED5.
    void serialsAsTheyStoodBefore_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("rows"); // kind and serial
        QTest::addColumn<QStringList>("revised"); // serial, mode and name of the revised rows after
        const struct
        {
            const char *name;
            QStringList rows;
            QStringList revised;
        } cases[] = {
            { "delete two added", { "Delete 3", "Delete 4" }, { "3 A ADDED5" } },
            { "delete two added, the later first", { "Delete 4", "Delete 3" }, { "3 A ADDED5" } },
            { "delete three added", { "Delete 3", "Delete 4", "Delete 5" }, {} },
            { "delete three added, out of order", { "Delete 5", "Delete 3", "Delete 4" }, {} },
            { "delete, then modify a later serial", { "Delete 3", "Modify 5" }, { "3 A ADDED4", "4 A M5" } },
            { "a mix of submitted and added rows",
              { "Delete 1", "Delete 4", "Modify 2", "Modify 5", "Delete 3" },
              { "1 D -", "2 U M2", "3 A M5" } },
        };
        for (const char *form : { "24Q", "26Q" }) {
            for (const auto &c : cases)
                QTest::addRow("%s, %s", form, c.name) << form << c.rows << c.revised;
        }
    }
    void serialsAsTheyStoodBefore()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, revised);
        QList<Cells> sheet;
        for (const QString &row : rows) {
            const QStringList kindAndSerial = row.split(u' ');
            Cells cells = rowOf(form, kindAndSerial[0], kindAndSerial[1].toDouble(), QStringLiteral("1"));
            cells.insert(form == QLatin1String("24Q") ? QStringLiteral("G") : QStringLiteral("H"),
                         QStringLiteral("M") + kindAndSerial[1]);
            sheet << cells;
        }
        prepare(form);
        addDeducteesThroughEdit(QStringLiteral("1"), 3, 3);
        const ImportResult result = import(makeWorkbook(dir.path(), sheet, form));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(result.storedRows, rows.size());
        const QStringList imported = test::rowTexts(gDb, { QStringLiteral("Tran"), QStringLiteral("RTran") });
        QStringList shown;
        platform::db::Statement st = gDb.prepare(
            QStringLiteral("SELECT DDSrNo || ' ' || Mode || ' ' || ifnull(PartyName, '-') FROM RTran ORDER BY DDSrNo"));
        while (st.next())
            shown << st.text(0);
        QCOMPARE(shown, revised);

        prepare(form);
        addDeducteesThroughEdit(QStringLiteral("1"), 3, 3);
        oneByOne(form, sheet);
        QCOMPARE(imported, test::rowTexts(gDb, { QStringLiteral("Tran"), QStringLiteral("RTran") }));
    }

    // A Delete of a deductee deleted already stands (the same workbook run again); a Modify of one undeletes it
    // and corrects it, unless the challan's deposit no longer bears its deposit.
    void deletedRowsAgain_data()
    {
        QTest::addColumn<QStringList>("first"); // the rows of a workbook imported before
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<qint64>("deposit"); // the challan's deposit before the second, in rupees
        QTest::addColumn<QString>("refusal"); // of the second; empty: imported
        QTest::addColumn<QStringList>("revised");
        QTest::newRow("the same Delete again") << QStringList { "Delete 2" } << QStringList { "Delete 2" }
                                               << qint64(50000) << QString() << QStringList { "1 2 1000002 D - 0 0" };
        QTest::newRow("a Modify of a deleted row")
            << QStringList { "Delete 2" } << QStringList { "Modify 2" } << qint64(50000) << QString()
            << QStringList { "1 2 1000002 U ANIL 10000 1000" };
        QTest::newRow("a Delete and a Modify in one workbook")
            << QStringList {} << QStringList { "Delete 2", "Modify 2" } << qint64(50000) << QString()
            << QStringList { "1 2 1000002 U ANIL 10000 1000" };
        QTest::newRow("the challan cannot bear the deposit again")
            << QStringList { "Delete 2" } << QStringList { "Modify 2" } << qint64(2) << deductee::kUsedByOthers
            << QStringList { "1 2 1000002 D - 0 0" };
    }
    void deletedRowsAgain()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        QFETCH(qint64, deposit);
        QFETCH(QString, refusal);
        QFETCH(QStringList, revised);
        const auto sheet = [](const QStringList &rows) {
            QList<Cells> cells;
            for (const QString &row : rows) {
                const QStringList kindAndSerial = row.split(u' ');
                cells << rowOf(QStringLiteral("26Q"), kindAndSerial[0], kindAndSerial[1].toDouble(), "1");
            }
            return cells;
        };
        prepare(QStringLiteral("26Q"));
        if (!first.isEmpty())
            QVERIFY(import(makeWorkbook(dir.path(), sheet(first))).imported());
        gDb.prepare(QStringLiteral("UPDATE Challan SET TdsAmt = ?")).run(deposit * Rs);
        const ImportResult result = import(makeWorkbook(dir.path(), sheet(second)));
        if (refusal.isEmpty()) {
            QVERIFY2(result.imported(), qPrintable(result.failureText()));
            QCOMPARE(result.storedRows, second.size());
        } else {
            QVERIFY2(result.failureText().contains(refusal), qPrintable(result.failureText()));
        }
        QCOMPARE(revisedRows(), revised);
    }

    // The record check's questions, which the screen asks Yes or No, are asked once for the whole workbook
    // before anything is stored, listing the rows (the first 50, then how many more): Yes stores the workbook,
    // No nothing.
    void questionsAskedOnce_data()
    {
        QTest::addColumn<int>("asking"); // rows that ask, after a row that does not
        QTest::addColumn<int>("answer");
        QTest::newRow("two rows, Yes") << 2 << int(platform::ui::Yes);
        QTest::newRow("two rows, No") << 2 << int(platform::ui::No);
        QTest::newRow("52 rows, Yes") << 52 << int(platform::ui::Yes);
    }
    void questionsAskedOnce()
    {
        QFETCH(int, asking);
        QFETCH(int, answer);
        prepare(QStringLiteral("26Q"));
        const QString before = test::dumpDatabase(gDb);
        // Reason C on a PAN not known, at a rate below 20%: the screen asks whether to go on.
        Cells flagC = rowOf(QStringLiteral("26Q"), "Modify", 2, "1");
        flagC.insert(QStringLiteral("S"), QStringLiteral("C"));
        flagC.insert(QStringLiteral("G"), QStringLiteral("PANNOTAVBL"));
        flagC.insert(QStringLiteral("D"), QStringLiteral("1234567890"));
        QList<Cells> rows { rowOf(QStringLiteral("26Q"), "Modify", 1, "1") };
        for (int i = 0; i < asking; ++i)
            rows << flagC;
        const QString question = QStringLiteral("Flag is C and rate is less than 20%. Do you want to continue?");
        QStringList lines;
        QStringList numbers;
        for (int row = 3; row < 3 + asking; ++row) {
            if (numbers.size() < 50)
                numbers << QString::number(row);
            if (lines.size() < 50)
                lines << QStringLiteral("Row %1: %2").arg(row).arg(question);
        }
        if (asking > 50)
            lines << QStringLiteral("and %1 more.").arg(asking - 50);
        const QString listed = numbers.join(QStringLiteral(", "))
            + (asking > 50 ? QStringLiteral(" and %1 more").arg(asking - 50) : QString());
        test::expectBox(QStringLiteral("The record check asks about rows %1 of sheet \"Deductees\":\r\n%2\r\n\r\n"
                                       "Import the workbook with these rows? (No: nothing is imported.)")
                            .arg(listed, lines.join(QStringLiteral("\r\n"))),
                        platform::ui::MsgResult(answer));
        const ImportResult result = import(makeWorkbook(dir.path(), rows));
        AMD_VERIFY_BOXES();
        if (answer == platform::ui::No) {
            QCOMPARE(result.failureText(), QStringLiteral("The import was stopped; nothing was imported."));
            QCOMPARE(test::dumpDatabase(gDb), before);
            return;
        }
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(result.storedRows, 1 + asking);
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT SplSection FROM RTran WHERE DDSrNo = 2")).toString(),
                 QStringLiteral("C"));
    }

    // From 2013-14 a deductee row has a section code of its own (the challan none): an addition of Form 24Q or
    // 26Q takes it from the column where the 27Q layout has it (H, I), which it must fill with a code of the
    // screen's list, and the written DD record carries it. Before, that column is not read and an addition takes
    // its challan's section.
    void sectionOfAnAddition_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<QVariant>("section"); // an invalid one: the cell left empty
        QTest::addColumn<QString>("refusal"); // empty: imported
        QTest::addColumn<QString>("stored"); // RSection, "-" for none
        QTest::newRow("24Q") << "24Q" << 2023 << QVariant("92A") << QString() << "92A";
        QTest::newRow("26Q") << "26Q" << 2023 << QVariant("94J") << QString() << "94J";
        QTest::newRow("26Q, a section written as a number") << "26Q" << 2013 << QVariant(194.0) << QString() << "194";
        QTest::newRow("24Q, empty") << "24Q" << 2023 << QVariant()
                                    << "column H holds no section code, which an added deductee needs."
                                    << "";
        QTest::newRow("26Q, empty") << "26Q" << 2013 << QVariant()
                                    << "column I holds no section code, which an added deductee needs."
                                    << "";
        QTest::newRow("24Q, a section of Form 26Q")
            << "24Q" << 2023 << QVariant("94C") << "column H: \"94C\" is not a section code of this statement."
            << "";
        QTest::newRow("26Q, a section not yet listed in the second quarter of 2014-15")
            << "26Q" << 2014 << QVariant("4DA") << "column I: \"4DA\" is not a section code of this statement."
            << "";
        QTest::newRow("26Q, a section with a blank")
            << "26Q" << 2023 << QVariant("94C ") << "column I: \"94C \" is not a section code of this statement."
            << "";
        QTest::newRow("24Q, 2012-13: the column is not read") << "24Q" << 2012 << QVariant("ANY") << QString() << "-";
        QTest::newRow("26Q, 2012-13: the column is not read") << "26Q" << 2012 << QVariant() << QString() << "-";
    }
    void sectionOfAnAddition()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(QVariant, section);
        QFETCH(QString, refusal);
        QFETCH(QString, stored);
        prepare(form, year);
        // From 2013-14 the challan has no section; before, the section an addition takes.
        if (year >= 2013)
            gDb.exec(QStringLiteral("UPDATE Challan SET TdsCd = NULL"));
        Cells row = rowOf(form, "Add", 0, "1", year);
        const QString column = form == QLatin1String("24Q") ? QStringLiteral("H") : QStringLiteral("I");
        row.remove(column);
        if (section.isValid())
            row.insert(column, section);
        importOneRow(row, refusal);
        if (QTest::currentTestFailed() || !refusal.isEmpty())
            return;
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT Mode || ' ' || ifnull(RSection, '-') FROM RTran")).toString(),
                 QStringLiteral("A ") + stored);
        if (year >= 2013) {
            const QList<QStringList> records = deducteeRecords();
            QCOMPARE(records.size(), 1);
            QCOMPARE(records[0].value(32), stored); // field 33, the section code
        }
    }

    // What the record check asks of an addition and no column gives follows the row's own values: a cash
    // withdrawal under section 4NF is split at 20 lakh and 1 crore of its amount paid.
    void cashWithdrawalParts_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("parts"); // RLess1Crore and RMore1Crore in rupees, "-" for none
        QTest::newRow("30 lakh") << "4NF" << 3000000.0 << "1000000 0";
        QTest::newRow("1.5 crore") << "4NF" << 15000000.0 << "8000000 5000000";
        QTest::newRow("10 lakh") << "4NF" << 1000000.0 << "0 0";
        QTest::newRow("another section") << "94A" << 3000000.0 << "- -";
    }
    void cashWithdrawalParts()
    {
        QFETCH(QString, section);
        QFETCH(double, amount);
        QFETCH(QString, parts);
        prepare(QStringLiteral("26Q"));
        Cells row = rowOf(QStringLiteral("26Q"), "Add", 0, "1");
        row.insert({ { "I", section }, { "K", amount }, { "R", 0.005 } });
        const ImportResult result = import(makeWorkbook(dir.path(), { row }));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT ifnull(RLess1Crore / 10000, '-') || ' ' ||"
                                           " ifnull(RMore1Crore / 10000, '-') FROM RTran"))
                     .toString(),
                 parts);
    }

    // A correction's section (24Q and 27Q H, 26Q I) and certificate number (24Q S, 26Q T) correct the row's when
    // filled, as the screen's boxes do: a section of the list, a certificate of at most 10 characters; the record
    // check then runs with them.
    void sectionAndCertificateOfACorrection_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("stored"); // RSection and RCertNo, "-" for none
        QTest::addColumn<QString>("refusal"); // empty: imported
        const struct
        {
            const char *name, *form, *section, *reason, *certificate, *stored, *refusal;
        } cases[] = {
            { "26Q section", "26Q", "194", "", "", "194 -", "" },
            { "24Q section", "24Q", "92A", "", "", "92A -", "" },
            { "neither: both stay as submitted", "26Q", "", "", "", "- -", "" },
            { "26Q certificate of reason A", "26Q", "94C", "A", "G123456789", "94C G123456789", "" },
            { "24Q certificate of reason A", "24Q", "92B", "A", "H123456789", "92B H123456789", "" },
            { "a section the list lacks", "26Q", "92B", "", "", "",
              "column I: \"92B\" is not a section code of this statement." },
            { "27Q, a section the list lacks", "27Q", "94C", "", "", "",
              "column H: \"94C\" is not a section code of this statement." },
            { "a certificate of 11 characters", "26Q", "94C", "A", "G1234567890", "",
              "column T holds 11 characters; it takes at most 10." },
            { "the record check on the corrected section", "26Q", "4BB", "A", "G123456789", "",
              "[Certificate No.by AO] is not allowed for this section code" },
        };
        for (const auto &c : cases)
            QTest::newRow(c.name) << c.form << c.section << c.reason << c.certificate << c.stored << c.refusal;
    }
    void sectionAndCertificateOfACorrection()
    {
        QFETCH(QString, form);
        QFETCH(QString, section);
        QFETCH(QString, reason);
        QFETCH(QString, certificate);
        QFETCH(QString, stored);
        QFETCH(QString, refusal);
        prepare(form);
        Cells row = rowOf(form, "Modify", 2, "1");
        const bool is26Q = form == QLatin1String("26Q");
        for (const auto &[column, value] :
             { std::pair { is26Q ? "I" : "H", section }, std::pair { is26Q ? "S" : "R", reason },
               std::pair { is26Q ? "T" : "S", certificate } }) {
            if (!value.isEmpty())
                row.insert(QLatin1String(column), value);
        }
        importOneRow(row, refusal);
        if (QTest::currentTestFailed() || !refusal.isEmpty())
            return;
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT ifnull(RSection, '-') || ' ' || ifnull(RCertNo, '-') FROM RTran"))
                     .toString(),
                 stored);
    }

    // The remittance columns of Form 27Q are stored in a statement before 2013-14 too, whose revised rows have
    // them; their widths hold (the certificate number 20).
    void remittanceColumnsBefore2013_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("certificate");
        QTest::addColumn<QString>("form15CA");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("Modify") << "Modify"
                                << "CERT5678901234567890"
                                << "123456789012345" << QString();
        QTest::newRow("Add") << "Add"
                             << "CERT5678901234567890"
                             << "123456789012345" << QString();
        QTest::newRow("21 characters of certificate") << "Modify"
                                                      << "CERT56789012345678901"
                                                      << "123456789012345"
                                                      << "column S holds 21 characters; it takes at most 20.";
        QTest::newRow("16 characters of 15CA") << "Modify"
                                               << "CERT"
                                               << "1234567890123456"
                                               << "column V holds 16 characters; it takes at most 15.";
    }
    void remittanceColumnsBefore2013()
    {
        QFETCH(QString, kind);
        QFETCH(QString, certificate);
        QFETCH(QString, form15CA);
        QFETCH(QString, refusal);
        prepare(QStringLiteral("27Q"), 2012);
        Cells row = rowOf(QStringLiteral("27Q"), kind, 2, "1", 2012);
        row.insert({ { "H", "195" },
                     { "S", certificate },
                     { "T", "A" },
                     { "V", form15CA },
                     { "Y", "anil@example.com" },
                     { "Z", "9876543210" },
                     { "AA", "1 MAIN ROAD" },
                     { "AB", "TIN42" } });
        const ImportResult result = import(makeWorkbook(dir.path(), { row }));
        if (!refusal.isEmpty()) {
            QVERIFY2(result.failureText().contains(refusal), qPrintable(result.failureText()));
            QVERIFY(revisedRows().isEmpty());
            return;
        }
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(
            gDb.scalar(QStringLiteral("SELECT RSection || '|' || RCertNo || '|' || RItTdsRate || '|' || R15CA || '|'"
                                      " || REmailIdDeductee || '|' || RContactDeductee || '|' || RAddressDeductee"
                                      " || '|' || RTINDeductee FROM RTran"))
                .toString(),
            QStringLiteral("195|%1|A|%2|anil@example.com|9876543210|1 MAIN ROAD|TIN42").arg(certificate, form15CA));
    }

    // An amount written as text (as pasted from an accounts export) is the number it shows when it is wholly
    // one, its digits grouped by commas in the Indian or the international way; any other text is refused, naming
    // the cell, never read by its leading digits. An empty amount is 0.
    void amountTexts_data()
    {
        QTest::addColumn<QString>("paid"); // column K
        QTest::addColumn<QString>("tds"); // columns L and P, a tenth of it at the rate of 10
        QTest::addColumn<QString>("stored"); // DocAmt and GrossAmt in ten-thousandths, or the refusal
        QTest::newRow("Indian grouping") << "1,25,000.00"
                                         << "12,500"
                                         << "1250000000 125000000";
        QTest::newRow("international grouping") << "1,250.00"
                                                << "125"
                                                << "12500000 1250000";
        QTest::newRow("blanks at the ends") << " 1250.5 "
                                            << " 125.05"
                                            << "12505000 1250500";
        for (const char *text : { "12500 Rs", "1.2.3", "abc", "12,50" })
            QTest::addRow("%s", text) << text << "1000"
                                      << QStringLiteral(
                                             "Row 2 of sheet \"Deductees\": column K: \"%1\" is not a number.")
                                             .arg(QLatin1String(text));
    }
    void amountTexts()
    {
        QFETCH(QString, paid);
        QFETCH(QString, tds);
        QFETCH(QString, stored);
        prepare(QStringLiteral("26Q"));
        Cells row = rowOf(QStringLiteral("26Q"), "Modify", 1, "1");
        row.insert({ { "K", paid }, { "L", tds }, { "P", tds } });
        row.remove(QStringLiteral("N"));
        const ImportResult result = import(makeWorkbook(dir.path(), { row }));
        if (stored.startsWith(QLatin1String("Row"))) {
            QVERIFY2(result.failureText().startsWith(stored), qPrintable(result.failureText()));
            QVERIFY(revisedRows().isEmpty());
            return;
        }
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT DocAmt || ' ' || GrossAmt || ' ' || EduCess FROM RTran")).toString(),
                 stored + QStringLiteral(" 0"));
    }

    // Whatever refuses a row refuses the workbook: nothing of it is stored, and the message names the rows.
    void refusedWorkbooksStoreNothing_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("16 characters for 15CA")
            << "27Q"
            << "V" << QVariant("1234567890123456")
            << "Row 3 of sheet \"Deductees\": column V holds 16 characters; it takes at most 15.";
        QTest::newRow("letters for the serial")
            << "26Q"
            << "B" << QVariant("two") << "Row 3 of sheet \"Deductees\": column B: \"two\" is not a number.";
        // The serial is read by the rule of every number column: a date cell, TRUE, a percentage or a number
        // below 0 names no deductee.
        const auto serialRefused = [](const char *name, const QVariant &cell, const QString &why) {
            QTest::newRow(name) << "26Q"
                                << "B" << cell
                                << QStringLiteral("Row 3 of sheet \"Deductees\": column B: %1.").arg(why);
        };
        const workbook::Cell firstDay = test::serialDateCell(1); // 1 typed into a cell formatted as a date
        serialRefused("a serial in a date cell", QVariant::fromValue(firstDay),
                      QStringLiteral("\"01/01/1900\" is not a number"));
        const workbook::Cell yes = test::booleanCell(true);
        serialRefused("a serial of TRUE", QVariant::fromValue(yes), QStringLiteral("\"TRUE\" is not a number"));
        serialRefused("a serial shown as 100%", QVariant::fromValue(Formatted { 1, QStringLiteral("0%") }),
                      QStringLiteral("\"1\" is shown as a percentage, which is no whole number"));
        serialRefused("a serial below 0", QVariant(-1.0),
                      QStringLiteral("\"-1\" is negative; the column takes no number below 0"));
        // A text column takes a number only as the digits the sheet shows: a number whose format shows more (text
        // of its own, a percentage, a time) is refused.
        const QString shownMore
            = QStringLiteral("is shown with text its number format adds; write the whole value as text.");
        QTest::newRow("a certificate shown with the text of its format")
            << "26Q"
            << "T" << QVariant::fromValue(Formatted { 1234, QStringLiteral("\"MUM\"0000000") })
            << "Row 3 of sheet \"Deductees\": column T: \"1234\" " + shownMore;
        QTest::newRow("a challan serial shown as 100%")
            << "26Q"
            << "C" << QVariant::fromValue(Formatted { 1, QStringLiteral("0%") })
            << "Row 3 of sheet \"Deductees\": column C: \"1\" is shown as a percentage; write the value as text.";
        QTest::newRow("a name shown as 50.00%")
            << "26Q"
            << "H" << QVariant::fromValue(Formatted { 0.5, QStringLiteral("0.00%") })
            << "Row 3 of sheet \"Deductees\": column H: \"0.5\" is shown as a percentage; write the value as text.";
        QTest::newRow("a name shown as 72:00") << "26Q"
                                               << "H" << QVariant::fromValue(Formatted { 3, QStringLiteral("[h]:mm") })
                                               << "Row 3 of sheet \"Deductees\": column H: \"3\" " + shownMore;
        // A row of no challan or deductee quotes the serials it names, as the cells hold them.
        const auto orphan = [](const char *name, const char *column, const QVariant &cell, const QString &missing) {
            QTest::newRow(name) << "26Q" << column << cell
                                << "Row 3 of sheet \"Deductees\": the statement has no challan, or no deductee, of the "
                                   "serials in column C and column B: "
                    + missing + ".";
        };
        orphan("a challan serial matched as text", "C", QVariant("01"), "no challan \"01\" in row 3");
        orphan("a challan serial with a blank after it", "C", QVariant("1 "), "no challan \"1 \" in row 3");
        orphan("an empty challan serial", "C", QVariant(""), "no challan \"\" in row 3 (column C is empty)");
        orphan("a challan serial 0", "C", QVariant(0.0), "no challan \"0\" in row 3");
        orphan("a deductee not in the challan", "B", QVariant(9.0), "no deductee 9 in challan \"1\" in row 3");
        // A text past its width says when blanks at its end, which the sheet does not show, make it so.
        QTest::newRow("a PAN pasted with a blank after it")
            << "26Q"
            << "G" << QVariant("ABCPE1234F ")
            << "Row 3 of sheet \"Deductees\": column G holds 11 characters, the last of them a blank; it takes at "
               "most 10.";
        QTest::newRow("the record check: a PAN of a wrong shape")
            << "26Q"
            << "G" << QVariant("ABC") << "Row 3 of sheet \"Deductees\": ";
        QTest::newRow("a remittance added without its nature")
            << "27Q"
            << "A" << QVariant("Add") << "Row 3 of sheet \"Deductees\": Nature of remittance cannot be blank.";
        QTest::newRow("more deposited than the challan holds")
            << "26Q"
            << "P" << QVariant(60000.0) << "Row 3 of sheet \"Deductees\": ";
        // The serial is a whole number: a fraction the sheet shows is refused, not rounded to a deductee.
        for (const QVariant &fraction : { QVariant(1.5), QVariant(2.5), QVariant("1.5"), QVariant(0.99999999999999) })
            QTest::addRow("a serial of %s", qPrintable(fraction.toString()))
                << "26Q"
                << "B" << fraction
                << QStringLiteral("Row 3 of sheet \"Deductees\": column B: \"%1\" is not a whole number.")
                       .arg(fraction.toString());
        // A cell that holds no value (NaN and the infinities as libxlsxwriter writes them, a formula whose result
        // was never saved) is refused in every column, naming the cell as written.
        const QList<test::NoValueCell> unreadable
            = test::noValueCells(QVariant::fromValue(Formula { QStringLiteral("=1+1") }));
        const struct
        {
            const char *form;
            const char *name;
            const char *column;
        } columns[] = { { "26Q", "kind", "A" }, { "26Q", "serial", "B" },  { "26Q", "challan", "C" },
                        { "26Q", "PAN", "G" },  { "26Q", "name", "H" },    { "26Q", "amount", "K" },
                        { "26Q", "date", "Q" }, { "27Q", "section", "H" }, { "27Q", "15CA", "V" } };
        for (const auto &c : columns) {
            for (const auto &u : unreadable)
                QTest::addRow("%s in the %s %s column", u.name, c.form, c.name)
                    << c.form << c.column << u.cell
                    << QStringLiteral("Row 3 of sheet \"Deductees\": column %1: %2.")
                           .arg(QLatin1String(c.column), u.why);
        }
    }
    void refusedWorkbooksStoreNothing()
    {
        QFETCH(QString, form);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        prepare(form);
        const QString before = test::dumpDatabase(gDb);
        Cells bad = rowOf(form, "Modify", 1, "1");
        bad.insert(column, value);
        const QString path = makeWorkbook(dir.path(), { rowOf(form, "Modify", 2, "1"), bad });
        QVERIFY(dropFormulaResults(path) && test::savedBySpreadsheet(path));
        const ImportResult result = import(path);
        QVERIFY(!result.imported());
        QVERIFY2(result.failureText().startsWith(message), qPrintable(result.failureText()));
        QVERIFY(result.failureText().endsWith(QLatin1String("Nothing was imported.")));
        QCOMPARE(test::dumpDatabase(gDb), before);
    }

    // A date cell of one blank is an empty cell, as the sheet shows it, whether the column takes its text (J) or
    // the cell as it stands (Q): the row stores what it stores without that cell.
    void aDateOfOneBlankIsEmpty_data()
    {
        QTest::addColumn<QString>("column");
        QTest::newRow("date of payment, J") << "J";
        QTest::newRow("date of deduction, Q") << "Q";
    }
    void aDateOfOneBlankIsEmpty()
    {
        QFETCH(QString, column);
        QStringList stored;
        for (const QVariant &cell : { QVariant(" "), QVariant() }) {
            prepare(QStringLiteral("26Q"));
            Cells row = rowOf(QStringLiteral("26Q"), "Modify", 1, "1");
            row.insert(column, cell);
            const ImportResult result = import(makeWorkbook(dir.path(), { row }));
            QVERIFY2(result.imported(), qPrintable(result.failureText()));
            stored << gDb.scalar(QStringLiteral("SELECT ifnull(DocDt, '-') || ' ' || ifnull(DedDt, '-') FROM RTran"))
                          .toString();
        }
        QCOMPARE(stored.at(0), stored.at(1));
    }

    // A serial is a whole number however the cell holds it: 2, 2.0 and 1e3 name deductees 2, 2 and 1000; a
    // formula is read as the result it was saved with.
    void wholeNumberSerials_data()
    {
        QTest::addColumn<QVariant>("serial");
        QTest::addColumn<qint64>("modified");
        QTest::newRow("2") << QVariant(2.0) << qint64(2);
        QTest::newRow("2.0 as text") << QVariant("2.0") << qint64(2);
        QTest::newRow("1e3 as text") << QVariant("1e3") << qint64(1000);
        QTest::newRow("1E+3 as a number") << QVariant(1e3) << qint64(1000);
        QTest::newRow("a formula saved with its result")
            << QVariant::fromValue(Formula { QStringLiteral("=4/2"), 2 }) << qint64(2);
    }
    void wholeNumberSerials()
    {
        QFETCH(QVariant, serial);
        QFETCH(qint64, modified);
        prepare(QStringLiteral("26Q"));
        addDeductees(QStringLiteral("1"), 1, 1000);
        Cells row = rowOf(QStringLiteral("26Q"), "Modify", 0, "1");
        row.insert(QStringLiteral("B"), serial);
        const QString path = makeWorkbook(dir.path(), { row });
        QVERIFY(test::savedBySpreadsheet(path));
        const ImportResult result = import(path);
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT group_concat(DDSrNo || ' ' || Mode) FROM RTran")).toString(),
                 QStringLiteral("%1 U").arg(modified));
    }

    // An identifier held in a number cell is the text the sheet shows: padded by the zeros of its format, beside
    // digits shown only where the number has them or with thousands separators (whose digits alone are read).
    void paddedIdentifiers_data()
    {
        QTest::addColumn<QString>("code"); // of the PAN reference 123456789
        QTest::addColumn<QString>("stored");
        QTest::newRow("0000000000") << "0000000000"
                                    << "0123456789";
        QTest::newRow("#0000000000") << "#0000000000"
                                     << "0123456789";
        QTest::newRow("0,000,000,000") << "0,000,000,000"
                                       << "0123456789";
    }
    void paddedIdentifiers()
    {
        QFETCH(QString, code);
        QFETCH(QString, stored);
        prepare(QStringLiteral("26Q"));
        Cells row = rowOf(QStringLiteral("26Q"), "Modify", 1, "1");
        row.insert(QStringLiteral("D"), QVariant::fromValue(Formatted { 123456789, code }));
        const ImportResult result = import(makeWorkbook(dir.path(), { row }));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT PanRef FROM RTran")).toString(), stored);
    }

    // An .xls workbook (read in a process of its own) is imported the same way; its rows come from its first
    // sheet, the one such a file is read as saved on.
    void anXlsWorkbook()
    {
        prepare(QStringLiteral("26Q"));
        const QString path = dir.filePath(QStringLiteral("modify.xls"));
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     { QStringLiteral("-c"),
                       QStringLiteral("import sys, datetime, xlwt\n"
                                      "book = xlwt.Workbook()\n"
                                      "data = book.add_sheet('Deductee')\n"
                                      "book.add_sheet('Welcome').write(2, 6, '26Q')\n"
                                      "dates = xlwt.easyxf(num_format_str='DD/MM/YYYY')\n"
                                      "data.write(0, 0, 'Action')\n"
                                      "row = {0: 'Modify', 1: 2, 2: '1', 6: 'ABCPE1234F', 7: 'ANIL', 9: '15/07/2023',\n"
                                      "       10: 10000, 11: 1000, 12: 0, 13: 0, 15: 1000, 17: 10}\n"
                                      "for column, value in row.items(): data.write(1, column, value)\n"
                                      "data.write(1, 16, datetime.date(2023, 7, 15), dates)\n"
                                      "book.save(sys.argv[1])\n"),
                       path });
        QVERIFY2(python.waitForFinished(60000) && python.exitCode() == 0, python.readAllStandardError().constData());
        const ImportResult result = import(path);
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(result.sheet, QStringLiteral("Deductee"));
        QCOMPARE(revisedRows(), QStringList { "1 2 1000002 U ANIL 10000 1000" });
    }

    // An .xls saved by a spreadsheet program whose actions and names are formulas filled down, so that each block's
    // shared formula stands between its first formula and that formula's text: every row is imported, each name as
    // its formula worked it out.
    void anXlsOfFormulasFilledDown()
    {
        prepare(QStringLiteral("26Q"));
        addDeductees(QStringLiteral("1"), 1, 3);
        const ImportResult result
            = import(qEnvironmentVariable("AMENDARA_SOURCE_DIR") + QStringLiteral("/tests/deductee/formula-block.xls"));
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(result.storedRows, 3);
        QCOMPARE(revisedRows(),
                 QStringList({ "1 1 1000001 U NEW NAME 1 10000 1000", "1 2 1000002 U NEW NAME 2 10000 1000",
                               "1 3 1000003 U NEW NAME 3 10000 1000" }));
    }

    // A workbook LibreOffice Calc saved under an Indian English locale, as .xlsx and as .xls (made by
    // make_shown_numbers.py): a PAN reference formatted 0000000000 is the text the sheet shows, and a rate of 0.1
    // formatted as a percentage the rate shown, 10.
    void numbersAsCalcShowsThem_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow(".xlsx") << "shown-numbers.xlsx";
        QTest::newRow(".xls") << "shown-numbers.xls";
    }
    void numbersAsCalcShowsThem()
    {
        QFETCH(QString, file);
        prepare(QStringLiteral("26Q"));
        const ImportResult result
            = import(qEnvironmentVariable("AMENDARA_SOURCE_DIR") + QStringLiteral("/tests/deductee/") + file);
        QVERIFY2(result.imported(), qPrintable(result.failureText()));
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT PanRef || ' ' || TdsRate FROM RTran")).toString(),
                 QStringLiteral("0123456789 10.0"));
    }

    // One rule for a number in every text column of every import, from what the sheet shows, the same from an
    // .xlsx and an .xls: the digits a format shows (padded with zeros, grouped, with the number's own sign) are
    // taken; a sign the number lacks, a currency however written, a percentage, a time, a fraction, an exponent or
    // text of the format's own is refused, naming the cell. An amount column reads the number under all of these
    // but a percentage, which is no amount.
    void textColumnsTakeOnlyTheDigitsShown_data()
    {
        QTest::addColumn<bool>("xls");
        QTest::newRow(".xlsx, libxlsxwriter") << false;
        QTest::newRow(".xls, xlwt") << true;
    }
    void textColumnsTakeOnlyTheDigitsShown()
    {
        QFETCH(bool, xls);
        QString error;
        const QString path = writeShownNumbers(
            dir.filePath(xls ? QStringLiteral("shown.xls") : QStringLiteral("shown.xlsx")), xls, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const std::unique_ptr<workbook::Workbook> book = workbook::Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));
        const workbook::Sheet &sheet = book->sheet(0);
        QStringList faults;
        int textColumns = 0;
        for (const TextColumn &c : importColumns()) {
            const fields::Field *field = c.binding.key ? anyYearField(c.table, c.binding.key) : nullptr;
            QVERIFY2(!c.binding.key || field, qPrintable(c.where));
            const bool amount = field && field->type == fields::Type::Currency;
            if (field && field->type != fields::Type::Text && !amount)
                continue; // a date, a rate or a whole number
            textColumns += amount ? 0 : 1;
            for (int row = 1; row <= int(std::size(kShownNumbers)); ++row) {
                const ShownNumber &n = kShownNumbers[row - 1];
                const workbook::Cell &cell = sheet.cell(row, 1);
                QVariant value;
                QString why;
                if (field) {
                    value = takeCell(cell, c.binding.take, *field, &why, true);
                } else {
                    try {
                        value = readableTextCell(sheet, row, 1).valueAsText();
                    } catch (const RowsRefused &e) {
                        why = e.reason();
                    }
                }
                const QString what = QStringLiteral("%1, %2: ").arg(c.where, QLatin1String(n.name));
                if (amount) {
                    // An amount field taken as a box's text gets the amount's digits.
                    const bool taken = why.isEmpty()
                        && (value.typeId() == QMetaType::QString
                                ? value.toString() == amountOf(n.value)->shortest()
                                : value.value<platform::Currency>() == *amountOf(n.value));
                    if (taken == n.percent)
                        faults << what + (why.isEmpty() ? value.toString() : why);
                } else if (n.taken && (!why.isEmpty() || value.toString() != QLatin1String(n.taken))) {
                    faults << what + (why.isEmpty() ? value.toString() : why);
                } else if (!n.taken
                           && !why.contains(n.percent ? QStringLiteral(" is shown as a percentage; write")
                                                      : QStringLiteral(" is shown with text its number format adds"))) {
                    faults << what + QStringLiteral("taken as \"%1\" (%2)").arg(value.toString(), why);
                }
            }
        }
        QVERIFY(textColumns > 0); // the columns were found
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void aFileNoWorkbookIsRefused()
    {
        prepare(QStringLiteral("26Q"));
        QFile file(dir.filePath(QStringLiteral("not.xlsx")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a workbook");
        file.close();
        const ImportResult result = import(file.fileName());
        QVERIFY(!result.imported());
        QVERIFY(!result.failureText().isEmpty());
        QVERIFY(revisedRows().isEmpty());
    }
};

AMENDARA_TEST(TestDeducteeImport)
#include "tst_deducteeimport.moc"
