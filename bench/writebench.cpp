// Write benchmark: builds a Form 26Q statement database of ROWS submitted deductee rows in CHALLANS challans
// (the shape of the load benchmark's statement), corrects N rows spread over all challans, and times the build
// of the C3 correction file for each N given: the records (the batch plan, the records, the file written and put
// in place) and the whole build as "Create zEza File" runs it, which runs the database's quick check of every
// page beside the records. Prints rows per second, peak memory and how the time grows with N.
//
// Beside the records of each N it times their floor: the writer's own deductee query, run for every corrected
// challan as the writer runs it, bare, each row's values written out as text. It ends with "ratio: R": the
// records of the last N over that floor. With --load FILE (a consolidated statement of as many deductee rows as
// the largest N, as tdsgen writes it) it first times loading that file, the best of three loads, and prints the
// records and the whole build of the last N against that load too. The quick check of every page, which the whole
// build runs on a connection of its own beside the records, is left out of the records and the floor (its time
// grows with the whole statement, not with the rows written) and timed alone beside them; the whole build is
// timed as it runs, the check and the records side by side, never as their sum.
//
// With --older the statement is one of 2008-09, so the file is written in the older record layout of statements
// up to 2009-10.
//
//   writebench [--older] [--load FILE] [--statement FILE] [ROWS=1000000] [CHALLANS=100] [N...=10000 100000]
//
// With --statement FILE the statement is that file loaded (a realistic one, as tdsgen --realistic writes it),
// not one built here, and an N may also be "aK": K added deductees beside 10,000 updated and 1,000 deleted rows,
// the whole build timed (best of three); "ratio (aK): R" is that over the load. After the largest N of updated
// rows the records are timed once more with the rows reported in Form 26A unmarked: "ratio (Form 26A mark): R" is
// the time with the mark over the time without it.
//
// Runs in a temporary folder; the statement database is keyed like a real one. WRITEBENCH_DB=FILE keeps the
// statement database in FILE and reuses it on the next run; with WRITEBENCH_PROFILE set, every statement that
// takes more than 20 ms is printed with its time; with WRITEBENCH_JOIN set the copy of corrected rows a load
// keeps is left out, so the submitted rows are read from Tran itself.

#include "benchstatement.h"
#include "benchtools.h"
#include "main/correction.h"
#include "main/settings.h"
#include "main/submittedtran.h"
#include "platform/db/database.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "writer/createfile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace amendara;
using namespace amendara::bench;
using platform::Currency;

namespace {

void buildStatement(platform::db::Database &db, qint64 rows, int challans)
{
    bench::createStatementSchema(db);
    platform::db::Transaction tx(db);
    db.prepare(QStringLiteral("INSERT INTO Parameter (Tan, coname, Status, state, TANRegNo) VALUES (?, ?, ?, ?, ?)"))
        .run(QStringLiteral("MUMT12345A"), QStringLiteral("Bench Bank Ltd."), QStringLiteral("K"), QStringLiteral("27"),
             QStringLiteral("ABCPR1234K"));
    auto challan = db.prepare(QStringLiteral(
        "INSERT INTO Challan (Period, TdsCd, TdsAmt, TdsSur, EduCess, TdsInt, TdsOth, Fees, Challan, ChlnDt, BSRCode, "
        "NilChln, PaidBy, IntAllot, OthsAllot, MinorHead) VALUES (?, '94A', ?, 0, 0, 0, 0, 0, ?, '2023-07-07', "
        "'0510002', 'N', 'N', 0, 0, '200')"));
    const qint64 perChallan = rows / challans;
    for (int c = 1; c <= challans; ++c)
        challan.run(QString::number(c), Currency::fromUnits(1000 * perChallan), QString::number(10000 + c));
    auto tran = db.prepare(QStringLiteral(
        "INSERT INTO Tran (Glcd, Period, DocNo, DDSrNo, Status, Pan, PartyName, TdsRate, GrossAmt, SurAmt, EduCess, "
        "TdsAmt, TaxAllot, DocAmt, DocDt, DedDt, IsPanValid, Section) VALUES (1, ?, ?, ?, 2, ?, ?, 10, ?, 0, 0, ?, ?, "
        "?, '2023-07-01', '2023-07-02', 1, '94A')"));
    qint64 doc = 0;
    for (int c = 1; c <= challans; ++c) {
        for (qint64 i = 1; i <= perChallan; ++i) {
            ++doc;
            const Currency tax = Currency::fromUnits(1000);
            tran.run(QString::number(c), QString::number(doc), i,
                     QStringLiteral("ABCPE%1F").arg(doc % 10000, 4, 10, QLatin1Char('0')),
                     QStringLiteral("Deductee %1").arg(doc), tax, tax, tax, Currency::fromUnits(10000));
        }
    }
    tx.commit();
}

// Copies every `every`-th deductee row (by DocNo, from `offset`) into RTran as a correction of `mode`, its name
// and amounts changed as given.
void copyAsCorrections(platform::db::Database &db, CorrectionMode mode, const QString &name, qint64 raise, qint64 every,
                       qint64 offset)
{
    db.prepare(
          QStringLiteral("INSERT INTO RTran (Glcd, Period, DocNo, DDSrNo, Mode, Status, Pan, PartyName, TdsRate, "
                         "GrossAmt, SurAmt, EduCess, TdsAmt, TaxAllot, DocAmt, DocDt, DedDt) "
                         "SELECT Glcd, Period, DocNo, DDSrNo, %1, Status, Pan, %2, TdsRate, GrossAmt + ?1, SurAmt, "
                         "EduCess, TdsAmt + ?1, TaxAllot, DocAmt, DocDt, DedDt FROM Tran "
                         "WHERE CAST(DocNo AS INTEGER) % ?2 = ?3")
              .arg(modeSql(mode), name))
        .run(raise, qMax<qint64>(1, every), offset);
}

// Corrects every (rows / n)-th deductee row: a new amount and a new name, as the deductee screen saves them.
void correctRows(platform::db::Database &db, qint64 rows, qint64 n)
{
    platform::db::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM RTran"));
    db.exec(QStringLiteral("DELETE FROM Tran WHERE DocNo LIKE 'N%'")); // the rows an earlier run added
    copyAsCorrections(db, CorrectionMode::Updated, QStringLiteral("PartyName || ' (corrected)'"), 10000, rows / n, 0);
    tx.commit();
}

// Corrects `n` rows as correctRows does, deletes 1,000 others and adds `added` deductees to the challans.
void addRows(platform::db::Database &db, qint64 rows, qint64 added)
{
    correctRows(db, rows, 10000);
    platform::db::Transaction tx(db);
    copyAsCorrections(db, CorrectionMode::Deleted, QStringLiteral("PartyName"), 0, rows / 1000, 7);
    // New rows after the last of each challan, spread over the challans; as the deductee screen adds one, a row
    // of Tran that holds its number, name and date (its PAN not known to be valid) and its correction.
    db.prepare(QStringLiteral("INSERT INTO Tran (Glcd, DocNo, PartyName, DedDt, DDSrNo, Period) SELECT 1, 'N' || "
                              "rowid, PartyName || ' (added)', DedDt, 1000000 + rowid, Period FROM Tran "
                              "WHERE rowid % ?1 = 3 LIMIT ?2"))
        .run(qMax<qint64>(1, rows / added), added);
    db.prepare(
          QStringLiteral("INSERT INTO RTran (Glcd, Period, DocNo, DDSrNo, Mode, Status, Pan, PartyName, TdsRate, "
                         "GrossAmt, SurAmt, EduCess, TdsAmt, TaxAllot, DocAmt, DocDt, DedDt) "
                         "SELECT a.Glcd, a.Period, a.DocNo, a.DDSrNo, %1, t.Status, t.Pan, a.PartyName, t.TdsRate, "
                         "t.GrossAmt, t.SurAmt, t.EduCess, t.TdsAmt, t.TaxAllot, t.DocAmt, t.DocDt, t.DedDt "
                         "FROM Tran a JOIN Tran t ON t.rowid = CAST(substr(a.DocNo, 2) AS INTEGER) "
                         "WHERE a.DocNo LIKE 'N%'")
              .arg(modeSql(CorrectionMode::Added)))
        .run();
    tx.commit();
}

// The deductee query of the C3 records for a challan stored under one text, as the writer last ran it; with
// WRITEBENCH_PROFILE set, every statement that takes more than 20 ms is printed with its time.
QString g_deducteeQuery;

int traced(unsigned event, void *, void *statement, void *nanoseconds)
{
    auto *st = static_cast<sqlite3_stmt *>(statement);
    if (event == SQLITE_TRACE_STMT) {
        const QString sql = QString::fromUtf8(sqlite3_sql(st));
        if (sql.contains(QLatin1String("FROM RTran r LEFT JOIN"))
            && sql.endsWith(QLatin1String("IN (?) ORDER BY r.DDSrNo, r.rowid")))
            g_deducteeQuery = sql;
    } else if (const double ms = double(*static_cast<sqlite3_int64 *>(nanoseconds)) / 1e6; ms > 20) {
        char *sql = sqlite3_expanded_sql(st);
        std::printf("  %8.1f ms  %.150s\n", ms, sql);
        sqlite3_free(sql);
    }
    return 0;
}

// The floor of the records: the writer's own deductee query run for every corrected challan as the writer runs
// it, bare, each row's values written out as text, one line a row. The best of three, in seconds.
double timeQueryWrittenOut(platform::db::Database &db, const QString &query, const QString &path)
{
    QStringList periods;
    for (auto st = db.prepare(QStringLiteral("SELECT DISTINCT Period FROM RTran WHERE Period IS NOT NULL")); st.next();)
        periods << st.text(0);
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QByteArray buffer;
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = query.toUtf8();
        if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            return 0;
        for (const QString &period : std::as_const(periods)) {
            sqlite3_reset(st);
            const QByteArray text = period.toUtf8();
            sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0, n = sqlite3_column_count(st); c < n; ++c) {
                    buffer.append(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                  sqlite3_column_bytes(st, c));
                    buffer.append('^');
                }
                buffer.append("\r\n");
                if (buffer.size() > (1 << 20)) {
                    file.write(buffer);
                    buffer.clear();
                }
            }
        }
        sqlite3_finalize(st);
        file.write(buffer);
        file.close();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        best = round == 0 ? seconds : qMin(best, seconds);
    }
    return best;
}

} // namespace

// The best of three loads of `tds` into a new statement database of a program folder of its own.
bool timeLoad(const QString &tds, Timing &best)
{
    QString error;
    if (!platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                             platform::ProgramFolder::bundledResourcesPath(), &error)) {
        std::fprintf(stderr, "program folder: %s\n", qPrintable(error));
        return false;
    }
    BenchWindow window;
    window.path = tds;
    window.mAskBeforeReset = false;
    for (int round = 0; round < 3; ++round) {
        Timing load;
        if (!loadOnce(window, load))
            return false;
        const qint64 loaded = gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran")).toLongLong();
        std::printf("load of %lld deductee rows: %.2f s (processor %.2f s)\n", loaded, load.seconds, load.cpu);
        if (round == 0 || load.seconds < best.seconds)
            best = load;
        removeStatementDatabase();
    }
    return true;
}

int main(int argc, char **argv)
{
    QTemporaryDir home;
    if (qgetenv("AMENDARA_HOME").isEmpty())
        qputenv("AMENDARA_HOME", home.filePath(QStringLiteral("program")).toLocal8Bit());
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool older = args.removeAll(QStringLiteral("--older")) > 0;
    const auto option = [&args](const char *name) {
        QString value;
        if (const qsizetype at = args.indexOf(QLatin1String(name)); at > 0 && at + 1 < args.size()) {
            value = args.at(at + 1);
            args.remove(at, 2);
        }
        return value;
    };
    const QString loadFile = option("--load");
    const QString statementFile = option("--statement");
    qint64 rows = args.size() > 1 ? args.at(1).toLongLong() : 1000000;
    const int challans = args.size() > 2 ? args.at(2).toInt() : 100;
    QStringList corrections = args.mid(3);
    if (corrections.isEmpty())
        corrections = { QStringLiteral("10000"), QStringLiteral("100000") };

    platform::ui::testing::enable();
    platform::ui::testing::answerAllWith(platform::ui::Ok);
    Timing load;
    if (!loadFile.isEmpty() && !timeLoad(loadFile, load))
        return 1;
    const QString kept = qEnvironmentVariable("WRITEBENCH_DB");
    const bool reuse = statementFile.isEmpty() && !kept.isEmpty() && QFile::exists(kept);
    QElapsedTimer timer;
    timer.start();
    if (!statementFile.isEmpty()) {
        if (!loadStatement(statementFile))
            return 1;
        rows = gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran")).toLongLong();
        std::printf("statement of %lld deductee rows loaded from %s, %lld unknown PANs, %lld reported in Form 26A\n",
                    rows, qPrintable(statementFile),
                    gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran WHERE IsPanValid = 0")).toLongLong(),
                    gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran WHERE UpdMode = %1")
                                   .arg(modeSql(CorrectionMode::Reported26A)))
                        .toLongLong());
    } else {
        gDb.open(kept.isEmpty() ? home.filePath(QStringLiteral("bench.data")) : kept, QStringLiteral("bench-key"),
                 true);
        if (!reuse) {
            buildStatement(gDb, rows, challans);
            std::printf("statement of %lld deductee rows in %d challans built in %.1f s\n", rows, challans,
                        timer.elapsed() / 1000.0);
        }
    }
    // As a load leaves it: the copy of corrected rows kept beside the statement (WRITEBENCH_JOIN leaves it out,
    // so the writer reads the submitted rows from Tran itself).
    if (qEnvironmentVariableIsSet("WRITEBENCH_JOIN"))
        dropSubmittedTran(gDb);
    else
        keepSubmittedTran(gDb);

    writer::StatementContext ctx;
    ctx.formNo = QStringLiteral("26Q");
    ctx.quarter = QStringLiteral("Q2");
    ctx.finYearCode = older ? QStringLiteral("200809") : QStringLiteral("202324");
    ctx.assessYearCode = older ? QStringLiteral("200910") : QStringLiteral("202425");
    ctx.paramYear = older ? QStringLiteral("2008-2009") : QStringLiteral("2023-2024");
    ctx.prnNo = QStringLiteral("123456789012345");
    ctx.fileCreationDate = older ? QDate(2008, 11, 1) : QDate(2023, 11, 1);

    sqlite3_trace_v2(gDb.handle(),
                     SQLITE_TRACE_STMT | (qEnvironmentVariableIsSet("WRITEBENCH_PROFILE") ? SQLITE_TRACE_PROFILE : 0),
                     traced, nullptr);
    // The records alone: batch plan, challan and deductee records, the file written and put in place. The best
    // of three, as the load is timed.
    const auto timeRecords = [&] {
        double best = 0;
        for (int round = 0; round < 3; ++round) {
            timer.restart();
            QSaveFile file(home.filePath(QStringLiteral("records.txt")));
            file.open(QIODevice::WriteOnly);
            platform::Latin1LineWriter out(&file);
            writer::CorrectionWriter records(gDb, ctx, writer::readDeductorRow(gDb, false),
                                             [&out](QStringView line) { out.writeLine(line); });
            records.write(writer::planBatches(gDb, ctx));
            file.commit();
            const double seconds = timer.nsecsElapsed() / 1e9;
            if (round == 0 || seconds < best)
                best = seconds;
        }
        return best;
    };
    double firstSeconds = 0, lastRecords = 0, lastFloor = 0, lastWhole = 0;
    qint64 firstRows = 0, largestUpdated = 0;
    for (const QString &run : corrections) {
        const bool adding = run.startsWith(u'a');
        const qint64 n = run.mid(adding ? 1 : 0).toLongLong();
        if (adding)
            addRows(gDb, rows, n);
        else if (!reuse || gDb.scalar(QStringLiteral("SELECT count(*) FROM RTran")).toLongLong() != n)
            correctRows(gDb, rows, n);
        if (!adding)
            largestUpdated = qMax(largestUpdated, n);
        const qint64 corrected = gDb.scalar(QStringLiteral("SELECT count(*) FROM RTran")).toLongLong();
        const double recordSeconds = timeRecords();
        double floorSeconds = 0;
        if (!adding) {
            const QString query = g_deducteeQuery;
            if (query.isEmpty()) {
                std::fprintf(stderr, "the writer's deductee query was not seen\n");
                return 1;
            }
            floorSeconds = timeQueryWrittenOut(gDb, query, home.filePath(QStringLiteral("floor.txt")));
        }
        // The integrity check the build runs beside the records (part of the whole build below), timed alone.
        timer.restart();
        const QString check = gDb.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        const double checkSeconds = timer.nsecsElapsed() / 1e9;
        // The whole build as "Create zEza File" runs it, with the result window's bookkeeping; with added rows
        // the best of three, as it is the figure compared.
        writer::CreateFileResult result;
        double seconds = 0;
        for (int round = 0; round < (adding ? 3 : 1); ++round) {
            timer.restart();
            result = writer::createCorrectionFile(gDb, ctx, home.path());
            const double roundSeconds = timer.nsecsElapsed() / 1e9;
            if (result.batchCount != 1) {
                std::fprintf(stderr, "the build failed: %s\n",
                             qPrintable(platform::ui::testing::shownTexts().join(u'|')));
                return 1;
            }
            seconds = round == 0 ? roundSeconds : qMin(seconds, roundSeconds);
        }
        std::printf(
            "%sC3 file of %lld corrected rows: records %.2f s (%.0f rows/s), quick check %.2f s (%s), whole build "
            "%.2f s, file %lld bytes, peak %ld MB\n",
            older ? "older layout: " : "", corrected, recordSeconds, corrected / recordSeconds, checkSeconds,
            qPrintable(check), seconds, QFile(result.paths.txtPath).size(), peakKb(RUSAGE_SELF) / 1024);
        if (adding) {
            if (!loadFile.isEmpty())
                std::printf("  whole build with %lld added deductees %.2f s against the load %.2f s\nratio (a%lld): "
                            "%.2f\n",
                            n, seconds, load.seconds, n, seconds / load.seconds);
            continue;
        }
        std::printf("  floor, the writer's deductee query written out: %.2f s; records over it %.2f\n", floorSeconds,
                    recordSeconds / floorSeconds);
        lastRecords = recordSeconds;
        lastFloor = floorSeconds;
        lastWhole = seconds;
        if (firstRows == 0) {
            firstRows = corrected;
            firstSeconds = recordSeconds;
        } else {
            std::printf("  %.1f times the rows took %.2f times the time\n", double(corrected) / firstRows,
                        recordSeconds / firstSeconds);
        }
    }
    if (!statementFile.isEmpty() && largestUpdated > 0) {
        // The Form 26A mark costs a look-up per corrected row: the same records with the reported rows unmarked.
        correctRows(gDb, rows, largestUpdated);
        const double marked = timeRecords();
        platform::db::Transaction unmarked(gDb);
        gDb.exec(QStringLiteral("UPDATE Tran SET UpdMode = NULL WHERE UpdMode = %1")
                     .arg(modeSql(CorrectionMode::Reported26A)));
        const double plain = timeRecords();
        std::printf("records of %lld corrections: %.2f s with the Form 26A rows marked, %.2f s without\n",
                    largestUpdated, marked, plain);
        std::printf("ratio (Form 26A mark): %.2f\n", marked / plain);
    }
    gDb.close();
    if (!loadFile.isEmpty())
        std::printf("records %.2f s against the best load %.2f s (%.2f times); the whole build, the quick check "
                    "beside the records, %.2f s, %.2f times the load\n",
                    lastRecords, load.seconds, lastRecords / load.seconds, lastWhole, lastWhole / load.seconds);
    if (lastFloor > 0)
        std::printf("ratio: %.2f\n", lastRecords / lastFloor);
    return 0;
}
