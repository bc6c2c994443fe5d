// Load benchmark: loads a consolidated statement file into a new statement database and prints rows per second
// and peak memory. With --floor it also runs the lean loader (leanload, beside this program) on the same file,
// into a database with the same schema, indexes and cipher settings, checks that it stored the same deductee
// rows, and ends with the line "ratio: R", the load time over the lean loader's.
//
//   loadbench FILE.tds [--floor]
//
// Runs in a program folder of its own (a temporary one unless AMENDARA_HOME is set).

#include "main/loader.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace amendara;

namespace {

class BenchWindow : public LoaderWindow
{
public:
    QString path;
    QString pathText() const override { return path; }
    void clearPath() override { }
    void showIdentity(const loader::StatementIdentity &) override { }
    void clearIdentity() override { }
    bool resetVisible() const override { return false; }
    void setResetVisible(bool) override { }
    void setBusy(bool) override { }
    void showProgress(int) override { }
    void setProgress(int, const QString &) override { }
    void hideProgress() override { }
};

long peakKb(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// Processor time (user and system) spent so far, in seconds: steadier than the wall clock on a busy machine.
double cpuSeconds(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The schema of the loaded statement database as the lean loader takes it: the tables, then the indexes.
QByteArray statementSchema()
{
    QByteArray tables, indexes;
    platform::db::Statement st = gDb.prepare(QStringLiteral(
        "SELECT type, sql FROM sqlite_master WHERE sql IS NOT NULL AND type IN ('table', 'index') ORDER BY rowid"));
    while (st.next())
        (st.text(0) == u"table" ? tables : indexes) += st.text(1).toUtf8() + ";\n";
    return tables + "-- indexes\n" + indexes;
}

// Runs the lean loader on the same file and compares: the times, the rows, the ratio.
bool runFloor(const QString &tds, double seconds, double cpu)
{
    const QString lean = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("leanload"));
    // Beside the statement file: the temporary folder may be too small for it.
    const QString floorDb = tds + QStringLiteral(".floor");
    const QString schemaPath = tds + QStringLiteral(".schema.sql");
    QFile::remove(floorDb);
    {
        QFile schema(schemaPath);
        if (!schema.open(QIODevice::WriteOnly) || schema.write(statementSchema()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(schemaPath));
            return false;
        }
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(lean, { tds, floorDb, QStringLiteral("benchmark"), schemaPath });
    process.waitForFinished(-1);
    const double floorSeconds = double(timer.nsecsElapsed()) / 1e9;
    const double floorCpu = cpuSeconds(RUSAGE_CHILDREN);
    QFile::remove(schemaPath);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "the lean loader failed\n");
        QFile::remove(floorDb);
        return false;
    }
    const qint64 floorRows = process.readAllStandardOutput().trimmed().toLongLong();

    // The floor must have stored what the program stored, column for column.
    gDb.attach(floorDb, QStringLiteral("floor"), QStringLiteral("benchmark"));
    const QString columns = gDb.columns(QStringLiteral("Tran")).join(QStringLiteral("\", \""));
    const qint64 differing = gDb.scalar(QStringLiteral("SELECT count(*) FROM (SELECT \"%1\" FROM main.Tran EXCEPT "
                                                       "SELECT \"%1\" FROM floor.Tran)")
                                            .arg(columns))
                                 .toLongLong();
    const qint64 floorIndexes
        = gDb.scalar(QStringLiteral("SELECT count(*) FROM floor.sqlite_master WHERE type = 'index'")).toLongLong();
    gDb.detach(QStringLiteral("floor"));
    QFile::remove(floorDb);

    std::printf("floor           lean loader, %lld rows and %lld indexes: %.2f s (processor %.2f s), peak memory "
                "%.1f MB\n",
                floorRows, floorIndexes, floorSeconds, floorCpu, double(peakKb(RUSAGE_CHILDREN)) / 1024.0);
    const qint64 loaded = gDb.scalar(QStringLiteral("SELECT count(*) FROM Tran")).toLongLong();
    if (differing != 0 || floorRows != loaded) {
        std::printf("floor           not the same rows: %lld of the load's rows differ, %lld rows against %lld\n",
                    differing, floorRows, loaded);
        return false;
    }
    std::printf("processor ratio %.2f\n", cpu / floorCpu);
    std::printf("ratio: %.2f\n", seconds / floorSeconds);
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
        std::fprintf(stderr, "usage: loadbench FILE.tds [--floor]\n");
        return 2;
    }
    const QString tds = QFileInfo(args.at(1)).absoluteFilePath();
    const bool floor = args.contains(QStringLiteral("--floor"));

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
    const double startCpu = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    LoadConsolidatedFile(window);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds(RUSAGE_SELF) - startCpu;
    const long loadPeakKb = peakKb(RUSAGE_SELF);
    for (const QString &text : platform::ui::testing::shownTexts())
        std::printf("message: %s\n", qPrintable(text));
    if (!window.mFileAccepted) {
        std::fprintf(stderr, "the load failed: %s\n", qPrintable(lastLoadFailure()));
        return 1;
    }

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
    std::printf("load time       %.2f s (processor %.2f s)\n", seconds, cpu);
    std::printf("lines per s     %.0f\n", double(lines) / seconds);
    std::printf("peak memory     %.1f MB (%.1f MB before the load)\n", double(loadPeakKb) / 1024.0,
                double(startKb) / 1024.0);

    if (!floor)
        return 0;
    return runFloor(tds, seconds, cpu) ? 0 : 1;
}
