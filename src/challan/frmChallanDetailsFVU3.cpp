#include "frmChallanDetailsFVU3.h"

namespace amendara {

frmChallanDetailsFVU3::frmChallanDetailsFVU3(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChallanDetailsFVU3"));
    setWindowTitle(QStringLiteral("Challan Details"));
}

} // namespace amendara
