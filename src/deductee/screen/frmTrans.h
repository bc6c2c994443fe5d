#pragma once
// "Deductee Details" for statements of financial year 2009-10 and earlier. The behaviour is the deductee
// screens' shared one (DeducteeScreen) in its older configuration: a challan is listed whole, the older code
// lists and record check apply. The form is the newer screen's form with the older look: its own caption and
// help panel, without the page selector and the reason-code help.
//
// Its own: a workbook import that adds deductees to the listed challan, offered by no visible control. A
// right click on "&Add" asks for an access code (a setting of the program); the code shows "Read From Excel",
// which opens the frame where the workbook is chosen.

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

    // The setting that holds the access code (its shipped value is in the shipped amendara.conf).
    static const QString &accessCodeSetting();

public slots:
    // A mouse button pressed on "&Add": the right one asks for the access code.
    void cmdAdd_MouseDown(Qt::MouseButton button);
    // The access code typed (its surrounding blanks dropped) shows "Read From Excel"; another is refused.
    void cmdPassOK_Click();
    // "&Ok" of the workbook frame: the import into the listed challan, which closes the screen when it completes.
    void cmdOK_Click() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<Ui::frmTransFVU3> ui;
};

} // namespace amendara
