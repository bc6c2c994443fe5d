#pragma once
// Deductee Details for statements of financial year 2010-11 and later.

#include <QDialog>

namespace amendara {

class frmTransFVU3 : public QDialog
{
    Q_OBJECT
public:
    explicit frmTransFVU3(QWidget *parent = nullptr);
};

} // namespace amendara
