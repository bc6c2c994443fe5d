#pragma once
// "Deductee Details" for statements of financial year 2009-10 and earlier: for now an empty window of that
// title, which the main window shows for those statements. It becomes the older configuration of the
// deductee screens (DeducteeScreen) when that is built.

#include <QDialog>

namespace amendara {

class frmTrans : public QDialog
{
    Q_OBJECT
public:
    explicit frmTrans(QWidget *parent = nullptr);
};

} // namespace amendara
