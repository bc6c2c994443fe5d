#include "frmSplash.h"

#include "frmRMain.h"
#include "main/routines.h"
#include "renameolddata.h"

namespace amendara {

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent)
{
    setupUi(this);
    // A sizable window without a maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    fmLogo->setVisible(true);
    fraDisclaimer->setVisible(false);
    connect(cmdProceed2, &QPushButton::clicked, this, &frmSplash::cmdProceed2_Click);
    connect(cmdProceed, &QPushButton::clicked, this, &frmSplash::cmdProceed_Click);
    CenterForm(this);
}

void frmSplash::cmdProceed2_Click()
{
    fraDisclaimer->setVisible(true);
    fmLogo->setVisible(false);
}

void frmSplash::cmdProceed_Click()
{
    // The renaming serves the event loop between files: a second press must not start it again.
    cmdProceed->setEnabled(false);
    RenameOldDataFiles();
    auto *main = new frmRMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    main->Activate();
    close();
}

} // namespace amendara
