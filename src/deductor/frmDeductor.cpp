#include "frmDeductor.h"

namespace amendara {

frmDeductor::frmDeductor(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDeductor"));
    setWindowTitle(QStringLiteral("Deductor Details"));
}

} // namespace amendara
