/*
 * Binds its own widget form to SalaryScreen's Upto1213 layout, building the widgets before
 * initialise runs.
 */
#include "frmSalary.h"

#include "ui_frmSalary.h"

namespace amendara {

frmSalary::frmSalary(QWidget *parent)
    : SalaryScreen(salary::Layout::Upto1213, parent)
    , ui(std::make_unique<Ui::frmSalary>())
{
    ui->setupUi(this);
    initialise();
}

frmSalary::~frmSalary() = default;

} // namespace amendara
