// Write benchmark: builds a Form 26Q statement database of ROWS submitted deductee rows in CHALLANS challans
// (the shape of the load benchmark's statement), corrects N rows spread over all challans, and times the build
// of the C3 correction file for each N given: the records (the batch plan, the records, the file written and put
// in place) and the whole build as "Create zEza File" runs it, which first runs the database's quick check of
// every page. Prints rows per second, peak memory and how the time grows with N.
//
// With --load FILE (a consolidated statement of as many deductee rows as the largest N, as tdsgen writes it) it
// first times loading that file, the best of three loads, and ends with the line "ratio: R": the records of the
// largest N over that load. The quick check is left out of R (its time grows with the whole statement, not with
// the rows written) and printed beside it.
//
// With --older the statement is one of 2008-09, so the file is written in the older record layout of statements
// up to 2009-10.
//
//   writebench [--older] [--load FILE] [ROWS=1000000] [CHALLANS=100] [N...=10000 100000]
//
// Runs in a temporary folder; the statement database is keyed like a real one. WRITEBENCH_DB=FILE keeps the
// statement database in FILE and reuses it on the next run; with WRITEBENCH_PROFILE set, every statement that
// takes more than 20 ms is printed with its time; with WRITEBENCH_JOIN set the copy of corrected rows a load
// keeps is left out, so the submitted rows are read from Tran itself.

#include "benchstatement.h"
#include "benchtools.h"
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

// Corrects every (rows / n)-th deductee row: a new amount and a new name, as the deductee screen saves them.
void correctRows(platform::db::Database &db, qint64 rows, qint64 n)
{
    platform::db::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM RTran"));
    db.prepare(QStringLiteral("INSERT INTO RTran (Glcd, Period, DocNo, DDSrNo, Mode, Status, Pan, PartyName, TdsRate, "
                              "GrossAmt, SurAmt, EduCess, TdsAmt, TaxAllot, DocAmt, DocDt, DedDt) "
                              "SELECT Glcd, Period, DocNo, DDSrNo, 'U', Status, Pan, PartyName || ' (corrected)', "
                              "TdsRate, GrossAmt + 10000, SurAmt, EduCess, TdsAmt + 10000, TaxAllot, DocAmt, DocDt, "
                              "DedDt FROM Tran WHERE CAST(DocNo AS INTEGER) % ? = 0"))
        .run(qMax<qint64>(1, rows / n));
    tx.commit();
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
    QString loadFile;
    const bool older = args.removeAll(QStringLiteral("--older")) > 0;
    if (const qsizetype at = args.indexOf(QStringLiteral("--load")); at > 0 && at + 1 < args.size()) {
        loadFile = args.at(at + 1);
        args.remove(at, 2);
    }
    const qint64 rows = args.size() > 1 ? args.at(1).toLongLong() : 1000000;
    const int challans = args.size() > 2 ? args.at(2).toInt() : 100;
    QList<qint64> corrections;
    for (int i = 3; i < args.size(); ++i)
        corrections << args.at(i).toLongLong();
    if (corrections.isEmpty())
        corrections = { 10000, 100000 };

    platform::ui::testing::enable();
    platform::ui::testing::answerAllWith(platform::ui::Ok);
    Timing load;
    if (!loadFile.isEmpty() && !timeLoad(loadFile, load))
        return 1;
    const QString kept = qEnvironmentVariable("WRITEBENCH_DB");
    const bool reuse = !kept.isEmpty() && QFile::exists(kept);
    gDb.open(kept.isEmpty() ? home.filePath(QStringLiteral("bench.data")) : kept, QStringLiteral("bench-key"), true);
    QElapsedTimer timer;
    timer.start();
    if (!reuse) {
        buildStatement(gDb, rows, challans);
        std::printf("statement of %lld deductee rows in %d challans built in %.1f s\n", rows, challans,
                    timer.elapsed() / 1000.0);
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

    if (qEnvironmentVariableIsSet("WRITEBENCH_PROFILE"))
        sqlite3_trace_v2(
            gDb.handle(), SQLITE_TRACE_PROFILE,
            [](unsigned, void *, void *p, void *x) {
                const double ms = *static_cast<sqlite3_int64 *>(x) / 1e6;
                if (ms > 20) {
                    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(p));
                    std::printf("  %8.1f ms  %.150s\n", ms, sql);
                    sqlite3_free(sql);
                }
                return 0;
            },
            nullptr);
    double firstSeconds = 0, lastRecords = 0, lastCheck = 0;
    qint64 firstRows = 0;
    for (qint64 n : corrections) {
        if (!reuse || gDb.scalar(QStringLiteral("SELECT count(*) FROM RTran")).toLongLong() != n)
            correctRows(gDb, rows, n);
        const qint64 corrected = gDb.scalar(QStringLiteral("SELECT count(*) FROM RTran")).toLongLong();
        // The records alone: batch plan, challan and deductee records, the file written and put in place. The
        // best of three, as the load is timed.
        double recordSeconds = 0;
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
            if (round == 0 || seconds < recordSeconds)
                recordSeconds = seconds;
        }
        // The integrity check the build runs before it writes anything (part of the whole build below).
        timer.restart();
        const QString check = gDb.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        const double checkSeconds = timer.nsecsElapsed() / 1e9;
        // The whole build as "Create zEza File" runs it, with the result window's bookkeeping.
        timer.restart();
        const writer::CreateFileResult result = writer::createCorrectionFile(gDb, ctx, home.path());
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (result.batchCount != 1) {
            std::fprintf(stderr, "the build failed: %s\n", qPrintable(platform::ui::testing::shownTexts().join(u'|')));
            return 1;
        }
        std::printf(
            "%sC3 file of %lld corrected rows: records %.2f s (%.0f rows/s), quick check %.2f s (%s), whole build "
            "%.2f s, file %lld bytes, peak %ld MB\n",
            older ? "older layout: " : "", corrected, recordSeconds, corrected / recordSeconds, checkSeconds,
            qPrintable(check), seconds, QFile(result.paths.txtPath).size(), peakKb(RUSAGE_SELF) / 1024);
        lastRecords = recordSeconds;
        lastCheck = checkSeconds;
        if (firstRows == 0) {
            firstRows = corrected;
            firstSeconds = recordSeconds;
        } else {
            std::printf("  %.1f times the rows took %.2f times the time\n", double(corrected) / firstRows,
                        recordSeconds / firstSeconds);
        }
    }
    gDb.close();
    if (!loadFile.isEmpty()) {
        std::printf("records %.2f s against the best load %.2f s; with the quick check %.2f s, %.2f times the load\n",
                    lastRecords, load.seconds, lastRecords + lastCheck, (lastRecords + lastCheck) / load.seconds);
        std::printf("ratio: %.2f\n", lastRecords / load.seconds);
    }
    return 0;
}
