#include "writer/validationwatch.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace amendara {

namespace {
constexpr int KillAfterMs = 2000; // a utility that ignores the request to end is killed after this
}

OutputFiles OutputFiles::forStatement(const QString &statementPath)
{
    QString stem = statementPath;
    if (stem.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        stem.chop(4);
    return { statementPath, stem + QLatin1String("err.Html"), stem + QLatin1String(".err"),
             stem + QLatin1String(".Html"), stem + QLatin1String(".fvu") };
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
    if (m_process && m_process != process)
        endNow();
    m_process = process;
    m_files = files;
    m_lastSignature.clear();
    m_endingSince.invalidate();
}

bool UtilityWatch::running() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

QByteArray UtilityWatch::signature() const
{
    QByteArray sig;
    for (const QString *path : { &m_files.fvu, &m_files.html, &m_files.errHtml, &m_files.err }) {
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
    if (!QFileInfo::exists(m_files.fvu) && !QFileInfo::exists(m_files.errHtml)) {
        m_lastSignature.clear();
        return;
    }
    const QByteArray sig = signature();
    if (sig != m_lastSignature) {
        m_lastSignature = sig;
        m_unchangedSince.start();
        return;
    }
    if (m_unchangedSince.elapsed() >= m_settleMs) {
        m_process->terminate();
        m_endingSince.start();
    }
}

void UtilityWatch::endNow()
{
    if (running()) {
        m_process->kill();
        m_process->waitForFinished(KillAfterMs);
    }
}

} // namespace amendara
