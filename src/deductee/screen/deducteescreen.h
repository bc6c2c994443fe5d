#pragma once
// The behaviour of the deductee screens ("Deductee Details "): the challans of the statement on the left,
// under them the deductees of the chosen challan (in pages of pageSize() rows for a large challan), the
// challan's totals and the commands; on the right the edit frame with each deductee field as submitted beside
// its correction. Every change goes through the deductee edit service. A screen derives from it with its
// generation, builds its form from the .ui and calls attachForm(); what differs by generation is a row of
// traits.
//
// One instance serves the whole run; every showing loads the statement afresh from the statement settings
// and gDb. The lists are views over models: a challan's deductees are never read one query per row, and
// every list row carries its Tran row's DocNo.

#include "import/importrun.h"
#include "main/statementkind.h"
#include "main/statementstore.h"
#include "platform/text.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QSortFilterProxyModel;

namespace Ui {
class frmTransFVU3;
}

namespace platform::ui {
class RowListModel;
}

namespace amendara {

class PageModel;

namespace deductee {
struct ReferenceList;
enum class AdditionalDetails;

// The generations of the deductee screen: statements up to 2009-10, and from 2010-11.
enum class Generation { Older, Newer };
struct ScreenTraits
{
    const char *helpPage; // in the program folder's help/
    // A challan of more rows than a page holds is listed a page at a time (with the page selector); else it is
    // listed whole.
    bool pagedList;
    // "Import From Excel" shows when the marker file ImpCorrection.txt is in the program folder.
    bool readExcelByMarker;
    // The code lists of the edit frame: corrected deductee codes, submitted and corrected reasons.
    QStringList (*correctedCodes)(const StatementKind &kind);
    QStringList (*submittedRemarks)(const StatementKind &kind);
    QStringList (*correctedRemarks)(const StatementKind &kind);
    // Told when a submitted deductee is marked deleted instead of leaving the statement.
    const char *deleteNotice;
    // Told when the amount paid box is left holding more than two decimals.
    const char *paidDecimalsMessage;
};
const ScreenTraits &screenTraits(Generation generation);
} // namespace deductee

class DeducteeScreen : public QDialog
{
    Q_OBJECT
public:
    ~DeducteeScreen() override;

    // Lists the deductees of the challan at `row` of the challan list (a row of the list as shown, after any
    // sorting) from its first page: the click of a challan, and the refresh after a change of its rows.
    void lstChallan_ItemClick(int row);

    // A value of row `row` of the deductee list (as shown, after any sorting) at its numbered position: 0 is
    // the row's DDSrNo, 1 to 31 the submitted values of its Tran row (deducteerow.h); the empty text for a
    // position the statement's rows do not carry.
    QString deducteeValue(int row, int position) const;
    // The DocNo of that row's Tran row.
    QString deducteeDocNo(int row) const;

    // Shows the selected deductee of the listed challan: its submitted values from its list row beside its
    // correction, the state of Add, Modify and Delete, the additional details it is offered, and the Total Tax
    // Deposited in force, kept for the challan balance check of a save.
    void lstDeductee_ItemClick();
    // The challan's totals: deposited, used by its deductees as corrected so far, and the TIN system's figures.
    void ShowChallanBalance();
    // Lists the challan again with the deductee last added shown: its only row, else the row of serial
    // newDDSrNo(); the screen browsing. Nothing in the program calls it.
    void lstDeducteeRefresh();

    // The two-sheet workbook import (deductee/edit/twosheetimport.h) of the workbook named in the frame "Import
    // From Excel", its additions going to the challan listed. Nothing in the program starts it. A completed
    // import says "Process Completed" and closes the screen; a refused one says why and leaves the screen open,
    // a workbook refused as a whole with its path emptied.
    void ImportModificationSheets();

    // The edit values a save and its record check share.
    int addMode() const { return mAddMode; } // -1 while a deductee is added, 0 otherwise
    qint64 newDDSrNo() const { return mNewDDSrNo; } // the serial of the deductee being added
    platform::Currency prevTaxDeposited() const { return mPrevTaxDeposited; }

public slots:
    void Combo1_Click(); // another page of the listed challan
    void lstChallan_ColumnClick(int column);
    void lstDeductee_ColumnClick(int column);
    void cmdExit_Click();
    void cmdHelp_Click();
    void cmdValid69Help_Click();
    void cmdValid69OK_Click();
    void cmdReadExcel_Click();
    // The frame "Import From Excel" opens: the workbook's path, "...." to choose it, "&Ok" to import it and
    // "&Cancel" to close the frame.
    void cmdBrowse_Click();
    virtual void cmdOK_Click();
    void cmdCancel_Click();
    // "Export for Modify" (hidden; nothing shows it): the submitted rows of the selected challan into a new
    // workbook where the user chooses, then opened.
    void cmdExport_Click();

    // The rows that follow the section codes shown, the caption and additional details of a corrected reason,
    // the codes of a chosen nature of remittance and country, and the additional-details frame.
    void cmbTdsCode_Click();
    void cmbRSpl_Change();
    void cmbrNatureOfRemit_Change();
    void cmbrCountryOfRemit_Change();
    void cmdAdditionalDetails_Click();
    void cmdAdditionalOK_Click();

    // The edit cycle: Add (Save while editing), Modify (Cancel while editing), Delete or UnDelete.
    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdDelete_Click();

protected:
    DeducteeScreen(deductee::Generation generation, QWidget *parent);
    // Connects the handlers to the controls of the form the derived class built with its setupUi.
    void attachForm(Ui::frmTransFVU3 *form);
    // The statement shown and the challan whose deductees are listed (its Period; empty for none).
    const StatementKind &statementKind() const { return mKind; }
    const QString &listedChallan() const { return mChallanSerial; }
    const deductee::ScreenTraits &traits() const { return mTraits; }
    // Runs the import `work` makes for the workbook named in the frame "Import From Excel", its progress shown;
    // nothing, after asking for one, when no workbook is named.
    std::optional<imports::ImportResult>
    importChosenWorkbook(const std::function<imports::ImportWork(const QString &)> &work);

    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Esc closes the screen while it browses; what is being added or modified is left by Cancel or Exit.
    void reject() override;

private:
    void Form_Load();
    void applyDesignState();
    void hideSectionRows();
    void FillSectionCodes();
    void FillCodeCombos();
    void FillNatureOfRemittance();
    void FillCountryOfRemittance();
    void SetChallanColumns();
    void FillChallanList();
    void SetDeducteeColumns();
    void makeDeducteeModel();

    // Lists `rows` rows of challan mChallanSerial from `start`, then shows the first and the challan's totals.
    void listDeductees(const DeducteeKey &start, int rows);
    void clearEditFrame();
    void lstDeducteeMarkModes();
    void showSubmitted(int row, const CorrectionRecord &record);
    void showCorrection(const CorrectionRecord &record);
    void showAdditionalDetails(bool addedRow, int row);
    void applySectionRows(bool emptyHidden);
    void setAdditionalLayout(deductee::AdditionalDetails layout);
    void installEntryRules();
    void correctedTaxChanged();
    void txtRPan_LostFocus();
    void openLiableChallan();
    void txtRLiableToTDS_Change();
    QWidget *box(const char *name) const;

    void addDeductee();
    void modifyDeductee();
    void saveDeductee();
    void cancelEdit();
    void setEditing(bool editing);
    void ClearDeducteeFields();
    void openCorrectionColumn();
    bool SaveDeductee();
    CorrectionRecord keptOnDelete() const;
    void deleteDeductee(int row);
    void undeleteDeductee(int row);
    void refreshChallan(std::optional<qint64> rowId);
    void setCurrentChallanRow(int row);
    void setCurrentDeducteeRow(int row);

    const deductee::ScreenTraits &mTraits;
    Ui::frmTransFVU3 *ui = nullptr; // the derived form's
    platform::ui::RowListModel *mChallanModel = nullptr;
    QSortFilterProxyModel *mChallanView = nullptr;
    std::unique_ptr<deductee::ReferenceList> mNatures;
    std::unique_ptr<deductee::ReferenceList> mCountries;
    StatementKind mKind; // the statement shown, as it was when the screen loaded
    std::unique_ptr<StatementStore> mStore;
    PageModel *mDeducteeModel = nullptr;
    QStringList mRowColumns; // the Tran column of each position from 1
    QList<DeducteeKey> mPageStarts; // the first key of each page of the listed challan

    bool mLoadingChallan = false; // a challan is being listed: the page selector's click does nothing
    bool mSelectingByCode = false; // a list selection made by the screen itself, not by the user
    QString mChallanSerial; // Period of the challan whose deductees are listed
    qint64 mRowCount = 0; // rows listed
    platform::Currency mPrevTaxDeposited; // Total Tax Deposited of the deductee shown, before any editing
    int mAddMode = 0; // -1 while a deductee is being added
    qint64 mNewDDSrNo = 0; // the serial a deductee being added will get
    QString mNatureTag; // code of the chosen corrected nature of remittance
    QString mCountryTag; // code of the chosen corrected country
    bool mNilChallan = false; // the listed challan is a nil challan: its amounts are not corrected
    QString mNilRateSections;
    QString mCertNoSections;
};

} // namespace amendara
