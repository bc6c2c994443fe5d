// Workbook reading benchmark: reads one workbook as an import opens it and prints the time, the peak resident
// memory of this process and of the .xls reader process it starts, and the cells read. bench/run-workbook runs
// it on each hostile workbook beside a plain workbook of the same filled cells (for the peak) and a plain
// workbook of about the same size (for the time); `unpack` unpacks an .xlsx's parts and says how many bytes they
// hold, the size the table gives an .xlsx. Each read line ends with a digest of the cells read (the SHA-1 of
// their lines as `cells` prints them), taken after the figures, so that a generator can compare it with what it
// wrote.
//   workbookbench read FILE [MAXMEMORY]     (the memory budget in bytes; by default the imports' own)
//   workbookbench names FILE                (the sheet names alone, as the Browse buttons read them)
//   workbookbench cells FILE                (every sheet's name, "S<TAB>INDEX<TAB>NAME", then each filled cell,
//                                           "INDEX<TAB>ROW<TAB>COLUMN<TAB>KIND<TAB>VALUE AS SHOWN", kind N, D, T,
//                                           B, F or E; or the message of a workbook refused)
//   workbookbench unpack FILE

#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <zip.h>

namespace {

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

long childPeakKb()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

char kindLetter(workbook::CellKind kind)
{
    switch (kind) {
    case workbook::CellKind::Number:
        return 'N';
    case workbook::CellKind::Date:
        return 'D';
    case workbook::CellKind::Text:
        return 'T';
    case workbook::CellKind::Boolean:
        return 'B';
    case workbook::CellKind::UnsavedFormula:
        return 'F';
    case workbook::CellKind::Error:
        return 'E';
    case workbook::CellKind::Empty:
        break;
    }
    return '-';
}

// Hands each line of the cells read, in sheet, row and column order, to `out`.
void cellLines(const workbook::Workbook &book, const std::function<void(const QByteArray &)> &out)
{
    for (int s = 0; s < book.sheetCount(); ++s) {
        const workbook::Sheet &sheet = book.sheet(s);
        out("S\t" + QByteArray::number(s) + '\t' + sheet.name().toUtf8() + '\n');
        for (int r = 1; r <= sheet.rowCount(); ++r)
            for (const workbook::Sheet::Entry &entry : sheet.rowCells(r))
                if (!entry.cell.isEmpty())
                    out(QByteArray::number(s) + '\t' + QByteArray::number(r) + '\t' + QByteArray::number(entry.column)
                        + '\t' + kindLetter(entry.cell.kind) + '\t' + entry.cell.valueAsText().toUtf8() + '\n');
    }
}

int read(const QString &path, const workbook::Limits &limits, const workbook::SheetSelection &selection)
{
    const long before = peakKb();
    QElapsedTimer clock;
    clock.start();
    QString error;
    const auto book = workbook::Workbook::open(path, &error, limits, selection);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    qint64 cells = 0;
    if (book)
        for (int s = 0; s < book->sheetCount(); ++s)
            for (int r = 1; r <= book->sheet(s).rowCount(); ++r)
                cells += qint64(book->sheet(s).rowCells(r).size());
    const double peak = peakKb() / 1024.0, overStart = (peakKb() - before) / 1024.0;
    QByteArray digest;
    if (book) {
        QCryptographicHash hash(QCryptographicHash::Sha1);
        cellLines(*book, [&hash](const QByteArray &line) { hash.addData(line); });
        digest = ", digest " + hash.result().toHex();
    }
    std::printf("%.1f ms, peak %.1f MB (%.1f MB over start), reader process %.1f MB, %lld cells%s%s%s\n", ms, peak,
                overStart, childPeakKb() / 1024.0, (long long)cells, digest.constData(),
                book ? "" : ", refused: ", book ? "" : qPrintable(error));
    return 0;
}

int cells(const QString &path)
{
    QString error;
    const auto book
        = workbook::Workbook::open(path, &error, workbook::Limits(), workbook::SheetSelection::everySheet());
    if (!book) {
        std::printf("refused: %s\n", qPrintable(error));
        return 0;
    }
    cellLines(*book, [](const QByteArray &line) { std::fwrite(line.constData(), 1, size_t(line.size()), stdout); });
    return 0;
}

int unpack(const QString &path)
{
    const long before = peakKb();
    QElapsedTimer clock;
    clock.start();
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return 1;
    static char buffer[65536];
    qint64 bytes = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
        for (zip_int64_t n; f && (n = zip_fread(f, buffer, sizeof buffer)) > 0;)
            bytes += n;
        if (f)
            zip_fclose(f);
    }
    zip_discard(z);
    std::printf("%lld ms, peak %.1f MB (%.1f MB over start), %lld bytes unpacked\n", (long long)clock.elapsed(),
                peakKb() / 1024.0, (peakKb() - before) / 1024.0, (long long)bytes);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The reader program of the same build.
    workbook::setXlsReaderProgram(QCoreApplication::applicationDirPath()
                                  + QStringLiteral("/../src/app/amendara-xlsread"));
    const QStringList args = app.arguments();
    workbook::Limits limits;
    if ((args.size() == 3 || args.size() == 4) && args[1] == QLatin1String("read")) {
        if (args.size() == 4)
            limits.maxMemoryBytes = args[3].toLongLong();
        return read(args[2], limits, workbook::SheetSelection::everySheet());
    }
    if (args.size() == 3 && args[1] == QLatin1String("names"))
        return read(args[2], limits, workbook::SheetSelection::namesOnly());
    if (args.size() == 3 && args[1] == QLatin1String("cells"))
        return cells(args[2]);
    if (args.size() == 3 && args[1] == QLatin1String("unpack"))
        return unpack(args[2]);
    std::fputs("usage: workbookbench read FILE [MAXMEMORY] | names FILE | cells FILE | unpack FILE\n", stderr);
    return 64;
}
