#include "frmSplash.h"

#include "frmRMain.h"
#include "main/routines.h"
#include "renameolddata.h"
#include "ui_frmSplash.h"

namespace amendara {

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::frmSplash>())
{
    ui->setupUi(this);
    // A sizable window without a maximise button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui->fmLogo->setVisible(true);
    ui->fraDisclaimer->setVisible(false);
    connect(ui->cmdProceed2, &QPushButton::clicked, this, &frmSplash::cmdProceed2_Click);
    connect(ui->cmdProceed, &QPushButton::clicked, this, &frmSplash::cmdProceed_Click);
    CenterForm(this);
}

frmSplash::~frmSplash() = default;

void frmSplash::cmdProceed2_Click()
{
    ui->fraDisclaimer->setVisible(true);
    ui->fmLogo->setVisible(false);
}

void frmSplash::cmdProceed_Click()
{
    // The renaming serves the event loop between files: a second press must not start it again.
    ui->cmdProceed->setEnabled(false);
    RenameOldDataFiles();
    auto *main = new frmRMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    main->show();
    main->Activate();
    close();
}

} // namespace amendara
