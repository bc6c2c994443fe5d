#pragma once
// The behaviour shared by both challan screens ("Challan Details"): the challan list with its marks, the
// display of one challan beside its stored correction, the matching status, the allocation sums, the entry
// rules of the boxes, Add / Save, Modify / Cancel, Delete and Exit. A screen derives from it, builds its form
// from its own .ui and calls attachControls(); the generation decides what differs (fee, minor head, year
// switches, code lists, captions). Controls are found by object name, so a control the older form lacks (the
// fee and minor-head rows) is simply absent.
//
// One instance serves the whole run: every showing loads the statement again and starts in view mode, while
// mAddMode carries over as it always has.

#include "challanrules.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform::ui {
class DateBox;
}

namespace amendara {

class ChallanScreen : public QDialog
{
    Q_OBJECT
public:
    // The mode flags, for the main window's tests and the screen's own.
    bool addMode() const { return mAddMode; }
    bool challanMatched() const { return mChallanMatched; }

public slots:
    void lstChallan_ItemClick(QTreeWidgetItem *item);
    void lstChallan_ColumnClick(int column);
    void cmbNilChln_Change();
    void cmbNilChln_LostFocus();
    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdExit_Click();
    void cmdHelp_Click();
    void cmdImport_Click(); // the hidden "&Import" of the newer screen
    void Label7_Click();

protected:
    ChallanScreen(challan::Generation generation, QWidget *parent);
    // Finds the controls of the form built by the derived class's setupUi and connects their handlers.
    void attachControls();

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override; // the "Click here" label
    void reject() override; // Esc answers Exit in view mode and is ignored while editing
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void SetChallanColumns();
    void FillChallanSectionCodes();
    void FillChallanList();
    void MarkAddedChallans();
    void ShowChallanFields(challan::Boxes &b);
    platform::Currency AllocatedAmount(challan::Boxes &b);
    void ComputeChallanTotals();
    bool ValidateChallan();
    bool SaveChallan();
    void ClearChallanFields();

    challan::Boxes snapshot() const;
    void showBoxes(challan::Boxes b);
    void setEditing(bool editing);
    bool editing() const;
    void updateDeleteButton();
    void focusBox(const QString &name);
    QTreeWidgetItem *selectedItem() const;
    void showSelected();
    void installEntryRules();

    template<typename T> T *control(const char *name) const;

    const challan::Generation m_generation;
    challan::Layout m_layout;
    QHash<QString, QWidget *> m_boxes; // the controls of a snapshot, by object name
    bool m_showing = false; // the boxes are being written from a snapshot: their change handlers wait

    QTreeWidget *lstChallan = nullptr;
    QGroupBox *fmTotals = nullptr;
    QGroupBox *fmEdit = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdModify = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdExit = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *cmdImport = nullptr; // the newer screen's only; hidden in its design, shown by nothing
    QLabel *lblTds = nullptr;
    QLabel *lblNilChallan = nullptr;
    QLabel *lblChallanMatchingIndicatorS = nullptr;
    QComboBox *cmbNilChln = nullptr;
    QComboBox *cmbTdsCode0 = nullptr;
    QComboBox *cmbTdsCode1 = nullptr;

    bool mAddMode = false;
    bool mChallanMatched = false;
    bool mDeletable = false; // the shown challan may be deleted (offered in view mode only)
    platform::Currency mSavedCorrectedTotal;
};

} // namespace amendara
