#include "frmSalary1314.h"

namespace amendara {

frmSalary1314::frmSalary1314(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSalary1314"));
    setWindowTitle(QStringLiteral("Salary Details"));
}

} // namespace amendara
