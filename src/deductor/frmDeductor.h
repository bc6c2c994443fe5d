#pragma once
// Deductor Details: the deductor and responsible-person block of the statement.

#include <QDialog>

namespace amendara {

class frmDeductor : public QDialog
{
    Q_OBJECT
public:
    explicit frmDeductor(QWidget *parent = nullptr);
};

} // namespace amendara
