#include "frmTrans.h"

#include "ui_frmTransFVU3.h"

namespace amendara {

frmTrans::frmTrans(QWidget *parent)
    : DeducteeScreen(deductee::Generation::Older, parent)
    , ui(std::make_unique<Ui::frmTransFVU3>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmTrans"));
    setWindowTitle(QStringLiteral("Deductee Details"));
    ui->fmHelp->setStyleSheet(QStringLiteral("QFrame#fmHelp { background-color: rgb(128, 255, 255); }"));
    ui->cmdReadExcel->setText(QStringLiteral("Read From Excel"));
    // The older form has no reason-code help.
    ui->cmdValid69Help->hide();
    attachForm(ui.get());
}

frmTrans::~frmTrans() = default;

} // namespace amendara
