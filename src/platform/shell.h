#pragma once
// Opening documents, folders and web pages, and starting outside programs, without a command shell.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace platform::shell {

// Opens a file or folder with the desktop's handler; false when it could not be opened. The desktop's opener
// (xdg-open) may find no program for it only after it started: `onFailed`, when given, is called then, unless
// `context` is gone by that time.
bool openPath(const QString &path, QObject *context = nullptr, std::function<void()> onFailed = {});
bool openUrl(const QUrl &url);

// Starts `program` with `arguments` in `workingDir`, asynchronously. `onFinished` (may be empty) receives the
// exit code (or -1 when it crashed or could not start) once the program ends. The returned process is owned
// by `owner` (or deleted after it finished when owner is null). Returns null when the start failed at once,
// with the reason in *error.
QProcess *startProgram(const QString &program, const QStringList &arguments, const QString &workingDir,
                       std::function<void(int exitCode)> onFinished = {}, QObject *owner = nullptr,
                       QString *error = nullptr);

// The end of what a program started by startProgram wrote to its standard error (also passed on to ours),
// trimmed; empty for any other process.
QString errorOutput(QProcess *process);

// Test seam: while enabled, nothing is opened or started; every call is recorded and succeeds (or fails when
// failNext(true) was set).
namespace testing {
struct Call
{
    enum Kind { OpenPath, OpenUrl, StartProgram } kind;
    QString target; // path, URL or program
    QStringList arguments;
    QString workingDir;
};
void enable();
void disable();
bool enabled();
void reset();
void failNext(bool fail);
QList<Call> calls();
} // namespace testing

} // namespace platform::shell
