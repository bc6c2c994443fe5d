// Load benchmark: loads a consolidated statement file into a new statement database and prints rows per second
// and peak memory. With --floor it also runs the lean loader (leanload, beside this program) on the same file,
// into a database with the same schema, indexes and cipher settings, checks that it stored the same deductee
// rows, and ends with the line "ratio: R", the load time over the lean loader's, the best of ROUNDS runs of each
// in turn (default 1); every load alone of the run counts towards the best load, those of --command included.
// Both build the full indexes after the rows and keep the partial ones during the insert, which measured fastest
// for either.
//
// With --command [ROUNDS] it also times the whole load command as the user runs it on the main window (the file
// chosen, the load, the schema brought up to date, the invalid-PAN count, the counters and the window made
// usable), the best of ROUNDS runs beside as many loads alone, and ends with "ratio (command): R", the command
// over the load. With LOADBENCH_PROFILE set, every statement of the command that takes more than 20 ms is printed
// with its time.
//
//   loadbench FILE.tds [--floor [ROUNDS]] [--command [ROUNDS]]
//
// Runs in a program folder of its own (a temporary one unless AMENDARA_HOME is set).

#include "benchstatement.h"
#include "main/loader.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "window/frmRMain.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace amendara;
using namespace amendara::bench;

namespace {

// The schema of the loaded statement database as the lean loader takes it: what it creates before the rows,
// then what it creates after them. As the loader does, a full index is built after the rows and a partial one
// (few loaded rows enter it) kept up to date during the insert.
QByteArray statementSchema()
{
    QByteArray before, after;
    platform::db::Statement st = gDb.prepare(QStringLiteral(
        "SELECT type = 'index' AND sql NOT LIKE '% WHERE %', sql FROM sqlite_master WHERE sql IS NOT NULL AND "
        "type IN ('table', 'index') ORDER BY type DESC, rowid"));
    while (st.next())
        (st.int64(0) ? after : before) += st.text(1).toUtf8() + ";\n";
    return before + "-- indexes\n" + after;
}

// Runs the lean loader on the file into `floorDb`; false when it fails. `rows` is what it stored, `peakKb` its own
// peak memory.
bool leanOnce(const QString &tds, const QString &floorDb, const QString &schemaPath, Timing &timing, qint64 &rows,
              long &peakKb)
{
    const QString lean = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("leanload"));
    QFile::remove(floorDb);
    const double startCpu = cpuSeconds(RUSAGE_CHILDREN);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(lean, { tds, floorDb, QStringLiteral("benchmark"), schemaPath });
    process.waitForFinished(-1);
    timing.seconds = double(timer.nsecsElapsed()) / 1e9;
    timing.cpu = cpuSeconds(RUSAGE_CHILDREN) - startCpu;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "the lean loader failed\n");
        return false;
    }
    const QList<QByteArray> said = process.readAllStandardOutput().trimmed().split(' ');
    rows = said.value(0).toLongLong();
    peakKb = said.value(1).toLong();
    return true;
}

// The floor must have stored what the program stored, column for column: the number of the load's deductee
// rows it lacks (0 when the two hold the same rows).
qint64 rowsMissingFromFloor(const QString &floorDb, qint64 &floorIndexes)
{
    gDb.attach(floorDb, QStringLiteral("floor"), QStringLiteral("benchmark"));
    const QString columns = gDb.columns(QStringLiteral("Tran")).join(QStringLiteral("\", \""));
    const qint64 missing = gDb.scalar(QStringLiteral("SELECT count(*) FROM (SELECT \"%1\" FROM main.Tran EXCEPT "
                                                     "SELECT \"%1\" FROM floor.Tran)")
                                          .arg(columns))
                               .toLongLong();
    floorIndexes
        = gDb.scalar(QStringLiteral("SELECT count(*) FROM floor.sqlite_master WHERE type = 'index'")).toLongLong();
    gDb.detach(QStringLiteral("floor"));
    return missing;
}

// Prints each statement that takes more than 20 ms on any connection opened from now on.
int profileStatement(unsigned, void *, void *statement, void *nanoseconds)
{
    const double ms = double(*static_cast<sqlite3_int64 *>(nanoseconds)) / 1e6;
    if (ms > 20) {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
        std::printf("  %8.1f ms  %.150s\n", ms, sql);
        sqlite3_free(sql);
    }
    return 0;
}

int profileConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, profileStatement, nullptr);
    return SQLITE_OK;
}

// The best of `rounds` whole load commands on the main window against as many loads alone, each into a new
// statement database; `bestLoadAlone` takes the best of those loads alone too.
bool timeCommand(const QString &tds, int rounds, Timing &bestLoadAlone)
{
    if (qEnvironmentVariableIsSet("LOADBENCH_PROFILE"))
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(profileConnection));
    // The command looks for the department's root certificate before it loads; only that the file is there counts.
    QFile certificate(platform::ProgramFolder::file(QStringLiteral("NSDL-Root.cer")));
    if (!certificate.exists() && !certificate.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(certificate.fileName()));
        return false;
    }
    certificate.close();
    Timing bestCommand, bestLoad;
    for (int round = 1; round <= rounds; ++round) {
        removeStatementDatabase();
        Timing command;
        {
            frmRMain main;
            platform::ui::testing::setNextFileName(tds);
            if (!timedLoad(main, command, [&main] { main.CmdOrg_Click(); }))
                return false;
        }
        std::printf("load command    %.2f s (processor %.2f s)\n", command.seconds, command.cpu);
        removeStatementDatabase();
        BenchWindow window;
        window.path = tds;
        window.mAskBeforeReset = false;
        Timing load;
        if (!loadOnce(window, load))
            return false;
        std::printf("load alone      %.2f s (processor %.2f s)\n", load.seconds, load.cpu);
        if (round == 1 || command.seconds < bestCommand.seconds)
            bestCommand = command;
        if (round == 1 || load.seconds < bestLoad.seconds)
            bestLoad = load;
    }
    std::printf("best of %d       load command %.2f s, load alone %.2f s\n", rounds, bestCommand.seconds,
                bestLoad.seconds);
    std::printf("ratio (command): %.2f\n", bestCommand.seconds / bestLoad.seconds);
    bestLoadAlone.seconds = qMin(bestLoadAlone.seconds, bestLoad.seconds);
    bestLoadAlone.cpu = qMin(bestLoadAlone.cpu, bestLoad.cpu);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (qgetenv("AMENDARA_HOME").isEmpty())
        qputenv("AMENDARA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: loadbench FILE.tds [--floor [ROUNDS]] [--command [ROUNDS]]\n");
        return 2;
    }
    const QString tds = QFileInfo(args.at(1)).absoluteFilePath();
    const qsizetype floorArg = args.indexOf(QStringLiteral("--floor"));
    const bool floor = floorArg > 0;
    const int rounds = floor ? qMax(1, args.value(floorArg + 1, QStringLiteral("1")).toInt()) : 1;
    const qsizetype commandArg = args.indexOf(QStringLiteral("--command"));
    const int commandRounds = commandArg > 0 ? qMax(1, args.value(commandArg + 1, QStringLiteral("1")).toInt()) : 0;

    QString error;
    if (!platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                             platform::ProgramFolder::bundledResourcesPath(), &error)) {
        std::fprintf(stderr, "program folder: %s\n", qPrintable(error));
        return 1;
    }
    // No dialog may stop the run; whatever the loader says is printed.
    platform::ui::testing::enable();
    platform::ui::testing::answerAllWith(platform::ui::Ok);

    BenchWindow window;
    window.path = tds;
    window.mAskBeforeReset = false;
    const long startKb = peakKb(RUSAGE_SELF);
    Timing load;
    if (!loadOnce(window, load))
        return 1;
    const long loadPeakKb = peakKb(RUSAGE_SELF);

    const qint64 deductees = gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran")).toLongLong();
    const qint64 salaries = gDb.scalar(QStringLiteral("SELECT count(*) FROM Salary")).toLongLong();
    const qint64 lines = [&] {
        QFile f(tds);
        f.open(QIODevice::ReadOnly);
        qint64 n = 0;
        QByteArray chunk;
        while (!(chunk = f.read(1 << 20)).isEmpty())
            n += chunk.count('\n');
        return n;
    }();
    std::printf("file            %s (%.1f MB, %lld lines)\n", qPrintable(QFileInfo(tds).fileName()),
                double(QFileInfo(tds).size()) / 1e6, lines);
    std::printf("rows loaded     %lld deductee, %lld salary\n", deductees, salaries);
    std::printf("load time       %.2f s (processor %.2f s)\n", load.seconds, load.cpu);
    std::printf("lines per s     %.0f\n", double(lines) / load.seconds);
    std::printf("peak memory     %.1f MB (%.1f MB before the load)\n", double(loadPeakKb) / 1024.0,
                double(startKb) / 1024.0);
    // Every load alone counts towards the best load that the floor is compared with, those of the command's rounds
    // too.
    Timing bestLoad = load;
    if (commandRounds > 0 && !timeCommand(tds, commandRounds, bestLoad))
        return 1;
    if (!floor)
        return 0;

    // Beside the statement file: the temporary folder may be too small for them.
    const QString floorDb = tds + QStringLiteral(".floor");
    const QString schemaPath = tds + QStringLiteral(".schema.sql");
    {
        QFile schema(schemaPath);
        if (!schema.open(QIODevice::WriteOnly) || schema.write(statementSchema()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(schemaPath));
            return 1;
        }
    }
    // Rounds of the load and the floor in turn, on a machine that may be busy: the best time of each counts.
    Timing bestFloor;
    bool ok = true;
    for (int round = 1; round <= rounds && ok; ++round) {
        if (round > 1) {
            removeStatementDatabase();
            Timing again;
            ok = loadOnce(window, again);
            bestLoad.seconds = qMin(bestLoad.seconds, again.seconds);
            bestLoad.cpu = qMin(bestLoad.cpu, again.cpu);
            std::printf("load again      %.2f s (processor %.2f s)\n", again.seconds, again.cpu);
        }
        Timing lean;
        qint64 floorRows = 0;
        long floorPeakKb = 0;
        ok = ok && leanOnce(tds, floorDb, schemaPath, lean, floorRows, floorPeakKb);
        if (!ok)
            break;
        std::printf("floor           lean loader: %.2f s (processor %.2f s)\n", lean.seconds, lean.cpu);
        bestFloor.seconds = round == 1 ? lean.seconds : qMin(bestFloor.seconds, lean.seconds);
        bestFloor.cpu = round == 1 ? lean.cpu : qMin(bestFloor.cpu, lean.cpu);
        if (round == 1) {
            qint64 floorIndexes = 0;
            const qint64 missing = rowsMissingFromFloor(floorDb, floorIndexes);
            std::printf("floor           stored %lld rows, %lld indexes, peak memory %.1f MB\n", floorRows,
                        floorIndexes, double(floorPeakKb) / 1024.0);
            if (missing != 0 || floorRows != deductees) {
                std::printf("floor           not the same rows: %lld of the load's rows missing, %lld rows against "
                            "%lld\n",
                            missing, floorRows, deductees);
                ok = false;
            }
        }
    }
    QFile::remove(floorDb);
    QFile::remove(schemaPath);
    if (!ok)
        return 1;
    std::printf("best of %d/%d     load %.2f s (processor %.2f s), floor %.2f s (processor %.2f s)\n",
                rounds + commandRounds, rounds, bestLoad.seconds, bestLoad.cpu, bestFloor.seconds, bestFloor.cpu);
    std::printf("processor ratio %.2f\n", bestLoad.cpu / bestFloor.cpu);
    std::printf("ratio: %.2f\n", bestLoad.seconds / bestFloor.seconds);
    return 0;
}
