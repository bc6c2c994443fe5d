#pragma once
// "Import": adds challans to the open statement from the sheet "Challan_Addition" of a workbook (see
// challanimport.h). The challan screen of statements from 2010-11 opens it from its hidden "&Import" button.

#include <QDialog>
#include <memory>

namespace Ui {
class frmImport;
}

namespace amendara {

class frmImport : public QDialog
{
    Q_OBJECT
public:
    explicit frmImport(QWidget *parent = nullptr);
    ~frmImport() override;

public slots:
    void btnBrowse_Click();
    void btnImport_Click();
    void btnImportExit_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Form_Load();
    void ImportChallanRows();

    std::unique_ptr<Ui::frmImport> ui;
};

} // namespace amendara
