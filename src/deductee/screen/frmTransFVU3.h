#pragma once
// "Deductee Details " for statements of financial year 2010-11 and later. The behaviour is the deductee
// screens' shared one (DeducteeScreen) in its newer configuration; this class owns the form.

#include "deducteescreen.h"

#include <memory>

namespace Ui {
class frmTransFVU3;
}

namespace amendara {

class frmTransFVU3 : public DeducteeScreen
{
    Q_OBJECT
public:
    explicit frmTransFVU3(QWidget *parent = nullptr);
    ~frmTransFVU3() override;

private:
    std::unique_ptr<Ui::frmTransFVU3> ui;
};

} // namespace amendara
