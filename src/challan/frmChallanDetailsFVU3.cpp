/*
 * Supplies the newer form to the shared challan screen.
 */
#include "frmChallanDetailsFVU3.h"

#include "ui_frmChallanDetailsFVU3.h"

namespace amendara {

frmChallanDetailsFVU3::frmChallanDetailsFVU3(QWidget *parent)
    : ChallanScreen(challan::Generation::Newer, parent)
    , ui(std::make_unique<Ui::frmChallanDetailsFVU3>())
{
    ui->setupUi(this);
    // Runs after setupUi, because the controls are found by name.
    attachControls();
}

frmChallanDetailsFVU3::~frmChallanDetailsFVU3() = default;

} // namespace amendara
