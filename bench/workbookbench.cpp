// Workbook reading benchmark: reads one workbook as an import opens it and prints the time, the peak resident
// memory of this process and of the .xls reader process it starts, and the cells read. bench/run-workbook runs
// it on each hostile workbook beside a plain workbook of the same filled cells (for the peak) and a plain
// workbook of about the same size (for the time); `unpack` unpacks an .xlsx's parts and says how many bytes they
// hold, the size the table gives an .xlsx.
//   workbookbench read FILE [MAXMEMORY]     (the memory budget in bytes; by default the imports' own)
//   workbookbench names FILE                (the sheet names alone, as the Browse buttons read them)
//   workbookbench unpack FILE

#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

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
    std::printf("%.1f ms, peak %.1f MB (%.1f MB over start), reader process %.1f MB, %lld cells%s%s\n", ms,
                peakKb() / 1024.0, (peakKb() - before) / 1024.0, childPeakKb() / 1024.0, (long long)cells,
                book ? "" : ", refused: ", book ? "" : qPrintable(error));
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
    if (args.size() == 3 && args[1] == QLatin1String("unpack"))
        return unpack(args[2]);
    std::fputs("usage: workbookbench read FILE [MAXMEMORY] | names FILE | unpack FILE\n", stderr);
    return 64;
}
