#pragma once
// Deductee Details for statements of financial year 2009-10 and earlier.

#include <QDialog>

namespace amendara {

class frmTrans : public QDialog
{
    Q_OBJECT
public:
    explicit frmTrans(QWidget *parent = nullptr);
};

} // namespace amendara
