#pragma once
// "Update PAN": corrects deductee or employee PANs, or, in reasons mode, the reasons for deduction. The main
// window chooses the mode through gReasonsMode and gPanForSalary before it shows the window.

#include <QDialog>

namespace amendara {

class frmPan : public QDialog
{
    Q_OBJECT
public:
    explicit frmPan(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace amendara
