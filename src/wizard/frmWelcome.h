#pragma once
// "Step 1 of 4", the start screen of the statement wizard: the correction types, the form, year and quarter
// of a 2005-06 statement, its regular and revised statement files and a workbook to verify. No screen shows
// it: the first read of its window icon (startScreenIcon) loads it hidden, which runs its Load once for the
// run. Its checks live in plain functions beside it (fvufiles.h, workbookverify.h, wizardtext.h); the form
// shows their outcome.

#include <QDialog>
#include <QIcon>
#include <memory>

namespace Ui {
class frmWelcome;
}
namespace platform::ui {
class RowListModel;
}

namespace amendara {

namespace wizard {
struct RegularSummary;
}

class frmWelcome : public QDialog
{
    Q_OBJECT
public:
    explicit frmWelcome(QWidget *parent = nullptr);
    ~frmWelcome() override;

    // The form of the run, loaded (hidden) at the first call; its Load runs then and only then.
    static frmWelcome &loaded();
    // The form of the run has been loaded.
    static bool exists();
    // Releases the form of the run (at the program's end; it never keeps the program running).
    static void release();

    // The Load event: the lists, the date-format check and the instructions. Runs once per form.
    void Form_Load();
    bool isLoaded() const { return m_loaded; }

    // Copies a row of the challan list into the challan panel's submitted boxes.
    void FillChallanFields(int row);

public slots:
    void cmdRead_Click();
    void cmdNext_Click();
    void cmdCancel_Click();
    void cmdHelp1_Click();
    void cmdSelect_Click();
    void CmdOrg_Click();
    void CmdRev_Click(int box); // 1..4
    void cmdModifyDed_Click();
    void Command6_Click();
    void Image1_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Panel { Base, Options, Challan, Deductee, Closing };
    void optionClicked(int which, bool checked); // 1..3: C1, C2, C3
    void cmbTdsCode_Click();
    void CmbFinYear_Change();
    bool chooseFile(QWidget *box, bool statementFile);
    // Reads the regular file chosen: its summary and its challan list.
    void ReadRegularFvuFile();
    // The regular file's values into the wizard's settings, as far as they were read, and its summary shown.
    void applyRegularSummary(const wizard::RegularSummary &summary);
    void verifyStatementFiles();
    void verifyWorkbook();
    void setPanelShown(Panel panel, bool shown);
    void showTopPanel();
    void hideLamps();

    std::unique_ptr<Ui::frmWelcome> ui;
    platform::ui::RowListModel *m_challans = nullptr;
    platform::ui::RowListModel *m_deductees = nullptr;
    bool m_loaded = false;
    bool m_ending = false;
    bool m_shown[5] = { true, true, false, false, false };
};

namespace wizard {
// The start screen's icon, which another window takes as its own; reading it loads the start screen hidden.
QIcon startScreenIcon();
} // namespace wizard

} // namespace amendara
