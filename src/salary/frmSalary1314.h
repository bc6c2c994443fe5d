#pragma once
// Salary Details for financial years 2013-14 to 2017-18.

#include "salaryscreen.h"

#include <memory>

namespace Ui {
class frmSalary1314;
}

namespace amendara {

class frmSalary1314 : public SalaryScreen
{
    Q_OBJECT
public:
    explicit frmSalary1314(QWidget *parent = nullptr);
    ~frmSalary1314() override;

private:
    std::unique_ptr<Ui::frmSalary1314> ui;
};

} // namespace amendara
