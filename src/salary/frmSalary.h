#pragma once
// Salary Details for statements up to financial year 2012-13.

#include "salaryscreen.h"

#include <memory>

namespace Ui {
class frmSalary;
}

namespace amendara {

class frmSalary : public SalaryScreen
{
    Q_OBJECT
public:
    explicit frmSalary(QWidget *parent = nullptr);
    ~frmSalary() override;

private:
    std::unique_ptr<Ui::frmSalary> ui;
};

} // namespace amendara
