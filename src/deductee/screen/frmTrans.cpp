#include "frmTrans.h"

namespace amendara {

frmTrans::frmTrans(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTrans"));
    setWindowTitle(QStringLiteral("Deductee Details"));
}

} // namespace amendara
