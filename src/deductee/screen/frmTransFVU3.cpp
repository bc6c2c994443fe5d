/*
 * Builds the shared form and attaches it to the base screen configured for the newer generation.
 */
#include "frmTransFVU3.h"

#include "ui_frmTransFVU3.h"

namespace amendara {

frmTransFVU3::frmTransFVU3(QWidget *parent)
    : DeducteeScreen(deductee::Generation::Newer, parent)
    , ui(std::make_unique<Ui::frmTransFVU3>())
{
    ui->setupUi(this);
    attachForm(ui.get());
}

frmTransFVU3::~frmTransFVU3() = default;

} // namespace amendara
