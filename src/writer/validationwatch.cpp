/*
 * Judges a validation run by the files the utility leaves beside the statement.
 * OutputFiles::forStatement derives their paths, pollOutputs turns their presence into a caption,
 * a label and a colour, and UtilityWatch follows one process from watch() through repeated check()
 * calls. The run passes from outputs present, through outputs unchanged for the settle time, to a
 * request to end and, if that is ignored, a kill. A valid m_endingSince marks an end the watch
 * itself caused, which keeps finished() from reporting it as a failure.
 */
#include "writer/validationwatch.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/shell.h"

namespace amendara {

namespace {
constexpr int KillAfterMs = 2000; // a utility that ignores the request to end is killed after this
// A utility that writes no Form 27A file after the validated file is ended after this all the same.
constexpr int Form27AWaitMs = 30000;
} // namespace

OutputFiles OutputFiles::forStatement(const QString &statementPath)
{
    // Only a trailing ".txt" is cut, in either case: "26QC1.TXT" gives the stem "26QC1" and so
    // "26QC1err.Html". A path with another ending is kept whole as the stem.
    QString stem = statementPath;
    if (stem.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        stem.chop(4);
    // The Form 27A path stays empty here, and while it is empty check() does not wait for that
    // file.
    return { statementPath,
             stem + QLatin1String("err.Html"),
             stem + QLatin1String(".err"),
             stem + QLatin1String(".Html"),
             stem + QLatin1String(".fvu"),
             QString() };
}

QString runFailure(QProcess *process, const OutputFiles &files)
{
    if (!process || process->state() != QProcess::NotRunning)
        return QString();
    // An error report counts as an output too: a statement found faulty is still a completed run,
    // provided the exit was normal with code 0.
    const bool outputs = QFileInfo::exists(files.fvu) || QFileInfo::exists(files.errHtml);
    const bool crashed = process->exitStatus() == QProcess::CrashExit;
    const int code = process->exitCode();
    if (outputs && !crashed && code == 0)
        return QString();
    QString text = QStringLiteral("The File Validation Utility could not validate the file: ");
    if (crashed)
        text += QStringLiteral("it stopped abnormally");
    else
        text += QStringLiteral("it ended with exit code %1").arg(code);
    text += outputs ? QStringLiteral(".") : QStringLiteral(" without writing the validated file or an error report.");
    const QString errors = platform::shell::errorOutput(process);
    if (!errors.isEmpty())
        text += QStringLiteral("\n\n") + errors;
    return text;
}

OutputStatus pollOutputs(const OutputFiles &files)
{
    OutputStatus status;
    if (QFileInfo::exists(files.html)) {
        status.errorButtonCaption = QStringLiteral("&Response File");
        const QFileInfo err(files.err);
        // Deleted without force: a file marked read-only stays (whoever runs the program).
        if (err.isFile() && err.permission(QFileDevice::WriteOwner))
            QFile::remove(files.err);
    } else {
        status.errorButtonCaption = QStringLiteral("&Error File");
    }
    status.labelColor = Qt::black;
    // The validated file is tested first, so its path is shown even when an error report lies
    // beside it.
    if (QFileInfo::exists(files.fvu)) {
        status.labelColor = QColor(0, 0, 128);
        status.labelText = files.fvu;
    } else if (QFileInfo::exists(files.errHtml)) {
        status.labelText = QLatin1String(ErrorsFoundText);
    } else {
        status.labelText = QLatin1String(NotYetCreatedText);
    }
    return status;
}

UtilityWatch::~UtilityWatch() = default;

void UtilityWatch::watch(QProcess *process, const OutputFiles &files)
{
    // Must come before m_process is replaced, since endNow() acts on the process still held there.
    if (m_process && m_process != process)
        endNow();
    // The captured pointer is compared with m_process when the signal arrives, so the late end of
    // a replaced process is ignored.
    if (m_process != process && process)
        connect(process, &QProcess::finished, this, [this, process] {
            if (process == m_process)
                finished();
        });
    m_process = process;
    m_files = files;
    m_lastSignature.clear();
    m_endingSince.invalidate();
    m_fvuSince.invalidate();
}

void UtilityWatch::finished()
{
    // A utility we ended ends with the code of our request; its outputs were complete.
    if (m_endingSince.isValid())
        return;
    const QString failure = runFailure(m_process, m_files);
    if (!failure.isEmpty())
        emit failed(failure);
}

bool UtilityWatch::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QByteArray UtilityWatch::signature() const
{
    QByteArray sig;
    // Gives "size:time;" for a file and "-;" for a missing one, so growth, a rewrite, an
    // appearance or a deletion each alter the result.
    for (const QString *path : { &m_files.fvu, &m_files.html, &m_files.errHtml, &m_files.err, &m_files.form27A }) {
        const QFileInfo info(*path);
        sig += info.exists()
            ? QByteArray::number(info.size()) + ':' + QByteArray::number(info.lastModified().toMSecsSinceEpoch())
            : QByteArray("-");
        sig += ';';
    }
    return sig;
}

void UtilityWatch::check()
{
    if (!running())
        return;
    if (m_endingSince.isValid()) {
        if (m_endingSince.elapsed() >= KillAfterMs)
            m_process->kill();
        return;
    }
    const bool fvu = QFileInfo::exists(m_files.fvu);
    if (fvu && !m_fvuSince.isValid())
        m_fvuSince.start();
    // A validated file is complete with its Form 27A file, which the utility writes after it.
    const bool form27A = m_files.form27A.isEmpty() || QFileInfo::exists(m_files.form27A)
        || (m_fvuSince.isValid() && m_fvuSince.elapsed() >= Form27AWaitMs);
    // Clearing the signature makes the settle time start afresh once the outputs are complete.
    if (!(fvu && form27A) && !QFileInfo::exists(m_files.errHtml)) {
        m_lastSignature.clear();
        return;
    }
    const QByteArray sig = signature();
    if (sig != m_lastSignature) {
        m_lastSignature = sig;
        m_unchangedSince.start();
        return;
    }
    // At the default 3000 ms, a change seen after 2900 ms restarts the full wait.
    if (m_unchangedSince.elapsed() >= m_settleMs) {
        m_process->terminate();
        m_endingSince.start();
    }
}

void UtilityWatch::endNow()
{
    if (running()) {
        // Started before the kill because finished() can run inside waitForFinished() and must
        // find it valid.
        m_endingSince.start(); // our own end: no failure to report
        m_process->kill();
        m_process->waitForFinished(KillAfterMs);
    }
}

} // namespace amendara
