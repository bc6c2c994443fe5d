/*
 * Binds its own widget form to SalaryScreen's From1819 layout, building the widgets before
 * initialise is called.
 */
#include "frmSalary1819.h"

#include "ui_frmSalary1819.h"

namespace amendara {

frmSalary1819::frmSalary1819(QWidget *parent)
    : SalaryScreen(salary::Layout::From1819, parent)
    , ui(std::make_unique<Ui::frmSalary1819>())
{
    ui->setupUi(this);
    initialise();
}

frmSalary1819::~frmSalary1819() = default;

} // namespace amendara
