// What a cell holds as the readers give it: a number cell that holds no number (NaN or an infinity, as
// libxlsxwriter writes them, or a value no number reads from) kept as written, a number quoted by the digits that
// give it back rather than the 15 a spreadsheet shows, a formula read as its saved result and one saved without it
// told apart; the same from an .xls where its format holds such values.

#include "testmain.h"
#include "workbook/workbook.h"
#include "workbookfixture.h"
#include "zipparts.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <xlsxwriter.h>

using namespace workbook;

namespace {

QString readerProgram()
{
    return qEnvironmentVariable("AMENDARA_BINARY_DIR") + QStringLiteral("/src/app/amendara-xlsread");
}

// The cells of one sheet's first row, A onwards.
struct Expected
{
    CellKind kind;
    QString written; // Cell::asWritten()
    QString shown; // Cell::valueAsText(); "*" for any
};

// A fixture of xlsxfixtures/.
QString fixturePath(const QString &name)
{
    return qEnvironmentVariable("AMENDARA_SOURCE_DIR") + QStringLiteral("/tests/workbook/xlsxfixtures/") + name;
}

// The fields of comma-separated rows, each maybe quoted by '"' (a quote inside doubled; line ends inside quotes
// kept).
QList<QStringList> csvRows(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                field += text[++i];
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << std::exchange(field, QString());
        } else if (c == u'\n') {
            rows << (row << std::exchange(field, QString()));
            row.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

void compareRow(const Sheet &sheet, const QList<Expected> &expected)
{
    for (int c = 0; c < expected.size(); ++c) {
        const Cell &cell = sheet.cell(1, c + 1);
        const QByteArray where = "column " + QByteArray::number(c + 1);
        QVERIFY2(cell.kind == expected[c].kind, where.constData());
        QVERIFY2(cell.asWritten() == expected[c].written, qPrintable(where + ": " + cell.asWritten()));
        if (expected[c].shown != QLatin1String("*"))
            QVERIFY2(cell.valueAsText() == expected[c].shown, qPrintable(where + ": " + cell.valueAsText()));
        QCOMPARE(cell.holdsNoNumber(), cell.kind == CellKind::Number && !std::isfinite(cell.number));
    }
}

} // namespace

Q_DECLARE_METATYPE(QList<Expected>)

class TestWorkbookCells : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase() { setXlsReaderProgram(readerProgram()); }

    // .xlsx cells as XML, read by the lean scanner and by the reader it hands a part back to (a part declaring
    // another encoding).
    void xlsxCells_data()
    {
        QTest::addColumn<QByteArray>("cells"); // of row 1, from A
        QTest::addColumn<QList<Expected>>("expected");
        QTest::newRow("numbers that are none")
            << QByteArray("<c r=\"A1\"><v>NAN</v></c><c r=\"B1\"><v>INF</v></c><c r=\"C1\"><v>-INF</v></c>"
                          "<c r=\"D1\"><v>1e400</v></c><c r=\"E1\"><v>12abc</v></c>")
            << QList<Expected> { { CellKind::Number, "NAN", "NAN" },
                                 { CellKind::Number, "INF", "INF" },
                                 { CellKind::Number, "-INF", "-INF" },
                                 { CellKind::Number, "1e400", "1e400" },
                                 { CellKind::Number, "12abc", "12abc" } };
        QTest::newRow("numbers quoted by their own digits")
            << QByteArray("<c r=\"A1\"><v>1E+308</v></c><c r=\"B1\"><v>0.9999999999999999</v></c>"
                          "<c r=\"C1\"><v>1250.5</v></c><c r=\"D1\"><v>2.0</v></c><c r=\"E1\"><v>1e3</v></c>")
            << QList<Expected> { { CellKind::Number, "1E+308", "*" },
                                 { CellKind::Number, "0.9999999999999999", "1" },
                                 { CellKind::Number, "1250.5", "1250.5" },
                                 { CellKind::Number, "2", "2" },
                                 { CellKind::Number, "1000", "1000" } };
        QTest::newRow("formulas") << QByteArray(
            "<c r=\"A1\"><f>B1*2</f><v>4</v></c><c r=\"B1\"><f>C1*2</f></c>"
            "<c r=\"C1\"><f>D1*2</f><v></v></c><c r=\"D1\"><f t=\"shared\" si=\"0\"/></c>"
            "<c r=\"E1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c r=\"F1\"><v> </v></c>"
            "<c r=\"G1\" t=\"str\"><f>\"\"</f><v></v></c>")
                                  << QList<Expected> { { CellKind::Number, "4", "4" },
                                                       { CellKind::UnsavedFormula, QString(), QString() },
                                                       { CellKind::UnsavedFormula, QString(), QString() },
                                                       { CellKind::UnsavedFormula, QString(), QString() },
                                                       { CellKind::Text, "ab", "ab" },
                                                       { CellKind::Empty, QString(), QString() },
                                                       { CellKind::Text, QString(), QString() } };
        // An error value, held or a formula's result, is no text: it is shown as the sheet shows it.
        QTest::newRow("error values") << QByteArray(
            "<c r=\"A1\" t=\"e\"><v>#N/A</v></c><c r=\"B1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
            "<c r=\"C1\" t=\"e\"><v> #REF! </v></c><c r=\"D1\" t=\"e\"><v>#GETTING_DATA</v></c>"
            "<c r=\"E1\" t=\"e\"><v>#SPILL!</v></c><c r=\"F1\" t=\"e\"><v>#CALC!</v></c>"
            "<c r=\"G1\" t=\"e\"><f>NA()</f><v></v></c><c r=\"H1\" t=\"e\"><v></v></c>")
                                      << QList<Expected> { { CellKind::Error, "#N/A", "#N/A" },
                                                           { CellKind::Error, "#DIV/0!", "#DIV/0!" },
                                                           { CellKind::Error, "#REF!", "#REF!" },
                                                           { CellKind::Error, "#GETTING_DATA", "#GETTING_DATA" },
                                                           { CellKind::Error, "#SPILL!", "#SPILL!" },
                                                           { CellKind::Error, "#CALC!", "#CALC!" },
                                                           { CellKind::UnsavedFormula, QString(), QString() },
                                                           { CellKind::Empty, QString(), QString() } };
    }
    void xlsxCells()
    {
        QFETCH(QByteArray, cells);
        QFETCH(QList<Expected>, expected);
        for (const bool handedBack : { false, true }) {
            workbookfixture::Parts parts = workbookfixture::minimalXlsx(cells);
            if (handedBack)
                parts[3].second.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
            const QString path = m_dir.filePath(QStringLiteral("cells%1.xlsx").arg(handedBack));
            QVERIFY(!workbookfixture::writeZip(path, parts).isEmpty());
            QString error;
            const std::unique_ptr<Workbook> book = Workbook::open(path, &error);
            QVERIFY2(book, qPrintable(error));
            compareRow(book->sheet(0), expected);
            if (QTest::currentTestFailed())
                qWarning("read %s", handedBack ? "handed back" : "by the lean scanner");
        }
    }

    // A formula's saved result is read as the spreadsheet shows it where a spreadsheet program worked it out and
    // saved it (LibreOffice Calc: a number, a text, the empty text, a boolean, a date, an error); where the writer
    // saved none (openpyxl) or a stand-in it never worked out (XlsxWriter, its 0 or the value the script gave, in a
    // workbook that asks a spreadsheet to work every formula out on opening), the cell holds no value, nor do the
    // other cells of an array formula's range there, which hold its stand-ins without a formula of their own. An
    // error value held as such is one in every workbook. The fixtures and the script that made them are in
    // xlsxfixtures/.
    void formulasByWriter_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<Expected>>("formulas"); // column A
        QTest::addColumn<QStringList>("errors"); // column B: error values the script wrote
        QTest::addColumn<int>("arrayCells"); // C1 down: an array formula's cells
        const Expected unsaved { CellKind::UnsavedFormula, QString(), QString() };
        const QList<Expected> none(7, unsaved);
        const QStringList errors { "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A" };
        QTest::newRow("openpyxl") << "formulas-openpyxl.xlsx" << none << errors << 0;
        QTest::newRow("XlsxWriter") << "formulas-xlsxwriter.xlsx" << none << QStringList() << 3;
        QTest::newRow("XlsxWriter, the results given")
            << "formulas-xlsxwriter-results.xlsx" << none << QStringList() << 3;
        QTest::newRow("saved by LibreOffice Calc")
            << "formulas-libreoffice.xlsx" << QList<Expected> { { CellKind::Number, "123.45", "123.45" },
                                                                { CellKind::Text, "new name", "new name" },
                                                                { CellKind::Text, QString(), QString() },
                                                                { CellKind::Boolean, "TRUE", "TRUE" },
                                                                { CellKind::Date, "15/06/2023", "15/06/2023" },
                                                                { CellKind::Error, "#N/A", "#N/A" },
                                                                { CellKind::Error, "#DIV/0!", "#DIV/0!" } }
            << errors << 0;
    }
    void formulasByWriter()
    {
        QFETCH(QString, file);
        QFETCH(QList<Expected>, formulas);
        QFETCH(QStringList, errors);
        QFETCH(int, arrayCells);
        QString error;
        const std::unique_ptr<Workbook> book = Workbook::open(fixturePath(file), &error);
        QVERIFY2(book, qPrintable(error));
        const Sheet &sheet = book->sheet(0);
        for (int row = 1; row <= formulas.size(); ++row) {
            const Cell &cell = sheet.cell(row, 1);
            QVERIFY2(cell.kind == formulas[row - 1].kind, qPrintable(QStringLiteral("A%1").arg(row)));
            QCOMPARE(cell.valueAsText(), formulas[row - 1].shown);
        }
        for (int row = 1; row <= errors.size(); ++row) {
            QVERIFY(sheet.cell(row, 2).kind == CellKind::Error);
            QCOMPARE(sheet.cell(row, 2).valueAsText(), errors[row - 1]);
        }
        for (int row = 1; row <= arrayCells; ++row)
            QVERIFY2(sheet.cell(row, 3).kind == CellKind::UnsavedFormula, qPrintable(QStringLiteral("C%1").arg(row)));
    }

    // Texts as LibreOffice Calc shows them (texts-libreoffice.csv, what it made of texts.xlsx): an escape _xHHHH_
    // is its character (a carriage return, a line feed, a tab, a pair of surrogates), _x005F_ an underscore that
    // escapes the escape after it, a malformed escape stays as written; blanks at the ends of rich-text runs are
    // inside the text. Calc leaves an escape of a character XML holds as it stands ("_x0041_") as written, where
    // the format and Excel read any escape: that row reads "AA". Read alike as shared and as inline strings, by the
    // lean scanner and by QXmlStreamReader.
    void textsAsShown()
    {
        QFile csv(fixturePath(QStringLiteral("texts-libreoffice.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QStringList> shown = csvRows(QString::fromUtf8(csv.readAll()));
        QCOMPARE(shown.size(), 13);
        for (const bool handedBack : { false, true }) {
            const QString path = m_dir.filePath(QStringLiteral("texts%1.xlsx").arg(handedBack));
            QFile::remove(path);
            QVERIFY(QFile::copy(fixturePath(QStringLiteral("texts.xlsx")), path));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
            if (handedBack) {
                // An element named outside ASCII: the lean scanner hands both parts back to QXmlStreamReader.
                QVERIFY(amendara::test::rewriteParts(path, [](const QByteArray &name, QByteArray &part) {
                    const QByteArray root = name.endsWith("sharedStrings.xml") ? "<sst " : "<worksheet ";
                    const qsizetype at = part.indexOf(root);
                    if (at < 0)
                        return false;
                    part.insert(part.indexOf('>', at) + 1, "<ext\xC3\xA9/>");
                    return true;
                }));
            }
            QString error;
            const std::unique_ptr<Workbook> book = Workbook::open(path, &error);
            QVERIFY2(book, qPrintable(error));
            for (int row = 1; row <= shown.size(); ++row) {
                const QString expected = row == 13 ? QStringLiteral("AA") : shown[row - 1].value(0);
                QCOMPARE(shown[row - 1].value(1), shown[row - 1].value(0));
                for (const int column : { 1, 2 })
                    QVERIFY2(
                        book->sheet(0).text(row, column) == expected,
                        qPrintable(QStringLiteral("row %1 column %2 %3: \"%4\"")
                                       .arg(row)
                                       .arg(column)
                                       .arg(handedBack ? "handed back" : "lean", book->sheet(0).text(row, column))));
            }
        }
    }

    // Number formats as LibreOffice Calc saves them under an Indian English locale ("[$-4009]0000000000",
    // "[$-4009]00") and as it shows them (number-formats-libreoffice.csv), in its .xlsx and in that workbook saved
    // as .xls by LibreOffice and by Gnumeric: a padded number reads as shown, a negative one too, with a locale tag,
    // in a section for negatives, after "#" or with thousands separators (the digits alone); a number whose format
    // shows text of its own beside it is told; a percentage is a number marked as one, and a number the format
    // rounds is its value; an elapsed time ("[hh]:mm") is no date.
    void numberFormatsAsCalcShows_data()
    {
        QTest::addColumn<QString>("path");
        const QString folder = qEnvironmentVariable("AMENDARA_SOURCE_DIR") + QStringLiteral("/tests/workbook/");
        QTest::newRow(".xlsx, LibreOffice Calc") << fixturePath(QStringLiteral("number-formats-libreoffice.xlsx"));
        QTest::newRow(".xls, LibreOffice Calc") << folder + QStringLiteral("number-formats-libreoffice.xls");
        QTest::newRow(".xls, Gnumeric") << folder + QStringLiteral("number-formats-gnumeric.xls");
    }
    void numberFormatsAsCalcShows()
    {
        QFETCH(QString, path);
        QFile csv(fixturePath(QStringLiteral("number-formats-libreoffice.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QStringList> shown = csvRows(QString::fromUtf8(csv.readAll()));
        QString error;
        const auto book = Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));
        const Sheet &sheet = book->sheet(0);
        // Each row's column B: its kind, whether it shows a percentage, whether its format shows text of its own,
        // and its text ("=" as Calc shows it).
        const QList<std::tuple<CellKind, bool, bool, QString>> expected {
            { CellKind::Number, false, false, "=" }, // 1234 under [$-4009]0000000000
            { CellKind::Number, false, false, "=" }, // 123456789 under [$-4009]0000000000
            { CellKind::Number, false, false, "=" }, // 1 under [$-4009]00
            { CellKind::Number, false, false, "=" }, // 12 under [$-4009]00
            { CellKind::Number, false, false, "=" }, // 1234 under 0000000000
            { CellKind::Number, false, false, "=" }, // -5 under [$-4009]00
            { CellKind::Number, true, false, "0.1" }, // 0%
            { CellKind::Number, true, false, "0.015" }, // 0.00%
            { CellKind::Number, false, true, "1.5" }, // [hh]:mm
            { CellKind::Number, false, true, "45092.25" }, // [hh]:mm
            { CellKind::Number, false, false, "=" }, // general
            { CellKind::Date, false, false, "=" }, // dd/mm/yyyy
            { CellKind::Number, false, true, "00012" }, // "No. "00000
            { CellKind::Number, false, false, "=" }, // 00000;[RED]\-00000
            { CellKind::Number, false, false, "=" }, // the same, positive
            { CellKind::Number, false, false, "=" }, // 12 under #0000
            { CellKind::Number, false, false, "00012" }, // 12 under 00,000
            { CellKind::Number, false, true, "0001234" }, // 1234 under "MUM"0000000
            { CellKind::Number, false, false, "1000.5" }, // 1000.5 under #,##0, shown 1,001
            { CellKind::Number, true, false, "0.075" }, // 0.075 under 0%, shown 8%
        };
        QCOMPARE(shown.size(), expected.size());
        for (int row = 1; row <= int(expected.size()); ++row) {
            const auto &[kind, percent, withText, text] = expected[row - 1];
            const Cell &cell = sheet.cell(row, 2);
            const QString what = shown[row - 1].value(0);
            QVERIFY2(cell.kind == kind, qPrintable(what));
            QVERIFY2(cell.percent == percent, qPrintable(what));
            QVERIFY2(cell.shownWithText == withText, qPrintable(what));
            QCOMPARE(cell.valueAsText(), text == QLatin1String("=") ? shown[row - 1].value(1) : text);
        }
    }

    // The same numbers written by libxlsxwriter and by xlwt (.xls, read through the reader library in a process
    // of its own) read alike.
    void bothFormats()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
        for (const bool xls : { false, true }) {
            const QString path = m_dir.filePath(xls ? QStringLiteral("numbers.xls") : QStringLiteral("numbers.xlsx"));
            if (xls) {
                QProcess python;
                python.start(QStringLiteral("/usr/bin/python3"),
                             { QStringLiteral("-c"),
                               QStringLiteral("import sys, xlwt\n"
                                              "book = xlwt.Workbook()\n"
                                              "sheet = book.add_sheet('Numbers')\n"
                                              "for column, value in enumerate([float('nan'), float('inf'),"
                                              " float('-inf'), 1e308, 0.9999999999999999, 2.5]):\n"
                                              "    sheet.write(0, column, value)\n"
                                              "book.save(sys.argv[1])\n"),
                               path });
                QVERIFY2(python.waitForFinished(60000) && python.exitCode() == 0,
                         python.readAllStandardError().constData());
            } else {
                lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
                lxw_worksheet *sheet = workbook_add_worksheet(book, "Numbers");
                const double values[] = { nan, inf, -inf, 1e308, 0.9999999999999999, 2.5 };
                for (int c = 0; c < int(std::size(values)); ++c)
                    worksheet_write_number(sheet, 0, lxw_col_t(c), values[c], nullptr);
                QCOMPARE(workbook_close(book), LXW_NO_ERROR);
            }
            QString error;
            const std::unique_ptr<Workbook> book = Workbook::open(path, &error);
            QVERIFY2(book, qPrintable(error));
            compareRow(book->sheet(0),
                       { { CellKind::Number, "NAN", "NAN" },
                         { CellKind::Number, "INF", "INF" },
                         { CellKind::Number, "-INF", "-INF" },
                         { CellKind::Number, "1E+308", "*" },
                         { CellKind::Number, "0.9999999999999999", "1" },
                         { CellKind::Number, "2.5", "2.5" } });
            if (QTest::currentTestFailed())
                qWarning("read from %s", xls ? ".xls" : ".xlsx");
        }
    }

    // Every formula of an .xls holds the result it was saved with: a number as a number (a date where its format
    // shows one), a text as a text (from the record after the formula), a boolean, an error. A program that works
    // out no result (xlwt) saves the empty text in a workbook without the RECALCID record a spreadsheet program
    // writes: a formula never worked out.
    void xlsFormulas()
    {
        const QString path = m_dir.filePath(QStringLiteral("formulas.xls"));
        QProcess python;
        python.start(
            QStringLiteral("/usr/bin/python3"),
            { QStringLiteral("-c"),
              QStringLiteral("import struct, sys, xlwt\n"
                             "from xlwt import CompoundDoc\n"
                             "book = xlwt.Workbook()\n"
                             "sheet = book.add_sheet('Formulas')\n"
                             "sheet.write(0, 0, 'before')\n"
                             "for column in range(1, 6): sheet.write(0, column, xlwt.Formula('1+1'))\n"
                             "sheet.write(0, 6, xlwt.Formula('1+1'), xlwt.easyxf(num_format_str='DD/MM/YYYY'))\n"
                             "sheet.write(0, 7, 'after')\n"
                             "data = bytearray(book.get_biff_data())\n"
                             "empty = struct.pack('<Q', 0xFFFF000000000003)\n"
                             "# Saved results: a number, a text, TRUE, #DIV/0!, what xlwt wrote, a date.\n"
                             "text = bytes([0, 0, 0, 0, 0, 0, 255, 255])\n"
                             "results = [struct.pack('<d', 2.5), text, bytes([1, 0, 1, 0, 0, 0, 255, 255]),\n"
                             "           bytes([2, 0, 7, 0, 0, 0, 255, 255]), None, struct.pack('<d', 45122)]\n"
                             "at = 0\n"
                             "for result in results:\n"
                             "    at = data.index(empty, at)\n"
                             "    if result: data[at:at + 8] = result\n"
                             "    if result == text:\n"
                             "        # The text in a STRING record right after the formula's record.\n"
                             "        start = at - 10\n"
                             "        end = start + 4 + struct.unpack('<H', data[start + 2:start + 4])[0]\n"
                             "        data[end:end] = struct.pack('<HHHB', 0x0207, 5, 2, 0) + b'ab'\n"
                             "    at += 8\n"
                             "CompoundDoc.XlsDoc().save(sys.argv[1], bytes(data))\n"),
              path });
        QVERIFY2(python.waitForFinished(60000) && python.exitCode() == 0, python.readAllStandardError().constData());
        QString error;
        const std::unique_ptr<Workbook> book = Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));
        compareRow(book->sheet(0),
                   { { CellKind::Text, "before", "before" },
                     { CellKind::Number, "2.5", "2.5" },
                     { CellKind::Text, "ab", "ab" },
                     { CellKind::Boolean, "TRUE", "TRUE" },
                     { CellKind::Error, "#DIV/0!", "#DIV/0!" },
                     { CellKind::UnsavedFormula, QString(), QString() },
                     { CellKind::Date, "15/07/2023", "15/07/2023" },
                     { CellKind::Text, "after", "after" } });
    }

    // A formula's text in every order of records the format allows: the STRING record right after the formula or
    // after the formula's own record of a block, an array or a table, its characters going on in CONTINUE records
    // (8-bit, then 16-bit). A text cut short or missing refuses the workbook as damaged; the cell after it reads as
    // its own. A BIFF5 workbook's texts are in its code page.
    void xlsFormulaTexts_data()
    {
        using namespace workbookfixture;
        QTest::addColumn<QByteArray>("records"); // A1's, then B1 holds 7
        QTest::addColumn<QByteArray>("globals");
        QTest::addColumn<bool>("biff5");
        QTest::addColumn<QString>("text"); // A1, or the refusal's end
        const QByteArray formula
            = biffRecord(0x0006, cellBody(0, 0, QByteArray::fromHex("000000000000ffff0000000000000000")));
        const auto string = [](int count, const QByteArray &flagsAndCharacters) {
            return biffRecord(0x0207, le16(quint16(count)) + flagsAndCharacters);
        };
        const QByteArray ab = string(2,
                                     QByteArray("\x00"
                                                "ab",
                                                3));
        const QByteArray block = QByteArray::fromHex("00000100000001000000");
        QTest::newRow("STRING after the formula") << formula + ab << QByteArray() << false << "ab";
        QTest::newRow("after SHRFMLA") << formula + biffRecord(0x04bc, block) + ab << QByteArray() << false << "ab";
        QTest::newRow("after ARRAY") << formula + biffRecord(0x0221, block + QByteArray(6, '\0')) + ab << QByteArray()
                                     << false << "ab";
        QTest::newRow("after TABLE") << formula + biffRecord(0x0236, block + QByteArray(6, '\0')) + ab << QByteArray()
                                     << false << "ab";
        const QByteArray wide = QByteArray("\x01", 1) + QByteArray::fromHex("3404e9004404"); // дéф
        QTest::newRow("with CONTINUE, 8-bit then 16-bit") << formula
                + string(6,
                         QByteArray("\x00"
                                    "abc",
                                    4))
                + biffRecord(0x003c, wide) << QByteArray() << false
                                                          << QString::fromUtf8("abcдéф");
        QTest::newRow("with two CONTINUE records") << formula + biffRecord(0x04bc, block)
                + string(7,
                         QByteArray("\x00"
                                    "abc",
                                    4))
                + biffRecord(0x003c, wide)
                + biffRecord(0x003c,
                             QByteArray("\x00"
                                        "g",
                                        2)) << QByteArray()
                                                   << false << QString::fromUtf8("abcдéфg");
        QTest::newRow("cut short") << formula
                + string(6,
                         QByteArray("\x00"
                                    "abc",
                                    4))
                                   << QByteArray() << false
                                   << "sheet Sheet1 is damaged: the text of the formula in A1 is cut short.";
        QTest::newRow("cut short after CONTINUE")
            << formula
                + string(6,
                         QByteArray("\x00"
                                    "abc",
                                    4))
                + biffRecord(0x003c,
                             QByteArray("\x00"
                                        "d",
                                        2))
            << QByteArray() << false << "sheet Sheet1 is damaged: the text of the formula in A1 is cut short.";
        QTest::newRow("missing") << formula + biffRecord(0x04bc, block) << QByteArray() << false
                                 << "sheet Sheet1 is damaged: the text of the formula in A1 is missing.";
        const QByteArray cyrillic = biffRecord(0x0042, le16(1251));
        QTest::newRow("BIFF5, in its code page")
            << formula + biffRecord(0x0207, le16(3) + "\xe4\xe0\xed") << cyrillic << true << QString::fromUtf8("дан");
        QTest::newRow("BIFF5 cell text, in its code page")
            << biffRecord(0x0204, cellBody(0, 0, le16(3) + "\xe4\xe0\xed")) << cyrillic << true
            << QString::fromUtf8("дан");
    }
    void xlsFormulaTexts()
    {
        QFETCH(QByteArray, records);
        QFETCH(QByteArray, globals);
        QFETCH(bool, biff5);
        QFETCH(QString, text);
        const QByteArray seven = workbookfixture::biffRecord(
            0x0203, workbookfixture::cellBody(0, 1, QByteArray::fromHex("0000000000001c40")));
        QFile file(m_dir.filePath(QStringLiteral("texts.xls")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(workbookfixture::xlsOf(records + seven, globals, biff5));
        file.close();
        QString error;
        const std::unique_ptr<Workbook> book = Workbook::open(file.fileName(), &error);
        if (text.startsWith(QLatin1String("sheet "))) {
            QVERIFY(!book);
            QCOMPARE(error, QStringLiteral("The workbook texts.xls cannot be read: ") + text);
            return;
        }
        QVERIFY2(book, qPrintable(error));
        compareRow(book->sheet(0), { { CellKind::Text, text, text }, { CellKind::Number, "7", "7" } });
    }

    // Error values, held by a cell or saved as a formula's result, are cells of their own kind showing the error as
    // the sheet does, whatever its code (carried from the reader program as they are); a boolean cell is a boolean.
    void xlsErrors_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("#NULL!") << 0x00 << "#NULL!";
        QTest::newRow("#DIV/0!") << 0x07 << "#DIV/0!";
        QTest::newRow("#VALUE!") << 0x0f << "#VALUE!";
        QTest::newRow("#REF!") << 0x17 << "#REF!";
        QTest::newRow("#NAME?") << 0x1d << "#NAME?";
        QTest::newRow("#NUM!") << 0x24 << "#NUM!";
        QTest::newRow("#N/A") << 0x2a << "#N/A";
        QTest::newRow("#GETTING_DATA") << 0x2b << "#GETTING_DATA";
        QTest::newRow("a code no program names") << 0x63 << "#ERROR(99)";
    }
    void xlsErrors()
    {
        using namespace workbookfixture;
        QFETCH(int, code);
        QFETCH(QString, shown);
        const QByteArray cells = biffRecord(0x0205, cellBody(0, 0, QByteArray(1, char(code)) + '\x01'))
            + biffRecord(0x0006,
                         cellBody(0, 1,
                                  QByteArray("\x02\x00", 2) + char(code)
                                      + QByteArray::fromHex("000000ffff0000000000000000")))
            + biffRecord(0x0205, cellBody(0, 2, QByteArray("\x01\x00", 2)))
            + biffRecord(0x0205, cellBody(0, 3, QByteArray(2, '\0')));
        QFile file(m_dir.filePath(QStringLiteral("errors.xls")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xlsOf(cells));
        file.close();
        QString error;
        const std::unique_ptr<Workbook> book = Workbook::open(file.fileName(), &error);
        QVERIFY2(book, qPrintable(error));
        compareRow(book->sheet(0),
                   { { CellKind::Error, shown, shown },
                     { CellKind::Error, shown, shown },
                     { CellKind::Boolean, "TRUE", "TRUE" },
                     { CellKind::Boolean, "FALSE", "FALSE" } });
    }

    // Texts longer than one record, from a shared string table whose strings go on in CONTINUE records, read whole
    // as LibreOffice shows them, every time, the next cell its own; a shared string cut short refuses the workbook.
    void xlsLongTexts()
    {
        using namespace workbookfixture;
        QString error;
        const QString path = makeLongTextXls(m_dir.path(), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        for (int run = 0; run < 3; ++run) {
            const std::unique_ptr<Workbook> book = Workbook::open(path, &error);
            QVERIFY2(book, qPrintable(error));
            const Sheet &sheet = book->sheet(0);
            QCOMPARE(sheet.text(1, 1), QString(20000, u'x'));
            QCOMPARE(sheet.text(2, 1), QStringLiteral("after"));
            QCOMPARE(sheet.text(3, 1), QString(32767, u'y'));
            QCOMPARE(sheet.text(4, 1), QStringLiteral("end"));
        }

        // A string that goes on in a CONTINUE record in 16-bit characters, then one that the table cuts short.
        const QByteArray sst = le32(2) + le32(2) + le16(5)
            + QByteArray("\x00"
                         "ab",
                         3);
        const QByteArray rest = QByteArray("\x01", 1) + QByteArray::fromHex("34043504e900") + le16(3)
            + QByteArray("\x00"
                         "xyz",
                         4);
        const QByteArray cells
            = biffRecord(0x00fd, cellBody(0, 0, le32(0))) + biffRecord(0x00fd, cellBody(0, 1, le32(1)));
        for (const bool cut : { false, true }) {
            QFile file(m_dir.filePath(QStringLiteral("sst.xls")));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(
                xlsOf(cells, biffRecord(0x00fc, sst) + biffRecord(0x003c, cut ? rest.left(rest.size() - 1) : rest)));
            file.close();
            const std::unique_ptr<Workbook> book = Workbook::open(file.fileName(), &error);
            if (cut) {
                QVERIFY(!book);
                QCOMPARE(error, QStringLiteral("The workbook sst.xls cannot be read: its shared strings are damaged."));
            } else {
                QVERIFY2(book, qPrintable(error));
                compareRow(book->sheet(0),
                           { { CellKind::Text, QString::fromUtf8("abдеé"), "*" }, { CellKind::Text, "xyz", "xyz" } });
            }
        }
    }

    // Serial day numbers under a date format at the ends of the range, in either day count, and a time of day
    // under a time format. LibreOffice shows 31/12/9999 for 2958465 and 01/01/1904 for 1904's day 0; the rest no
    // spreadsheet program shows as a date both agree on (day 60 of 1900 is the 29 February that never was, which
    // LibreOffice shows as 28/02/1900; day 0 and before; past 9999, 01/01/10004): a date cell without a date,
    // refused where a date is taken. The time of day is the number it is (refused as a date as well).
    void xlsDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("system1904");
        QTest::addColumn<bool>("timeFormat");
        QTest::addColumn<QDate>("date"); // of a date cell; invalid for one without
        QTest::newRow("31/12/9999") << 2958465.0 << false << false << QDate(9999, 12, 31);
        QTest::newRow("phantom 29/02/1900") << 60.0 << false << false << QDate();
        QTest::newRow("01/03/1900") << 61.0 << false << false << QDate(1900, 3, 1);
        QTest::newRow("day 0") << 0.0 << false << false << QDate();
        QTest::newRow("day -1") << -1.0 << false << false << QDate();
        QTest::newRow("1904: day 0") << 0.0 << true << false << QDate(1904, 1, 1);
        QTest::newRow("1904: 2958465, past 9999") << 2958465.0 << true << false << QDate();
        QTest::newRow("1904: time of day") << 0.5 << true << true << QDate();
    }
    void xlsDates()
    {
        using namespace workbookfixture;
        QFETCH(double, serial);
        QFETCH(bool, system1904);
        QFETCH(bool, timeFormat);
        QFETCH(QDate, date);
        // Cell formats 0 General, 1 a date (built-in 14), 2 a time of day (built-in 20).
        QByteArray globals;
        for (const quint16 format : { 0, 14, 20 })
            globals += biffRecord(0x00e0, le16(0) + le16(format) + QByteArray(16, '\0'));
        if (system1904)
            globals += biffRecord(0x0022, le16(1));
        QByteArray number(8, '\0');
        std::memcpy(number.data(), &serial, 8);
        QFile file(m_dir.filePath(QStringLiteral("dates.xls")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(xlsOf(biffRecord(0x0203, cellBody(0, 0, number, timeFormat ? 2 : 1)), globals));
        file.close();
        QString error;
        const std::unique_ptr<Workbook> book = Workbook::open(file.fileName(), &error);
        QVERIFY2(book, qPrintable(error));
        const Cell &cell = book->sheet(0).cell(1, 1);
        QCOMPARE(cell.kind, timeFormat ? CellKind::Number : CellKind::Date);
        QCOMPARE(cell.date, date);
        QCOMPARE(cell.number, serial);
    }

    // The same formulas (=1+1, ="a"&"b", ="", =1/0, =1=1) saved by programs that work them out (the fixtures, made
    // by make_saved_formulas.py) read as each shows them, the empty text as an empty cell; written by xlwt, which
    // saves an empty text for every formula and no RECALCID record, or by Spreadsheet::WriteExcel, which saves 0
    // asking for it to be worked out on opening (make_writeexcel_formulas.pl), each is a formula never worked out.
    void savedFormulas_data()
    {
        QTest::addColumn<QString>("fixture"); // empty for xlwt's
        QTest::addColumn<QList<Expected>>("expected");
        const QList<Expected> shown { { CellKind::Number, "2", "2" },
                                      { CellKind::Text, "ab", "ab" },
                                      { CellKind::Empty, QString(), QString() },
                                      { CellKind::Error, "#DIV/0!", "#DIV/0!" },
                                      { CellKind::Boolean, "TRUE", "TRUE" } };
        QTest::newRow("LibreOffice Calc") << "formulas-libreoffice.xls" << shown;
        QTest::newRow("Gnumeric") << "formulas-gnumeric.xls" << shown;
        QTest::newRow("xlwt") << QString() << QList<Expected>(5, { CellKind::UnsavedFormula, QString(), QString() });
        QTest::newRow("Spreadsheet::WriteExcel")
            << "formulas-writeexcel.xls" << QList<Expected>(3, { CellKind::UnsavedFormula, QString(), QString() });
    }
    void savedFormulas()
    {
        QFETCH(QString, fixture);
        QFETCH(QList<Expected>, expected);
        QString path = qEnvironmentVariable("AMENDARA_SOURCE_DIR") + QStringLiteral("/tests/workbook/") + fixture;
        if (fixture.isEmpty()) {
            path = m_dir.filePath(QStringLiteral("xlwt.xls"));
            QProcess python;
            python.start(QStringLiteral("/usr/bin/python3"),
                         { QStringLiteral("-c"),
                           QStringLiteral("import sys, xlwt\n"
                                          "book = xlwt.Workbook()\n"
                                          "sheet = book.add_sheet('Formulas')\n"
                                          "for column, formula in enumerate(['1+1', '\"a\"&\"b\"', '\"\"', '1/0',"
                                          " '1=1']):\n"
                                          "    sheet.write(0, column, xlwt.Formula(formula))\n"
                                          "book.save(sys.argv[1])\n"),
                           path });
            QVERIFY2(python.waitForFinished(60000) && python.exitCode() == 0,
                     python.readAllStandardError().constData());
        }
        QString error;
        const std::unique_ptr<Workbook> book = Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));
        compareRow(book->sheet(0), expected);
    }
};

AMENDARA_TEST(TestWorkbookCells)
#include "tst_workbookcells.moc"
