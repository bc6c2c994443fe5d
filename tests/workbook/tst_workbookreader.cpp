#include "testmain.h"
#include "workbook/workbook.h"
#include "workbookfixture.h"

#include <QFileInfo>
#include <QHash>
#include <QPoint>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

using namespace workbook;
using workbookfixture::Parts;

namespace {
QString readerProgram()
{
    return qEnvironmentVariable("AMENDARA_BINARY_DIR") + QStringLiteral("/src/app/amendara-xlsread");
}

// A sheet part of `rows` rows, each made by `row` from its number.
QByteArray sheetOf(int rows, const std::function<QByteArray(int)> &row)
{
    QByteArray xml = "<?xml version=\"1.0\"?><worksheet "
                     "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 1; r <= rows; ++r)
        xml += "<row r=\"" + QByteArray::number(r) + "\">" + row(r) + "</row>";
    return xml + "</sheetData></worksheet>";
}

QByteArray numberCell(const char *column, int row)
{
    return QByteArray("<c r=\"") + column + QByteArray::number(row) + "\"><v>" + QByteArray::number(row) + "</v></c>";
}

QByteArray textCell(const char *column, int row, const QByteArray &text)
{
    return QByteArray("<c r=\"") + column + QByteArray::number(row) + "\" t=\"inlineStr\"><is><t>" + text
        + "</t></is></c>";
}

// The fixture workbook of both formats.
QString fixture(bool xls, const QTemporaryDir &dir, QString *error)
{
    return xls ? workbookfixture::makeXls(dir.path(), error) : workbookfixture::makeXlsx(dir.path(), error);
}

struct Probe
{
    int row, column;
    QString text;
};

// The peak resident memory of this process since the last call, in bytes: Linux's high-water mark, reset.
qint64 peakSinceLastCall()
{
    qint64 peak = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    return peak;
}

const QByteArray kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// An element whose name lies outside ASCII, which a part may hold wherever an element of another namespace may
// stand: the part is read as one without it, and read once.
const QByteArray kOutsideAscii = "<ext\xC3\xA9/>";

// The bytes of a zip of the parts.
QByteArray zipBytes(const Parts &parts)
{
    QTemporaryDir dir;
    QFile file(workbookfixture::writeZip(dir.filePath(QStringLiteral("parts.zip")), parts));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray le64(quint64 value)
{
    return workbookfixture::le32(quint32(value)) + workbookfixture::le32(quint32(value >> 32));
}

// The parts of a workbook of one sheet "Sheet1": A1 the shared string "shared", B1 the number 7. Each part has
// a place, {}, inside its root element where more may be put.
QList<QPair<QString, QByteArray>> slottedParts()
{
    return {
        { QStringLiteral("xl/worksheets/sheet1.xml"),
          "<worksheet xmlns=\"" + kMain
              + "\"><sheetData>{}<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                "<c r=\"B1\"><v>7</v></c></row></sheetData></worksheet>" },
        { QStringLiteral("xl/sharedStrings.xml"), "<sst xmlns=\"" + kMain + "\">{}<si><t>shared</t></si></sst>" },
        { QStringLiteral("xl/workbook.xml"),
          "<workbook xmlns=\"" + kMain
              + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>{}"
                "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>" },
        { QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">{}<Relationship "
          "Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>" },
        { QStringLiteral("xl/styles.xml"),
          "<styleSheet xmlns=\"" + kMain + "\">{}<cellXfs count=\"1\"><xf numFmtId=\"0\"/></cellXfs></styleSheet>" },
    };
}
} // namespace
Q_DECLARE_METATYPE(QList<Probe>)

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
        const QString path = fixture(xls, dir, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const auto book = Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));

        QCOMPARE(book->sheetNames(), QStringList({ "Welcome", "Data", "Empty" }));
        // Saved on its second sheet: both formats open on it.
        QCOMPARE(book->activeSheetIndex(), 1);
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
        QCOMPARE(data.text(2, 6), QStringLiteral("TRUE"));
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

        // A sheet the workbook lists whose part the package lacks is damage, not an empty sheet.
        Parts noSheetPart = good;
        noSheetPart.removeAt(3);
        QTest::newRow("missing sheet part") << noSheetPart << QByteArray() << "of its sheet Sheet1 is missing";

        // Sheets on one part (however its name is written) are not read again and again for each.
        Parts onePart = good;
        onePart[1].second.replace("</sheets>", "<sheet name=\"Again\" sheetId=\"2\" r:id=\"rId2\"/></sheets>");
        onePart[2].second.replace("</Relationships>",
                                  "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/../worksheets/sheet1.xml\"/>"
                                  "</Relationships>");
        QTest::newRow("two sheets on one part")
            << onePart << QByteArray() << "sheet Again is damaged: its part is sheet Sheet1's.";

        // No more number formats are held than cell styles may use.
        Parts formats = good;
        QByteArray numFmts;
        for (int id = 0; id <= 65536; ++id)
            numFmts += "<numFmt numFmtId=\"" + QByteArray::number(id) + "\" formatCode=\"0\"/>";
        formats << qMakePair(QStringLiteral("xl/styles.xml"),
                             "<styleSheet xmlns=\"" + kMain + "\"><numFmts>" + numFmts + "</numFmts></styleSheet>");
        QTest::newRow("more number formats than cell styles")
            << formats << QByteArray() << "it holds more number formats than a workbook can.";

        // A value longer than any cell holds is not gathered in memory.
        QTest::newRow("overlong value") << workbookfixture::minimalXlsx("<c r=\"A1\"><v>"
                                                                        + QByteArray(6 * 1024 * 1024, '7') + "</v></c>")
                                        << QByteArray() << "too large to be read";
        QTest::newRow("elements nested without end") << workbookfixture::minimalXlsx(
            "<c r=\"A1\"><is>" + QByteArray(1000, 'x').replace("x", "<r>") + "</is></c>")
                                                     << QByteArray() << "nests elements deeper";

        // A zip bomb: a part that unpacks far beyond the bound (here 8 MiB, to keep the test light; the bound
        // is counted while unpacking, whatever size the zip declares).
        Parts bomb = good;
        bomb[3].second = "<worksheet><sheetData><row r=\"1\">" + QByteArray("<x/>").repeated(4 * 1024 * 1024)
            + "</row></sheetData></worksheet>";
        QTest::newRow("zip bomb") << bomb << QByteArray() << "unpacks to more than can be read";

        // The entries of a package are counted from its end before libzip reads its directory, however the end
        // states them: every end record that libzip may take (one in the comment too), and zip64's.
        const QString manyParts = QStringLiteral("it holds more parts than Amendara reads (at most 10,000): save it "
                                                 "again in the spreadsheet program, or save it as .xls.");
        Parts many = good;
        for (int i = 0; i < 10001; ++i)
            many << qMakePair(QStringLiteral("e/%1").arg(i), QByteArray());
        QTest::newRow("more parts than a workbook has") << many << QByteArray() << manyParts;
        const QByteArray zip = zipBytes(good);
        const qsizetype end = zip.lastIndexOf("PK\x05\x06");
        QByteArray commented = zip;
        commented.replace(end + 20, 2, workbookfixture::le16(22));
        commented += zip.mid(end, 8) + workbookfixture::le16(60000) + workbookfixture::le16(60000) + zip.mid(end + 12);
        QTest::newRow("an end record in the comment claiming more parts") << Parts() << commented << manyParts;
        const QByteArray directory = zip.mid(end + 12, 8); // its size and offset
        QByteArray zip64 = zip.left(end);
        zip64 += "PK\x06\x06" + le64(44) + workbookfixture::le32(0x2d002d) + workbookfixture::le32(0)
            + workbookfixture::le32(0) + le64(1ULL << 40) + le64(1ULL << 40)
            + le64(qFromLittleEndian<quint32>(directory.constData()))
            + le64(qFromLittleEndian<quint32>(directory.constData() + 4));
        zip64 += "PK\x06\x07" + workbookfixture::le32(0) + le64(quint64(end)) + workbookfixture::le32(1);
        zip64
            += "PK\x05\x06" + QByteArray(4, '\0') + QByteArray(4, '\xff') + QByteArray(8, '\xff') + QByteArray(2, '\0');
        QTest::newRow("a zip64 end record claiming more parts") << Parts() << zip64 << manyParts;
        // A directory far longer than the entries of a workbook take, as its end record states it.
        const qsizetype longEnd = end + 11 * 1024 * 1024;
        QByteArray longDirectory = zip.left(end) + QByteArray(longEnd - end, '\0') + zip.mid(end);
        longDirectory.replace(longEnd + 12, 8, workbookfixture::le32(quint32(longEnd)) + workbookfixture::le32(0));
        QTest::newRow("a directory longer than a workbook's")
            << Parts() << longDirectory << "its list of parts is longer than Amendara reads (at most 10 MB)";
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

    // The forms XML allows a producer to write a part in are read as such, and what XML does not allow is
    // refused as a whole: references and CDATA, prefixed names, single quotes, comments and processing
    // instructions, line ends, other encodings, and malformed or hostile parts.
    void xmlForms_data()
    {
        QTest::addColumn<QByteArray>("sheetXml"); // the whole sheet part
        QTest::addColumn<QByteArray>("stringsXml"); // the shared strings part, or none
        QTest::addColumn<QList<Probe>>("probes");
        QTest::addColumn<QString>("refusal"); // a part of the message, or empty when read
        const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
                                "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
        const QByteArray tail = "</sheetData></worksheet>";
        const auto sheet = [&](const QByteArray &rows) { return head + rows + tail; };
        const auto row1 = [&](const QByteArray &cells) { return sheet("<row r=\"1\">" + cells + "</row>"); };
        const QByteArray sst = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        const auto read
            = [](const char *name, const QByteArray &sheetXml, const QByteArray &stringsXml,
                 const QList<Probe> &probes) { QTest::newRow(name) << sheetXml << stringsXml << probes << QString(); };
        const auto refused
            = [](const char *name, const QByteArray &sheetXml, const QByteArray &stringsXml, const QString &refusal) {
                  QTest::newRow(name) << sheetXml << stringsXml << QList<Probe>() << refusal;
              };

        read("references in text and attributes",
             row1("<c r=\"&#65;1\" t=\"inlineStr\"><is><t>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;&#0067;&#x1F600;</t>"
                  "</is></c><c r=\"B1\" t=\"s\"><v>&#48;</v></c>"),
             sst + "<si><t>a&amp;b&#x20;c</t></si></sst>",
             { { 1, 1, QString::fromUtf8("<&>\"'ABC\xF0\x9F\x98\x80") }, { 1, 2, "a&b c" } });
        read("CDATA sections",
             row1("<c r=\"A1\" t=\"inlineStr\"><is><t><![CDATA[<b>&amp;]]]></t></is></c>"
                  "<c r=\"B1\"><v>1<![CDATA[2]]>3</v></c>"),
             QByteArray(), { { 1, 1, "<b>&amp;]" }, { 1, 2, "123" } });
        read("prefixed names",
             "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
             "<x:row r=\"1\"><x:c r=\"A1\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t>in"
             "</x:t></x:is></x:c></x:row></x:sheetData></x:worksheet>",
             "<s:sst xmlns:s=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><s:si><s:r><s:t>sh</s:t>"
             "</s:r><s:r><s:t>ared</s:t></s:r><s:rPh><s:t>no</s:t></s:rPh></s:si></s:sst>",
             { { 1, 1, "shared" }, { 1, 2, "in" } });
        // An attribute is found by the name it is written with: x:r is not the cell's reference.
        read("prefixed attribute", row1("<c xmlns:x=\"urn:x\" x:r=\"Z9\"><v>5</v></c>"), QByteArray(),
             { { 1, 1, "5" } });
        read("single quotes and blanks in tags",
             row1("<c\n r = 'A1'\tt='inlineStr' ><is><t xml:space='preserve'> a\"b </t></is></c><c r='B1' "
                  "s=\"0\" ><v >7</v ></c >"),
             QByteArray(), { { 1, 1, " a\"b " }, { 1, 2, "7" } });
        read("comments and processing instructions",
             "<?xml version=\"1.0\"?><!-- made by hand --><?producer v=1?>\n<worksheet><sheetData><!-- rows -->"
             "<row r=\"1\"><c r=\"A1\"><v>1<!-- between -->2<?pi x?>3</v></c><c r=\"B1\" t=\"inlineStr\"><is><t>"
             "a<!---->b</t></is></c></row></sheetData></worksheet><!-- after -->\n<?end?>\n",
             QByteArray(), { { 1, 1, "123" }, { 1, 2, "ab" } });
        read("line ends", row1("<c r=\"A1\" t=\"inlineStr\"><is><t>a\r\nb\rc&#13;d</t></is></c>"), QByteArray(),
             { { 1, 1, "a\nb\nc\rd" } });
        read("byte order mark and text outside ASCII",
             "\xEF\xBB\xBF"
                 + row1("<c r=\"A1\" t=\"inlineStr\"><is><t>\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE \xC2\xA0"
                        "\xE2\x82\xAC</t></is></c><c r=\"B1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c>"
                        "<c r=\"D1\" t=\"inlineStr\"><is><t>\xEF\xBB\xBFi</t></is></c>"),
             sst + "<si><t>\xC3\xA9t\xC3\xA9</t></si><si><t>\xEF\xBB\xBFs</t></si></sst>",
             { { 1, 1, QString::fromUtf8("\xE0\xA4\xB0\xE0\xA4\xBE\xE0\xA4\xAE \xC2\xA0\xE2\x82\xAC") },
               { 1, 2, QString::fromUtf8("\xC3\xA9t\xC3\xA9") },
               { 1, 3, QStringLiteral("\uFEFFs") },
               { 1, 4, QStringLiteral("\uFEFFi") } });
        {
            // The bound on a text counts characters: 5 MiB of UTF-8 are 2.6 million of them.
            const QByteArray piece = QByteArray("\xC3\xA9").repeated(512) + "<!-- -->";
            read("text longer than the bound in bytes, not in characters",
                 row1("<c r=\"A1\" t=\"inlineStr\"><is><t>" + piece.repeated(5 * 1024) + "</t></is></c>"), QByteArray(),
                 { { 1, 1, QString(5 * 1024 * 512, QChar(0xE9)) } });
        }
        read("another encoding declared",
             "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
             "t=\"inlineStr\"><is><t>caf\xE9</t></is></c></row></sheetData></worksheet>",
             QByteArray(), { { 1, 1, QString::fromUtf8("caf\xC3\xA9") } });
        {
            const QString text = QStringLiteral("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>"
                                                "<t>\u0930\u093E\u092E</t></is></c></row></sheetData></worksheet>");
            QByteArray utf16("\xFF\xFE", 2);
            utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            read("UTF-16", utf16, QByteArray(), { { 1, 1, QStringLiteral("\u0930\u093E\u092E") } });
        }
        read("rows and cells without references, out of order",
             sheet("<row><c><v>1</v></c><c t=\"inlineStr\"><is><t>x</t></is></c></row><row r=\"3\"><c r=\"C3\">"
                   "<v>2</v></c><c><v>3</v></c><c r=\"A3\" t=\"str\"><f>D3</f><v>three</v></c></row><row><c r=\"B4\" "
                   "t=\"b\"><v>0</v></c><c t=\"d\"><v>2023-06-15T00:00:00</v></c><c t=\"e\"><v>#N/A</v></c></row>"),
             QByteArray(),
             { { 1, 1, "1" },
               { 1, 2, "x" },
               { 3, 3, "2" },
               { 3, 4, "3" },
               { 3, 1, "three" },
               { 4, 2, "FALSE" },
               { 4, 3, "15/06/2023" },
               { 4, 4, "#N/A" } });
        read("attribute values that are no numbers",
             row1("<c r=\"A1\" s=\"zzzzzzzzz\"><v>1</v></c><c r=\"B1\" s=\"-1\"><v>2</v></c>"), QByteArray(),
             { { 1, 1, "1" }, { 1, 2, "2" } });
        read("numbers as a spreadsheet writes them",
             row1("<c r=\"A1\"><v>1.2345678901234501E-2</v></c><c r=\"B1\"><v> -0.5 </v></c><c r=\"C1\"><v>+7"
                  "</v></c><c r=\"D1\"><v>12345678901234</v></c><c r=\"E1\"><v>.25</v></c><c r=\"F1\">"
                  "<v>0.1</v></c><c r=\"G1\"><v>-123456.78</v></c>"),
             QByteArray(),
             { { 1, 1, "0.0123456789012345" },
               { 1, 2, "-0.5" },
               { 1, 3, "7" },
               { 1, 4, "12345678901234" },
               { 1, 5, "0.25" },
               { 1, 6, "0.1" },
               { 1, 7, "-123456.78" } });

        // Names outside ASCII as XML allows them (letters of any script, U+3001 and past U+FFFF, a middle dot
        // or a combining mark after the first character), on elements, attributes and prefixes, before the rows
        // and after them.
        read("names outside ASCII",
             "<worksheet xmlns=\"" + kMain
                 + "\" xmlns:\xC3\xA9=\"urn:e\"><\xE6\x95\xB0\xE6\x8D\xAE \xC3\xA9:a\xC2\xB7\xCC\x81=\"1\"/>"
                   "<sheetData><row r=\"1\"><c r=\"A1\" \xC3\xA9:x=\"2\"><v>5</v><\xC3\xA9:ext/></c><c r=\"B1\" "
                   "t=\"inlineStr\"><is><t>in</t></is></c></row></sheetData><a\xE3\x80\x81"
                   "b/><\xF0\x9D\x92\xB3>"
                   "<\xE2\xB0\x80x/></\xF0\x9D\x92\xB3></worksheet>",
             QByteArray(), { { 1, 1, "5" }, { 1, 2, "in" } });
        // A prefix declared again inside an element stands for the inner namespace there, and for the outer one
        // again after it.
        read("a prefix declared again inside", row1("<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"),
             "<s:sst xmlns:s=\"" + kMain
                 + "\"><s:si><s:r xmlns:s=\"urn:x\"><s:t>no</s:t></s:r><s:t>yes</s:t></s:si><s:si><s:t>after</s:t>"
                   "</s:si></s:sst>",
             { { 1, 1, "yes" }, { 1, 2, "after" } });

        const QString malformed = QStringLiteral("not well-formed XML");
        refused("undeclared entity", row1("<c r=\"A1\" t=\"inlineStr\"><is><t>a&nbsp;b</t></is></c>"), QByteArray(),
                malformed);
        refused("reference to a control character", row1("<c r=\"A1\"><v>&#1;</v></c>"), QByteArray(), malformed);
        refused("reference past Unicode", row1("<c r=\"A1\"><v>&#x110000;</v></c>"), QByteArray(), malformed);
        refused("reference without its semicolon", row1("<c r=\"A1\"><v>&#49</v></c>"), QByteArray(), malformed);
        refused("undeclared prefix", row1("<x:c r=\"A1\"><v>1</v></x:c>"), QByteArray(), malformed);
        refused("prefix declared twice on one element",
                row1("<c xmlns:x=\"urn:a\" xmlns:x=\"urn:b\" r=\"A1\"><v>1</v></c>"), QByteArray(), malformed);
        refused("name with a character no name holds",
                row1("<a\xC3\x97"
                     "b/>"),
                QByteArray(), malformed);
        refused("name beginning with a combining mark", row1("<\xCC\x81x/>"), QByteArray(), malformed);
        {
            // QXmlStreamReader, which words the message, walks every declaration in scope at each element: past a
            // few hundred the part is refused without it.
            QByteArray declarations;
            for (int i = 0; i < 300; ++i)
                declarations += " xmlns:n" + QByteArray::number(i) + "=\"urn:n\"";
            refused("malformed under many namespace declarations",
                    "<worksheet" + declarations
                        + "><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData>"
                          "</worksheet>",
                    QByteArray(), QStringLiteral("its part xl/worksheets/sheet1.xml is not well-formed XML."));
        }
        refused("attribute twice", row1("<c r=\"A1\" r=\"B1\"><v>1</v></c>"), QByteArray(), malformed);
        refused("attribute without quotes", row1("<c r=A1><v>1</v></c>"), QByteArray(), malformed);
        refused("attributes without a blank between", row1("<c r=\"A1\"t=\"s\"><v>0</v></c>"), sst + "</sst>",
                malformed);
        refused("less-than in an attribute", row1("<c r=\"A<1\"><v>1</v></c>"), QByteArray(), malformed);
        refused("text after the root", sheet("") + "junk", QByteArray(), malformed);
        refused("second root", sheet("") + "<worksheet/>", QByteArray(), malformed);
        refused("cut short in a tag", head + "<row r=\"1\"><c r=\"A", QByteArray(), malformed);
        refused("cut short in text", head + "<row r=\"1\"><c r=\"A1\"><v>12", QByteArray(), malformed);
        refused("empty part", QByteArray(), QByteArray(), malformed);
        refused("invalid UTF-8", row1("<c r=\"A1\" t=\"inlineStr\"><is><t>a\xC3(</t></is></c>"), QByteArray(),
                malformed);
        refused("UTF-8 of a surrogate", row1("<c r=\"A1\" t=\"inlineStr\"><is><t>\xED\xA0\x80</t></is></c>"),
                QByteArray(), malformed);
        refused("control character", row1("<c r=\"A1\" t=\"inlineStr\"><is><t>a\x0B</t></is></c>"), QByteArray(),
                malformed);
        refused("end of CDATA in text", row1("<c r=\"A1\"><v>1]]>2</v></c>"), QByteArray(), malformed);
        refused("double hyphen in a comment", row1("<!-- a -- b -->"), QByteArray(), malformed);
        refused("comment without end", head + "<!-- ", QByteArray(), malformed);
        refused("CDATA without end", head + "<row><c><v><![CDATA[1", QByteArray(), malformed);
        refused("CDATA outside the root", sheet("") + "<![CDATA[x]]>", QByteArray(), malformed);
        refused("declaration not at the start", " " + sheet(""), QByteArray(), malformed);
        refused("end tag of another element", sheet("<row></sheetData>"), QByteArray(), malformed);
        refused("malformed shared strings", row1("<c r=\"A1\" t=\"s\"><v>0</v></c>"), sst + "<si><t>a</si></sst>",
                malformed);
        refused("document type in a sheet",
                "<!DOCTYPE w [<!ENTITY e \"x\">]><worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&e;</t>"
                "</is></c></row></sheetData></worksheet>",
                QByteArray(), "declares a document type");
        refused("document type in the shared strings", row1(""), "<!DOCTYPE sst><sst/>", "declares a document type");
        refused("CDATA past the longest token",
                row1("<c r=\"A1\" t=\"str\"><v><![CDATA[" + QByteArray("<").repeated(5 * 1024 * 1024) + "]]></v></c>"),
                QByteArray(), "too large to be read");
        refused("a tag of many attributes", row1("<c r=\"A1\"" + QByteArray(" a=\"\"").repeated(900 * 1024) + "/>"),
                QByteArray(), "too large to be read");
    }
    void xmlForms()
    {
        QFETCH(QByteArray, sheetXml);
        QFETCH(QByteArray, stringsXml);
        QFETCH(QList<Probe>, probes);
        QFETCH(QString, refusal);
        Parts parts = workbookfixture::minimalXlsx("");
        parts[3].second = sheetXml;
        if (!stringsXml.isEmpty())
            parts << qMakePair(QStringLiteral("xl/sharedStrings.xml"), stringsXml);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("forms.xlsx"));
        QVERIFY(!workbookfixture::writeZip(path, parts).isEmpty());
        QString error;
        const auto book = Workbook::open(path, &error);
        if (!refusal.isEmpty()) {
            QVERIFY2(!book, "read where it should be refused");
            QVERIFY2(error.contains(refusal), qPrintable(error));
            return;
        }
        QVERIFY2(book, qPrintable(error));
        for (const Probe &p : probes)
            QCOMPARE(book->sheet(0).text(p.row, p.column), p.text);
    }

    // The workbook, its relationships and its styles are read in the forms XML allows, with and without a name
    // outside ASCII: prefixed names, the relationships' namespace under a prefix of the part's own, references.
    void bookPartForms_data()
    {
        QTest::addColumn<bool>("outsideAscii");
        QTest::newRow("as it comes") << false;
        QTest::newRow("name outside ASCII") << true;
    }
    void bookPartForms()
    {
        QFETCH(bool, outsideAscii);
        const QByteArray back = outsideAscii ? kOutsideAscii : QByteArray();
        Parts parts = workbookfixture::minimalXlsx("<c r=\"A1\"><v>1</v></c>");
        parts[1].second = "<x:workbook xmlns:x=\"" + kMain
            + "\" xmlns:rel=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + back
            + "<x:sheets><x:sheet name=\"A&amp;B\" sheetId=\"1\" rel:id=\"rId1\"/><x:sheet name=\"Two\" "
              "sheetId=\"2\" rel:id=\"rId&#50;\"/></x:sheets><x:bookViews><x:workbookView activeTab=\"1\"/>"
              "</x:bookViews></x:workbook>";
        parts[2].second = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            + back
            + "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
              "Target=\"worksheets/sheet&#50;.xml\"/></Relationships>";
        parts << qMakePair(QStringLiteral("xl/worksheets/sheet2.xml"),
                           "<worksheet xmlns=\"" + kMain
                               + "\"><sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>7</v></c></row></sheetData>"
                                 "</worksheet>")
              << qMakePair(QStringLiteral("xl/styles.xml"),
                           "<s:styleSheet xmlns:s=\"" + kMain + "\">" + back
                               + "<s:numFmts><s:numFmt numFmtId=\"164\" formatCode=\"0&#48;0\"/></s:numFmts>"
                                 "<s:cellXfs><s:xf numFmtId=\"0\"/><s:xf numFmtId=\"164\"/></s:cellXfs>"
                                 "</s:styleSheet>");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("forms.xlsx"));
        QVERIFY(!workbookfixture::writeZip(path, parts).isEmpty());
        QString error;
        const auto book = Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheetNames(), QStringList({ "A&B", "Two" }));
        QCOMPARE(book->activeSheetIndex(), 1);
        QCOMPARE(book->sheet(0).text(1, 1), QStringLiteral("1"));
        QCOMPARE(book->sheet(1).text(1, 1), QStringLiteral("007"));
    }

    // Hostile layouts of a few filled cells are read holding those cells only, within a memory budget far below
    // what a cell for every column up to the widest, or a copy of a shared string per cell, would take.
    void hostileWithinBudget_data()
    {
        QTest::addColumn<Parts>("parts"); // an .xlsx, or empty for the .xls of one shared string
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<Probe>>("probes");
        const int rows = 3000;
        Parts xfd = workbookfixture::minimalXlsx("");
        xfd[3].second = sheetOf(rows, [](int r) { return numberCell("A", r) + textCell("XFD", r, "x"); });
        QTest::newRow("a cell in column XFD on every row")
            << xfd << rows << 16384
            << QList<Probe> { { 1, 1, "1" }, { rows, 1, "3000" }, { rows, 16384, "x" }, { 17, 2, "" } };

        Parts xfdFirst = workbookfixture::minimalXlsx("");
        xfdFirst[3].second = sheetOf(
            rows, [](int r) { return r == 1 ? textCell("XFD", 1, "x") + numberCell("A", 1) : numberCell("A", r); });
        QTest::newRow("XFD1, then column A")
            << xfdFirst << rows << 16384
            << QList<Probe> { { 1, 1, "1" }, { 1, 16384, "x" }, { rows, 1, "3000" }, { 2, 16384, "" } };

        const QByteArray longText(30000, 'w');
        Parts shared = workbookfixture::minimalXlsx("");
        shared << qMakePair(QStringLiteral("xl/sharedStrings.xml"),
                            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>"
                                + longText + "</t></si></sst>");
        shared[3].second
            = sheetOf(5000, [](int r) { return "<c r=\"A" + QByteArray::number(r) + "\" t=\"s\"><v>0</v></c>"; });
        QTest::newRow("one shared string in many cells, .xlsx")
            << shared << 5000 << 1 << QList<Probe> { { 5000, 1, QString(longText) } };
        QTest::newRow("one shared string in many cells, .xls")
            << Parts() << 5000 << 2 << QList<Probe> { { 5000, 2, "5000" }, { 1, 1, QString(16000, u'?') } };

        // Whitespace that unpacks to far more than the budget, between rows and inside a row.
        Parts blank = workbookfixture::minimalXlsx("");
        blank[3].second = sheetOf(2, [](int r) {
            return numberCell("A", r) + QByteArray(48 * 1024 * 1024, r == 1 ? ' ' : '\n') + numberCell("B", r);
        });
        QTest::newRow("a large whitespace run")
            << blank << 2 << 2 << QList<Probe> { { 1, 2, "1" }, { 2, 1, "2" }, { 2, 2, "2" } };
    }
    void hostileWithinBudget()
    {
        QFETCH(Parts, parts);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QList<Probe>, probes);
        QTemporaryDir dir;
        QString error;
        QString path;
        if (parts.isEmpty()) {
            path = workbookfixture::makeSharedStringXls(dir.path(), rows, 16000, &error);
            QVERIFY2(!path.isEmpty(), qPrintable(error));
        } else {
            path = dir.filePath(QStringLiteral("hostile.xlsx"));
            QVERIFY(!workbookfixture::writeZip(path, parts).isEmpty());
        }
        Limits limits;
        limits.maxMemoryBytes = 16 * 1024 * 1024;
        const auto book = Workbook::open(path, &error, limits);
        QVERIFY2(book, qPrintable(error));
        const Sheet &sheet = book->sheet(0);
        QCOMPARE(sheet.rowCount(), rows);
        QCOMPARE(sheet.columnCount(), columns);
        for (const Probe &p : probes) {
            if (p.text.startsWith(u'?'))
                QCOMPARE(sheet.text(p.row, p.column).size(), p.text.size());
            else
                QCOMPARE(sheet.text(p.row, p.column), p.text);
        }
        // The cells of a shared string share its one copy.
        const Cell &first = sheet.cell(1, 1), &last = sheet.cell(rows, 1);
        if (first.text.size() > 1000)
            QCOMPARE(first.text.constData(), last.text.constData());
    }

    // What the read keeps of the strings made for cells follows the cells that hold them: one cell shown with
    // every shared string in turn, each of a thousand characters, while a cell of column B keeps every 50th, reads
    // within a budget that every string a cell was ever given would pass (twice the table's room); strings held
    // by most cells, then by none, then others shown in turn. Each cell shows its own string.
    void sharedStringsShownInTurn_data()
    {
        QTest::addColumn<int>("strings");
        QTest::addColumn<int>("length"); // of each string; it begins with its number in five digits
        QTest::addColumn<QList<QPoint>>("cells"); // (string, row) in order, column A; a row past 100,000 is in B
        QTest::addColumn<qint64>("budget");
        QList<QPoint> inTurn;
        for (int i = 0; i < 12000; ++i) {
            inTurn << QPoint(i, 1);
            if (i % 50 == 0)
                inTurn << QPoint(i, 100'000 + i / 50 + 1);
        }
        QTest::newRow("one cell in turn") << 12000 << 1000 << inTurn << qint64(28 * 1024 * 1024);
        QList<QPoint> released;
        for (int i = 0; i < 2048; ++i)
            released << QPoint(i, i + 1);
        for (int i = 0; i < 2048; ++i)
            released << QPoint(0, i + 1);
        for (int i = 2048; i < 4096; ++i)
            released << QPoint(i, 100'001);
        released << QPoint(1, 100'001);
        QTest::newRow("held by most cells, then by none") << 4096 << 20 << released << qint64(16 * 1024 * 1024);
    }
    void sharedStringsShownInTurn()
    {
        QFETCH(int, strings);
        QFETCH(int, length);
        QFETCH(QList<QPoint>, cells);
        QFETCH(qint64, budget);
        const auto text
            = [&](int i) { return QByteArray::number(i).rightJustified(5, '0').leftJustified(length, 'w'); };
        QByteArray sst = "<sst xmlns=\"" + kMain + "\">";
        for (int i = 0; i < strings; ++i)
            sst += "<si><t>" + text(i) + "</t></si>";
        const auto place = [](const QPoint &cell) {
            return cell.y() > 100'000 ? "B" + QByteArray::number(cell.y() - 100'000)
                                      : "A" + QByteArray::number(cell.y());
        };
        QByteArray row;
        QHash<QByteArray, int> shown;
        for (const QPoint &cell : cells) {
            row += "<c r=\"" + place(cell) + "\" t=\"s\"><v>" + QByteArray::number(cell.x()) + "</v></c>";
            shown.insert(place(cell), cell.x());
        }
        Parts parts = workbookfixture::minimalXlsx("");
        parts[3].second = sheetOf(1, [&](int) { return row; });
        parts << qMakePair(QStringLiteral("xl/sharedStrings.xml"), sst + "</sst>");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("inturn.xlsx"));
        QVERIFY(!workbookfixture::writeZip(path, parts).isEmpty());
        Limits limits;
        limits.maxMemoryBytes = budget;
        QString error;
        const auto book = Workbook::open(path, &error, limits);
        QVERIFY2(book, qPrintable(error));
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QCOMPARE(book->sheet(0).text(it.key().mid(1).toInt(), it.key().startsWith('B') ? 2 : 1),
                     QString::fromLatin1(text(it.value())));
    }

    // Past the budget a workbook is refused plainly, whichever format and wherever the room would go: cells,
    // a shared string's copies, a sheet of many small cells.
    void pastBudget_data()
    {
        QTest::addColumn<bool>("xls");
        QTest::addColumn<qint64>("budget");
        QTest::newRow(".xlsx cells") << false << qint64(64 * 1024);
        QTest::newRow(".xls shared string") << true << qint64(40 * 1024);
        QTest::newRow(".xls many cells") << true << qint64(1024 * 1024);
    }
    void pastBudget()
    {
        QFETCH(bool, xls);
        QFETCH(qint64, budget);
        QTemporaryDir dir;
        QString error;
        QString path;
        if (xls) {
            path = workbookfixture::makeSharedStringXls(dir.path(), 50000, 10, &error);
        } else {
            path = dir.filePath(QStringLiteral("big.xlsx"));
            Parts parts = workbookfixture::minimalXlsx("");
            parts[3].second = sheetOf(3000, [](int r) { return numberCell("A", r) + numberCell("B", r); });
            workbookfixture::writeZip(path, parts);
        }
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        Limits limits;
        limits.maxMemoryBytes = budget;
        QVERIFY(!Workbook::open(path, &error, limits));
        QCOMPARE(error, QStringLiteral("The workbook %1 is too large to be read.").arg(QFileInfo(path).fileName()));
    }

    // No token of any kind grows past the bound on a token in any part, with or without a name outside ASCII in
    // the part: each is refused as too large
    // holding no more than the bound, and the sheet-name listing refuses those in the parts it reads. Blanks
    // between elements are squeezed, not held, and read.
    void tokenBound_data()
    {
        QTest::addColumn<int>("part"); // in slottedParts()
        QTest::addColumn<bool>("outsideAscii");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<bool>("read"); // read correctly, else refused as too large
        const struct
        {
            const char *name;
            QByteArray head, piece, tail;
            bool read;
        } kinds[] = {
            { "text", "", "&lt;", "", false },
            { "comment", "<!--", "<", "-->", false },
            { "CDATA", "<![CDATA[", "<", "]]>", false },
            { "processing instruction", "<?pi ", "<", "?>", false },
            { "attribute value", "<x a=\"", "&lt;", "\"/>", false },
            { "blanks between elements", "", " ", "", true },
        };
        const auto parts = slottedParts();
        for (int part = 0; part < parts.size(); ++part)
            for (const bool outsideAscii : { false, true })
                for (const auto &kind : kinds)
                    QTest::addRow("%s, %s, %s", qPrintable(parts[part].first),
                                  outsideAscii ? "name outside ASCII" : "as it comes", kind.name)
                        << part << outsideAscii << kind.head << kind.piece << kind.tail << kind.read;
    }
    void tokenBound()
    {
        QFETCH(int, part);
        QFETCH(bool, outsideAscii);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, piece);
        QFETCH(QByteArray, tail);
        QFETCH(bool, read);
        // 64 MiB of the token: past the bound, and far more than a parser may hold of it.
        const qint64 bytes = 64LL * 1024 * 1024;
        Parts parts = slottedParts();
        const QList<QByteArray> around = parts[part].second.split('{');
        parts.removeAt(part);
        for (auto &p : parts)
            p.second.replace("{}", "");
        const workbookfixture::RepeatedPart large { slottedParts()[part].first,
                                                    around[0] + (outsideAscii ? kOutsideAscii : "") + head, piece,
                                                    bytes / piece.size(), tail + around[1].mid(1) };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("token.xlsx"));
        QVERIFY(!workbookfixture::writeZip(path, parts, large).isEmpty());
        QVERIFY(QFileInfo(path).size() < 2 * 1024 * 1024);

        peakSinceLastCall();
        const qint64 before = peakSinceLastCall();
        QString error;
        const auto book = Workbook::open(path, &error);
        const qint64 taken = peakSinceLastCall() - before;
        QVERIFY2(taken < 32 * 1024 * 1024, qPrintable(QString::number(taken)));
        if (read) {
            QVERIFY2(book, qPrintable(error));
            QCOMPARE(book->sheet(0).text(1, 1), QStringLiteral("shared"));
            QCOMPARE(book->sheet(0).text(1, 2), QStringLiteral("7"));
        } else {
            QVERIFY2(!book, "read where it should be refused");
            QCOMPARE(error, QStringLiteral("The workbook token.xlsx is too large to be read."));
        }

        // Browse lists the sheet names from workbook.xml and its relationships alone.
        const bool listingReadsIt = large.name == QLatin1String("xl/workbook.xml")
            || large.name == QLatin1String("xl/_rels/workbook.xml.rels");
        const auto names = Workbook::open(path, &error, Limits(), SheetSelection::namesOnly());
        QVERIFY(peakSinceLastCall() - before < 32 * 1024 * 1024);
        if (read || !listingReadsIt) {
            QVERIFY2(names, qPrintable(error));
            QCOMPARE(names->sheetNames(), QStringList { QStringLiteral("Sheet1") });
        } else {
            QVERIFY(!names);
            QCOMPARE(error, QStringLiteral("The workbook token.xlsx is too large to be read."));
        }
    }

    // What a parser holds of a part stays bounded on every way round the bound on a token: a part converted from
    // another encoding reaches the parser with no encoding left to switch to (one whose text begins with a second
    // byte order mark, or whose declaration ends past the first piece converted, would make QXmlStreamReader read
    // the UTF-8 it is given as UTF-16, in tokens the bound never saw), and the start tags of the open elements,
    // which hold their names and namespace declarations, are bounded together. Each hostile workbook is refused,
    // its peak memory within 3 times a plain workbook's, with or without a name outside ASCII.
    void boundOnWhatIsHeld_data()
    {
        QTest::addColumn<bool>("outsideAscii");
        QTest::addColumn<int>("kind"); // 0 second byte order mark, 1 late declaration, 2 nested namespaces
        QTest::addColumn<QString>("refusal");
        const QString part = QStringLiteral("xl/worksheets/sheet1.xml");
        QTest::newRow("a second byte order mark")
            << false << 0
            << QStringLiteral("cannot be read: its part %1 is not well-formed XML (a second byte order mark).")
                   .arg(part);
        QTest::newRow("a declaration past the first piece")
            << false << 1
            << QStringLiteral("cannot be read: its part %1 is not well-formed XML (its XML declaration does not end).")
                   .arg(part);
        for (const bool outsideAscii : { false, true })
            QTest::addRow("250 nested elements declaring 1 MB namespaces, %s",
                          outsideAscii ? "name outside ASCII" : "as it comes")
                << outsideAscii << 2 << QStringLiteral("is too large to be read.");
    }
    void boundOnWhatIsHeld()
    {
        QFETCH(bool, outsideAscii);
        QFETCH(int, kind);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const auto peakOf = [](const QString &path, QString *error) {
            peakSinceLastCall();
            {
                const auto book = Workbook::open(path, error);
            }
            return peakSinceLastCall();
        };
        const QString plain = dir.filePath(QStringLiteral("plain.xlsx"));
        Parts parts = slottedParts();
        for (auto &p : parts)
            p.second.replace("{}", "");
        QVERIFY(!workbookfixture::writeZip(plain, parts).isEmpty());
        QString error;
        const qint64 plainPeak = peakOf(plain, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        const QList<QByteArray> around = slottedParts()[0].second.split('{');
        const QByteArray outsideAsciiName = outsideAscii ? kOutsideAscii : QByteArray();
        parts.removeAt(0);
        workbookfixture::RepeatedPart large { QStringLiteral("xl/worksheets/sheet1.xml"), {}, {}, 0, {} };
        if (kind < 2) {
            // A cell of 2,000,000 characters U+3E3C, written so that the UTF-8 of the part converted, read as
            // UTF-16 (little-endian), is that cell: each character of the sheet as it should be read is two
            // characters of the part (its UTF-16 bytes), and U+3E3C is "<" and ">", which the bound on a token
            // takes for tags of their own. QXmlStreamReader, once it has read the declaration, reads what it was
            // given again from its first byte in the declared encoding and goes on from the character it had
            // reached: the sheet starts at twice the declaration's length (a byte order mark of three bytes in
            // UTF-8 counted).
            const auto utf16 = [](const QByteArray &text) {
                QByteArray out;
                for (const char c : text)
                    out += QByteArray(1, c) + QByteArray(1, '\0');
                return out;
            };
            const auto twice = [&](const QByteArray &ascii) { return utf16(utf16(ascii)); };
            const QByteArray declaration = kind == 0
                ? "<?xml version=\"1.0\" encoding=\"UTF-16\"?>"
                : "<?xml version=\"1.0\"" + QByteArray(9000, ' ') + " encoding=\"UTF-16\"?>";
            large.head = QByteArray("\xFF\xFE", 2) + (kind == 0 ? QByteArray("\xFF\xFE", 2) : QByteArray())
                + utf16(declaration) + utf16(QByteArray(declaration.size() - (kind == 0 ? 3 : 0), ' '))
                + twice(around[0] + outsideAsciiName) + twice("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>");
            large.piece = utf16("<>");
            large.repeats = 2'000'000;
            large.tail = twice("</t></is></c></row>" + around[1].mid(1));
        } else {
            const QByteArray uri(1'000'000, 'u');
            large.head = around[0] + outsideAsciiName;
            large.piece = "<a xmlns:p=\"" + uri + "\">";
            large.repeats = 250;
            large.tail = QByteArray("</a>").repeated(250) + around[1].mid(1);
        }
        const QString hostile = dir.filePath(QStringLiteral("hostile.xlsx"));
        QVERIFY(!workbookfixture::writeZip(hostile, parts, large).isEmpty());
        const qint64 hostilePeak = peakOf(hostile, &error);
        QVERIFY2(error.endsWith(refusal), qPrintable(error));
        QVERIFY2(hostilePeak <= 3 * plainPeak,
                 qPrintable(QStringLiteral("peak %1 MB, plain %2 MB").arg(hostilePeak >> 20).arg(plainPeak >> 20)));
    }

    // The text of a shared or an inline string is what a spreadsheet program shows: the text of its <t>
    // elements, directly inside it or in its runs, in the spreadsheet's namespace; never the whitespace between
    // elements (a part written with indentation), nor a phonetic run, nor a <t> of another namespace. The blanks
    // at the ends of the whole string are kept under xml:space="preserve" only (those between runs are the text's:
    // see TestWorkbookCells::textsAsShown). Both ways of reading a part agree.
    void stringText_data()
    {
        QTest::addColumn<QByteArray>("content"); // of an <si> and of an <is>
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("<t>ABCPE1234F</t>") << "ABCPE1234F";
        QTest::newRow("pretty-printed") << QByteArray("\n    <t>ABCPE1234F</t>\n  ") << "ABCPE1234F";
        QTest::newRow("pretty-printed runs")
            << QByteArray("\n  <r>\n    <rPr>\n      <b/>\n      <sz val=\"11\"/>\n    </rPr>\n    <t>ANIL</t>\n  </r>"
                          "\n  <r>\n    <t xml:space=\"preserve\"> KUMAR</t>\n  </r>\n")
            << "ANIL KUMAR";
        QTest::newRow("runs and phonetic runs")
            << QByteArray("<r><t>AB</t></r><r><t>CPE1234F</t></r><rPh sb=\"0\" eb=\"1\"><t>ei</t></rPh>"
                          "<phoneticPr fontId=\"1\"/>")
            << "ABCPE1234F";
        QTest::newRow("indented text without preserve")
            << QByteArray("<t>\n      ABCPE1234F\n    </t>") << "ABCPE1234F";
        QTest::newRow("preserve keeps blanks")
            << QByteArray("<t xml:space=\"preserve\">  two  blanks\t\n</t>") << "  two  blanks\t\n";
        QTest::newRow("blanks inside kept") << QByteArray("<t>ANIL \n KUMAR</t>") << "ANIL \n KUMAR";
        QTest::newRow("CDATA and references") << QByteArray("<t><![CDATA[A&B]]> &amp; C&#32;</t>") << "A&B & C";
        QTest::newRow("empty") << QByteArray("<t/>") << "";
        QTest::newRow("t of another namespace")
            << QByteArray("<t>ANIL</t><o:t>HIDDEN</o:t><t xmlns=\"urn:example:other\">HIDDEN</t>") << "ANIL";
        QTest::newRow("run of another namespace") << QByteArray("<o:r><t>HIDDEN</t></o:r><r><t>ANIL</t></r>") << "ANIL";
        QTest::newRow("the spreadsheet's namespace by a prefix")
            << QByteArray("<s:r><s:t>AN</s:t></s:r><s:t>IL</s:t>") << "ANIL";
        QTest::newRow("strict namespace") << QByteArray("<t xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\">"
                                                        "ANIL</t>")
                                          << "ANIL";
    }
    void stringText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, shown);
        const QByteArray namespaces = "xmlns=\"" + kMain + "\" xmlns:s=\"" + kMain + "\" xmlns:o=\"urn:example:other\"";
        for (const bool outsideAscii : { false, true }) {
            const QByteArray first = outsideAscii ? kOutsideAscii : QByteArray();
            Parts parts = workbookfixture::minimalXlsx("");
            parts[3].second = "<?xml version=\"1.0\"?>\n<worksheet " + namespaces + ">" + first
                + "\n  <sheetData>\n    <row r=\"1\">\n      <c r=\"A1\" t=\"s\">\n        <v>0</v>\n      </c>\n"
                  "      <c r=\"B1\" t=\"inlineStr\">\n        <is>"
                + content + "</is>\n      </c>\n    </row>\n  </sheetData>\n</worksheet>\n";
            parts << qMakePair(QStringLiteral("xl/sharedStrings.xml"),
                               "<?xml version=\"1.0\"?>\n<sst " + namespaces + ">" + first + "\n  <si>" + content
                                   + "</si>\n</sst>\n");
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("strings.xlsx"));
            QVERIFY(!workbookfixture::writeZip(path, parts).isEmpty());
            QString error;
            const auto book = Workbook::open(path, &error);
            QVERIFY2(book, qPrintable(error));
            const QString way = outsideAscii ? QStringLiteral("name outside ASCII") : QStringLiteral("lean");
            QCOMPARE(book->sheet(0).text(1, 1) + " (shared, " + way + ")", shown + " (shared, " + way + ")");
            QCOMPARE(book->sheet(0).text(1, 2) + " (inline, " + way + ")", shown + " (inline, " + way + ")");
        }
    }

    // Sheet names are listed without reading a cell: a damaged sheet does not stop the list, and a read of the
    // active sheet alone leaves the others unread.
    void selectedSheets_data() { bothFormats_data(); }
    void selectedSheets()
    {
        QFETCH(bool, xls);
        QTemporaryDir dir;
        QString error;
        const QString path = fixture(xls, dir, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const auto names = Workbook::open(path, &error, Limits(), SheetSelection::namesOnly());
        QVERIFY2(names, qPrintable(error));
        QCOMPARE(names->sheetNames(), QStringList({ "Welcome", "Data", "Empty" }));
        QCOMPARE(names->activeSheetIndex(), 1);
        QVERIFY(!names->sheet(1).cellsRead());
        QCOMPARE(names->sheet(1).rowCount(), 0);

        SheetSelection chosen = SheetSelection::namesOnly();
        chosen.active = true;
        chosen.names << QStringLiteral("WELCOME");
        const auto some = Workbook::open(path, &error, Limits(), chosen);
        QVERIFY2(some, qPrintable(error));
        QCOMPARE(some->sheet(1).rowCount(), 5);
        QCOMPARE(some->sheet(0).text(3, 7), QStringLiteral("26Q"));
        QVERIFY(!some->sheet(2).cellsRead());

        Parts damaged = workbookfixture::minimalXlsx("");
        damaged[3].second = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row></sheetData>";
        const QString broken = dir.filePath(QStringLiteral("broken.xlsx"));
        workbookfixture::writeZip(broken, damaged);
        const auto listed = Workbook::open(broken, &error, Limits(), SheetSelection::namesOnly());
        QVERIFY2(listed, qPrintable(error));
        QCOMPARE(listed->sheetNames(), QStringList({ "Sheet1" }));
    }

    // A workbook saved with a password is refused as such: an .xls with its records encrypted, and an .xlsx,
    // which is then a compound file holding the encrypted package.
    void passwordProtected_data()
    {
        QTest::addColumn<bool>("xls");
        QTest::newRow("xls") << true;
        QTest::newRow("xlsx") << false;
    }
    void passwordProtected()
    {
        QFETCH(bool, xls);
        QTemporaryDir dir;
        QString error;
        QString path;
        if (xls) {
            path = workbookfixture::makeXls(dir.path(), &error);
            QVERIFY2(!path.isEmpty(), qPrintable(error));
            QVERIFY(workbookfixture::addFilePass(path));
        } else {
            path = dir.filePath(QStringLiteral("locked.xlsx"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(
                workbookfixture::compoundFile({ { QStringLiteral("EncryptionInfo"), QByteArray(200, '\x04') },
                                                { QStringLiteral("EncryptedPackage"), QByteArray(4096, '\x7f') } }));
        }
        QVERIFY(!Workbook::open(path, &error));
        QVERIFY2(error.endsWith(QStringLiteral("cannot be read: it is protected by a password.")), qPrintable(error));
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

    // The reader program's stream cut anywhere (in its first field, inside a text, at and past a block's end, a
    // byte short of its end mark) refuses the workbook, though the program exits as if it were done; the whole
    // stream replayed the same way reads.
    void cutStream()
    {
        QTemporaryDir dir;
        QString error;
        const QString path = workbookfixture::makeSharedStringXls(dir.path(), 3000, 30000, &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const QString full = dir.filePath(QStringLiteral("stream"));
        const QString script = dir.filePath(QStringLiteral("reader"));
        const auto setScript = [&](const QByteArray &body) {
            QFile file(script);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n" + body + "\n");
            file.close();
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            setXlsReaderProgram(script);
        };
        const auto restore = qScopeGuard([] { setXlsReaderProgram(readerProgram()); });
        setScript("'" + readerProgram().toUtf8() + "' \"$@\" > '" + full.toUtf8() + "' && cat '" + full.toUtf8() + "'");
        auto book = Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));
        const qint64 size = QFileInfo(full).size();
        QVERIFY2(size > 200000, qPrintable(QString::number(size)));
        setScript("cat '" + full.toUtf8() + "'");
        book = Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheet(0).text(3000, 2), QStringLiteral("3000"));
        QCOMPARE(book->sheet(0).text(3000, 1).size(), 30000);
        for (const qint64 cut :
             { qint64(3), qint64(30), qint64(40000), qint64(65536), qint64(65537), size / 2, size - 1 }) {
            setScript("head -c " + QByteArray::number(cut) + " '" + full.toUtf8() + "'");
            QVERIFY2(!Workbook::open(path, &error), qPrintable(QString::number(cut)));
            QVERIFY2(error.endsWith(QStringLiteral("it is damaged.")), qPrintable(error));
        }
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
        QTest::newRow("1904 system, past 9999") << 2958465.0 << true << QDate();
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
        QTest::newRow("built-in date and time") << 22 << QString() << true;
        QTest::newRow("built-in time of day") << 20 << QString() << false;
        QTest::newRow("built-in minutes and seconds") << 45 << QString() << false;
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

    // What a format code shows a number as, read as a spreadsheet program reads it: sections split at the ";"
    // outside quotes and brackets, the first for positive numbers and for all when alone; tags, colours,
    // conditions, quoted and escaped literals, blanks and fills show nothing of the number. Padding is zeros, maybe
    // after "#" and with thousands separators between them, with text that holds no digit around them, never
    // inside; a format that shows more than the digits and the number's own sign (text of its own, a sign the
    // number lacks, brackets, a fill, a time, a thousandth) is told; elapsed times are no dates.
    void numberFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::addColumn<bool>("percent"); // of 5 and of -5
        QTest::addColumn<bool>("negativePercent");
        QTest::addColumn<int>("width"); // zeroPaddedWidth of 5 and of -5
        QTest::addColumn<int>("negativeWidth");
        QTest::addColumn<bool>("text"); // shownWithText of 5 and of -5
        QTest::addColumn<bool>("negativeText");
        const auto row
            = [](const char *name, int id, const QString &code, bool date, bool percent, bool negativePercent,
                 int width, int negativeWidth, bool text = false, bool negativeText = false) {
                  QTest::newRow(name) << id << code << date << percent << negativePercent << width << negativeWidth
                                      << text << negativeText;
              };
        row("Indian English locale tag", 165, "[$-4009]0000000000", false, false, false, 10, 10);
        row("bare zeros", 165, "0000000000", false, false, false, 10, 10);
        row("two zeros with a locale tag", 166, "[$-4009]00", false, false, false, 2, 2);
        row("currency and locale tag", 166, "[$\u20AC-409]00000", false, false, false, 5, 5, true, true);
        row("one zero", 164, "0", false, false, false, 0, 0);
        row("built-in 0", 1, QString(), false, false, false, 0, 0);
        row("quoted prefix", 167, "\"No. \"00000", false, false, false, 5, 5, true, true);
        row("quoted letters before the zeros", 167, "\"MUM\"0000000", false, false, false, 7, 7, true, true);
        row("escaped suffix, blank", 167, "00000\\A_)", false, false, false, 5, 5, true, true);
        row("colour", 167, "[Red]00000", false, false, false, 5, 5);
        row("fill of blanks", 167, "* 00000", false, false, false, 5, 5);
        row("fill of zeros", 167, "*00000", false, false, false, 0, 0, true, true);
        row("quoted digits", 167, "\"91\"0000000000", false, false, false, 0, 0, true, true);
        row("escaped digit", 167, "\\900000", false, false, false, 0, 0, true, true);
        row("literal between zeros", 167, "000\"-\"000", false, false, false, 0, 0, true, true);
        row("sign between zeros", 167, "000-000", false, false, false, 0, 0, true, true);
        row("decimals", 167, "00.00", false, false, false, 0, 0);
        row("thousands", 167, "00,000", false, false, false, 5, 5);
        row("thousands of a single zero", 3, QString(), false, false, false, 0, 0);
        row("a thousand times smaller", 167, "0000,", false, false, false, 0, 0, true, true);
        row("digit placeholders", 167, "#00000", false, false, false, 5, 5);
        row("digit placeholder before four zeros", 167, "#0000", false, false, false, 4, 4);
        row("digit placeholder after the zeros", 167, "0000#", false, false, false, 0, 0);
        row("dollar sign", 167, "$#,##0", false, false, false, 0, 0, true, true);
        row("rupee sign in a tag", 167, "[$\u20B9-4009]#,##0.00", false, false, false, 0, 0, true, true);
        row("negative section of its own", 167, "00000;[Red]\\-00000", false, false, false, 5, 5);
        row("negative in brackets", 167, "00000;(00000)", false, false, false, 5, 5, false, true);
        row("negative unpadded", 167, "00000;-0", false, false, false, 5, 0);
        row("text for negatives only", 167, "00000;\"minus \"00000", false, false, false, 5, 5, false, true);
        row("semicolon quoted", 167, "\"a;b\"00000", false, false, false, 5, 5, true, true);
        row("text section left out", 167, "0000;\"x\"@", false, false, false, 4, 4);
        // A negative number the second section shows without its minus.
        row("condition chooses the section", 167, "[>=0]00000;0", false, false, false, 5, 0, false, true);
        row("condition no number meets", 167, "[>0]00000", false, false, false, 5, 0);
        row("built-in percent", 9, QString(), false, true, true, 0, 0);
        row("built-in percent, decimals", 10, QString(), false, true, true, 0, 0);
        row("percent with a locale tag", 168, "[$-4009]0.00%", false, true, true, 0, 0);
        row("zeros of a percentage", 168, "00%", false, true, true, 0, 0);
        row("percent of positives only", 168, "0%;-0", false, true, false, 0, 0);
        row("escaped percent sign", 168, "0\\%", false, false, false, 0, 0, true, true);
        row("quoted percent sign", 168, "0\"%\"", false, false, false, 0, 0, true, true);
        row("elapsed hours", 169, "[h]:mm", false, false, false, 0, 0, true, true);
        row("elapsed hours, two digits", 169, "[hh]:mm", false, false, false, 0, 0, true, true);
        row("elapsed minutes", 169, "[mm]:ss", false, false, false, 0, 0, true, true);
        row("elapsed seconds", 169, "[s]", false, false, false, 0, 0, true, true);
        row("time of day", 169, "hh:mm:ss AM/PM", false, false, false, 0, 0, true, true);
        row("date with a locale tag", 170, "[$-4009]dd/mm/yyyy", true, false, false, 0, 0);
        row("month and year", 170, "mm/yyyy", true, false, false, 0, 0);
        row("built-in date", 14, QString(), true, false, false, 0, 0);
        row("general", 0, "General", false, false, false, 0, 0);
        row("text", 49, QString(), false, false, false, 0, 0);
    }
    void numberFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, date);
        QFETCH(bool, percent);
        QFETCH(bool, negativePercent);
        QFETCH(int, width);
        QFETCH(int, negativeWidth);
        QFETCH(bool, text);
        QFETCH(bool, negativeText);
        const NumberFormat format = numberFormat(id, code);
        QCOMPARE(format.date, date);
        QCOMPARE(isDateFormat(id, code), date);
        QCOMPARE(format.percent, percent);
        QCOMPARE(format.zeroPaddedWidth, width);
        Cell positive, negative;
        positive.kind = negative.kind = CellKind::Number;
        positive.number = 5;
        negative.number = -5;
        format.describe(positive);
        format.describe(negative);
        QCOMPARE(positive.percent, percent);
        QCOMPARE(positive.zeroPaddedWidth, width);
        QCOMPARE(positive.shownWithText, text);
        QCOMPARE(negative.percent, negativePercent);
        QCOMPARE(negative.zeroPaddedWidth, negativeWidth);
        QCOMPARE(negative.shownWithText, negativeText);
    }

    // A sheet holds the rows that have cells, not a place for every row above the last: one cell on the last row
    // of each of 400 sheets stays far within a budget of 16 MB (a place per row took about 2 MB a sheet).
    void lastRowOfManySheets()
    {
        QTemporaryDir dir;
        const int sheets = 400;
        Parts parts;
        QByteArray entries, relationships;
        for (int s = 1; s <= sheets; ++s) {
            const QByteArray n = QByteArray::number(s);
            entries += "<sheet name=\"S" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            relationships += "<Relationship Id=\"rId" + n + "\" Target=\"worksheets/sheet" + n + ".xml\"/>";
            parts << qMakePair(QStringLiteral("xl/worksheets/sheet%1.xml").arg(s),
                               "<worksheet xmlns=\"" + kMain
                                   + "\"><sheetData><row r=\"1048576\"><c r=\"XFD1048576\"><v>" + n
                                   + "</v></c></row></sheetData></worksheet>");
        }
        parts << qMakePair(QStringLiteral("xl/workbook.xml"),
                           "<workbook xmlns=\"" + kMain
                               + "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                                 "<sheets>"
                               + entries + "</sheets></workbook>")
              << qMakePair(QStringLiteral("xl/_rels/workbook.xml.rels"),
                           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                               + relationships + "</Relationships>");
        const QString path = workbookfixture::writeZip(dir.filePath(QStringLiteral("last-rows.xlsx")), parts);
        QVERIFY(!path.isEmpty());
        Limits limits;
        limits.maxMemoryBytes = 16 << 20;
        QString error;
        const auto book = Workbook::open(path, &error, limits);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheetCount(), sheets);
        const Sheet &last = book->sheet(sheets - 1);
        QCOMPARE(last.rowCount(), 1048576);
        QCOMPARE(last.text(1048576, 16384), QStringLiteral("400"));
        QCOMPARE(last.rowCells(1048576).size(), size_t(1));
        QVERIFY(last.rowCells(1048575).empty());
    }

    // A cell set again takes the place it had, and its text's room is given back, however the cells set between
    // run (left of it, above it): a million sets of four cells keep four within a budget of 1 MB. Cells set in
    // any order are found at once and put in order by finish(); the last value set counts.
    void cellSetAgain()
    {
        MemoryBudget budget(1 << 20);
        Sheet sheet(QStringLiteral("Again"), &budget);
        const auto text = [](int i) {
            Cell cell;
            cell.kind = CellKind::Text;
            cell.text = QStringLiteral("value %1").arg(i);
            return cell;
        };
        const QList<std::pair<int, int>> places { { 1, 2 }, { 1, 1 }, { 5, 1 }, { 3, 1 } };
        for (int i = 0; i < 1'000'000; ++i)
            sheet.set(places[i % 4].first, places[i % 4].second, text(i));
        // Rows and columns set backwards, each cell then set again.
        for (int round = 0; round < 2; ++round)
            for (int row = 2000; row >= 10; row -= 3)
                for (int column = 40; column >= 1; column -= 13)
                    sheet.set(row, column, text(row * 1000 + column + round));
        QCOMPARE(sheet.text(1, 2), QStringLiteral("value 999996"));
        QCOMPARE(sheet.text(3, 1), QStringLiteral("value 999999"));
        QCOMPARE(sheet.text(1001, 27), QStringLiteral("value 1001028"));
        sheet.finish();
        QCOMPARE(sheet.text(1, 1), QStringLiteral("value 999997"));
        QCOMPARE(sheet.text(5, 1), QStringLiteral("value 999998"));
        QCOMPARE(sheet.rowCells(1).size(), size_t(2));
        QCOMPARE(sheet.rowCells(5).size(), size_t(1));
        for (int row = 2000; row >= 10; row -= 3) {
            const auto cells = sheet.rowCells(row);
            QCOMPARE(cells.size(), size_t(4));
            QCOMPARE(cells.front().column, 1);
            QCOMPARE(cells.back().column, 40);
            QCOMPARE(sheet.text(row, 14), QStringLiteral("value %1").arg(row * 1000 + 15));
        }
        QVERIFY(sheet.rowCells(12).empty());
        QCOMPARE(sheet.rowCount(), 2000);
        QCOMPARE(sheet.columnCount(), 40);
    }

    // A text is charged once, whatever order its cells are set in: 2,000 texts set column by column from the bottom
    // in two rows above 2,000 rows held already (each set then holds its row again in the tail, and the tail's rows
    // are merged into those held) fit the budget they take set row by row (they took twice that).
    void textChargedOnceInAnyOrder()
    {
        const auto fill = [](Sheet &sheet, bool byColumn) {
            const auto text = [&](int row, int column) {
                Cell cell;
                cell.kind = CellKind::Text;
                cell.text = QString(1000, QChar(char16_t(u'a' + (row * 7 + column) % 26)));
                sheet.set(row, column, std::move(cell));
            };
            const auto numbers = [&] {
                for (int row = 1001; row <= 3000; ++row) {
                    Cell cell;
                    cell.kind = CellKind::Number;
                    cell.number = row;
                    sheet.set(row, 1, std::move(cell));
                }
            };
            if (byColumn) {
                numbers();
                for (int column = 1; column <= 1000; ++column)
                    for (int row = 2; row >= 1; --row)
                        text(row, column);
            } else {
                for (int row = 1; row <= 2; ++row)
                    for (int column = 1; column <= 1000; ++column)
                        text(row, column);
                numbers();
            }
            sheet.finish();
        };
        MemoryBudget rowsBudget(1LL << 30);
        {
            Sheet byRows(QStringLiteral("Rows"), &rowsBudget);
            fill(byRows, false);
        }
        const qint64 taken = (1LL << 30) - rowsBudget.left();
        MemoryBudget columnsBudget(taken + taken / 20);
        Sheet byColumns(QStringLiteral("Columns"), &columnsBudget);
        try {
            fill(byColumns, true);
        } catch (const ReadError &) {
            QFAIL(qPrintable(QStringLiteral("refused within %1 bytes").arg(taken + taken / 20)));
        }
        QCOMPARE(byColumns.text(1, 1), QString(1000, u'i'));
        QCOMPARE(byColumns.text(2, 1000), QString(1000, QChar(char16_t(u'a' + 1014 % 26))));
        QCOMPARE(byColumns.text(3000, 1), QStringLiteral("3000"));
        QCOMPARE(byColumns.rowCells(1).size(), size_t(1000));
    }

    // An .xls whose records set two cells again and again, each time to another text of 100 characters, is held
    // as those two cells (100,000 texts took 23 MB): read within a budget of 2 MB, the last text set counts. Read
    // in this process, where the reader hands its texts to the workbook directly (the reader process's stream to
    // this one is bounded by the budget on its own).
    void xlsCellSetAgain()
    {
        using namespace workbookfixture;
        const auto text = [](int i) { return QByteArray::number(i).rightJustified(100, 'x'); };
        QByteArray records;
        for (int i = 0; i < 100000; ++i)
            records += biffRecord(0x0204, cellBody(i % 2, 0, le16(100) + QByteArray(1, '\0') + text(i)));
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("again.xls")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xlsOf(records));
        file.close();
        Limits limits;
        limits.maxMemoryBytes = 2 << 20;
        std::unique_ptr<Workbook> book;
        try {
            book = readXlsInProcess(file.fileName(), limits);
        } catch (const ReadError &e) {
            QFAIL(qPrintable(e.message));
        }
        QCOMPARE(book->sheet(0).text(1, 1), QString::fromLatin1(text(99998)));
        QCOMPARE(book->sheet(0).text(2, 1), QString::fromLatin1(text(99999)));
    }

    // What an .xlsx part repeats is held once or compactly, and charged at what it is held: millions of empty
    // shared strings (a byte each), shared strings of each length (a long one held by itself), one number format
    // given again and again, a relationship that no sheet names. Each read within a budget of 16 MB, with or without
    // a name outside ASCII in the part.
    void repeatedElements_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<int>("repeats");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QByteArray>("cells"); // put before row 1 of the sheet
        QTest::addColumn<QList<Probe>>("probes");
        const QString strings = QStringLiteral("xl/sharedStrings.xml");
        const QByteArray sst = "<sst xmlns=\"" + kMain + "\"><si><t>shared</t></si>";
        const auto sharedCell = [](const char *column, int index) {
            return QByteArray("<c r=\"") + column + "2\" t=\"s\"><v>" + QByteArray::number(index) + "</v></c>";
        };
        const QString euros(3000, QChar(0x20AC));
        for (const bool outsideAscii : { false, true }) {
            const QByteArray head = sst + (outsideAscii ? kOutsideAscii : QByteArray());
            const char *way = outsideAscii ? "name outside ASCII" : "as it comes";
            QTest::addRow("empty shared strings, %s", way)
                << strings << head << QByteArray("<si/>") << 3'000'000 << QByteArray("<si><t>last</t></si></sst>")
                << "<row r=\"2\">" + sharedCell("A", 3'000'001) + sharedCell("B", 2'999'999) + "</row>"
                << QList<Probe> { { 1, 1, "shared" }, { 1, 2, "7" }, { 2, 1, "last" }, { 2, 2, "" } };
            QTest::addRow("shared strings of each length, %s", way)
                << strings << head << "<si><t>ab</t></si><si/><si><t>" + euros.toUtf8() + "</t></si>" << 500
                << QByteArray("<si><t>last</t></si></sst>")
                << "<row r=\"2\">" + sharedCell("A", 751) + sharedCell("B", 752) + sharedCell("C", 753)
                    + sharedCell("D", 1501) + "</row>"
                << QList<Probe> { { 1, 1, "shared" }, { 2, 1, "ab" }, { 2, 2, "" }, { 2, 3, euros }, { 2, 4, "last" } };
            QTest::addRow("one number format given again, %s", way)
                << QStringLiteral("xl/styles.xml")
                << "<styleSheet xmlns=\"" + kMain + "\">" + (outsideAscii ? kOutsideAscii : QByteArray()) + "<numFmts>"
                << QByteArray("<numFmt numFmtId=\"164\" formatCode=\"0.0\"/>") << 300'000
                << QByteArray("<numFmt numFmtId=\"164\" formatCode=\"&quot;No. &quot;00000\"/></numFmts>"
                              "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>")
                << QByteArray("<row r=\"2\"><c r=\"A2\" s=\"1\"><v>12</v></c></row>")
                << QList<Probe> { { 1, 1, "shared" }, { 2, 1, "00012" } };
        }
        QTest::newRow("a relationship no sheet names")
            << QStringLiteral("xl/_rels/workbook.xml.rels")
            << QByteArray("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">")
            << QByteArray("<Relationship Id=\"rId9\" Target=\"worksheets/sheet9.xml\"/>") << 300'000
            << QByteArray("<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>")
            << QByteArray() << QList<Probe> { { 1, 1, "shared" }, { 1, 2, "7" } };
    }
    void repeatedElements()
    {
        QFETCH(QString, part);
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, piece);
        QFETCH(int, repeats);
        QFETCH(QByteArray, tail);
        QFETCH(QByteArray, cells);
        QFETCH(QList<Probe>, probes);
        Parts parts;
        for (auto p : slottedParts())
            if (p.first != part)
                parts << qMakePair(p.first, p.second.replace("{}", p.first.contains(u"worksheets") ? cells : ""));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("repeated.xlsx"));
        QVERIFY(!workbookfixture::writeZip(path, parts, { part, head, piece, repeats, tail }).isEmpty());
        Limits limits;
        limits.maxMemoryBytes = 16 << 20;
        QString error;
        const auto book = Workbook::open(path, &error, limits);
        QVERIFY2(book, qPrintable(error));
        for (const Probe &p : probes)
            QCOMPARE(book->sheet(0).text(p.row, p.column), p.text);
    }

    // In a workbook whose formulas are to be worked out again on opening, the cells of an array formula's range
    // hold its stand-ins: ranges given either way round, overlapping, side by side, ending, one that begins on a row
    // where cells were read already, and one over a row that comes again after rows below it.
    void staleArrayRanges()
    {
        const auto formula = [](const char *cell, const char *range) {
            return QByteArray("<c r=\"") + cell + "\"><f t=\"array\" ref=\"" + range + "\">1</f><v>0</v></c>";
        };
        const auto value = [](const char *cell) { return QByteArray("<c r=\"") + cell + "\"><v>5</v></c>"; };
        const QByteArray rows = "<row r=\"1\">" + formula("A1", "A1:B3") + formula("C1", "C1:C1") + value("D1")
            + formula("K1", "K1:K2000") + "</row><row r=\"2\">" + value("A2") + value("C2") + formula("D2", "F4:D2")
            + value("E2") + value("G2") + formula("H2", "H2:I2") + value("I2") + value("J2") + "</row><row r=\"3\">"
            + value("B3") + value("C3") + value("E3") + "</row><row r=\"4\">" + value("A4") + value("F4") + value("G4")
            + "</row><row r=\"5\">" + value("B5") + formula("A5", "A5:A6") + value("D5") + "</row><row r=\"6\">"
            + value("A6") + value("B6") + "</row><row r=\"1000\">" + value("A1000") + value("K1000")
            + "</row><row r=\"4\">" + value("K4") + value("L4") + "</row>";
        Parts parts = slottedParts();
        for (auto &p : parts)
            p.second.replace("{}", "");
        parts[0].second = "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + rows + "</sheetData></worksheet>";
        parts[2].second.replace("</sheets>", "</sheets><calcPr fullCalcOnLoad=\"1\"/>");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("arrays.xlsx"));
        QVERIFY(!workbookfixture::writeZip(path, parts).isEmpty());
        QString error;
        const auto book = Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));
        const QStringList stale {
            "A1", "C1", "A2", "D2", "E2", "H2", "I2", "B3", "E3", "F4", "A5", "A6", "K1000", "K4"
        };
        const QStringList read { "D1", "C2", "G2", "J2", "C3", "A4", "G4", "B5", "D5", "B6", "A1000", "L4" };
        const auto kindAt = [&](const QString &ref) {
            const int column = ref[0].unicode() - 'A' + 1;
            return book->sheet(0).cell(ref.mid(1).toInt(), column).kind;
        };
        for (const QString &ref : stale)
            QVERIFY2(kindAt(ref) == CellKind::UnsavedFormula, qPrintable(ref));
        for (const QString &ref : read)
            QVERIFY2(kindAt(ref) == CellKind::Number, qPrintable(ref));
    }

    // A padded number is padded from the number as shown (15 significant digits), a negative one after its sign,
    // as LibreOffice Calc shows them; a number shown with decimals is not padded.
    void paddedTexts_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        const double nearlyTwo = 0.1 * 3 * 10 - 1; // 2.0000000000000004
        QTest::newRow("a sum shown whole") << nearlyTwo << 0 << "2";
        QTest::newRow("a sum shown whole, padded") << nearlyTwo << 2 << "02";
        QTest::newRow("certificate") << 1234.0 << 10 << "0000001234";
        QTest::newRow("negative") << -5.0 << 2 << "-05";
        QTest::newRow("negative certificate") << -1234.0 << 10 << "-0000001234";
        QTest::newRow("wider than the format") << 123.0 << 2 << "123";
        QTest::newRow("decimals") << 1234.5 << 10 << "1234.5";
    }
    void paddedTexts()
    {
        QFETCH(double, number);
        QFETCH(int, width);
        QFETCH(QString, text);
        Cell cell;
        cell.kind = CellKind::Number;
        cell.number = number;
        cell.zeroPaddedWidth = width;
        QCOMPARE(cell.valueAsText(), text);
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
