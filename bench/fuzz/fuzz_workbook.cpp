// Fuzz target: any bytes as a workbook, read by one reader (FUZZ_XLS picks the .xls reader, else the .xlsx
// one). A file must be read or refused with ReadError; anything else (a crash, undefined behaviour, a leak,
// memory past the bounds) is a finding. Every cell read is also written out as text.

#include "workbook/workbook.h"

#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>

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
    try {
#ifdef FUZZ_XLS
        const auto book = workbook::readXlsInProcess(file.fileName(), limits);
#else
        const auto book = workbook::readXlsx(file.fileName(), limits);
#endif
        for (int s = 0; s < book->sheetCount(); ++s) {
            const workbook::Sheet &sheet = book->sheet(s);
            for (int r = 1; r <= sheet.rowCount(); ++r)
                for (int c = 1; c <= sheet.columnCount(); ++c)
                    (void)sheet.cell(r, c).identifierText(7);
            (void)sheet.columnSum(1, 1, sheet.rowCount());
        }
    } catch (const workbook::ReadError &) {
    }
    return 0;
}
