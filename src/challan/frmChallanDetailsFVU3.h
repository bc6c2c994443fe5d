#pragma once
// "Challan Details" for statements of financial year 2010-11 and later: the challan list with matching status,
// each challan as submitted beside its correction, and adding, correcting and deleting challans. The
// behaviour is the challan screens' shared one (ChallanScreen) in its newer configuration; this class owns
// the form.

#include "challanscreen.h"

#include <memory>

namespace Ui {
class frmChallanDetailsFVU3;
}

namespace amendara {

class frmChallanDetailsFVU3 : public ChallanScreen
{
    Q_OBJECT
public:
    explicit frmChallanDetailsFVU3(QWidget *parent = nullptr);
    ~frmChallanDetailsFVU3() override;

private:
    std::unique_ptr<Ui::frmChallanDetailsFVU3> ui;
};

} // namespace amendara
