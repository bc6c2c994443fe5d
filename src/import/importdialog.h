#pragma once
// The window a running import shows: its progress and a Stop button. It is modal to the whole program, so no
// other command reaches the statement while the import runs; Stop, Esc and the close box ask the import to
// stop, and the window goes when the import has ended (stopped, refused, failed or stored).

#include "importrun.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace amendara::imports {

class ImportProgressDialog : public QDialog, public ImportProgress
{
    Q_OBJECT
public:
    explicit ImportProgressDialog(QWidget *parent, const QString &title);

    void started() override;
    void progressed(int done, int total) override;
    void finished() override;
    bool confirm(const QString &question) override;

    QPushButton *stopButton() const { return m_stop; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void askStop();

    QLabel *m_status = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_stop = nullptr;
    bool m_running = false;
};

// Runs the import while showing the window above `parent`.
ImportResult runImportShowingProgress(QWidget *parent, const QString &title, const ImportTarget &target,
                                      const ImportWork &work);

} // namespace amendara::imports
