#pragma once
// "Challan Details" for statements of financial year 2009-10 and earlier. The behaviour is the challan screens'
// shared one (ChallanScreen) in its older configuration; the form is the newer screen's form without the fee and
// minor-head rows, with the older captions.

#include "challanscreen.h"

#include <memory>

namespace Ui {
class frmChallanDetailsFVU3;
}

namespace amendara {

class frmChallanDetails : public ChallanScreen
{
    Q_OBJECT
public:
    explicit frmChallanDetails(QWidget *parent = nullptr);
    ~frmChallanDetails() override;

private:
    std::unique_ptr<Ui::frmChallanDetailsFVU3> ui;
};

} // namespace amendara
