// Fuzz target: any bytes as a workbook, read by one reader (FUZZ_XLS picks the .xls reader, else the .xlsx
// one). A file must be read or refused with ReadError; anything else (a crash, undefined behaviour, a leak,
// memory past the bounds) is a finding. Every cell read is also written out as text.
//
// The .xls reader is run here in process, where the fuzzer sees what it reaches, and then the way Amendara runs
// it: in the reader program beside this target (built with the sanitizers), whose crash is a finding too, and
// whose workbook must be the same.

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
// The cells of two reads of one workbook, as text, to compare.
QString cellsOf(const workbook::Workbook &book)
{
    QString out = book.sheetNames().join(u'/') + QString::number(book.activeSheetIndex());
    for (int s = 0; s < book.sheetCount(); ++s)
        for (int r = 1; r <= book.sheet(s).rowCount(); ++r)
            for (const workbook::Sheet::Entry &e : book.sheet(s).rowCells(r))
                out += QStringLiteral("|%1,%2,%3:").arg(r).arg(e.column).arg(int(e.cell.kind)) + e.cell.asWritten();
    return out;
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
        std::fwrite(report.constData(), 1, size_t(report.size()), stderr);
        std::abort();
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
        QString inProcess;
        try {
            inProcess = cellsOf(*workbook::readXlsInProcess(file.fileName(), limits));
        } catch (const workbook::ReadError &) {
        }
        const auto book = workbook::readXls(file.fileName(), limits);
        if (!inProcess.isEmpty() && cellsOf(*book) != inProcess)
            std::abort();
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
