#include "frmChallanDetails.h"

namespace amendara {

frmChallanDetails::frmChallanDetails(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChallanDetails"));
    setWindowTitle(QStringLiteral("Challan Details"));
}

} // namespace amendara
