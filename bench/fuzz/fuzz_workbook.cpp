// Fuzz target: any bytes as a workbook, read by one reader (FUZZ_XLS picks the .xls reader, else the .xlsx
// one). A file must be read or refused with ReadError; anything else (a crash, undefined behaviour, a leak,
// memory past the bounds) is a finding. Every cell read is also written out as text.
//
// The .xls reader takes the path Amendara takes: the reader library runs in the reader program beside this
// target (built with the sanitizers), so the library's own faults only refuse the file and the run goes on. A
// crash of the reader program whose report points into our code first is a finding, and the walk of the
// workbook globals, ours too, is also run here in process where the fuzzer sees what it reaches.

#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

#ifdef FUZZ_XLS
// Whether a sanitizer report or crash of the reader program shows our code before the reader library.
bool ourFault(const QByteArray &report)
{
    for (const QByteArray &line : report.split('\n')) {
        if (!line.trimmed().startsWith('#'))
            continue;
        if (line.contains("libfreexl"))
            return false;
        if (line.contains("/src/workbook/") || line.contains("/src/app/"))
            return true;
    }
    return false;
}
#endif

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
#ifdef FUZZ_XLS
    workbook::setXlsReaderProgram(QFileInfo(QString::fromLocal8Bit((*argv)[0])).absolutePath()
                                  + QStringLiteral("/amendara-xlsread"));
    // The reader program ends by a signal on any sanitizer report, so that its report comes back here.
    qputenv("ASAN_OPTIONS", "abort_on_error=1:detect_leaks=0:symbolize=1");
    qputenv("UBSAN_OPTIONS", "abort_on_error=1:print_stacktrace=1:halt_on_error=1");
    workbook::setXlsReaderCrashHandler([](const QByteArray &report) {
        if (ourFault(report)) {
            std::fwrite(report.constData(), 1, size_t(report.size()), stderr);
            std::abort();
        }
    });
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.flush();
    workbook::Limits limits;
    limits.maxUnpackedBytes = 16 * 1024 * 1024;
    limits.maxCells = 100000;
    limits.maxRows = 10000;
    limits.maxColumns = 256;
    limits.maxMemoryBytes = 64 * 1024 * 1024;
    try {
#ifdef FUZZ_XLS
        try {
            (void)workbook::readXlsGlobals(file.fileName(), limits);
        } catch (const workbook::ReadError &) {
        }
        const auto book = workbook::readXls(file.fileName(), limits);
#else
        const auto book = workbook::readXlsx(file.fileName(), limits);
#endif
        for (int s = 0; s < book->sheetCount(); ++s) {
            const workbook::Sheet &sheet = book->sheet(s);
            for (int r = 1; r <= sheet.rowCount(); ++r)
                for (const workbook::Sheet::Entry &e : sheet.rowCells(r))
                    (void)e.cell.identifierText(7);
            (void)sheet.headers();
            (void)sheet.columnSum(1, 1, sheet.rowCount());
            (void)sheet.lastFilledRow(1);
        }
    } catch (const workbook::ReadError &) {
    }
    return 0;
}
