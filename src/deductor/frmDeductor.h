#pragma once
// "Deductor Details": the deductor and responsible-person block of the statement, shown beside nothing else:
// the corrected header when the statement has one, else the submitted one. "&Modify" opens the block for
// editing, "&Save" checks it and stores it as the corrected header. Two panels carry the government details
// and the alternate contacts with the responsible person's PAN.
//
// One instance serves the whole run; every showing loads the header again and starts in view mode.

#include "deductorrules.h"

#include <QDialog>
#include <array>
#include <memory>

class QLineEdit;

namespace Ui {
class frmDeductor;
}

namespace amendara {

class frmDeductor : public QDialog
{
    Q_OBJECT
public:
    explicit frmDeductor(QWidget *parent = nullptr);
    ~frmDeductor() override;

    // True when the text holds a character outside the printable ASCII range (32..127). The row and column
    // do not change the result.
    bool ColumnInvalidHash(const QString &mname, int &mRow, int &mCol) const;

    // The responsible person's address lines (objects txtAddress_0 .. txtAddress_4).
    std::array<QLineEdit *, 5> txtAddress {};

public slots:
    void cmbStatus_Change(); // the category change (also its Click)
    void cmbMinistry_Click(); // the ministry change (also its Change)
    void cmdAdditional_Click();
    void cmdAltInfo_Click();
    void cmdHelp_Click();
    void cmdModify_Click();
    void cmdExit_Click();
    void cmdGovt_Click();
    void cmdOKAlt_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override; // Esc: Exit in view mode, Cancel in edit mode

private:
    void Form_Load();
    void FillStateLists();
    void LoadDeductor();
    bool ValidateDeductor();
    bool SaveDeductor();

    deductor::Context context() const;
    deductor::Boxes snapshot() const;
    void showBoxes(const deductor::Boxes &boxes);
    QLineEdit *box(const char *objectName) const; // a text box of the field registry
    void showFinding(const deductor::Finding &finding);
    void showPanel(QWidget *panel);
    void setEditMode(bool editing);
    bool inEditMode() const;
    void updateAdditionalButton();

    std::unique_ptr<Ui::frmDeductor> ui;
    bool mGovtCheckFailed = false;
    bool mAltCheckFailed = false;
};

} // namespace amendara
