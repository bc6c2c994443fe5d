#include "frmPan.h"

#include "main/settings.h"

namespace amendara {

frmPan::frmPan(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPan"));
    setWindowTitle(QStringLiteral("Update PAN"));
}

void frmPan::showEvent(QShowEvent *event)
{
    // One window serves three modes; the caption follows the mode it is opened in.
    setWindowTitle(gReasonsMode ? QStringLiteral("Update reason for deduction") : QStringLiteral("Update PAN"));
    QDialog::showEvent(event);
}

} // namespace amendara
