#pragma once
// "Correction Statement": the program's main window. It holds the identity of the loaded statement, the
// receipt numbers and file date the correction file needs, the buttons that open the correction screens and
// the change counters above them.

#include "main/loadcommand.h"
#include "main/statementkind.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class QDialog;

namespace Ui {
class frmRMain;
}

namespace amendara {

class frmRMain : public QWidget, public StatementWindow
{
    Q_OBJECT
public:
    explicit frmRMain(QWidget *parent = nullptr);
    ~frmRMain() override;

    // Values of the window shared by the counters and the create command and the payee routines; those of a
    // load (mAskBeforeReset, mFileAccepted, mFileDate, mLastSdLineNo) come with LoaderWindow.
    bool mHasCorrections = false; // a challan or deductee correction was counted since the window loaded
    QString mPayeeCode; // payee code left by the payee routines

    // The window's refresh, run when it loads and whenever the user comes back to it: after a child window
    // closes, at the end of a load and after a reset. Never tied to Qt's activation events, so a message box
    // shown by the refresh cannot start it again.
    void Activate();
    // Shows how many corrections of each kind the open statement database holds; first asks for a new
    // deductor category while the category in force is an old one ("O" or "C").
    void RefreshChangeCounters() override;
    void clearChangeCounters() override;

    // What the loader, the load command and Reset All Changes touch on the window.
    QString pathText() const override;
    void clearPath() override;
    bool downloadedFileTicked() const override;
    void setFvuVersionCaption(const QString &caption) override;
    void showIdentity(const loader::StatementIdentity &identity) override;
    void clearIdentity() override;
    bool resetVisible() const override;
    void setResetVisible(bool visible) override;
    void setBusy(bool busy) override;
    void showProgress(int maximum) override;
    void setProgress(int value, const QString &status) override;
    void hideProgress() override;
    QWidget *dialogParent() override { return this; }
    void setPathText(const QString &path) override;
    void focusPath() override;
    loader::StatementIdentity shownIdentity() const override;
    bool commandsVisible() const override;
    void setCommandsVisible(bool visible) override;
    void setHelpVisible(bool visible) override;
    void setCorrectionDate(const QDate &date) override;
    void setSalaryButtons(bool salaryEnabled, const QString &salaryCaption, bool panSalaryEnabled) override;
    void focusCreate() override;

public slots:
    void CmdOrg_Click(); // loads a consolidated statement
    void cmdDelete_Click(); // Reset All Changes
    void cmdCreate_Click(); // Create zEza File
    void cmdDeductor_Click();
    void cmdChallan_Click();
    void cmdDeductee_Click();
    void cmdPan_Click();
    void cmdPanSalary_Click();
    void cmdSalaryDetails_Click();
    void openSalaryImport(); // the salary import window, and the salary screen again after its Exit
    void chkCancel_Click();
    void cmdHelp_Click();
    void cmdBlog_Click();
    void cmdExit_Click();
    void Label5_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtFormNo_Change();
    void txtFYear_Change();
    void txtQuarter_Change();
    void cmdHelp_RightButton();
    // The kind of the statement the identity boxes show: made from the statement settings the first time a
    // rule asks after the boxes changed, so once for each statement shown.
    const StatementKind &statementKind();
    // The online version check that follows the counters in every refresh.
    void CheckVersion();

    // One instance of each screen for the run, made when first needed.
    template<typename T> T *form();
    // Modal screens block the window; the refresh follows when they close.
    void showModal(QDialog *screen);
    // Modeless screens stay usable beside the window; the refresh follows when they close.
    void showModeless(QWidget *screen);

    // A close asked for during a load closes the window once the command has ended.
    void closeIfAsked();
    // The statement database was reported damaged and has been closed: the screens close and the window shows
    // no statement (once a load running has ended).
    void closeDamagedStatement();
    void focusOnceFree(QWidget *widget);

    std::unique_ptr<Ui::frmRMain> ui;
    std::optional<StatementKind> m_kind;
    QHash<const QMetaObject *, QPointer<QWidget>> m_forms;
    bool m_closing = false;
    bool m_busy = false; // a load runs: see setBusy
    bool m_closeAfterLoad = false;
    bool m_damagedDuringLoad = false; // see closeDamagedStatement
    bool m_outOfDate = false; // the version check found a newer version: no load for the rest of the run
    QList<QPointer<QWidget>> m_blocked; // what setBusy disabled
    QPointer<QWidget> m_focusAfterBusy;
};

} // namespace amendara
