/*
 * Binds its own widget form to SalaryScreen's From1314 layout, building the widgets before
 * initialise is called.
 */
#include "frmSalary1314.h"

#include "ui_frmSalary1314.h"

namespace amendara {

frmSalary1314::frmSalary1314(QWidget *parent)
    : SalaryScreen(salary::Layout::From1314, parent)
    , ui(std::make_unique<Ui::frmSalary1314>())
{
    ui->setupUi(this);
    initialise();
}

frmSalary1314::~frmSalary1314() = default;

} // namespace amendara
