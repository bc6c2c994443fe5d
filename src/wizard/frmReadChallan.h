#pragma once
// "Step 2 of 4 - Challan", the wizard's challan step: every row of the verified workbook's CHALLAN sheet is
// checked and stored in the wizard's working database, the rows with errors are shown with a count per kind
// of error, and the errors are written to the error listing beside the workbook. The reading runs off the
// user-interface thread on a connection of its own; the window shows how far it got and stays usable.
// Nothing in the program shows this form: a caller shows it and runs Form_Activate.

#include "platform/text.h"
#include "wizard/challanchecks.h"

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <memory>

class QThread;

namespace Ui {
class frmReadChallan;
}

namespace amendara {

namespace wizard {
class ChallanGridModel;
struct ChallanReadResult;
} // namespace wizard

class frmReadChallan : public QDialog
{
    Q_OBJECT
public:
    explicit frmReadChallan(QWidget *parent = nullptr);
    ~frmReadChallan() override;

    // The activation: prepares the working database and starts reading the sheet. Returns at once; the step
    // ends on its own (readingFinished).
    void Form_Activate();
    // The reading is under way.
    bool reading() const { return m_thread != nullptr; }
    // The grid's rows (its heading row not counted).
    int gridRows() const;

signals:
    // The step has ended: the rows were read (or an error stopped it) and the messages were shown.
    void readingFinished();

public slots:
    void cmdNext_Click();
    void cmdCancel_Click();
    void cmdHelp1_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void showProgress(qint64 rowsRead, qint64 rowsInSheet, qint64 serial, platform::Currency total);
    void finishReading(wizard::ChallanReadResult &result);
    void fitGridColumns();
    void showCounts();
    void WriteErrorSheet();
    void stopReading();

    std::unique_ptr<Ui::frmReadChallan> ui;
    wizard::ChallanGridModel *m_grid = nullptr;
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic_bool> m_stop;
    QList<wizard::ErrorRow> m_errors; // the hidden error grid: what the error listing holds
    qint64 m_readSerial = 0;
    wizard::ErrorCounts m_counts {};
    bool m_ending = false;
};

} // namespace amendara
