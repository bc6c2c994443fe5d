#pragma once
// The window the program opens on: a notice about the file the corrections need, then a disclaimer. The
// second "Proceed" brings old statement database names up to date and opens the main window.

#include "ui_frmSplash.h"

#include <QWidget>

namespace amendara {

class frmSplash : public QWidget, public Ui::frmSplash
{
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

private slots:
    void cmdProceed2_Click();
    void cmdProceed_Click();
};

} // namespace amendara
