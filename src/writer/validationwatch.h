#pragma once
// Following a validation run from the outside: the utility reports only through the files it writes beside
// the statement, and it waits with a closing message once done. The poll shows the state of those files;
// the watch ends the utility process that we started once its outputs are complete.

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QProcess>

namespace amendara {

// The statement file and what the validation utility writes beside it, all with the statement's stem.
struct OutputFiles
{
    QString statement; // <Form>C<Qtr>.txt
    QString errHtml; // <Form>C<Qtr>err.Html, the error report
    QString err; // <Form>C<Qtr>.err
    QString html; // <Form>C<Qtr>.Html, the response report
    QString fvu; // <Form>C<Qtr>.fvu, the validated file
    QString form27A; // the Form 27A file the utility writes after the validated file (empty: not known)
    static OutputFiles forStatement(const QString &statementPath);
};

struct OutputStatus
{
    QString errorButtonCaption; // "&Response File" when the response report exists, else "&Error File"
    QString labelText; // the validated file's path, or how far validation has come
    QColor labelColor; // navy for the validated file, else black
};

inline constexpr const char *ErrorsFoundText = "Errors Found During Validation.\nClick Open Error File for Details";
inline constexpr const char *NotYetCreatedText
    = "FVU file is not yet created.\nClick on Validate zEza File to Create FVU File";

// Why a validation run failed, in words for the user, when the utility `process` (started by
// validation::startUtility) ended on its own without its outputs, crashed or gave a non-zero exit code; the
// utility's own error text is included. Empty when the run did not fail.
QString runFailure(QProcess *process, const OutputFiles &files);

// One look at the output files. When the response report exists the stale ".err" file is deleted, unless
// it is read-only. Failures to test or delete are ignored.
OutputStatus pollOutputs(const OutputFiles &files);

// Ends the validation utility that we started once it has written the validated file and the Form 27A file,
// or an error report, and those files have stayed unchanged for the settle time (it then only waits for its
// closing message to be answered). A utility that ends on its own without its outputs is reported through
// failed().
class UtilityWatch : public QObject
{
    Q_OBJECT
public:
    explicit UtilityWatch(QObject *parent = nullptr)
        : QObject(parent)
    {
    }
    ~UtilityWatch() override;

    // Watches `process` (owned elsewhere) for `files`; a utility still running from an earlier watch is ended.
    void watch(QProcess *process, const OutputFiles &files);
    bool running() const;
    // One check of the outputs; called by the result window's 100 ms timer.
    void check();
    void setSettleTime(int ms) { m_settleMs = ms; }
    int settleTime() const { return m_settleMs; }
    // Ends the watched utility at once.
    void endNow();

signals:
    // The watched utility ended on its own and the run failed (see runFailure).
    void failed(const QString &message);

private:
    void finished();

    QByteArray signature() const;

    QPointer<QProcess> m_process;
    OutputFiles m_files;
    QByteArray m_lastSignature;
    QElapsedTimer m_unchangedSince;
    QElapsedTimer m_endingSince;
    QElapsedTimer m_fvuSince; // since the validated file was first seen
    int m_settleMs = 3000;
};

} // namespace amendara
