/*
 * Runs one reading from start to finish on a connection of its own: it opens the working database,
 * starts a batch, empties the tables, then checks each sheet row and stores it in full or by its
 * serial alone. The checker holds the running serial, counters and total, which are loaded from
 * the input before the first row and copied to the result afterwards. Only a committed reading
 * hands its open database to the caller.
 */
#include "wizard/challanreader.h"

#include "main/routines.h"
#include "wizard/workingdb.h"
#include "wizard/workingstore.h"

#include <QElapsedTimer>

namespace amendara::wizard {

using platform::db::Database;

namespace {

QStringList sheetRow(const workbook::Sheet &sheet, int row)
{
    QStringList cells;
    cells.reserve(kChallanSheetColumns);
    // Sheet rows and columns count from 1, so column 1 becomes cell 0 of the list and column 21
    // becomes cell 20.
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
    // The batch outlives the store, whose queries are done with before it rolls back.
    std::optional<StatementStore::Batch> batch;
    std::optional<WorkingStore> store;
    try {
        openWorkingDatabase(*db, input.databasePath);
        store.emplace(*db, input.kind);
        batch.emplace(*store);
        store->removeSubmittedRows();
    } catch (...) {
        result.failure = currentError().description();
        return result;
    }
    result.opened = true;

    ChallanChecker checker(input.statement, [&store](const QString &period) { return store->hasChallan(period); });
    checker.setReadSerial(input.readSerial);
    checker.setCounts(input.counts);
    checker.setBatchTotal(input.batchTotal);

    const workbook::Sheet *sheet = input.sheet;
    const qint64 lastRow = sheet ? sheet->rowCount() : 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    try {
        // Row 1 is the header. Without a sheet the loop does not run, and the emptied tables are
        // still committed.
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
                // A rejected row with a blank serial stores nothing, yet it still counts as read
                // and can appear in the grid.
                if (!platform::vbTrimmed(cells.at(0)).isEmpty())
                    store->addRejectedChallan(cells.at(0));
            } else {
                store->addChallanRow(cells);
            }
            ++result.rowsRead;
            if (verdict.hasError || !input.errorRowsOnly)
                result.rows << GridRow { cells, verdict.markedColumns };
            // At least 50 ms lie between two reports. Row 2 is reported as row 1 of lastRow - 1,
            // since the header is not counted.
            if (progress && sinceProgress.elapsed() >= 50) {
                progress(row - 1, lastRow - 1, checker.readSerial(), checker.batchTotal());
                sinceProgress.restart();
            }
        }
    } catch (...) {
        // There is no return here: the code goes on to the commit, which keeps the rows stored
        // before the error.
        result.failure = currentError().description();
    }
    result.readSerial = checker.readSerial();
    result.counts = checker.counts();
    result.batchTotal = checker.batchTotal();
    result.errors = checker.takeErrors();
    if (stop.load()) {
        result.stopped = true;
        return result; // the batch rolls back
    }
    try {
        batch->commit();
    } catch (...) {
        result.failure = currentError().description();
        return result;
    }
    if (progress)
        progress(lastRow - 1, lastRow - 1, result.readSerial, result.batchTotal);
    // Moving the pointer leaves the Database object in place, so the store and the batch,
    // destroyed on return, still refer to a live one.
    result.database = std::move(db);
    return result;
}

} // namespace amendara::wizard
