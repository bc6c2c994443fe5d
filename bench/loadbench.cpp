// Load benchmark: loads a consolidated statement file into a new statement database and prints rows per second
// and peak memory; with --floor it also times the sqlcipher shell importing the same deductee rows as CSV into a
// table with the Tran columns, in a database keyed the same way, and prints the ratio of the two times.
//
//   loadbench FILE.tds [--floor]
//
// Runs in a program folder of its own (a temporary one unless AMENDARA_HOME is set).

#include "main/loader.h"
#include "main/loaderrecords.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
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

// The deductee rows of the file as the loader would store them, one CSV line each, in the columns of `columns`.
qint64 writeDeducteeCsv(const QString &tds, const QString &csv, const QStringList &columns,
                        const loader::StatementKind &kind)
{
    using namespace loader;
    std::vector<int> cellOf;
    for (const QString &c : columns) {
        int found = -1;
        for (size_t i = 0; i < TranLayout.columns.size(); ++i)
            if (c.compare(QLatin1String(TranLayout.columns[i]), Qt::CaseInsensitive) == 0)
                found = int(i);
        cellOf.push_back(found);
    }
    platform::Latin1LineReader reader(tds);
    QFile out(csv);
    if (!reader.open() || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    QByteArray buffer;
    QString line;
    Record record;
    TranRow row;
    qint64 rows = 0;
    while (reader.readLine(line)) {
        record.assign(line);
        if (record.fieldOrEmpty(2) != u"DD")
            continue;
        mapDeductee(record, kind, row);
        for (size_t i = 0; i < cellOf.size(); ++i) {
            if (i > 0)
                buffer += ',';
            if (cellOf[i] < 0)
                continue;
            const Cell &c = row[size_t(cellOf[i])];
            switch (c.kind) {
            case Cell::Null:
                break;
            case Cell::Text:
                buffer += '"' + c.s.toUtf8().replace('"', "\"\"") + '"';
                break;
            case Cell::Integer:
            case Cell::Amount:
            case Cell::Flag:
                buffer += QByteArray::number(c.i);
                break;
            case Cell::Real:
                buffer += QByteArray::number(c.d);
                break;
            case Cell::Date:
                buffer += QDate::fromJulianDay(c.i).toString(Qt::ISODate).toLatin1();
                break;
            }
        }
        buffer += '\n';
        ++rows;
        if (buffer.size() > (1 << 20)) {
            out.write(buffer);
            buffer.clear();
        }
    }
    out.write(buffer);
    return rows;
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
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (shell.isEmpty()) {
        std::printf("floor           no sqlcipher shell found\n");
        return 0;
    }
    QStringList columns;
    {
        platform::db::Statement st = gDb.prepare(QStringLiteral("PRAGMA table_info(Tran)"));
        while (st.next())
            columns << st.text(1);
    }
    const QByteArray pageSize = gDb.scalar(QStringLiteral("PRAGMA cipher_page_size")).toString().toLatin1();
    const QString createTran
        = gDb.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'Tran'")).toString();
    // Beside the statement file: the temporary folder may be too small for them.
    const QString csv = tds + QStringLiteral(".csv");
    const loader::StatementKind kind { gFormNo, gFinYearCode.left(4).toInt(), gQuarter.mid(1).toInt(), true, true };
    const qint64 csvRows = writeDeducteeCsv(tds, csv, columns, kind);
    const QString floorDb = tds + QStringLiteral(".floor");
    QFile::remove(floorDb);

    QProcess sqlcipher;
    sqlcipher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer floorTimer;
    floorTimer.start();
    sqlcipher.start(shell, { floorDb });
    if (!sqlcipher.waitForStarted()) {
        std::printf("floor           the sqlcipher shell did not start\n");
        return 0;
    }
    // The same cipher, page size and defaults as a statement database; the key is the benchmark's own.
    sqlcipher.write("PRAGMA key = 'benchmark';\nPRAGMA cipher_page_size = " + pageSize + ";\n");
    sqlcipher.write(createTran.toUtf8() + ";\n.mode csv\n.import " + csv.toUtf8() + " Tran\n.quit\n");
    sqlcipher.closeWriteChannel();
    sqlcipher.waitForFinished(-1);
    const double floorSeconds = double(floorTimer.nsecsElapsed()) / 1e9;
    const double floorCpu = cpuSeconds(RUSAGE_CHILDREN);
    QFile::remove(csv);
    QFile::remove(floorDb);
    std::printf("floor           sqlcipher .import of %lld rows: %.2f s (processor %.2f s), peak memory %.1f MB\n",
                csvRows, floorSeconds, floorCpu, double(peakKb(RUSAGE_CHILDREN)) / 1024.0);
    std::printf("deductee rows/s %.0f (floor %.0f)\n", double(deductees) / seconds, double(csvRows) / floorSeconds);
    std::printf("ratio           %.2f (load time / floor time; processor time %.2f)\n", seconds / floorSeconds,
                cpu / floorCpu);
    return 0;
}
