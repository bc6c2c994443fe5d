/*
 * Works out the programs, paths and arguments needed to validate a statement file, and starts the
 * Java utility on it. startUtility looks for the jar, then for Java, and starts the process only
 * when both are found; its result tells which step failed. The file paths and the version come
 * from shared global variables, which must be set before that call, and the rest from the
 * settings. The functions for the CSI download and the web pages only build text and start
 * nothing.
 */
#include "writer/validationrun.h"

#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace amendara::validation {

namespace {

// A setting left empty (or removed) takes its default.
QString setting(const char *key, const QString &fallback = QString())
{
    // Trimming comes first, so a value of nothing but blanks also takes the default.
    const QString value = platform::ProgramFolder::setting(QLatin1String(key)).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

// A file name given with a leading backslash (as the jar names are) is a name in the program folder.
QString inProgramFolder(QString name)
{
    // The slashes are removed before the test for an absolute path, so "\x.jar" and "/x.jar" both
    // mean x.jar in the program folder.
    while (name.startsWith(QLatin1Char('\\')) || name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return QDir::isAbsolutePath(name) ? name : platform::ProgramFolder::file(name);
}

QString pageUrl(const char *hostKey, const char *path)
{
    QString host = setting(hostKey);
    if (host.isEmpty())
        return QString();
    // The paths passed in begin with a slash, so those at the end of the host are cut to avoid a
    // double one. A scheme already given in the setting is kept.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (!host.contains(QLatin1String("://")))
        host.prepend(QLatin1String("https://"));
    return host + QLatin1String(path);
}

} // namespace

QString javaProgram()
{
    const QString command = setting(JavaCommandKey, QStringLiteral("java"));
    // Only a forward slash marks the setting as a path; anything else goes to the search, which
    // gives an empty text when it finds nothing.
    if (command.contains(QLatin1Char('/'))) {
        const QFileInfo info(command);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(command);
}

QString jarPath()
{
    return inProgramFolder(gFvuJarName);
}

QString jarMissingMessage()
{
    const QFileInfo jar(jarPath());
    return QLatin1String(JarMissingText) + QStringLiteral("\n\n")
        + QStringLiteral("%1 was not found in the folder %2.")
              .arg(jar.fileName(), QDir::toNativeSeparators(jar.absolutePath()));
}

QString fvuPathFor(const QString &statementPath)
{
    const QFileInfo info(statementPath);
    const QString suffix = info.suffix();
    QString stem = statementPath;
    // Only the last extension is replaced: "a.b.txt" gives "a.b.fvu". A name starting with a dot
    // keeps all of its text, so ".txt" gives ".txt.fvu".
    if (!suffix.isEmpty() && !info.fileName().startsWith(QLatin1Char('.')))
        stem.chop(suffix.size() + 1);
    return stem + QLatin1String(".fvu");
}

QStringList utilityArguments(const QString &jar, const QString &statementPath, const QString &errHtmlPath,
                             const QString &version, const QString &csiPath, const QString &consolidatedPath)
{
    // The utility gets these by position, so an empty CSI path must stay in the list as an empty
    // argument.
    return { QStringLiteral("-jar"), jar,     statementPath,       errHtmlPath, fvuPathFor(statementPath),
             QStringLiteral("0"),    version, QStringLiteral("1"), csiPath,     consolidatedPath };
}

Start startUtility(QObject *owner)
{
    Start start;
    gAppDir = platform::ProgramFolder::path();
    const QString jar = jarPath();
    // The jar is tested before Java, so when both are missing the jar is the one reported.
    if (!QFileInfo(jar).isFile()) {
        start.result = StartResult::JarMissing;
        return start;
    }
    const QString java = javaProgram();
    if (java.isEmpty()) {
        start.result = StartResult::JavaMissing;
        return start;
    }
    const QStringList arguments
        = utilityArguments(jar, gTxtFilePath, gErrHtmlPath, gFvuVersion, gCsiFilePath, gFvuFilePath);
    start.process = platform::shell::startProgram(java, arguments, gAppDir, {}, owner, &start.error);
    start.result = start.process ? StartResult::Started : StartResult::StartFailed;
    return start;
}

QString csiDownloadProgram()
{
    return inProgramFolder(setting(CsiDownloadProgramKey, QStringLiteral("Captcha.exe")));
}

bool isValidTan(const QString &tan)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z]{4}[0-9]{5}[A-Z]$"));
    return pattern.match(tan).hasMatch();
}

std::optional<QString> csiDownloadArgument(const QString &tan, const QString &finYear, const QDate &today)
{
    static const QRegularExpression yearPattern(QStringLiteral("^([0-9]{4})-([0-9]{4})$"));
    const auto year = yearPattern.match(finYear);
    if (!isValidTan(tan) || !year.hasMatch() || !today.isValid())
        return std::nullopt;
    const int endYear = year.captured(2).toInt();
    const QDate juneEnd(endYear, 6, 30);
    // The earlier date wins. For "2023-2024", 15 May 2024 ends the argument's dates with
    // 15~05~2024, while 10 August 2024 gives 30~06~2024.
    const QDate to = today < juneEnd ? today : juneEnd;
    const QStringList pieces = { tan,
                                 QStringLiteral("01"),
                                 QStringLiteral("04"),
                                 year.captured(1),
                                 to.toString(QStringLiteral("dd")),
                                 to.toString(QStringLiteral("MM")),
                                 to.toString(QStringLiteral("yyyy")),
                                 QStringLiteral("Amendara") };
    return pieces.join(QLatin1Char('~'));
}

QString releaseNotesUrl()
{
    return pageUrl(ReleaseNotesHostKey, "/download/e-tds/key_features_fvu_3.6.doc");
}

QString challanStatusUrl()
{
    return pageUrl(ChallanStatusHostKey, "/oltas/index.html");
}

} // namespace amendara::validation
