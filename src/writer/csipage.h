#pragma once
// The CSI download page: a local page "CsiDownload.htm" in the program folder, built from the template
// "Temp_CsiDownload.htm" and shown in a plain text browser (no scripts, no network).

#include <QDate>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTextBrowser;

namespace amendara {

// The pane that shows the page; it navigates once when it is created.
class ucDownloadCSI : public QWidget
{
    Q_OBJECT
public:
    explicit ucDownloadCSI(QWidget *parent = nullptr);
    // The program folder's "CsiDownload.htm".
    static QString pageLocation();
    // Shows the page again as it now stands (nothing when it does not exist).
    void Refresh();
    QTextBrowser *WebBrowser = nullptr;
};

struct CsiPageBuild
{
    bool written = false;
    QStringList deleted; // earlier CSI files of the statement removed from the output folder
    QString error; // why the page was not written
};

// Fills the template's placeholders (TAN, and the period from 1 April of the financial year's first year to
// `today`, HTML-escaped) into the page, and deletes the statement's earlier CSI files ("<TAN>….csi", regular
// files directly in `revisedFolder`, which must lie inside the program folder). A missing or empty template
// writes no page.
CsiPageBuild buildCsiDownloadPage(const QString &revisedFolder, const QString &tan, const QString &finYear,
                                  const QDate &today);

QString htmlEscape(const QString &text);

} // namespace amendara
