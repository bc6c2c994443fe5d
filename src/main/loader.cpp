#include "main/loader.h"

#include "main/loaderrecords.h"
#include "main/routines.h"
#include "main/settings.h"
#include "main/statementdb.h"
#include "main/storagefailure.h"
#include "main/submittedtran.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <unistd.h>

namespace amendara {

namespace ui = platform::ui;
using platform::Currency;
using platform::db::Database;
using platform::db::Statement;
using platform::db::Transaction;
using namespace loader;

namespace {

// The file announces fewer batches than it holds.
struct BatchCountMismatch
{
};

// The user stopped the load (closing the window while it ran).
struct LoadStopped
{
};

// Set by StopLoad from the GUI thread, read by the record loop on its own thread.
std::atomic<bool> g_stopRequested { false };

void throwIfStopped()
{
    if (g_stopRequested.load(std::memory_order_relaxed))
        throw LoadStopped {};
}

std::function<void(testing::LoadMoment)> g_momentHook;

void reachMoment(testing::LoadMoment moment)
{
    if (g_momentHook)
        g_momentHook(moment);
}

// Reports the record loop's progress; called on the loading thread.
using ProgressReport = std::function<void(int lineNo, int total)>;

// Binds a cell by its kind: amounts as ten-thousandths, dates as ISO text, yes/no as 0/1.
void bindCell(Statement &st, int index, const Cell &c)
{
    switch (c.kind) {
    case Cell::Null:
        st.bind(index, platform::db::Null {});
        break;
    case Cell::Text:
        st.bindText(index, c.s);
        break;
    case Cell::Integer:
    case Cell::Flag:
    case Cell::Amount:
        st.bind(index, c.i);
        break;
    case Cell::Real:
        st.bind(index, c.d);
        break;
    case Cell::Date: {
        // "yyyy-MM-dd", written directly: the general date formatting costs more than a row's insert.
        int y = 0, m = 0, d = 0;
        civilDateOf(c.i, y, m, d);
        char text[10];
        const auto put = [&text](int at, int value, int width) {
            for (int i = width - 1; i >= 0; --i, value /= 10)
                text[at + i] = char('0' + value % 10);
        };
        put(0, y, 4);
        text[4] = '-';
        put(5, m, 2);
        text[7] = '-';
        put(8, d, 2);
        st.bindUtf8(index, text, 10);
        break;
    }
    }
}

// A prepared INSERT of every column of a table layout.
class RowInserter
{
public:
    RowInserter(Database &db, const TableLayout &layout)
        : m_statement(db.prepare(insertSql(layout)))
        , m_boundNull(layout.columns.size(), 1)
    {
    }

    template<size_t N> void insert(const std::array<Cell, N> &row)
    {
        // Every parameter is bound again below, so the previous row's values need no clearing; one that is
        // empty in this row and was in the previous one keeps its NULL.
        m_statement.rewind();
        for (size_t i = 0; i < N; ++i) {
            const bool null = row[i].kind == Cell::Null;
            if (!null || !m_boundNull[i])
                bindCell(m_statement, int(i) + 1, row[i]);
            m_boundNull[i] = char(null);
        }
        m_statement.exec();
    }

private:
    static QString insertSql(const TableLayout &layout)
    {
        QStringList columns, values;
        for (size_t i = 0; i < layout.columns.size(); ++i) {
            columns << QLatin1Char('"') + QLatin1String(layout.columns[i]) + QLatin1Char('"');
            values << QStringLiteral("?%1").arg(i + 1);
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(QLatin1String(layout.table), columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
    }

    Statement m_statement;
    std::vector<char> m_boundNull; // parameters bound to NULL (all, before the first row)
};

// Lines of the file, as the line reader will give them; a line longer than any record stops the load before the
// reader would buffer it (a binary file, for example).
int countLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw BadInput(QStringLiteral("the file cannot be opened: %1").arg(file.errorString()));
    QByteArray chunk;
    qint64 lines = 0, lineLength = 0;
    for (;;) {
        chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            break;
        const char *p = chunk.constData();
        const char *end = p + chunk.size();
        while (p < end) {
            const char *nl = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
            const qint64 piece = (nl ? nl : end) - p;
            lineLength += piece;
            if (lineLength > MaxLineLength)
                throw BadInput(QStringLiteral("the line is too long for a statement record"), int(lines + 1));
            if (!nl)
                break;
            ++lines;
            lineLength = 0;
            p = nl + 1;
        }
    }
    if (lineLength > 0)
        ++lines;
    if (lines > std::numeric_limits<int>::max())
        throw BadInput(QStringLiteral("the file holds more lines than a statement can"));
    return int(lines);
}

// What a finished record loop leaves besides the rows it stored.
struct LoopResult
{
    bool hasBatchHeader = false;
    QString prn, prevPrn; // of the last batch header
    int batchHeaderLine = 0; // its line
    NumberingFloors floors;
    qint32 lastSdLineNo = 0;
    bool hasSalaryDetail = false;
};

// The record loop: reads the file from its first line to its last and hands each record to its mapping.
class RecordLoop
{
public:
    RecordLoop(Database &db, ProgressReport progress, const StatementKind &kind)
        : m_progress(std::move(progress))
        , m_kind(kind)
        , m_challans(db, ChallanLayout)
        , m_deductees(db, TranLayout)
        , m_salaries(db, SalaryLayout)
        , m_batchHeaders(db, ParameterLayout)
    {
    }

    LoopResult run(const QString &path)
    {
        const int total = countLines(path);
        platform::Latin1LineReader reader(path);
        if (!reader.open())
            throw BadInput(QStringLiteral("the file cannot be opened: %1").arg(reader.errorString()));
        m_progress(0, total);
        QElapsedTimer sinceUpdate;
        sinceUpdate.start();
        QString line;
        int &lineNo = m_lineNo;
        int emptyLines = 0;
        try {
            while (reader.readLine(line)) {
                ++lineNo;
                if (lineNo == 2)
                    reachMoment(testing::LoadMoment::InRecords);
                throwIfStopped();
                if (lineNo % 256 == 0 && sinceUpdate.elapsed() >= 50) {
                    m_progress(lineNo, total);
                    sinceUpdate.restart();
                }
                // Empty lines may end the file; anywhere else they are bad records.
                if (line.isEmpty()) {
                    ++emptyLines;
                    continue;
                }
                if (emptyLines > 0) {
                    lineNo -= 1;
                    throw BadInput(QStringLiteral("the line is empty"), lineNo);
                }
                m_record.assign(std::move(line));
                try {
                    dispatch();
                } catch (const BadInput &e) {
                    throw e.atLine(lineNo);
                }
            }
            flushSalary();
            closeChallan();
            closeBatch();
            // More batches than the file header counts stop the load at the batch header too many; fewer are
            // found here.
            if (Currency::fromUnits(m_batchHeaderCount) < m_batchCount) {
                throw BadInput(QStringLiteral("the file header counts %1; the file holds %2: it is cut short or "
                                              "damaged")
                                   .arg(counted(m_batchCount.raw() % Currency::Scale == 0
                                                    ? QString::number(m_batchCount.raw() / Currency::Scale)
                                                    : m_batchCount.toString(),
                                                Batches))
                                   .arg(m_batchHeaderCount),
                               m_fileHeaderLine);
            }
        } catch (...) {
            // The status line names the line at which the load stopped.
            m_progress(lineNo, total);
            throw;
        }
        m_progress(lineNo, total);
        return m_result;
    }

private:
    // The records a batch or a challan header counts, beside those the file holds after it.
    enum Counted { Batches, Challans, Deductees, SalaryRecords };
    struct Tally
    {
        bool open = false; // a header that counts was read
        int line = 0; // its line
        qint32 announced = -1; // -1: the header leaves the count empty
        qint32 held = 0;
    };

    static QString counted(const QString &number, Counted what)
    {
        static const char *const names[][2] = {
            { "batch", "batches" },
            { "challan", "challans" },
            { "deductee", "deductees" },
            { "salary record", "salary records" },
        };
        return number + QLatin1Char(' ') + QLatin1String(names[what][number == u"1" ? 0 : 1]);
    }

    // A header's count against the records that followed it.
    static void checkTally(const Tally &t, const QString &header, Counted what)
    {
        if (!t.open || t.announced < 0 || t.announced == t.held)
            return;
        throw BadInput(QStringLiteral("%1 counts %2; the file holds %3: %4")
                           .arg(header, counted(QString::number(t.announced), what))
                           .arg(t.held)
                           .arg(t.held < t.announced ? QStringLiteral("it is cut short or damaged")
                                                     : QStringLiteral("it is damaged")),
                       t.line);
    }

    void closeChallan()
    {
        checkTally(m_challanDeductees, QStringLiteral("challan ") + m_challanSerial, Deductees);
        m_challanDeductees = Tally();
    }

    void closeBatch()
    {
        const QString batch = QStringLiteral("batch %1").arg(m_batchHeaderCount);
        checkTally(m_batchChallans, batch, Challans);
        checkTally(m_batchSalaries, batch, SalaryRecords);
        m_batchChallans = Tally();
        m_batchSalaries = Tally();
    }

    Tally opened(int countField) { return Tally { true, m_lineNo, announcedCount(m_record, countField), 0 }; }

    void dispatch()
    {
        m_record.require(2);
        const QStringView type = m_record.field(2);
        if (isWord(type, "FH")) {
            m_batchCount = fileHeaderBatchCount(m_record);
            m_fileHeaderLine = m_lineNo;
        } else if (isWord(type, "BH")) {
            closeChallan();
            closeBatch();
            batchHeader();
            m_batchChallans = opened(BatchChallanCountField);
            m_batchSalaries = opened(BatchSalaryCountField);
        } else if (isWord(type, "CD")) {
            closeChallan();
            mapChallan(m_record, m_kind, m_challan);
            m_challans.insert(m_challan);
            ++m_batchChallans.held;
            m_challanDeductees = opened(ChallanDeducteeCountField);
            m_challanSerial = m_challan[challan::Period].s;
        } else if (isWord(type, "DD")) {
            mapDeductee(m_record, m_kind, m_deductee);
            m_deductees.insert(m_deductee);
            ++m_challanDeductees.held;
        } else if (isWord(type, "SD")) {
            closeChallan();
            ++m_batchSalaries.held;
            flushSalary();
            m_result.lastSdLineNo = mapSalaryDetail(m_record, m_kind, m_salary);
            m_result.hasSalaryDetail = true;
            m_salaryPending = true;
        } else if (isWord(type, "S16") || isWord(type, "C6A")) {
            // Section records complete the row of the salary detail record before them.
            if (!m_salaryPending)
                throw BadInput(QStringLiteral("a salary section record before any salary detail record"));
            if (isWord(type, "S16"))
                applySection16(m_record, m_salary);
            else
                applyChapterVIA(m_record, m_kind, m_salary);
        }
        // Records of any other type are skipped.
    }

    void batchHeader()
    {
        if (Currency::fromUnits(++m_batchHeaderCount) > m_batchCount)
            throw BatchCountMismatch {};
        const BatchHeaderValues values = mapBatchHeader(m_record, m_kind, m_parameter);
        m_batchHeaders.insert(m_parameter);
        if (m_kind.consolidated) {
            m_result.hasBatchHeader = true;
            m_result.batchHeaderLine = m_lineNo;
            m_result.prn = values.prn;
            m_result.prevPrn = values.prevPrn;
        }
        if (values.hasMinChallanSerial)
            m_result.floors.minChallanSerial = values.minChallanSerial;
        if (values.hasSalaryRecCount)
            m_result.floors.salaryRecCount = values.salaryRecCount;
    }

    void flushSalary()
    {
        if (m_salaryPending)
            m_salaries.insert(m_salary);
        m_salaryPending = false;
    }

    ProgressReport m_progress;
    const StatementKind m_kind;
    RowInserter m_challans, m_deductees, m_salaries, m_batchHeaders;
    Record m_record;
    ChallanRow m_challan;
    TranRow m_deductee;
    SalaryRow m_salary;
    bool m_salaryPending = false;
    ParameterRow m_parameter;
    Currency m_batchCount;
    qint64 m_batchHeaderCount = 0;
    int m_lineNo = 0;
    int m_fileHeaderLine = 0;
    Tally m_batchChallans, m_batchSalaries, m_challanDeductees;
    QString m_challanSerial;
    LoopResult m_result;
};

// The settings and boxes of an accepted statement. The boxes' change handlers would derive the period
// settings; they are derived here too, so the loader leaves them right with or without a window.
void applyIdentity(LoaderWindow &w, const StatementIdentity &id, const QString &path, bool consolidated)
{
    gFvuFilePath = path;
    gFhField15 = id.fhField15;
    gConsolidatedFile = consolidated;
    w.setFvuVersionCaption(QStringLiteral("Selected FVU was validated with version ") + id.fvuVersionText);
    w.mFileDate = id.fileDate;
    gFvuJarName = id.utility.jarName;
    gFvuVersion = id.utility.version;
    gNewFvuFormat = id.utility.newFvuFormat;
    gFormNo = id.formNo;
    gStatementTan = id.tan;
    gStatementFinYear = id.finYear;
    deriveFinancialYear(id.finYear, id.quarter);
    deriveQuarter(id.quarter, id.finYear);
    gDataFileName = id.dataFileName;
    w.showIdentity(id);
}

void clearIdentity(LoaderWindow &w)
{
    w.clearIdentity();
    gFormNo.clear();
    deriveFinancialYear(QString(), QString());
    deriveQuarter(QString(), QString());
}

void writeBookkeeping(Database &db, const LoopResult &result, const QString &fileDate)
{
    if (result.hasBatchHeader) {
        const auto text = [](const QString &value, int width, int line, int field) {
            try {
                return convertText(value, width);
            } catch (const BadInput &e) {
                throw BadInput(e.reason(), line, field);
            }
        };
        db.prepare(QStringLiteral("INSERT INTO VersionInfo (OrgRRRNo, PrevRRRNo, DateCreation) VALUES (?, ?, ?)"))
            .run(text(result.prn, 20, result.batchHeaderLine, 8), text(result.prevPrn, 20, result.batchHeaderLine, 9),
                 text(fileDate, 10, 1, 5));
    }
    db.prepare(QStringLiteral("INSERT INTO NumberingFloor (MinChallanSerial, SalaryRecCount) VALUES (?, ?)"))
        .run(result.floors.minChallanSerial, result.floors.salaryRecCount);
}

QString g_lastFailure;
bool g_stopped = false;

// The file is refused: "Invalid File", then where and what is wrong, so that the user can tell a file cut
// short from a damaged field, and which. A failure of the statement database keeps its engine's words for the
// log alone.
void fail(LoaderWindow &w, const QString &reason, bool showReason = false)
{
    g_lastFailure = reason;
    w.mFileAccepted = false;
    QString text = QStringLiteral("Invalid File");
    if (showReason && !reason.isEmpty())
        text += QStringLiteral(": ") + reason + (reason.endsWith(u'.') ? QString() : QStringLiteral("."));
    ui::msgBox(text, ui::OkOnly, ui::Critical);
}

std::function<bool(const QString &)> g_syncHook;

bool syncFileToDisk(const QString &path)
{
    if (g_syncHook)
        return g_syncHook(path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && ::fsync(file.handle()) == 0;
}

void removeDatabaseFile(const QString &path)
{
    for (const char *suffix : { "", "-journal", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
}

// The full indexes of the tables the record loop fills are built once their rows are in: one sorted build of
// each costs less than keeping it up to date on every insert. A partial index stays: few loaded rows meet its
// condition, and building it afterwards would read the whole table once more. Dropped and built again inside
// the load's transaction, so the statement database ends with the same indexes or, when the load fails, keeps
// them as they were.
class IndexesAfterRows
{
public:
    explicit IndexesAfterRows(Database &db)
        : m_db(db)
    {
        QStringList names;
        for (const char *table : { "Challan", "Tran", "Salary" }) {
            // Columns: seq, name, unique, origin ("c": made by CREATE INDEX), partial.
            Statement list = db.prepare(QStringLiteral("PRAGMA index_list(\"%1\")").arg(QLatin1String(table)));
            while (list.next()) {
                if (list.text(3) == u"c" && list.int64(4) == 0)
                    names << list.text(1);
            }
        }
        Statement definition
            = db.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"));
        for (const QString &name : std::as_const(names)) {
            definition.bind(1, name);
            const QString sql = definition.next() ? definition.text(0) : QString();
            definition.reset(); // no statement may be running while the index is dropped
            if (sql.isEmpty())
                continue;
            m_definitions << sql;
            db.exec(QStringLiteral("DROP INDEX \"%1\"").arg(QString(name).replace(u'"', QStringLiteral("\"\""))));
        }
    }
    void build()
    {
        for (const QString &definition : std::as_const(m_definitions))
            m_db.exec(definition);
    }

private:
    Database &m_db;
    QStringList m_definitions;
};

// What the loading thread leaves for the GUI thread.
struct BuildOutcome
{
    std::exception_ptr prepareError; // the new-database steps failed: the program's fault, not the file's
    std::exception_ptr loadError; // the records failed (LoadStopped when the user stopped the load)
    LoopResult result;
};

// The statement database's own work of a load, on the loading thread and on a connection of its own: the
// new-database steps, then the records and the bookkeeping in one transaction. Touches no window and no
// statement setting.
BuildOutcome buildRecords(const QString &building, const QString &key, const StatementIdentity &id,
                          const StatementKind &kind, const QString &path, const ProgressReport &progress)
{
    BuildOutcome outcome;
    Database db;
    try {
        db.open(building, key);
        QString paramYear; // the new database has no Parameter row yet
        prepareNewDatabase(db, id.finYearCode(), id.formNo, id.quarter, paramYear);
    } catch (...) {
        outcome.prepareError = std::current_exception();
        return outcome;
    }
    try {
        Transaction tx(db);
        IndexesAfterRows indexes(db);
        // Like the full indexes, the copy of corrected rows is made once the rows are in, not kept up to date
        // on every insert.
        dropSubmittedTran(db);
        reachMoment(testing::LoadMoment::BeforeRecords);
        outcome.result = RecordLoop(db, progress, kind).run(path);
        reachMoment(testing::LoadMoment::AfterRecords);
        throwIfStopped();
        indexes.build();
        keepSubmittedTran(db);
        writeBookkeeping(db, outcome.result, id.fileDate);
        throwIfStopped();
        tx.commit();
        reachMoment(testing::LoadMoment::Built);
    } catch (...) {
        outcome.loadError = std::current_exception();
    }
    return outcome;
}

// Runs `work` on a thread of its own and waits for it. The window was made busy by the caller: its commands
// and screens refuse the user, and a close asks and then stops the load, so what the wait delivers (repaints,
// the progress, a close) reaches nothing that works on a statement.
BuildOutcome runOnLoadingThread(LoaderWindow &w, std::function<BuildOutcome(const ProgressReport &)> work)
{
    // Progress crosses to the GUI thread as queued calls on this object, in the order they were made; the
    // thread's end is queued after the last of them.
    QObject relay;
    const ProgressReport progress = [&relay, &w](int lineNo, int total) {
        QMetaObject::invokeMethod(
            &relay,
            [&w, lineNo, total] {
                if (lineNo == 0)
                    w.showProgress(total);
                else
                    w.setProgress(lineNo, QStringLiteral("Converting  Line No. :  %1  of  %2").arg(lineNo).arg(total));
            },
            Qt::QueuedConnection);
    };
    BuildOutcome outcome;
    QEventLoop waiting;
    std::unique_ptr<QThread> thread(QThread::create([&] { outcome = work(progress); }));
    QObject::connect(thread.get(), &QThread::finished, &waiting, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    waiting.exec();
    thread->wait();
    QCoreApplication::sendPostedEvents(&relay);
    return outcome;
}

// Builds the statement database of an accepted file under a temporary name and renames it when the whole file
// has loaded. Returns false when the load failed (and has said why) or was stopped; no database of the
// statement's name is then left behind by this load.
bool buildStatementDatabase(LoaderWindow &w, const StatementIdentity &id, const QString &path, bool consolidated,
                            const BeforePuttingInPlace &beforePuttingInPlace, LoopResult &result)
{
    const QString templatePath = platform::ProgramFolder::file(templateFileName());
    if (!QFileInfo::exists(templatePath)) {
        ui::msgBox(QStringLiteral("System file is missing"), ui::OkOnly, ui::Critical);
        w.mFileAccepted = false;
        return false;
    }
    const QString target = platform::ProgramFolder::file(id.dataFileName);
    const QString building = copyTemplateForBuild(templatePath, target);
    if (building.isEmpty()) {
        w.mFileAccepted = false;
        return false;
    }

    const StatementKind kind { id.formNo, id.startYear, id.quarterNumber(), id.utility.newFvuFormat, consolidated };
    const QString key = platform::ProgramFolder::databasePassword();
    BuildOutcome outcome = runOnLoadingThread(
        w, [&](const ProgressReport &progress) { return buildRecords(building, key, id, kind, path, progress); });
    // The decision to put the database in place is taken here, on the thread that takes a stop, with no event
    // handled between it and the rename: a stop asked while the loading thread finished its last steps, or
    // after, leaves the statement as it was.
    if (g_stopRequested) {
        outcome.prepareError = nullptr;
        outcome.loadError = std::make_exception_ptr(LoadStopped {});
    }

    if (outcome.prepareError || outcome.loadError)
        removeDatabaseFile(building);
    if (outcome.prepareError) {
        w.mFileAccepted = false;
        // Their failure is the program's or the disk's, not the file's.
        try {
            std::rethrow_exception(outcome.prepareError);
        } catch (...) {
            if (!ShowCurrentStorageFailure(true))
                ShowError();
        }
        return false;
    }
    if (outcome.loadError) {
        w.mFileAccepted = false;
        try {
            std::rethrow_exception(outcome.loadError);
        } catch (const LoadStopped &) {
            g_lastFailure = QStringLiteral("stopped by the user");
            g_stopped = true;
        } catch (const BatchCountMismatch &) {
            g_lastFailure = QStringLiteral("more batch headers than the file header announces");
            ui::msgBox(QStringLiteral("Can't convert. Mismatch in Total Batches.\r\nFile : ") + path, ui::OkOnly,
                       ui::Information);
        } catch (const BadInput &e) {
            fail(w, e.message(), true);
        } catch (const platform::db::Error &e) {
            // A full disk or a folder without rights is no fault of the file.
            g_lastFailure = e.message();
            if (!ShowCurrentStorageFailure())
                fail(w, e.message());
        } catch (const std::exception &e) {
            // A row the statement database refuses (a column it lacks, a full disk) ends the load the same way.
            fail(w, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            fail(w, QStringLiteral("unknown error"));
        }
        return false;
    }
    result = outcome.result;

    // The built database reaches the disk before it can take the statement's name (and a reset's backup the
    // backup's): a machine stopped after the rename finds it whole, not a name over pages never written. Until the
    // rename the statement database of that name (a reset's) stays open in gDb: a failure leaves it as it was.
    if (!syncFileToDisk(building)) {
        removeDatabaseFile(building);
        g_lastFailure = QStringLiteral("the new database could not be written to the disk");
        ShowStorageFailure(StorageFailure::Disk);
        w.mFileAccepted = false;
        return false;
    }
    if (beforePuttingInPlace && !beforePuttingInPlace()) {
        removeDatabaseFile(building);
        g_lastFailure = QStringLiteral("the step before the new database takes its place failed");
        w.mFileAccepted = false;
        return false;
    }
    // The previous statement database open under the same name is closed once the new file has taken its place
    // (its connection holds the file it opened, not the name). A rename that fails leaves the statement standing
    // under its name and open as it was: opening it again would only meet what kept it from being replaced.
    const bool replacesOpen
        = gDb.isOpen() && QFileInfo(gDb.path()).absoluteFilePath() == QFileInfo(target).absoluteFilePath();
    if (!putBuiltDatabaseInPlace(building, target)) {
        w.mFileAccepted = false;
        return false;
    }
    if (replacesOpen)
        gDb.close();
    return true;
}

} // namespace

NumberingFloors readNumberingFloors(Database &db)
{
    NumberingFloors floors;
    if (!db.tableExists(QStringLiteral("NumberingFloor")))
        return floors;
    Statement st = db.prepare(QStringLiteral("SELECT MinChallanSerial, SalaryRecCount FROM NumberingFloor LIMIT 1"));
    if (st.next()) {
        floors.minChallanSerial = qint32(st.int64(0));
        floors.salaryRecCount = qint32(st.int64(1));
    }
    return floors;
}

QString lastLoadFailure()
{
    return g_lastFailure;
}

bool lastLoadStopped()
{
    return g_stopped;
}

namespace {
int g_busyDepth = 0;
} // namespace

LoadBusy::LoadBusy(LoaderWindow &w)
    : m_window(w)
{
    if (g_busyDepth++ == 0) {
        g_stopRequested = false;
        m_window.setBusy(true);
    }
}

LoadBusy::~LoadBusy()
{
    if (--g_busyDepth == 0)
        m_window.setBusy(false);
}

bool LoadBusy::active()
{
    return g_busyDepth > 0;
}

void StopLoad()
{
    g_stopRequested = true;
}

namespace testing {
void setLoadMomentHook(std::function<void(LoadMoment)> hook)
{
    g_momentHook = std::move(hook);
}

void setSyncHook(std::function<bool(const QString &path)> hook)
{
    g_syncHook = std::move(hook);
}
} // namespace testing

void LoadConsolidatedFile(LoaderWindow &w, const BeforePuttingInPlace &beforePuttingInPlace)
{
    // One load at a time; the window refuses every command while one runs.
    static bool running = false;
    if (running)
        return;
    running = true;
    struct Done
    {
        ~Done() { running = false; }
    } done;
    LoadBusy busy(w);
    g_lastFailure.clear();
    g_stopped = false;
    if (g_stopRequested) {
        g_stopped = true;
        w.mFileAccepted = false;
        return;
    }

    const QString path = w.pathText();
    if (path.isEmpty())
        return;

    // The template follows the password in force before any statement is opened, so a load whose statement then
    // does not open (keyed with the password set before) leaves no template keyed with that one either. A template
    // that cannot be keyed is told where the load needs it: for a new statement database, or the refresh of a
    // reopened one.
    try {
        const QString templatePath = platform::ProgramFolder::file(templateFileName());
        if (QFileInfo(templatePath).isFile())
            keyTemplate(templatePath);
    } catch (...) {
    }

    HeaderCheck check;
    try {
        check = checkConsolidatedFile(path);
    } catch (const BadInput &e) {
        fail(w, e.message(), true);
        return;
    }
    switch (check.outcome) {
    case HeaderOutcome::StructureChanged:
        g_lastFailure = QStringLiteral("the batch header has neither 69 nor 71 fields");
        ui::msgBox(QStringLiteral("Downloaded Consolidated file  structure has undergone change. Request  for the  "
                                  "latest consolidated file before proceeding. "),
                   ui::OkOnly, ui::Critical, QStringLiteral("Amendara"));
        w.clearPath();
        w.mFileAccepted = false;
        return;
    case HeaderOutcome::NoReceiptNumber:
        g_lastFailure = QStringLiteral("the batch header has no receipt number");
        w.mFileAccepted = false;
        ui::msgBox(QStringLiteral("Please Select The Proper File !!"), ui::OkOnly, ui::Critical,
                   QStringLiteral("Error"));
        clearIdentity(w);
        return;
    case HeaderOutcome::Accepted:
        break;
    }

    const StatementIdentity &id = check.identity;
    const bool consolidated = w.downloadedFileTicked();
    const bool resetting = w.resetVisible();
    if (!resetting && QFileInfo::exists(platform::ProgramFolder::file(id.dataFileName))) {
        // The statement has a database already: reopen it and read nothing of the file.
        applyIdentity(w, id, path, consolidated);
        w.mFileAccepted = true;
        Database reopened;
        if (PrepareStatementDatabase(false, &reopened) != DatabaseStep::Reopened) {
            w.mFileAccepted = false;
            return;
        }
        w.setResetVisible(true);
        const NumberingFloors floors = readNumberingFloors(reopened);
        gMinChallanSerial = floors.minChallanSerial;
        gSalaryRecCount = floors.salaryRecCount;
        // The connection the reopen made is the statement's from now on: its key is derived once.
        gDb = std::move(reopened);
        return;
    }

    LoopResult result;
    if (!buildStatementDatabase(w, id, path, consolidated, beforePuttingInPlace, result))
        return;

    StatementIdentity loaded = id;
    if (result.hasBatchHeader) {
        loaded.prn = result.prn;
        loaded.prevPrn = result.prevPrn;
    }
    applyIdentity(w, loaded, path, consolidated);
    gMinChallanSerial = result.floors.minChallanSerial;
    gSalaryRecCount = result.floors.salaryRecCount;
    gFileCount = 1;
    if (result.hasSalaryDetail)
        w.mLastSdLineNo = result.lastSdLineNo;
    gDb.close();
    if (!OpenStatementDatabase(gDb, id.dataFileName)) {
        w.mFileAccepted = false;
        return;
    }
    w.mFileAccepted = true;

    // The status line is done with before the closing message: it would stand behind the message, half
    // covered, naming a line of a file that has loaded.
    w.hideProgress();
    if (w.mAskBeforeReset)
        ui::msgBox(QStringLiteral("Data Reading Successfully Over"), ui::OkOnly, ui::NoIcon);
}

} // namespace amendara
