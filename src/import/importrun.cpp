/*
 * Runs one import on a worker thread while the calling thread sits in a nested event loop.
 * runImport starts ImportRunner::run, which opens the database, gives the work a session and
 * commits a batch at the end; a refusal, a stop or an error arrives as an exception and becomes
 * the outcome of the ImportResult. Progress and questions travel back through a relay object. The
 * stop flag, the commit lock and the test hook are global, so two imports must not overlap.
 */
#include "importrun.h"

#include "main/editrefused.h"
#include "main/statementstore.h"
#include "platform/db/database.h"
#include "platform/ui/messagebox.h"
#include "workbook/workbook.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <mutex>

namespace amendara::imports {

namespace {

// The user stopped the import.
struct Stopped
{
};

// Stop and commit exclude each other: a stop either comes before the commit (and is honoured) or after it.
std::mutex g_commitLock;
// Atomic because beginRow reads it on the import's thread without the lock that requestStop holds
// to set it.
std::atomic<bool> g_stopAsked { false };
std::function<void()> g_beforeCommit;

// Lists at most `shown` rows and counts the rest: rows 5, 9 and 12 with shown 2 give "5, 9 and 1
// more".
QString rowList(const QList<int> &rows, int shown)
{
    QStringList numbers;
    for (int i = 0; i < rows.size() && i < shown; ++i)
        numbers << QString::number(rows.at(i));
    QString text = numbers.join(QStringLiteral(", "));
    if (rows.size() > shown)
        text += QStringLiteral(" and %1 more").arg(rows.size() - shown);
    return text;
}

bool askYesNo(const QString &question, QWidget *parent)
{
    return platform::ui::msgBox(question, platform::ui::YesNo, platform::ui::Question, QString(), parent)
        == platform::ui::Yes;
}

QString sheetName(const QString &sheet)
{
    return sheet.isEmpty() ? QString() : QStringLiteral(" of sheet \"%1\"").arg(sheet);
}

} // namespace

QString ImportResult::failureText() const
{
    static const QString nothing = QStringLiteral("Nothing was imported.");
    switch (outcome) {
    case Outcome::Imported:
        return QString();
    case Outcome::Refused:
        // A workbook refused as a whole (not a workbook, made for another form) says so in its own words.
        if (refusedRows.isEmpty())
            return reason;
        // One arg call fills all five places in a single pass, so a "%1" inside the sheet name or
        // the reason is not taken for a place marker.
        return QStringLiteral("%1 %2%3: %4\r\n%5")
            .arg(refusedRows.size() == 1 ? QStringLiteral("Row") : QStringLiteral("Rows"), rowList(refusedRows, 50),
                 sheetName(sheet), reason, nothing);
    case Outcome::Failed:
        if (failedRow > 0)
            return QStringLiteral("The import failed at row %1%2: %3\r\n%4")
                .arg(QString::number(failedRow), sheetName(sheet), reason, nothing);
        return QStringLiteral("The import failed: %1\r\n%2").arg(reason, nothing);
    case Outcome::Stopped:
        return QStringLiteral("The import was stopped; nothing was imported.");
    }
    return QString();
}

QString ImportResult::skippedText() const
{
    if (skippedRows.isEmpty())
        return QString();
    return QStringLiteral("Rows not imported: %1.").arg(rowList(skippedRows, 50));
}

ImportSession::ImportSession(StatementStore &store, std::function<void(int, int)> progress,
                             std::function<bool()> stopAsked)
    : m_store(store)
    , m_progress(std::move(progress))
    , m_stopAsked(std::move(stopAsked))
{
}

platform::db::Database &ImportSession::database()
{
    return m_store.database();
}

const StatementKind &ImportSession::kind() const
{
    return m_store.kind();
}

std::unique_ptr<workbook::Workbook> ImportSession::openWorkbook(const QString &path,
                                                                const workbook::SheetSelection &selection)
{
    QString error;
    std::unique_ptr<workbook::Workbook> book = workbook::Workbook::open(path, &error, workbook::Limits(), selection);
    // refuse throws, so the pointer returned below is never null.
    if (!book)
        refuse(QList<int>(), error);
    return book;
}

// Restarts the progress only: stored, skipped and asked rows add up over several sheets. With
// m_shown at -1 the first beginRow reports.
void ImportSession::setSheet(const QString &name, int rows)
{
    m_sheet = name;
    m_total = rows;
    m_begun = 0;
    m_shown = -1;
    m_progress(0, m_total);
}

void ImportSession::beginRow(int row)
{
    // Stopped is not a std::exception, so a handler for those inside the work does not swallow a
    // stop.
    if (m_stopAsked())
        throw Stopped {};
    m_row = row;
    ++m_begun;
    // The view is told at most about two hundred times per sheet.
    const int step = m_total > 0 ? int(qint64(m_begun) * 200 / m_total) : 0;
    // With 1000 rows the step is m_begun / 5 rounded down: rows 1 to 4 share step 0 and only the
    // first is told, row 5 gives 1 and row 1000 gives 200.
    if (step != m_shown) {
        m_shown = step;
        m_progress(m_begun, m_total);
    }
}

// A row may have several questions: those on rows 4, 4 and 7 give three lines but name the rows
// "4, 7". Rows are gathered past the fiftieth line too, so the heading counts them all.
QString ImportSession::questionsText() const
{
    QStringList lines;
    QList<int> rows;
    for (const auto &[row, question] : m_questions) {
        if (!rows.contains(row))
            rows << row;
        if (lines.size() < 50)
            lines << QStringLiteral("Row %1: %2").arg(row).arg(question);
    }
    if (m_questions.size() > lines.size())
        lines << QStringLiteral("and %1 more.").arg(m_questions.size() - lines.size());
    return QStringLiteral("The record check asks about %1 %2%3:\r\n%4\r\n\r\nImport the workbook with these rows? "
                          "(No: nothing is imported.)")
        .arg(rows.size() == 1 ? QStringLiteral("row") : QStringLiteral("rows"), rowList(rows, 50), sheetName(m_sheet),
             lines.join(QStringLiteral("\r\n")));
}

void ImportSession::refuse(const QString &reason)
{
    refuse(QList<int> { m_row }, reason);
}

void ImportSession::refuse(const QList<int> &rows, const QString &reason)
{
    throw RowsRefused(rows, reason);
}

class ImportRunner
{
public:
    // Runs on the import's thread and turns exceptions into outcomes. RowsRefused is a
    // std::runtime_error, so its handler has to stand before the one for std::exception, or a
    // refusal would be reported as a failure.
    static ImportResult run(const ImportTarget &target, const ImportWork &work,
                            const std::function<void(int, int)> &progress,
                            const std::function<bool(const QString &)> &confirm)
    {
        ImportResult result;
        platform::db::Database db;
        std::unique_ptr<ImportSession> session;
        try {
            db.open(target.databasePath, target.key);
            StatementStore store(db, target.kind);
            session.reset(new ImportSession(store, progress, [] { return g_stopAsked.load(); }));
            // Declared after the store, so it is destroyed before it; leaving this block by an
            // exception skips the commit.
            StatementStore::Batch workbook(store);
            work(*session);
            // The record check's questions, asked once for the whole workbook: No stores nothing.
            if (!session->m_questions.isEmpty() && !confirm(session->questionsText()))
                throw Stopped {};
            // Called before the lock is taken, because a hook that calls requestStop on this
            // thread would otherwise lock the same mutex twice.
            if (g_beforeCommit)
                g_beforeCommit();
            // Held over both the last look at the flag and the commit, so no stop can slip in
            // between them.
            const std::lock_guard<std::mutex> lock(g_commitLock);
            if (g_stopAsked)
                throw Stopped {};
            workbook.commit();
            result.storedRows = session->m_stored;
            result.skippedRows = session->m_skipped;
        } catch (const Stopped &) {
            result.outcome = ImportResult::Outcome::Stopped;
        } catch (const RowsRefused &refused) {
            result.outcome = ImportResult::Outcome::Refused;
            result.refusedRows = refused.rows();
            result.reason = refused.reason();
        } catch (const EditRefused &refused) {
            result.outcome = ImportResult::Outcome::Refused;
            result.refusedRows = { session ? session->m_row : 0 };
            result.reason = refused.text();
        } catch (const platform::db::Error &e) {
            result.outcome = ImportResult::Outcome::Failed;
            result.reason = e.message();
        } catch (const std::exception &e) {
            result.outcome = ImportResult::Outcome::Failed;
            result.reason = QString::fromLocal8Bit(e.what());
        }
        // Without a session the database or the store could not be opened, and failedRow stays 0.
        // The session's store is already gone here, so only its plain members may be read.
        if (session) {
            result.sheet = session->m_sheet;
            if (result.outcome == ImportResult::Outcome::Failed)
                result.failedRow = session->m_row;
        }
        return result;
    }
};

ImportResult runImport(const ImportTarget &target, const ImportWork &work, ImportProgress *view)
{
    // Clears a stop that came too late for an earlier import, which would otherwise end this one
    // at its first row.
    g_stopAsked = false;
    // Progress crosses to the GUI thread as queued calls on this object, in the order they were made; the
    // thread's end is queued after the last of them.
    QObject relay;
    const auto progress = [&relay, view](int done, int total) {
        if (view)
            QMetaObject::invokeMethod(
                &relay, [view, done, total] { view->progressed(done, total); }, Qt::QueuedConnection);
    };
    // A question waits for its answer on the GUI thread.
    const auto confirm = [&relay, view](const QString &question) {
        bool yes = false;
        // Blocks the import's thread until the GUI thread has answered, which is why the lambda
        // may capture locals by reference. Called from the GUI thread itself it would deadlock.
        QMetaObject::invokeMethod(
            &relay, [&] { yes = view ? view->confirm(question) : askYesNo(question, nullptr); },
            Qt::BlockingQueuedConnection);
        return yes;
    };
    if (view)
        view->started();
    ImportResult result;
    QEventLoop waiting;
    std::unique_ptr<QThread> thread(
        QThread::create([&] { result = ImportRunner::run(target, work, progress, confirm); }));
    // Connected before the start, so the end of even a very short import is not missed; a quit
    // queued early is handled once the loop runs.
    QObject::connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    waiting.exec();
    // After this the thread no longer writes to result, so it can be read here.
    thread->wait();
    // Delivers progress calls still waiting for the relay, so that none reaches the view after
    // finished.
    QCoreApplication::sendPostedEvents(&relay);
    if (view)
        view->finished();
    g_stopAsked = false;
    return result;
}

bool ImportProgress::confirm(const QString &question)
{
    return askYesNo(question, nullptr);
}

// Waits while a commit is under way, so on return the stop was either set before the commit
// decision or came after the commit.
void requestStop()
{
    const std::lock_guard<std::mutex> lock(g_commitLock);
    g_stopAsked = true;
}

namespace testing {
void setBeforeCommitHook(std::function<void()> hook)
{
    g_beforeCommit = std::move(hook);
}
} // namespace testing

} // namespace amendara::imports
