#include "testmain.h"
#include "workbook/workbook.h"
#include "workbookfixture.h"

#include <QTemporaryDir>

using namespace workbook;
using workbookfixture::Parts;

namespace {
QString readerProgram()
{
    return qEnvironmentVariable("AMENDARA_BINARY_DIR") + QStringLiteral("/src/app/amendara-xlsread");
}
} // namespace

class WorkbookReaderTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { setXlsReaderProgram(readerProgram()); }

    // The same content read from both formats: sheet order, the sheet saved as active, each kind of cell,
    // identifiers with their leading zeros, dates, the used range, headers and the column sum.
    void bothFormats_data()
    {
        QTest::addColumn<bool>("xls");
        QTest::newRow("xlsx") << false;
        QTest::newRow("xls") << true;
    }
    void bothFormats()
    {
        QFETCH(bool, xls);
        QTemporaryDir dir;
        QString error;
        const QString path
            = xls ? workbookfixture::makeXls(dir.path(), &error) : workbookfixture::makeXlsx(dir.path(), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const auto book = Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));

        QCOMPARE(book->sheetNames(), QStringList({ "Welcome", "Data", "Empty" }));
        // An .xls read here does not tell which sheet it was saved on; the first stands for it.
        QCOMPARE(book->activeSheetIndex(), xls ? 0 : 1);
        QCOMPARE(book->sheet(0).text(3, 7), QStringLiteral("26Q"));
        QVERIFY(book->sheet(QStringLiteral("wElCoMe")));
        QVERIFY(!book->sheet(QStringLiteral("Salary_Corrected")));

        const Sheet &data = *book->sheet(QStringLiteral("Data"));
        QCOMPARE(data.rowCount(), 5);
        QCOMPARE(data.columnCount(), 6);
        QCOMPARE(data.headers(), QStringList({ "Action", "PAN", "BSR", "Amount", "Date", "Flag" }));
        QCOMPARE(data.cell(2, 2).kind, CellKind::Text);
        QCOMPARE(data.text(2, 2), QStringLiteral("ABCPE1234F"));
        QCOMPARE(data.text(2, 3), QStringLiteral("0510308")); // text keeps its zero
        QCOMPARE(data.cell(2, 4).kind, CellKind::Number);
        QCOMPARE(data.text(2, 4), QStringLiteral("1250.5"));
        QCOMPARE(data.cell(2, 5).kind, CellKind::Date);
        QCOMPARE(data.cell(2, 5).date, QDate(2023, 6, 15));
        QCOMPARE(data.text(2, 5), QStringLiteral("15/06/2023"));
        // FreeXL hands an .xls boolean over as the number 1.
        QCOMPARE(data.text(2, 6), xls ? QStringLiteral("1") : QStringLiteral("TRUE"));
        QCOMPARE(data.cell(3, 3).kind, CellKind::Number);
        // The .xlsx carries the "0000000" format; from an .xls the caller restores the zeros it knows of.
        QCOMPARE(data.text(3, 3), xls ? QStringLiteral("510308") : QStringLiteral("0510308"));
        QCOMPARE(data.cell(3, 3).identifierText(7), QStringLiteral("0510308"));
        QCOMPARE(data.cell(2, 3).identifierText(7), QStringLiteral("0510308"));
        QCOMPARE(data.text(3, 4), QStringLiteral("-3")); // a formula: its cached value
        QCOMPARE(data.cell(3, 5).kind, CellKind::Text);
        QVERIFY(data.cell(3, 2).isEmpty());
        QVERIFY(data.cell(99, 99).isEmpty());
        // SUM over D2:D5 counts the numbers and leaves the text "12 text" out.
        QCOMPARE(data.columnSum(4, 2, 5), 1247.5);
        QCOMPARE(book->sheet(QStringLiteral("Empty"))->rowCount(), 0);
    }

    // Damaged and hostile files are refused as a whole with a message that names the file.
    void refused_data()
    {
        QTest::addColumn<Parts>("parts");
        QTest::addColumn<QByteArray>("rawBytes");
        QTest::addColumn<QString>("expected");
        const Parts good = workbookfixture::minimalXlsx("<c r=\"A1\" t=\"inlineStr\"><is><t>x</t></is></c>");

        QTest::newRow("not a workbook") << Parts() << QByteArray("Action,PAN\r\nAdd,ABCPE1234F\r\n")
                                        << "is not an Excel workbook";
        QTest::newRow("empty file") << Parts() << QByteArray() << "is not an Excel workbook";
        QTest::newRow("cut short zip") << Parts() << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) << "cannot be read";
        QTest::newRow("cut short xls") << Parts() << QByteArray::fromHex("d0cf11e0a1b11ae10000") << "cannot be read";

        Parts noWorkbook = good;
        noWorkbook.removeAt(1);
        QTest::newRow("no workbook part") << noWorkbook << QByteArray() << "xl/workbook.xml is missing";

        Parts entity = good;
        entity[1].second = "<?xml version=\"1.0\"?><!DOCTYPE lol [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                           "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]><workbook><sheets><sheet name=\"&b;\" r:id=\"rId1\"/>"
                           "</sheets></workbook>";
        QTest::newRow("document type with entities") << entity << QByteArray() << "declares a document type";

        Parts malformed = good;
        malformed[3].second = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData>";
        QTest::newRow("malformed sheet") << malformed << QByteArray() << "not well-formed XML";

        QTest::newRow("string the workbook lacks") << workbookfixture::minimalXlsx("<c r=\"A1\" t=\"s\"><v>7</v></c>")
                                                   << QByteArray() << "names a string the workbook does not hold";
        QTest::newRow("row past the last row")
            << workbookfixture::minimalXlsx("<c r=\"A1048577\"><v>1</v></c>") << QByteArray() << "more rows or columns";
        QTest::newRow("column past the last column")
            << workbookfixture::minimalXlsx("<c r=\"XFE1\"><v>1</v></c>") << QByteArray() << "more rows or columns";
        QTest::newRow("number that is none") << workbookfixture::minimalXlsx("<c r=\"A1\"><v>12abc</v></c>")
                                             << QByteArray() << "number that is no number";

        // A zip bomb: a part that unpacks far beyond the bound (here 8 MiB, to keep the test light; the bound
        // is counted while unpacking, whatever size the zip declares).
        Parts bomb = good;
        bomb[3].second = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>"
            + QByteArray(16 * 1024 * 1024, 'A') + "</t></is></c></row></sheetData></worksheet>";
        QTest::newRow("zip bomb") << bomb << QByteArray() << "unpacks to more than can be read";
    }
    void refused()
    {
        QFETCH(Parts, parts);
        QFETCH(QByteArray, rawBytes);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("import.xlsx"));
        if (!parts.isEmpty()) {
            QVERIFY(!workbookfixture::writeZip(path, parts).isEmpty());
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(rawBytes);
        }
        QString error;
        Limits limits;
        limits.maxUnpackedBytes = 8 * 1024 * 1024;
        QVERIFY(!Workbook::open(path, &error, limits));
        QVERIFY2(error.contains(QStringLiteral("import.xlsx")), qPrintable(error));
        QVERIFY2(error.contains(expected), qPrintable(error));
    }

    // A file that crashes the .xls reader library (found by fuzzing) is refused; the program goes on. Without
    // the reader program no .xls can be read, and that is said.
    void damagedXls()
    {
        const QString path
            = qEnvironmentVariable("AMENDARA_SOURCE_DIR") + QStringLiteral("/tests/workbook/damaged.xls");
        QString error;
        QVERIFY(!Workbook::open(path, &error));
        QVERIFY2(error.contains(QStringLiteral("damaged.xls cannot be read")), qPrintable(error));

        QTemporaryDir dir;
        const QString good = workbookfixture::makeXls(dir.path(), &error);
        QVERIFY2(!good.isEmpty(), qPrintable(error));
        QVERIFY(Workbook::open(good, &error));
        setXlsReaderProgram(dir.filePath(QStringLiteral("no-such-program")));
        QVERIFY(!Workbook::open(good, &error));
        setXlsReaderProgram(readerProgram());
        QVERIFY2(error.contains(QStringLiteral("is missing")), qPrintable(error));
    }

    // Limits below the defaults are honoured, so an import can read with tighter bounds than a spreadsheet's.
    void tighterLimits()
    {
        QTemporaryDir dir;
        QString error;
        const QString path = workbookfixture::makeXlsx(dir.path(), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        Limits rows;
        rows.maxRows = 4;
        QVERIFY(!Workbook::open(path, &error, rows));
        QVERIFY2(error.contains(QStringLiteral("more rows")), qPrintable(error));
        Limits cells;
        cells.maxCells = 15; // 19 cells, 14 of them distinct strings
        QVERIFY(!Workbook::open(path, &error, cells));
        QVERIFY2(error.contains(QStringLiteral("more cells")), qPrintable(error));
        Limits file;
        file.maxFileBytes = 100;
        QVERIFY(!Workbook::open(path, &error, file));
        QVERIFY2(error.contains(QStringLiteral("too large")), qPrintable(error));
    }

    void serialDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("system1904");
        QTest::addColumn<QDate>("date");
        QTest::newRow("first day") << 1.0 << false << QDate(1900, 1, 1);
        QTest::newRow("before the phantom day") << 59.0 << false << QDate(1900, 2, 28);
        QTest::newRow("phantom 29 February 1900") << 60.0 << false << QDate();
        QTest::newRow("after the phantom day") << 61.0 << false << QDate(1900, 3, 1);
        QTest::newRow("time of day dropped") << 45092.75 << false << QDate(2023, 6, 15);
        QTest::newRow("day zero") << 0.0 << false << QDate();
        QTest::newRow("negative") << -1.0 << false << QDate();
        QTest::newRow("past 9999") << 2958466.0 << false << QDate();
        QTest::newRow("1904 system") << 0.0 << true << QDate(1904, 1, 1);
    }
    void serialDates()
    {
        QFETCH(double, serial);
        QFETCH(bool, system1904);
        QFETCH(QDate, date);
        QCOMPARE(serialToDate(serial, system1904), date);
    }

    void dateFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::newRow("built-in date") << 14 << QString() << true;
        QTest::newRow("built-in number") << 2 << QString() << false;
        QTest::newRow("day first") << 164 << "dd/mm/yyyy" << true;
        QTest::newRow("time only") << 165 << "h:mm:ss" << false;
        QTest::newRow("quoted letters") << 166 << "0.00\" days\"" << false;
        QTest::newRow("colour in brackets") << 167 << "[Red]0.00" << false;
        QTest::newRow("zero padded") << 168 << "0000000" << false;
        QTest::newRow("general") << 0 << "General" << false;
    }
    void dateFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, date);
        QCOMPARE(isDateFormat(id, code), date);
    }

    void numberTexts_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("negative") << -3.0 << "-3";
        QTest::newRow("paise") << 1234.5 << "1234.5";
        QTest::newRow("binary fraction rounded") << 0.1 + 0.2 << "0.3";
        QTest::newRow("thirteen digits") << 1234567890123.0 << "1234567890123";
        QTest::newRow("tiny, no exponent") << 0.00001234 << "0.00001234";
        QTest::newRow("huge, no exponent") << 1.5e20 << "150000000000000000000";
    }
    void numberTexts()
    {
        QFETCH(double, number);
        QFETCH(QString, text);
        Cell cell;
        cell.kind = CellKind::Number;
        cell.number = number;
        QCOMPARE(cell.valueAsText(), text);
    }
};

AMENDARA_TEST(WorkbookReaderTest)
#include "tst_workbookreader.moc"
