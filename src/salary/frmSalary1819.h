#pragma once
// Salary Details for statements from financial year 2018-19.

#include "salaryscreen.h"

#include <memory>

namespace Ui {
class frmSalary1819;
}

namespace amendara {

class frmSalary1819 : public SalaryScreen
{
    Q_OBJECT
public:
    explicit frmSalary1819(QWidget *parent = nullptr);
    ~frmSalary1819() override;

private:
    std::unique_ptr<Ui::frmSalary1819> ui;
};

} // namespace amendara
