#include "frmSalary1819.h"

namespace amendara {

frmSalary1819::frmSalary1819(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSalary1819"));
    setWindowTitle(QStringLiteral("Salary Details"));
}

} // namespace amendara
