#pragma once
// "Deductee Details" for statements of financial year 2009-10 and earlier. The behaviour is the deductee
// screens' shared one (DeducteeScreen) in its older configuration: a challan is listed whole, the older code
// lists and record check apply. The form is the newer screen's form with the older look: its own caption and
// help panel, without the page selector and the reason-code help.

#include "deducteescreen.h"

#include <memory>

namespace Ui {
class frmTransFVU3;
}

namespace amendara {

class frmTrans : public DeducteeScreen
{
    Q_OBJECT
public:
    explicit frmTrans(QWidget *parent = nullptr);
    ~frmTrans() override;

private:
    std::unique_ptr<Ui::frmTransFVU3> ui;
};

} // namespace amendara
