#include "wizard/challanreader.h"

#include "main/routines.h"
#include "main/statementstore.h"
#include "wizard/workingdb.h"

#include <QElapsedTimer>

namespace amendara::wizard {

using platform::db::Database;

namespace {

QStringList sheetRow(const workbook::Sheet &sheet, int row)
{
    QStringList cells;
    cells.reserve(kChallanSheetColumns);
    for (int c = 1; c <= kChallanSheetColumns; ++c)
        cells << sheet.text(row, c);
    return cells;
}

} // namespace

ChallanReadResult readChallanSheet(const ChallanReadInput &input, const std::atomic_bool &stop,
                                   const ChallanProgress &progress)
{
    ChallanReadResult result;
    result.readSerial = input.readSerial;
    result.counts = input.counts;
    result.batchTotal = input.batchTotal;
    auto db = std::make_unique<Database>();
    std::optional<platform::db::Transaction> transaction;
    try {
        openWorkingDatabase(*db, input.databasePath);
        transaction.emplace(*db);
        emptyWorkingTables(*db);
    } catch (...) {
        result.failure = currentError().description();
        return result;
    }
    result.opened = true;

    StatementStore store(*db, input.kind);
    platform::db::Statement stored = db->prepare(QStringLiteral("SELECT 1 FROM challan WHERE Period = ? LIMIT 1"));
    ChallanChecker checker(input.statement, [&stored](const QString &period) {
        stored.reset();
        stored.bind(1, period);
        return stored.next();
    });
    checker.setReadSerial(input.readSerial);
    checker.setCounts(input.counts);
    checker.setBatchTotal(input.batchTotal);

    const workbook::Sheet *sheet = input.sheet;
    const qint64 lastRow = sheet ? sheet->rowCount() : 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    try {
        for (int row = 2; sheet && row <= lastRow; ++row) {
            if (stop.load())
                break;
            const bool noSerial = sheet->cell(row, 1).isEmpty();
            if (noSerial && !input.asRecords)
                break; // a worksheet read cell by cell ends at its first row without a serial
            if (noSerial)
                continue; // a record without its first field is passed over
            QStringList cells = checker.gridRow(sheetRow(*sheet, row));
            const RowVerdict verdict = checker.validateRow(cells);
            if (verdict.rejected) {
                if (!platform::vbTrimmed(cells.at(0)).isEmpty())
                    saveRejectedRow(store, cells.at(0));
            } else {
                saveChallanRow(store, cells);
            }
            ++result.rowsRead;
            if (verdict.hasError || !input.errorRowsOnly)
                result.rows << GridRow { cells, verdict.markedColumns };
            if (progress && sinceProgress.elapsed() >= 50) {
                progress(row - 1, lastRow - 1, checker.readSerial(), checker.batchTotal());
                sinceProgress.restart();
            }
        }
    } catch (...) {
        result.failure = currentError().description();
    }
    result.readSerial = checker.readSerial();
    result.counts = checker.counts();
    result.batchTotal = checker.batchTotal();
    result.errors = checker.takeErrors();
    if (stop.load()) {
        result.stopped = true;
        return result; // the transaction rolls back
    }
    try {
        transaction->commit();
    } catch (...) {
        result.failure = currentError().description();
        return result;
    }
    if (progress)
        progress(lastRow - 1, lastRow - 1, result.readSerial, result.batchTotal);
    result.database = std::move(db);
    return result;
}

} // namespace amendara::wizard
