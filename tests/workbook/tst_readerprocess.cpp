#include "testmain.h"
#include "workbook/workbook.h"
#include "workbookfixture.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace workbook;
using workbookfixture::Parts;

#if defined(__SANITIZE_ADDRESS__)
#define READER_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define READER_UNDER_ADDRESS_SANITIZER 1
#endif
#endif

namespace {

QString readerProgram()
{
    return qEnvironmentVariable("AMENDARA_BINARY_DIR") + QStringLiteral("/src/app/amendara-xlsread");
}

constexpr char kStringsHead[]
    = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";

// An .xlsx of one sheet, a part of it `piece` `repeats` times, made while the zip is written: the sheet's data (in
// row 1 where `inRow1`), or where `strings` the shared strings, the sheet's row 1 then `cells`.
QString repeatedXlsx(const QString &path, const QByteArray &piece, qint64 repeats, bool inRow1, bool strings,
                     const QByteArray &cells)
{
    Parts parts = workbookfixture::minimalXlsx(strings ? cells : QByteArray());
    if (strings)
        return workbookfixture::writeZip(
            path, parts, { QStringLiteral("xl/sharedStrings.xml"), kStringsHead, piece, repeats, "</sst>" });
    const QByteArray sheet = parts.takeLast().second;
    const qsizetype split = sheet.indexOf(inRow1 ? "</row>" : "<row");
    const workbookfixture::RepeatedPart large { QStringLiteral("xl/worksheets/sheet1.xml"), sheet.left(split), piece,
                                                repeats, sheet.mid(split) };
    return workbookfixture::writeZip(path, parts, large);
}

// An .xls whose shared string table holds `count` distinct texts "s0", "s1", ... and whose sheet shows them in
// turn: B1 the first, then A1 each of them, then C1 the sixth and D1 the first again (those two shown after the
// reader let go of texts no cell showed).
QString cyclingXls(const QString &path, int count)
{
    using workbookfixture::biffRecord;
    using workbookfixture::le16;
    using workbookfixture::le32;
    // The table in records of at most 8,224 bytes, each text whole in one.
    QByteArray sst;
    QByteArray record = le32(quint32(count)) + le32(quint32(count));
    for (int i = 0; i < count; ++i) {
        const QByteArray text = "s" + QByteArray::number(i);
        const QByteArray entry = le16(quint16(text.size())) + QByteArray(1, '\0') + text;
        if (record.size() + entry.size() > 8224) {
            sst += biffRecord(sst.isEmpty() ? 0x00fc : 0x003c, record);
            record.clear();
        }
        record += entry;
    }
    sst += biffRecord(sst.isEmpty() ? 0x00fc : 0x003c, record);
    const auto shows = [](int column, int index) {
        return biffRecord(0x00fd, workbookfixture::cellBody(0, column, le32(quint32(index))));
    };
    QByteArray cells = shows(1, 0);
    for (int i = 0; i < count; ++i)
        cells += shows(0, i);
    cells += shows(2, 5) + shows(3, 0);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(workbookfixture::xlsOf(cells, sst)) < 0)
        return QString();
    return path;
}

// The same shape as an .xlsx.
QString cyclingXlsx(const QString &path, int count)
{
    QByteArray strings = kStringsHead;
    for (int i = 0; i < count; ++i)
        strings += "<si><t>s" + QByteArray::number(i) + "</t></si>";
    strings += "</sst>";
    const auto shows = [](const char *ref, int index) {
        return "<c r=\"" + QByteArray(ref) + "\" t=\"s\"><v>" + QByteArray::number(index) + "</v></c>";
    };
    QByteArray cells = shows("B1", 0);
    for (int i = 0; i < count; ++i)
        cells += shows("A1", i);
    cells += shows("C1", 5) + shows("D1", 0);
    Parts parts = workbookfixture::minimalXlsx(cells);
    parts.append({ QStringLiteral("xl/sharedStrings.xml"), strings });
    return workbookfixture::writeZip(path, parts);
}

} // namespace

// The reader process: the ceilings the kernel holds it to, and what it and this process keep of the texts.
class ReaderProcessTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setXlsReaderProgram(readerProgram()); }

    // A read that needs more memory or processor time than its ceiling allows is refused, saying which, and this
    // process goes on; the workbook of 400,000 strings reads under the ceilings set from its size (the other takes
    // a few seconds to read, which every other test here shows for its own workbooks). None is refused by the
    // memory budget, which is left at its default. The reader process hands cells on as it reads them and holds
    // none: 400,000 rows read under the ceiling that 400,000 strings pass.
    void ceilings_data()
    {
        QTest::addColumn<bool>("strings");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<qint64>("repeats");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("memory");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("refused"); // empty: it reads under the ceilings
        QTest::addColumn<bool>("readsUnderDefaults");
        const QString text(100, QLatin1Char('x'));
        QTest::newRow("memory") << true << "<si><t>" + text.toLatin1() + "</t></si>" << qint64(400'000) << 1 << text
                                << qint64(16 << 20) << 0
                                << QStringLiteral("reading it needs more memory than a workbook of its size may take")
                                << true;
        QTest::newRow("rows under the memory ceiling")
            << false << QByteArray("<row><c><v>1</v></c></row>") << qint64(400'000) << 400'000 << QStringLiteral("1")
            << qint64(16 << 20) << 0 << QString() << false;
        // A1 set 12,000,000 times: seconds of work in a file of a few hundred kilobytes.
        QTest::newRow("time") << false << QByteArray("<c r=\"A1\"><v>1</v></c>") << qint64(12'000'000) << 1
                              << QStringLiteral("1") << qint64(0) << 1
                              << QStringLiteral("reading it takes longer than a workbook of its size may take")
                              << false;
    }
    void ceilings()
    {
        QFETCH(bool, strings);
        QFETCH(QByteArray, piece);
        QFETCH(qint64, repeats);
        QFETCH(int, rows);
        QFETCH(QString, shown);
        QFETCH(qint64, memory);
        QFETCH(int, seconds);
        QFETCH(QString, refused);
        QFETCH(bool, readsUnderDefaults);
#ifdef READER_UNDER_ADDRESS_SANITIZER
        // AddressSanitizer maps terabytes of shadow: the reader has no memory ceiling under it.
        if (memory > 0)
            QSKIP("no memory ceiling under AddressSanitizer");
#endif
        QTemporaryDir dir;
        const QString path = repeatedXlsx(dir.filePath(QStringLiteral("rows.xlsx")), piece, repeats, rows == 1, strings,
                                          "<c t=\"s\"><v>" + QByteArray::number(repeats - 1) + "</v></c>");
        QVERIFY(!path.isEmpty());
        Limits limits;
        limits.readerMemoryBytes = memory;
        limits.readerSeconds = seconds;
        QString error;
        auto book = Workbook::open(path, &error, limits);
        if (!refused.isEmpty()) {
            QVERIFY(!book);
            QCOMPARE(error,
                     QStringLiteral("The workbook rows.xlsx cannot be read: %1: save it again in the spreadsheet "
                                    "program, or save it as .xls, or split it.")
                         .arg(refused));
            if (!readsUnderDefaults)
                return;
            limits.readerMemoryBytes = 0;
            limits.readerSeconds = 0;
            book = Workbook::open(path, &error, limits);
        }
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->sheet(0).rowCount(), rows);
        QCOMPARE(book->sheet(0).text(rows, 1), shown);
    }

    // Ends of the reader process that only its exit tells apart: glib aborts where an allocation fails, saying
    // so; SIGXCPU where its handler could not run. Any other crash is damage.
    void endsOfTheReader_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("refused");
        QTest::newRow("glib out of memory")
            << QByteArray("echo '(process:1): GLib-ERROR **: gmem.c:112: failed to allocate 262144 bytes' >&2; "
                          "kill -ABRT $$")
            << QStringLiteral("reading it needs more memory than a workbook of its size may take");
        QTest::newRow("processor time") << QByteArray(
            "kill -XCPU $$") << QStringLiteral("reading it takes longer than a workbook of its size may take");
        QTest::newRow("other abort") << QByteArray("echo 'assertion failed' >&2; kill -ABRT $$")
                                     << QStringLiteral("it is damaged.");
    }
    void endsOfTheReader()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        QString error;
        const QString path = workbookfixture::makeXls(dir.path(), &error);
        QVERIFY2(!path.isEmpty(), qPrintable(error));
        const QString program = dir.filePath(QStringLiteral("reader"));
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + script + "\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        setXlsReaderProgram(program);
        const auto restore = qScopeGuard([] { setXlsReaderProgram(readerProgram()); });
        QVERIFY(!Workbook::open(path, &error));
        QVERIFY2(error.contains(refused), qPrintable(error));
    }

    // One cell shown with each of 300,000 distinct shared strings in turn holds one text at the end, and the
    // reader process and this one keep what the cells show (with a few megabytes of texts no cell shows any
    // more), not every text shown: the read fits a budget that every text shown would take several times over. A text
    // let go is handed on again when a cell shows it again; one a cell still shows is kept.
    void textsHeldByTheCellsShown_data()
    {
        QTest::addColumn<bool>("xlsx");
        QTest::newRow("xls") << false;
        QTest::newRow("xlsx") << true;
    }
    void textsHeldByTheCellsShown()
    {
        QFETCH(bool, xlsx);
        QTemporaryDir dir;
        const int count = 300'000;
        const QString path = xlsx ? cyclingXlsx(dir.filePath(QStringLiteral("cycling.xlsx")), count)
                                  : cyclingXls(dir.filePath(QStringLiteral("cycling.xls")), count);
        QVERIFY(!path.isEmpty());
        Limits limits;
        limits.maxMemoryBytes = 24 << 20;
        for (const bool isolated : { true, false }) {
            QString error;
            std::unique_ptr<Workbook> book;
            if (isolated) {
                book = Workbook::open(path, &error, limits);
            } else {
                try {
                    book = xlsx ? readXlsx(path, limits) : readXlsInProcess(path, limits);
                } catch (const ReadError &e) {
                    error = e.message;
                }
            }
            QVERIFY2(book, qPrintable(error));
            const Sheet &sheet = book->sheet(0);
            QCOMPARE(sheet.text(1, 1), QStringLiteral("s%1").arg(count - 1));
            QCOMPARE(sheet.text(1, 2), QStringLiteral("s0"));
            QCOMPARE(sheet.text(1, 3), QStringLiteral("s5"));
            QCOMPARE(sheet.text(1, 4), QStringLiteral("s0"));
        }
    }
};

AMENDARA_TEST(ReaderProcessTest)

#include "tst_readerprocess.moc"
