#pragma once
// "Correction Statement": the program's main window. It holds the identity of the loaded statement, the
// receipt numbers and file date the correction file needs, the buttons that open the correction screens and
// the change counters above them.

#include "ui_frmRMain.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QDialog;

namespace amendara {

class frmRMain : public QWidget, public Ui::frmRMain
{
    Q_OBJECT
public:
    explicit frmRMain(QWidget *parent = nullptr);
    ~frmRMain() override;

    // Values of the window shared by the load command, the loader, the counters and the create command.
    bool mAskBeforeReset = true; // Reset All Changes asks first (cleared around an automatic reset)
    bool mHasCorrections = false; // a challan or deductee correction was counted since the window loaded
    bool mFileAccepted = false; // the chosen consolidated file passed the loader's checks
    QString mFileDate; // creation date of the chosen file as its FH record gives it (ddmmyyyy)
    qint32 mLastSdLineNo = 0; // line number of the last salary detail record loaded
    QString mPayeeCode; // payee code left by the payee routines

    // The window's refresh, run when it loads and whenever the user comes back to it: after a child window
    // closes, at the end of a load and after a reset. Never tied to Qt's activation events, so a message box
    // shown by the refresh cannot start it again.
    void Activate();
    // Shows how many corrections of each kind the open statement database holds; first asks for a new
    // deductor category while the category in force is an old one ("O" or "C").
    void RefreshChangeCounters();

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
    // The online version check that follows the counters in every refresh.
    void CheckVersion();

    // One instance of each screen for the run, made when first needed.
    template<typename T> T *form();
    // Modal screens block the window; the refresh follows when they close.
    void showModal(QDialog *screen);
    // Modeless screens stay usable beside the window; the refresh follows when they close.
    void showModeless(QWidget *screen);

    QHash<const QMetaObject *, QPointer<QWidget>> m_forms;
    bool m_closing = false;
};

} // namespace amendara
