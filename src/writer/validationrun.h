#pragma once
// Starting the tax department's File Validation Utility (a Java program whose jar the user puts in the
// program folder) and the CSI download program. Both are outside programs started with an argument list,
// never through a shell; nothing types keystrokes into them.

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class QObject;
class QProcess;

namespace amendara::validation {

// Settings in amendara.conf.
inline constexpr const char *JavaCommandKey = "validation/javaCommand"; // default "java"
inline constexpr const char *CsiDownloadProgramKey = "validation/csiDownloadProgram"; // default "Captcha.exe"
inline constexpr const char *ReleaseNotesHostKey = "validation/releaseNotesHost";
inline constexpr const char *ChallanStatusHostKey = "validation/challanStatusHost";

// The Java program named by the setting: a name is looked up on the search path, a path must be an
// executable file. Empty when there is none.
QString javaProgram();
// The program folder's jar named by gFvuJarName.
QString jarPath();
// The validated file beside the statement: only the statement's extension becomes ".fvu".
QString fvuPathFor(const QString &statementPath);
// The utility's arguments after the Java program: -jar, the jar, statement, error report, validated file,
// "0", version, "1", CSI file ("" when none is needed) and the consolidated file.
QStringList utilityArguments(const QString &jar, const QString &statementPath, const QString &errHtmlPath,
                             const QString &version, const QString &csiPath, const QString &consolidatedPath);

enum class StartResult { Started, JarMissing, JavaMissing, StartFailed };
struct Start
{
    StartResult result = StartResult::StartFailed;
    QProcess *process = nullptr; // owned by the owner given (not waited for)
    QString error; // reason of a failed start
};
// Starts the utility on gTxtFilePath, gErrHtmlPath, gFvuVersion, gCsiFilePath and gFvuFilePath, in the
// program folder. Sets gAppDir.
Start startUtility(QObject *owner);

// The CSI download program (the setting, a name relative to the program folder); it may not exist.
QString csiDownloadProgram();
// A TAN: four letters, five digits, one letter.
bool isValidTan(const QString &tan);
// The download program's one argument: TAN~01~04~<first year>~<to-date dd~MM~yyyy>~Amendara, the to-date
// being today, or 30 June of the year in which the financial year ends once that day has come. Nothing when
// the TAN or the year ("2023-2024") does not have its form.
std::optional<QString> csiDownloadArgument(const QString &tan, const QString &finYear, const QDate &today);

// Pages of the CSI window's links, on the hosts that the settings name; empty when a host is not set.
QString releaseNotesUrl();
QString challanStatusUrl();

// The message for a missing utility: the classic text, then the file and the folder that were looked at.
QString jarMissingMessage();

// Message texts that callers and tests share.
inline constexpr const char *JarMissingText = "Can't Validate e-TDS file.Validation Utility is not present";
inline constexpr const char *JavaMissingText = "Please Install Java RunTime File and try again";
inline constexpr const char *CsiProgramMissingText = "Captcha file is not found in this machine.";

} // namespace amendara::validation
