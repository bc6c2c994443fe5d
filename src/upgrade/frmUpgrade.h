#pragma once
// The upgrade wizard: the one window of the program Upgrade. It reads which product the package beside it is
// for, lets the user accept the terms, finds the installed product's folder (by the folder dialog or by a
// search below a chosen root) and copies the package into it.
//
// The wizard panel (product picture, the package's details, and the step at hand: the choice of browsing or
// searching, the search, or the final step) is shown over the background picture from the start.

#include "clsUpgrade.h"
#include "upgraderules.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QListWidgetItem;
class QThread;

namespace Ui {
class frmUpgrade;
}

namespace upgrade {

// Where the program finds its package and its marker file, and what the search offers.
struct UpgradeEnvironment
{
    QString packageFolder; // the folder holding the upgrade program, its package and detail.txt
    QString configFolder; // the user's config folder, which holds the marker file
    QStringList searchRoots; // roots offered for the folder dialog and the search
    QString currentRoot; // the root selected at start
    QString webHost; // the maker's web site, for the links

    // The running program's: its own folder, the user's config folder, the mounted volumes and the home
    // folder, and the web host setting.
    static UpgradeEnvironment fromSystem();
};

class frmUpgrade : public QWidget
{
    Q_OBJECT
public:
    explicit frmUpgrade(UpgradeEnvironment environment, QWidget *parent = nullptr);
    ~frmUpgrade() override;

    // Ending the program: by default the window closes and the application leaves its event loop with `code`.
    // Tests put their own handler here.
    void setEndHandler(std::function<void(int code)> handler);
    bool ended() const { return m_ended; }

    // The start-up. Returns false when it ended the program.
    bool Form_Load();

    // Extracts with the window's unzip wrapper into the package's Temp folder (nothing calls it).
    void Unzipping();
    QString TempFolderPath() const;

    // The marker file that names the product's folder.
    QString markerPath() const;
    // Names the product folder while a copy into it is under way, so that a copy cut short is found at start.
    QString pendingPath() const;

    // State, for the steps that follow and for tests.
    QString productCode() const { return mProductCode; }
    QString productExe() const { return mProductExe; }
    QString productPath() const { return gProductPath; }
    bool pathKnown() const { return mPathKnown; }
    bool searching() const { return m_searchThread != nullptr; }
    clsUpgrade *unzip() const { return gUnzip.get(); }

    // Reports an error by its number; returns false when the program ended.
    bool ShowUpgradeError(const UpgradeError &error);

signals:
    void searchFinished();

public slots:
    void chkAgree_Click();
    void cmdStepOne_Click();
    void cmdFinish_Click();
    void cmdCancel_Click();
    void cmdExit_Click();
    void cmdNext_Click();
    void cmdStop_Click();
    void cmdChangePath_Click();
    void lstFolder_Click(QListWidgetItem *item);
    void lblEula_Click();
    void lblZentiq_Click();
    void lblOrsolin_Click();
    void lblLocalDealer_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool ValidateProductFolder();
    QString BrowseForFolder(const QString &title);
    bool ReadProductLocation();
    void CopyUpgradeFiles();
    void searchDone();
    void lstFolder_ItemChanged(QListWidgetItem *item);

    platform::ui::MsgResult message(const QString &text, platform::ui::MsgButtons buttons = platform::ui::OkOnly,
                                    platform::ui::MsgIcon icon = platform::ui::NoIcon);
    void endProgram(int code);
    void showLeft(QWidget *frame); // fmOptions or fmFinal in front, the panel shown
    void showRight(QWidget *frame); // txtVersion or fmSearch in front, the panel shown
    void showSearch();
    void showFinalPath(const QString &path);
    void fitStrip();
    void stopSearch();

    std::unique_ptr<Ui::frmUpgrade> ui;
    UpgradeEnvironment m_env;
    std::function<void(int)> m_end;
    bool m_ended = false;

    QString mProductCode;
    QString mProductExe;
    QString mChosenFolder;
    bool mPathKnown = false;
    QString mSystemFolder;
    QString gProductPath;
    std::unique_ptr<clsUpgrade> gUnzip;

    struct SearchControl;
    std::shared_ptr<SearchControl> m_search;
    QThread *m_searchThread = nullptr;
    bool m_updatingTicks = false;
};

} // namespace upgrade
