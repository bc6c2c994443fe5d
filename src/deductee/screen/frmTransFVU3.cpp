#include "frmTransFVU3.h"

namespace amendara {

frmTransFVU3::frmTransFVU3(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTransFVU3"));
    setWindowTitle(QStringLiteral("Deductee Details "));
}

} // namespace amendara
