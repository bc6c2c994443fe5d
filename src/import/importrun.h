#pragma once
// Running a workbook import: the whole workbook is one transaction on a connection of its own to the statement
// database, on a thread of its own, so the user sees its progress and may stop it, and nothing else reaches the
// statement meanwhile. A row the import refuses, a failing statement or a stop rolls everything back: a rerun
// then starts from the statement as it was, and adds nothing twice.
//
//   ImportResult result = runImport(target, [&](ImportSession &session) {
//       session.setSheet(sheet.name(), lastRow - 1);
//       for (int row = 2; row <= lastRow; ++row) {
//           session.beginRow(row);                 // a stop is honoured here; progress is told
//           if (unknownKind) { session.skip(row); continue; }
//           if (bad) session.refuse(QStringLiteral("..."));   // throws: nothing is stored
//           edit.add(...);                         // the edit service, on session.store()
//           session.countStored();
//       }
//   }, progressView);
//
// The work runs on the import's thread: it may use only the session's store (and services made on it) and its
// own data, never a widget or the GUI's connection. The workbook is one StatementStore::Batch: the edit services'
// changes join it, each still checking and writing exactly as from a screen.

#include "main/statementkind.h"
#include "workbook/workbook.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace platform::db {
class Database;
}

namespace amendara {
class StatementStore;
}

namespace amendara::imports {

// The statement database an import writes to.
struct ImportTarget
{
    QString databasePath; // the open statement's file
    QString key; // its password
    StatementKind kind;
};

// The rows a session refused: thrown by ImportSession::refuse and by the binding of a row's cells.
class RowsRefused : public std::runtime_error
{
public:
    RowsRefused(QList<int> rows, const QString &reason)
        : std::runtime_error(reason.toStdString())
        , m_rows(std::move(rows))
        , m_reason(reason)
    {
    }
    const QList<int> &rows() const { return m_rows; }
    QString reason() const { return m_reason; }

private:
    QList<int> m_rows;
    QString m_reason;
};

struct ImportResult
{
    enum class Outcome {
        Imported, // committed
        Refused, // rows refused (refusedRows, reason): nothing stored
        Failed, // the database or the file failed at failedRow (0: before any row): nothing stored
        Stopped, // the user stopped it: nothing stored
    };
    Outcome outcome = Outcome::Imported;
    QString sheet; // the sheet the rows came from
    int storedRows = 0; // rows stored (Imported)
    QList<int> skippedRows; // sheet rows read but not imported, in order (Imported)
    QList<int> refusedRows; // Refused
    int failedRow = 0; // Failed
    QString reason; // Refused, Failed: in the user's words

    bool imported() const { return outcome == Outcome::Imported; }
    // The message for an import that stored nothing (Refused, Failed, Stopped), naming the sheet's rows; a
    // workbook refused as a whole (no rows named) gives its reason alone.
    QString failureText() const;
    // "Rows not imported: 5, 9." for the skipped rows (the first 50, then how many more); empty without any.
    QString skippedText() const;
};

// What the import's thread works with.
class ImportSession
{
public:
    // The store's connection, for the reads the record checks make.
    platform::db::Database &database();
    StatementStore &store() { return m_store; }
    const StatementKind &kind() const;

    // The workbook at `path`, the cells of only the sheets `selection` takes (the sheet the rows come from and
    // those whose cells are checked; every sheet is listed by name); one that cannot be read refuses the import
    // as a whole with the reader's reason.
    std::unique_ptr<workbook::Workbook> openWorkbook(const QString &path, const workbook::SheetSelection &selection);
    // The sheet the rows come from (named by the messages) and how many rows the work will begin.
    void setSheet(const QString &name, int rows);
    // Work on sheet row `row` begins: throws when the user asked to stop; tells the progress now and then.
    void beginRow(int row);
    int currentRow() const { return m_row; }
    void countStored(int rows = 1) { m_stored += rows; }
    void skip(int row) { m_skipped.append(row); }
    // A question the record check asks about the current row, which a user answers Yes to save the row on the
    // screen: the questions of every row are asked together, once, when the last row is done and before the
    // commit. Yes stores the workbook; No stores nothing (the import ends as stopped).
    void ask(const QString &question) { m_questions.append({ m_row, question }); }
    // Refuses the current row (or `rows`; none: the workbook as a whole): the whole import is rolled back and
    // the reason shown.
    [[noreturn]] void refuse(const QString &reason);
    [[noreturn]] void refuse(const QList<int> &rows, const QString &reason);

private:
    friend class ImportRunner;
    ImportSession(StatementStore &store, std::function<void(int, int)> progress, std::function<bool()> stopAsked);
    // The one question that lists the rows' questions (the first 50, then how many more).
    QString questionsText() const;

    StatementStore &m_store;
    std::function<void(int, int)> m_progress;
    std::function<bool()> m_stopAsked;
    QString m_sheet;
    int m_total = 0;
    int m_begun = 0;
    int m_shown = -1;
    int m_row = 0;
    int m_stored = 0;
    QList<int> m_skipped;
    QList<QPair<int, QString>> m_questions; // sheet row, question
};

using ImportWork = std::function<void(ImportSession &)>;

// What the user sees of a running import, on the GUI thread. requestStop() (below) stops it.
class ImportProgress
{
public:
    virtual ~ImportProgress() = default;
    virtual void started() { }
    // `done` of `total` rows begun.
    virtual void progressed(int done, int total) = 0;
    virtual void finished() { }
    // Asks `question` (Yes or No) above the view; true for Yes.
    virtual bool confirm(const QString &question);
};

// Runs `work` (see the top of this file) and waits for it without handling the user's input elsewhere: the
// caller shows `view` modally, or passes none. Call from the GUI thread, one import at a time.
ImportResult runImport(const ImportTarget &target, const ImportWork &work, ImportProgress *view = nullptr);

// Asks the running import to stop (from the GUI thread, e.g. the view's Stop button). Honoured at any moment
// before the import commits; a stop asked after the commit comes too late and the import stands.
void requestStop();

namespace testing {
// Called on the import's thread just before its commit decision, for tests that ask a stop at that moment.
void setBeforeCommitHook(std::function<void()> hook);
} // namespace testing

} // namespace amendara::imports
