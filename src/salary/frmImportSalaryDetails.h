#pragma once
// "Import Salary Details": adds and marks deleted salary records of the open Form 24Q statement from the sheet
// "Salary_Corrected" of a workbook (see salaryimport.h). The salary screens' "Import Salary Details" opens it in
// their place; "Ex&it" brings the salary screen named in gSalaryFormName back (the window's close box does not).

#include <QDialog>
#include <memory>

namespace Ui {
class frmImportSalaryDetails;
}

namespace amendara {

class frmImportSalaryDetails : public QDialog
{
    Q_OBJECT
public:
    explicit frmImportSalaryDetails(QWidget *parent = nullptr);
    ~frmImportSalaryDetails() override;

    // The window was left by "Ex&it" (not by its close box) since it was last shown.
    bool leftByExit() const { return m_leftByExit; }

public slots:
    void btnBrowseSalary_Click();
    void btnImportSalary_Click();
    void Command1_Click(); // View Template File
    void btnImportExitSalary_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void ImportSalaryRows();

    std::unique_ptr<Ui::frmImportSalaryDetails> ui;
    bool m_leftByExit = false;
};

} // namespace amendara
