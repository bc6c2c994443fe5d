#pragma once
// Salary Details for statements up to financial year 2012-13.

#include <QDialog>

namespace amendara {

class frmSalary : public QDialog
{
    Q_OBJECT
public:
    explicit frmSalary(QWidget *parent = nullptr);
};

} // namespace amendara
