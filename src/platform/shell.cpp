#include "platform/shell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QVariant>
#include <cstdio>

namespace platform::shell {

namespace {

struct Seam
{
    bool enabled = false;
    bool failNext = false;
    QList<testing::Call> calls;
};

Seam &seam()
{
    static Seam s;
    return s;
}

// Records a call while the seam is on; returns whether it succeeds.
bool recordCall(testing::Call call)
{
    seam().calls.append(std::move(call));
    return !std::exchange(seam().failNext, false);
}

} // namespace

bool openPath(const QString &path, QObject *context, std::function<void()> onFailed)
{
    if (seam().enabled)
        return recordCall({ testing::Call::OpenPath, path, {}, {} });
    if (path.isEmpty())
        return false;
    // QDesktopServices starts the desktop's opener and counts that as success, though the opener may then find no
    // program to show the folder or file (no file manager), and says so only on the terminal. Run here, its end
    // tells.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty() || !onFailed)
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    const QPointer<QObject> alive(context);
    const auto ended = [alive, withContext = context != nullptr, onFailed](int exitCode) {
        if (exitCode != 0 && (!withContext || alive))
            onFailed();
    };
    return startProgram(opener, { QFileInfo(path).absoluteFilePath() }, QString(), ended) != nullptr;
}

bool openUrl(const QUrl &url)
{
    if (seam().enabled)
        return recordCall({ testing::Call::OpenUrl, url.toString(), {}, {} });
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}

namespace {
constexpr const char *kErrorOutputProperty = "amendaraErrorOutput";
constexpr qsizetype kErrorOutputKept = 8192;

// Passes on what the program wrote to its standard error and keeps its end.
void keepErrorOutput(QProcess *process)
{
    const QByteArray chunk = process->readAllStandardError();
    if (chunk.isEmpty())
        return;
    std::fwrite(chunk.constData(), 1, size_t(chunk.size()), stderr);
    QByteArray kept = process->property(kErrorOutputProperty).toByteArray() + chunk;
    if (kept.size() > kErrorOutputKept)
        kept = kept.right(kErrorOutputKept);
    process->setProperty(kErrorOutputProperty, kept);
}
} // namespace

QString errorOutput(QProcess *process)
{
    if (!process)
        return QString();
    // What the program wrote last may still wait in the pipe.
    if (process->processChannelMode() == QProcess::ForwardedOutputChannel)
        keepErrorOutput(process);
    return QString::fromLocal8Bit(process->property(kErrorOutputProperty).toByteArray()).trimmed();
}

QProcess *startProgram(const QString &program, const QStringList &arguments, const QString &workingDir,
                       std::function<void(int exitCode)> onFinished, QObject *owner, QString *error)
{
    if (seam().enabled) {
        if (!recordCall({ testing::Call::StartProgram, program, arguments, workingDir })) {
            if (error)
                *error = QStringLiteral("%1 could not be started").arg(program);
            return nullptr;
        }
        // Nothing runs: the program "ends" at once with exit code 0, after the caller has returned.
        auto *process = new QProcess(owner);
        QTimer::singleShot(0, process, [process, onFinished, owned = owner != nullptr] {
            if (onFinished)
                onFinished(0);
            if (!owned)
                process->deleteLater();
        });
        return process;
    }

    auto *process = new QProcess(owner);
    process->setProgram(program);
    process->setArguments(arguments);
    if (!workingDir.isEmpty())
        process->setWorkingDirectory(workingDir);
    // Standard output goes to ours; standard error is passed on as well and its end kept, so that a caller can
    // say why a program failed.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process->setStandardInputFile(QProcess::nullDevice()); // it runs without anyone to answer it
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process] { keepErrorOutput(process); });
    QObject::connect(process, &QProcess::finished, process,
                     [process, onFinished, owned = owner != nullptr](int exitCode, QProcess::ExitStatus status) {
                         if (onFinished)
                             onFinished(status == QProcess::NormalExit ? exitCode : -1);
                         if (!owned)
                             process->deleteLater();
                     });
    process->start();
    if (!process->waitForStarted(30000)) {
        if (error)
            *error = process->errorString();
        delete process;
        return nullptr;
    }
    return process;
}

namespace testing {

void enable()
{
    seam().enabled = true;
}

void disable()
{
    seam().enabled = false;
}

bool enabled()
{
    return seam().enabled;
}

void reset()
{
    seam().failNext = false;
    seam().calls.clear();
}

void failNext(bool fail)
{
    seam().failNext = fail;
}

QList<Call> calls()
{
    return seam().calls;
}

} // namespace testing

} // namespace platform::shell
