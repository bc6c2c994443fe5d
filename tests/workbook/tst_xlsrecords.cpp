// .xls records as the programs that write them split them: texts that run on into CONTINUE records, formats,
// formulas saved without being worked out (fixtures made by make_continued_texts.py with Gnumeric and
// LibreOffice Calc), and workbooks whose records would be read more than once or held past what they show.

#include "testmain.h"
#include "workbook/workbook.h"
#include "workbookfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

using namespace workbook;
using namespace workbookfixture;

namespace {

QString readerProgram()
{
    return qEnvironmentVariable("AMENDARA_BINARY_DIR") + QStringLiteral("/src/app/amendara-xlsread");
}

QString sourcePath(const QString &name)
{
    return qEnvironmentVariable("AMENDARA_SOURCE_DIR") + QStringLiteral("/tests/workbook/") + name;
}

const QByteArray kSheetBof = biffRecord(0x0809, le16(0x0600) + le16(0x0010) + QByteArray(12, '\0'));
const QByteArray kEof = biffRecord(0x000a, {});

// A one-character text at A1 (LABEL), its string's flags byte `flags`, then `rest` of the string.
QByteArray labelX(quint8 flags = 0, const QByteArray &rest = {}, quint16 count = 1)
{
    return biffRecord(0x0204, cellBody(0, 0, le16(count) + QByteArray(1, char(flags)) + rest + "x"));
}

// A BIFF8 workbook stream whose sheets, listed in the order given by name, begin at the given offsets into `tail`,
// the records after the globals.
QByteArray streamOf(const QList<QPair<QByteArray, qsizetype>> &sheets, const QByteArray &tail)
{
    QByteArray globals = biffRecord(0x0809, le16(0x0600) + le16(0x0005) + QByteArray(12, '\0'));
    qsizetype entries = 0;
    for (const auto &sheet : sheets)
        entries += 4 + 8 + sheet.first.size();
    const qsizetype start = globals.size() + entries + kEof.size();
    for (const auto &sheet : sheets)
        globals += biffRecord(
            0x0085, le32(quint32(start + sheet.second)) + le16(0) + char(sheet.first.size()) + '\0' + sheet.first);
    return globals + kEof + tail;
}

// The compound file fields the tests rewrite: the header's counts of allocation table (FAT) sectors, of mini
// allocation table sectors and of DIFAT sectors (each listing the FAT's sectors after the 109 the header lists),
// the first DIFAT sector and the header's list; a sector `s` of 512 bytes lies at 512 * (s + 1). A directory
// entry holds its stream's size at 0x78.
constexpr qsizetype kFatCount = 0x2c, kMiniFatCount = 0x40, kDifatStart = 0x44, kDifatCount = 0x48, kDifat = 0x4c;

quint32 get32(const QByteArray &bytes, qsizetype at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16
        | quint32(quint8(bytes[at + 3])) << 24;
}

void put32(QByteArray &bytes, qsizetype at, quint32 value)
{
    bytes.replace(at, 4, le32(value));
}

// A workbook of one sheet whose column A holds the numbers 1 to 301, a stream larger than a compound file keeps
// in its mini stream: in the file libgsf writes, its sectors come first, then the directory, then the FAT.
QByteArray numbersXls()
{
    QByteArray cells;
    for (int row = 0; row < 301; ++row) {
        const double value = row + 1;
        cells += biffRecord(0x0203, cellBody(row, 0, QByteArray(reinterpret_cast<const char *>(&value), 8)));
    }
    return xlsOf(cells);
}

// Where the directory entry of the workbook stream begins.
qsizetype workbookEntry(const QByteArray &file)
{
    const QString name = QStringLiteral("Workbook");
    return file.indexOf(QByteArray(reinterpret_cast<const char *>(name.utf16()), 2 * name.size()));
}

} // namespace

class TestXlsRecords : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(bytes);
        return file.fileName();
    }

private slots:
    void initTestCase() { setXlsReaderProgram(readerProgram()); }

    // Texts that run on into CONTINUE records as each program writes them (make_continued_texts.py), read as
    // LibreOffice shows them: the results of =REPT("€",4200), =REPT("中",9000), =REPT("é",4200), =REPT("प",4200),
    // =REPT("ab",4111) (Gnumeric splits a text where its record is full, inside a character and with no flags
    // byte; LibreOffice at a character, with one) and texts of 3,000 characters; Gnumeric's Excel 5/95 export in
    // its code page, which has "?" for the characters it lacks. The same workbooks with their stream named in
    // capitals.
    void continuedTexts_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("biff7");
        QTest::addColumn<bool>("capitals");
        QTest::newRow("Gnumeric") << "texts-gnumeric.xls" << false << false;
        QTest::newRow("Gnumeric, Excel 5/95") << "texts-gnumeric-biff7.xls" << true << false;
        QTest::newRow("LibreOffice Calc") << "texts-libreoffice.xls" << false << false;
        QTest::newRow("stream named WORKBOOK") << "texts-libreoffice.xls" << false << true;
        QTest::newRow("Excel 5/95 stream named BOOK") << "texts-gnumeric-biff7.xls" << true << true;
    }
    void continuedTexts()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, biff7);
        QFETCH(bool, capitals);
        QString path = sourcePath(fixture);
        if (capitals) {
            QFile in(path);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            const QString name = biff7 ? QStringLiteral("Book") : QStringLiteral("Workbook");
            const auto utf16
                = [](const QString &s) { return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2); };
            QVERIFY(bytes.contains(utf16(name)));
            bytes.replace(utf16(name), utf16(name.toUpper()));
            path = m_dir.filePath(QStringLiteral("capitals.xls"));
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(bytes);
        }
        QString error;
        const std::unique_ptr<Workbook> book = Workbook::open(path, &error);
        QVERIFY2(book, qPrintable(error));
        const Sheet &sheet = book->sheet(0);
        const QString results[]
            = { QString(4200, QChar(0x20ac)),        QString(9000, biff7 ? QChar(u'?') : QChar(0x4e2d)),
                QString(4200, QChar(0xe9)),          QString(4200, biff7 ? QChar(u'?') : QChar(0x092a)),
                QStringLiteral("ab").repeated(4111), QStringLiteral("ab") };
        for (int row = 1; row <= 6; ++row) {
            QCOMPARE(sheet.cell(row, 1).kind, CellKind::Text);
            QVERIFY2(sheet.text(row, 1) == results[row - 1],
                     qPrintable(QStringLiteral("A%1: %2").arg(row).arg(sheet.text(row, 1).right(20))));
        }
        QCOMPARE(sheet.text(1, 2), QString(3000, u'x'));
        QCOMPARE(sheet.text(2, 2), QString(3000, QChar(0x20ac)));
    }

    // What a number format shows, from the formats Gnumeric and LibreOffice save (make_continued_texts.py):
    // 1234 under 0000000000, 1 under 00, 0.1 under 0%, 0.125 under 0.00%, 7 under 0, 45123 under dd/mm/yyyy and
    // under General.
    void xlsFormats_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("Gnumeric") << "formats-gnumeric.xls";
        QTest::newRow("LibreOffice Calc") << "formats-libreoffice.xls";
    }
    void xlsFormats()
    {
        QFETCH(QString, fixture);
        QString error;
        const std::unique_ptr<Workbook> book = Workbook::open(sourcePath(fixture), &error);
        QVERIFY2(book, qPrintable(error));
        const Sheet &sheet = book->sheet(0);
        const struct
        {
            int padded;
            bool percent;
            CellKind kind;
        } expected[] = { { 10, false, CellKind::Number }, { 2, false, CellKind::Number }, { 0, true, CellKind::Number },
                         { 0, true, CellKind::Number },   { 0, false, CellKind::Number }, { 0, false, CellKind::Date },
                         { 0, false, CellKind::Number } };
        for (int column = 1; column <= 7; ++column) {
            const Cell &cell = sheet.cell(1, column);
            const QByteArray where = "column " + QByteArray::number(column);
            QVERIFY2(cell.kind == expected[column - 1].kind, where.constData());
            QVERIFY2(cell.zeroPaddedWidth == expected[column - 1].padded, where.constData());
            QVERIFY2(cell.percent == expected[column - 1].percent, where.constData());
        }
        QCOMPARE(sheet.text(1, 1), QStringLiteral("0000001234"));
        QCOMPARE(sheet.cell(1, 6).date, QDate(2023, 7, 16));
    }

    // Formulas LibreOffice saved as .xls without working them out (make_continued_texts.py): it saves the number 0
    // for an array formula whose result is a text, which Calc shows as the text on opening. A cell whose formula
    // (or the array formula it belongs to) gives a text, saved as 0, is a formula never worked out; the formulas
    // it did work out read as they show.
    void unsavedByLibreOffice()
    {
        QString error;
        const std::unique_ptr<Workbook> book
            = Workbook::open(sourcePath(QStringLiteral("unsaved-libreoffice.xls")), &error);
        QVERIFY2(book, qPrintable(error));
        const Sheet &sheet = book->sheet(0);
        QCOMPARE(sheet.text(1, 1), QStringLiteral("ababab"));
        QCOMPARE(sheet.cell(1, 2).kind, CellKind::Number);
        QCOMPARE(sheet.text(1, 2), QStringLiteral("2"));
        for (const int row : { 2, 3 })
            for (const int column : { 1, 2 })
                QVERIFY2(sheet.cell(row, column).kind == CellKind::UnsavedFormula,
                         qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(column)));
    }

    // A cell's text (LABEL) that goes on in a CONTINUE record: as the format has it, with a flags byte saying the
    // rest is 16-bit; as Gnumeric splits it, inside a character and with no flags byte.
    void labelContinued_data()
    {
        QTest::addColumn<QByteArray>("records");
        const QByteArray wide = QByteArray("\x01", 1) + QByteArray::fromHex("3404e9004404"); // дéф
        QTest::newRow("flags byte") << biffRecord(0x0204,
                                                  cellBody(0, 0,
                                                           le16(6)
                                                               + QByteArray("\x00"
                                                                            "abc",
                                                                            4)))
                + biffRecord(0x003c, wide);
        QTest::newRow("split inside a character")
            << biffRecord(0x0204, cellBody(0, 0, le16(6) + QByteArray::fromHex("0161006200630034")))
                + biffRecord(0x003c, QByteArray::fromHex("04e9004404"));
    }
    void labelContinued()
    {
        QFETCH(QByteArray, records);
        const QByteArray seven = biffRecord(0x0203, cellBody(0, 1, QByteArray::fromHex("0000000000001c40")));
        QString error;
        const auto book = Workbook::open(write(QStringLiteral("label.xls"), xlsOf(records + seven)), &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheet(0).text(1, 1), QString::fromUtf8("abcдéф"));
        QCOMPARE(book->sheet(0).text(1, 2), QStringLiteral("7"));
    }

    // Records read at most once and held no longer than what they show. Two sheet entries at one sheet's records
    // refuse the workbook, since a read of every sheet would walk them twice; the sheet names alone are read
    // without the shared strings (cut short here, which refuses a read of the cells); 300,000 empty shared strings
    // are held in a few bytes each, within a budget of 8 MB, and a million of one ASCII character in a byte each (and
    // the index), within 2 MB.
    void boundedReads()
    {
        const QByteArray seven = biffRecord(0x0203, cellBody(0, 1, QByteArray::fromHex("0000000000001c40")));
        // The BOF of the globals (20 bytes), this entry (18), the sheet's own entry (18), the globals' EOF (4).
        const QByteArray sameSheet = biffRecord(0x0085, le32(60) + le16(0) + QByteArray("\x06\x00Other1", 8));
        const QString twice = write(QStringLiteral("twice.xls"), xlsOf(seven, sameSheet));
        QString error;
        QVERIFY(!Workbook::open(twice, &error));
        QCOMPARE(error,
                 QStringLiteral("The workbook twice.xls cannot be read: sheet Sheet1 is damaged: its records "
                                "are another sheet's."));
        auto book = Workbook::open(twice, &error, Limits(), SheetSelection::namesOnly());
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheetNames(), QStringList({ QStringLiteral("Other1"), QStringLiteral("Sheet1") }));

        const QByteArray cutShort = biffRecord(0x00fc, le32(2) + le32(2) + le16(1) + QByteArray("\x00x", 2) + le16(5));
        const QString damaged = write(QStringLiteral("strings.xls"), xlsOf(seven, cutShort));
        QVERIFY(!Workbook::open(damaged, &error));
        QCOMPARE(error, QStringLiteral("The workbook strings.xls cannot be read: its shared strings are damaged."));
        book = Workbook::open(damaged, &error, Limits(), SheetSelection::namesOnly());
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheetNames(), QStringList({ QStringLiteral("Sheet1") }));

        constexpr int strings = 300000, perRecord = 2740;
        QByteArray table = biffRecord(0x00fc, le32(strings) + le32(strings) + QByteArray(3 * perRecord, '\0'));
        for (int written = perRecord; written < strings; written += perRecord)
            table += biffRecord(0x003c, QByteArray(3 * std::min(perRecord, strings - written), '\0'));
        Limits limits;
        limits.maxMemoryBytes = 8 << 20;
        book = Workbook::open(write(QStringLiteral("empty.xls"),
                                    xlsOf(biffRecord(0x00fd, cellBody(0, 0, le32(strings - 1))) + seven, table)),
                              &error, limits);
        QVERIFY2(book, qPrintable(error));
        QVERIFY(book->sheet(0).cell(1, 1).isEmpty());
        QCOMPARE(book->sheet(0).text(1, 2), QStringLiteral("7"));

        // After them, a string of each other form a table holds: empty, Latin-1, past it, long.
        const QStringList others
            = { QString(),          QString::fromUtf8("é"),     QStringLiteral("ab"), QString::fromUtf8("中"),
                QString(300, u'x'), QString(300, QChar(0x4e2d)) };
        constexpr int letters = 1000000;
        const auto text = [&](int i) { return i < letters ? QString(QChar(u'a' + i % 26)) : others[i - letters]; };
        const int count = letters + int(others.size());
        QByteArray body = le32(count) + le32(count), lettersTable, cells;
        for (int i = 0; i < count; ++i) {
            const QString string = text(i);
            const bool wide = std::any_of(string.cbegin(), string.cend(), [](QChar c) { return c.unicode() > 0xff; });
            QByteArray bytes = le16(quint16(string.size())) + char(wide ? 1 : 0);
            for (const QChar c : string)
                bytes += wide ? le16(c.unicode()) : QByteArray(1, char(c.unicode()));
            if (body.size() + bytes.size() > 8224) {
                lettersTable += biffRecord(lettersTable.isEmpty() ? 0x00fc : 0x003c, body);
                body.clear();
            }
            body += bytes;
        }
        lettersTable += biffRecord(0x003c, body);
        const QList<int> shown
            = { 0, letters - 1, letters, letters + 1, letters + 2, letters + 3, letters + 4, letters + 5 };
        for (int column = 0; column < shown.size(); ++column)
            cells += biffRecord(0x00fd, cellBody(0, column, le32(quint32(shown[column]))));
        limits.maxMemoryBytes = 2 << 20;
        book = Workbook::open(write(QStringLiteral("letters.xls"), xlsOf(cells, lettersTable)), &error, limits);
        QVERIFY2(book, qPrintable(error));
        for (int column = 0; column < shown.size(); ++column)
            QCOMPARE(book->sheet(0).text(1, column + 1), text(shown[column]));
    }
    // The bounds of the record stream, wherever a record is entered. A sheet "Inner" read first lies inside a
    // CONTINUE record of the sheet "Outer" read after it: one passed over, one holding the rest of a text, one
    // holding a text's phonetic part; Outer has no EOF, so only the CONTINUE record runs into Inner's records.
    // Such sheets nested a thousand times over would each walk the rest of the stream again. A compound file
    // whose directory holds more entries than a workbook has is refused before its directory is walked.
    void boundedStream_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        const QByteArray inner
            = kSheetBof + biffRecord(0x0203, cellBody(0, 1, QByteArray::fromHex("0000000000001c40"))) + kEof;
        const QString runsInto = QStringLiteral("sheet Outer is damaged: its records run into another sheet's.");
        const auto nested = [&](const QByteArray &label, const QByteArray &before) {
            const QByteArray outer = kSheetBof + label;
            const QByteArray tail = outer + biffRecord(0x003c, before + inner);
            return compoundFile(
                { { QStringLiteral("Workbook"),
                    streamOf({ { "Inner", outer.size() + 4 + before.size() }, { "Outer", 0 } }, tail) } });
        };
        QTest::newRow("sheet in a CONTINUE record passed over") << nested(labelX(), {}) << runsInto;
        QTest::newRow("sheet in the rest of a text") << nested(labelX(0, {}, 3), QByteArray("\x00yz", 3)) << runsInto;
        QTest::newRow("sheet in a text's phonetic part")
            << nested(labelX(0x04, le32(quint32(inner.size()))), {}) << runsInto;

        // A sheet whose EOF never comes: its records end at the stream's end, or in the middle of a record there.
        const QString cutShort = QStringLiteral("sheet Sheet1 is cut short: its records end before its end.");
        const auto oneSheet = [](const QByteArray &records) {
            return compoundFile({ { QStringLiteral("Workbook"), streamOf({ { "Sheet1", 0 } }, records) } });
        };
        QTest::newRow("sheet without its EOF") << oneSheet(kSheetBof + labelX()) << cutShort;
        QTest::newRow("sheet ending in a record") << oneSheet(kSheetBof + labelX() + kEof.left(3)) << cutShort;
        // A second sheet entry at offset 0, the globals' BOF.
        QByteArray stream = streamOf({ { "First", 0 }, { "Second", 0 } }, kSheetBof + labelX() + kEof);
        stream.replace(stream.indexOf("Second") - 8, 4, le32(0));
        QTest::newRow("sheet at the globals' BOF")
            << compoundFile({ { QStringLiteral("Workbook"), stream } })
            << QStringLiteral("sheet Second is damaged: its records cannot be found.");

        Parts parts { { QStringLiteral("Workbook"), streamOf({ { "Sheet1", 0 } }, kSheetBof + labelX() + kEof) } };
        for (int i = 0; i < 1100; ++i)
            parts.append({ QStringLiteral("E%1").arg(i), QByteArray() });
        QTest::newRow("directory of 1,101 entries")
            << compoundFile(parts)
            << QStringLiteral("it holds more parts than Amendara reads (at most 1,024): save it again in the "
                              "spreadsheet program, or save it as .xlsx.");
    }
    void boundedStream()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        QString why;
        QVERIFY(!Workbook::open(write(QStringLiteral("bounded.xls"), file), &why));
        QCOMPARE(why, QStringLiteral("The workbook bounded.xls cannot be read: ") + error);
    }

    // The compound file checked against the file before libgsf builds its tables from it. Its header: a FAT as
    // large as the file (the header's 109 entries all list the one real FAT sector, its count the file's sectors
    // after 2,000 empty ones); a FAT sector past the file's end; a DIFAT of more sectors than the FAT needs, its
    // first going on to itself; a mini FAT of more sectors than the file could fill. The
    // size the workbook stream's directory entry states: its own, which reads all 301 numbers; 2, 3 and 40 times
    // that, in a file padded to hold it, more than its chain of sectors holds. A chain with a sector past the
    // file's end between its ninth and tenth: a read that fails after the first of the stream has been read.
    void compoundContainer_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("error");
        const QByteArray plain = numbersXls();
        const quint32 fatSector = get32(plain, kDifat);
        const QString larger
            = QStringLiteral("it is damaged or not complete: its header describes more than the file holds.");
        QTest::newRow("plain") << plain << QString();

        QByteArray file = plain + QByteArray(2000 * 512, '\0');
        put32(file, kFatCount, quint32(file.size() / 512 - 2));
        for (int i = 0; i < 109; ++i)
            put32(file, kDifat + 4 * i, fatSector);
        QTest::newRow("FAT as large as the file") << file << larger;

        file = plain;
        put32(file, kDifat, 100000);
        QTest::newRow("FAT sector past the end") << file << larger;

        const quint32 next = quint32(plain.size() / 512 - 1); // the sector appended
        file = plain + QByteArray(508, '\xff') + le32(next);
        put32(file, kDifatStart, next);
        put32(file, kDifatCount, 0xffffffff);
        QTest::newRow("DIFAT going on to itself") << file << larger;

        file = plain + QByteArray(1000 * 512, '\0');
        put32(file, kMiniFatCount, 1000);
        QTest::newRow("mini FAT larger than the file") << file << larger;

        const qsizetype entry = workbookEntry(plain);
        const quint32 length = get32(plain, entry + 0x78);
        for (const quint32 times : { 2, 3, 40 }) {
            file = plain + QByteArray(qsizetype(times * length), '\0');
            put32(file, entry + 0x78, times * length);
            QTest::addRow("stated %u times its length", times)
                << file << QStringLiteral("it is damaged: its workbook part is shorter than its directory says.");
        }

        // A stream in the mini stream, its size stated twice its length: the library refuses to open it.
        const QByteArray small = xlsOf(biffRecord(0x0203, cellBody(0, 0, QByteArray(8, '\0'))));
        file = small;
        put32(file, workbookEntry(small) + 0x78, 2 * get32(small, workbookEntry(small) + 0x78));
        QTest::newRow("stated twice its length in the mini stream")
            << file << QStringLiteral("it is damaged: its workbook part cannot be read.");
        // Stated past the mini stream's bound, the stream is looked for in the file's sectors, where its chain is
        // not: the library leaves it out of the directory it lists, and it is damage, not a workbook never written.
        file = small;
        put32(file, workbookEntry(small) + 0x78, 8192);
        QTest::newRow("stated past the mini stream")
            << file << QStringLiteral("it is damaged: its workbook part cannot be read.");

        file = plain;
        const qsizetype fat = 512 * (qsizetype(fatSector) + 1);
        put32(file, fat + 4 * 8, 100);
        put32(file, fat + 4 * 100, 9);
        QTest::newRow("sector past the end")
            << file << QStringLiteral("it is damaged: its workbook part cannot be read.");
    }
    void compoundContainer()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, error);
        QString why;
        const auto book = Workbook::open(write(QStringLiteral("container.xls"), file), &why);
        if (!error.isEmpty()) {
            QVERIFY(!book);
            QCOMPARE(why, QStringLiteral("The workbook container.xls cannot be read: ") + error);
            return;
        }
        QVERIFY2(book, qPrintable(why));
        for (int row = 1; row <= 301; ++row)
            QCOMPARE(book->sheet(0).text(row, 1), QString::number(row));
    }

    // A BIFF5 workbook's texts in its code page: US-ASCII (367) read as Windows Western, as spreadsheet programs
    // read the bytes from 0x80 in it; Cyrillic (1251).
    void codePages_data()
    {
        QTest::addColumn<quint16>("codePage");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("US-ASCII") << quint16(367) << QByteArray("N\xe9\x93\xfa\x96{") << QString::fromUtf8("Né“ú–{");
        QTest::newRow("Cyrillic") << quint16(1251) << QByteArray("\xc4\xee\xe1") << QString::fromUtf8("Доб");
    }
    void codePages()
    {
        QFETCH(quint16, codePage);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QByteArray label = biffRecord(0x0204, cellBody(0, 0, le16(quint16(bytes.size())) + bytes));
        QString error;
        const auto book = Workbook::open(
            write(QStringLiteral("codepage.xls"), xlsOf(label, biffRecord(0x0042, le16(codePage)), true)), &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheet(0).text(1, 1), text);
    }

    // A number format's FORMAT record written again and again at one index: the last is in force, and one is held
    // (and charged) for the index, so 20,000 of 255 characters read within a budget of 4 MB. 12 under the last,
    // 00000, shows 00012.
    void repeatedFormat_data()
    {
        QTest::addColumn<bool>("biff5");
        QTest::newRow("BIFF8") << false;
        QTest::newRow("BIFF5") << true;
    }
    void repeatedFormat()
    {
        QFETCH(bool, biff5);
        const auto format = [&](const QByteArray &code) {
            const QByteArray count = biff5 ? QByteArray(1, char(code.size())) : le16(quint16(code.size())) + '\0';
            return biffRecord(0x041e, le16(164) + count + code);
        };
        QByteArray globals = format(QByteArray(255, '0')).repeated(20000) + format("00000");
        globals += biffRecord(0x00e0, le16(0) + le16(164) + QByteArray(biff5 ? 12 : 16, '\0'));
        Limits limits;
        limits.maxMemoryBytes = 4 << 20;
        QString error;
        const auto book = Workbook::open(
            write(QStringLiteral("formats.xls"),
                  xlsOf(biffRecord(0x0203, cellBody(0, 0, QByteArray::fromHex("0000000000002840"))), globals, biff5)),
            &error, limits);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheet(0).text(1, 1), QStringLiteral("00012"));
    }
};

AMENDARA_TEST(TestXlsRecords)
#include "tst_xlsrecords.moc"
