#pragma once
// "Update PAN" / "Update reason for deduction": corrects, party by party, the PAN of deductee rows, the PAN of
// employee salary records, or the reason for deduction of deductee rows. The main window chooses the mode
// through gPanForSalary and gReasonsMode before it shows the window; every showing loads the statement afresh.
//
// The parties are listed on the left, the rows of the chosen party in the grid on the right, each with its
// value as submitted and a correction cell. Modify opens the correction cells (an edit box laid over the cell,
// F3 repeats its value downwards); Save checks the grid and writes it as one change; Cancel reloads the grid.

#include "main/statementkind.h"
#include "main/statementstore.h"

#include <QDialog>
#include <QModelIndex>
#include <memory>

namespace Ui {
class frmPan;
}

namespace amendara {

namespace pan {
class PartyListModel;
class PartyGridModel;
struct SaveRefusal;
} // namespace pan

class frmPan : public QDialog
{
    Q_OBJECT
public:
    explicit frmPan(QWidget *parent = nullptr);
    ~frmPan() override;

    PartyCorrection mode() const { return mMode; }
    bool isEditing() const { return mEditing; }

    // Loads the rows of the party at `row` of the list into the grid (the list's item click).
    void lstDeductee_ItemClick(int row);
    // The grid's current cell changed or was clicked: lays the edit box over a correction cell that may be
    // edited.
    void flxDetails_EnterCell();
    void flxDetails_LeaveCell();

public slots:
    void cmdSearch_Click();
    void cmdModify_Click();
    void cmdExit_Click();
    void cmdHelp_Click();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void FillPartyList();
    void MarkChangedParties();
    void loadGrid();
    void setColumnWidths();
    void txtPan_Change();
    void txtPan_KeyDown_F3();
    // The reason left in the box's cell must pass the reason test; false (after the message, with the cell
    // emptied and the box back over it) when it does not, and false without a word while that message is up.
    bool txtPan_Validate(int row);
    void placeBox();
    void setCurrentCell(int row, int column);
    void SavePanChanges();
    // Shows why the save was refused; the refused row's correction cell becomes current where the refusal asks.
    void refuseSave(const pan::SaveRefusal &refusal);
    // The reason in the edit box as the rules read it: trimmed and in capitals.
    QString typedReason() const;
    void setEditing(bool editing);
    bool partyPanValid() const;

    std::unique_ptr<Ui::frmPan> ui;
    pan::PartyListModel *mParties = nullptr;
    pan::PartyGridModel *mGrid = nullptr;
    StatementKind mKind; // the statement shown, as it was when the screen loaded
    std::unique_ptr<StatementStore> mStore;
    PartyCorrection mMode = PartyCorrection::DeducteePan;

    bool mEditing = false; // Modify reads "&Save"
    bool mPanLocked = false; // the current row's new PAN may not be edited (valid-to-valid limit)
    bool mSelectingByCode = false; // a current cell or party set by the screen itself
    bool mRefusingReason = false; // "Not a valid reason" is up
    bool mHasParty = false; // the grid shows a party's rows
    PartyKey mParty; // the party the grid shows
    qint64 mSalaryRowId = 0; // employees: its record
    int mBoxRow = -1, mBoxColumn = -1; // the cell the edit box lies over; -1 when it is hidden
    QModelIndex mPressedOn; // the grid's current cell when the mouse was pressed on the grid
    int mGridLoads = 0; // grid loads so far: a check queued for a grid that has since been reloaded is dropped
};

} // namespace amendara
