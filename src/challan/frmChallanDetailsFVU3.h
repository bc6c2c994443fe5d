#pragma once
// Challan Details for statements of financial year 2010-11 and later.

#include <QDialog>

namespace amendara {

class frmChallanDetailsFVU3 : public QDialog
{
    Q_OBJECT
public:
    explicit frmChallanDetailsFVU3(QWidget *parent = nullptr);
};

} // namespace amendara
