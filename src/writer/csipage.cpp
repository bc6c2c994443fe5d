/*
 * Fills a template from the program folder with one statement's values, writes the result beside
 * it and shows that page in a browser pane. The build works on the disk alone and knows nothing of
 * the pane: the two share only the fixed page name, so the pane shows a new build after its next
 * refresh. Earlier CSI files are deleted before the template is judged, so a build can report an
 * error and still have removed files.
 */
#include "writer/csipage.h"

#include "platform/privatefiles.h"
#include "platform/programfolder.h"
#include "writer/placeholders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace amendara {

namespace {
const QString PageName = QStringLiteral("CsiDownload.htm");
const QString TemplateName = QStringLiteral("Temp_CsiDownload.htm");

// Canonical paths resolve links and "..", and are empty for a path that does not exist, which
// counts as outside. The added slash keeps a sibling out: "/a/prog2" is not inside "/a/prog", nor
// is the root inside itself.
bool isInside(const QString &folder, const QString &root)
{
    const QString f = QFileInfo(folder).canonicalFilePath();
    const QString r = QFileInfo(root).canonicalFilePath();
    return !f.isEmpty() && !r.isEmpty() && f.startsWith(r + QLatin1Char('/'));
}

// Expects the TAN as ten upper-case characters, since file names are upper-cased before they are
// compared with it.
QStringList deleteEarlierCsiFiles(const QString &revisedFolder, const QString &tan)
{
    QStringList deleted;
    if (tan.isEmpty() || !isInside(revisedFolder, platform::ProgramFolder::path()))
        return deleted;
    const QDir dir(revisedFolder);
    const auto entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QFileInfo &info : entries) {
        const QString base = info.completeBaseName();
        // Something must follow the TAN in the name: "ABCD12345E01.csi" qualifies,
        // "ABCD12345E.csi" stays.
        if (!info.isFile() || info.isSymLink() || base.size() <= 10 || info.suffix().toUpper() != QLatin1String("CSI")
            || base.left(10).toUpper() != tan)
            continue;
        if (QFile::remove(info.absoluteFilePath()))
            deleted.append(info.fileName());
    }
    return deleted;
}
} // namespace

QString htmlEscape(const QString &text)
{
    // The apostrophe comes last, or the "&" of its entity would itself be escaped.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

ucDownloadCSI::ucDownloadCSI(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ucDownloadCSI"));
    WebBrowser = new QTextBrowser(this);
    WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    // A clicked link must not replace the page in the pane.
    WebBrowser->setOpenLinks(false);
    WebBrowser->setOpenExternalLinks(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(WebBrowser);
    Refresh();
}

QString ucDownloadCSI::pageLocation()
{
    QString folder = platform::ProgramFolder::path();
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QLatin1Char('/') + PageName;
}

void ucDownloadCSI::Refresh()
{
    const QString page = pageLocation();
    if (QFileInfo(page).isFile()) {
        const QUrl url = QUrl::fromLocalFile(page);
        // Setting a source that is already current does not read the file again, so the same URL
        // needs a reload.
        if (WebBrowser->source() == url)
            WebBrowser->reload(); // the file may have been rewritten since
        else
            WebBrowser->setSource(url);
    } else {
        WebBrowser->clear();
    }
}

CsiPageBuild buildCsiDownloadPage(const QString &revisedFolder, const QString &tan, const QString &finYear,
                                  const QDate &today)
{
    CsiPageBuild build;
    QByteArray templ;
    QFile file(platform::ProgramFolder::file(TemplateName));
    if (file.open(QIODevice::ReadOnly))
        templ = file.readAll();
    file.close();

    build.deleted = deleteEarlierCsiFiles(revisedFolder, tan);

    // A template that could not be opened also ends here, as its bytes stayed empty.
    if (templ.trimmed().isEmpty()) {
        build.error = QStringLiteral("The page template %1 is missing or empty.").arg(TemplateName);
        return build;
    }
    // With "2023-24" and 5 June 2024 the period runs from 01 04 2023 to 05 06 2024.
    const QString firstYear = finYear.left(4);
    const QString dd = today.toString(QStringLiteral("dd"));
    const QString mm = today.toString(QStringLiteral("MM"));
    const QString yy = today.toString(QStringLiteral("yyyy"));
    const QList<std::pair<const char *, QString>> values = {
        { "TAN_OF_DEDUCTOR", tan },
        { "T_FROM_DT_DD", QStringLiteral("01") },
        { "T_FROM_DT_MM", QStringLiteral("04") },
        { "T_FROM_DT_YY", firstYear },
        { "T_TO_DT_DD", dd },
        { "T_TO_DT_MM", mm },
        { "T_TO_DT_YY", yy },
        { "H_FROM_DT_DD", QStringLiteral("01") },
        { "H_FROM_DT_MM", QStringLiteral("04") },
        { "H_FROM_DT_YY", firstYear },
        { "H_TO_DT_DD", dd },
        { "H_TO_DT_MM", mm },
        { "H_TO_DT_YY", yy },
    };
    QList<Placeholder> placeholders;
    for (const auto &[name, value] : values)
        placeholders.append({ QLatin1String(name), htmlEscape(value) });
    // Latin-1 maps each byte to one character and back, so the template's own bytes outside the
    // placeholders survive unchanged.
    const QString page = substitutePlaceholders(QString::fromLatin1(templ), placeholders, {});

    if (!platform::writePrivateFile(platform::ProgramFolder::file(PageName), page.toLatin1(), &build.error))
        return build;
    build.written = true;
    return build;
}

} // namespace amendara
