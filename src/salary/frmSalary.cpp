#include "frmSalary.h"

namespace amendara {

frmSalary::frmSalary(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSalary"));
    setWindowTitle(QStringLiteral("Salary Details"));
}

} // namespace amendara
