#pragma once
// Salary Details for statements from financial year 2018-19.

#include <QDialog>

namespace amendara {

class frmSalary1819 : public QDialog
{
    Q_OBJECT
public:
    explicit frmSalary1819(QWidget *parent = nullptr);
};

} // namespace amendara
