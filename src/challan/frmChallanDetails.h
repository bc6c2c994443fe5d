#pragma once
// Challan Details for statements of financial year 2009-10 and earlier.

#include <QDialog>

namespace amendara {

class frmChallanDetails : public QDialog
{
    Q_OBJECT
public:
    explicit frmChallanDetails(QWidget *parent = nullptr);
};

} // namespace amendara
