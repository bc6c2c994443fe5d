#pragma once
// The challan step's reading: every row of the CHALLAN sheet checked (challanchecks.h) and stored in the
// working database by its store (workingstore.h), in one batch on a connection of its own, so that it can run
// off the user-interface thread. A stop asked for between two rows rolls everything back.

#include "main/statementkind.h"
#include "platform/db/database.h"
#include "wizard/challanchecks.h"
#include "workbook/workbook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

namespace amendara::wizard {

struct ChallanReadInput
{
    std::shared_ptr<const workbook::Workbook> workbook; // keeps the sheet alive
    const workbook::Sheet *sheet = nullptr;
    bool asRecords = false; // read every row after the header, skipping those without a serial; else stop at
                            // the first row whose column A is empty
    bool errorRowsOnly = true; // keep only the rows with an error for the grid
    ChallanChecker::Statement statement;
    StatementKind kind; // of the statement the wizard prepares
    QString databasePath; // the working database, made from its template already
    // Where the step's running values stand (they go on from an earlier reading).
    qint64 readSerial = 0;
    ErrorCounts counts {};
    platform::Currency batchTotal;
};

// A row of the grid: its cells and the cells marked as wrong.
struct GridRow
{
    QStringList cells;
    QList<int> marked;
};

struct ChallanReadResult
{
    bool opened = false; // the working database was opened and emptied (else `failure` says why)
    bool stopped = false; // stopped on request: nothing stored
    QString failure; // the error that ended the preparation or the reading; empty when all rows were read
    QList<GridRow> rows; // the rows the grid keeps
    QList<ErrorRow> errors;
    qint64 rowsRead = 0;
    qint64 readSerial = 0;
    ErrorCounts counts {};
    platform::Currency batchTotal;
    std::unique_ptr<platform::db::Database> database; // open on the working database once complete
};

// Called now and then with the rows read so far, the running serial and total, and the sheet's row count.
using ChallanProgress
    = std::function<void(qint64 rowsRead, qint64 rowsInSheet, qint64 serial, platform::Currency total)>;

// Opens the working database, empties its tables and reads the sheet, storing accepted rows in full and
// rejected ones with their serial only, all in one transaction. An error while reading stops it: the rows
// stored so far are kept and `failure` tells the error. `stop` is looked at before every row.
ChallanReadResult readChallanSheet(const ChallanReadInput &input, const std::atomic_bool &stop,
                                   const ChallanProgress &progress = {});

} // namespace amendara::wizard
