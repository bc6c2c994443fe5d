#pragma once
// The window the program opens on: a notice about the file the corrections need, then a disclaimer. The
// second "Proceed" brings old statement database names up to date and opens the main window.

#include <QWidget>
#include <memory>

namespace Ui {
class frmSplash;
}

namespace amendara {

class frmSplash : public QWidget
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

private slots:
    void cmdProceed2_Click();
    void cmdProceed_Click();

private:
    std::unique_ptr<Ui::frmSplash> ui;
};

} // namespace amendara
