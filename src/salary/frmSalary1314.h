#pragma once
// Salary Details for financial years 2013-14 to 2017-18.

#include <QDialog>

namespace amendara {

class frmSalary1314 : public QDialog
{
    Q_OBJECT
public:
    explicit frmSalary1314(QWidget *parent = nullptr);
};

} // namespace amendara
