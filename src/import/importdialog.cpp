/*
 * A modal window that turns the callbacks of a running import into a bar, a status line and a Stop
 * button. runImportShowingProgress hands it to runImport, which calls started, then progressed and
 * perhaps confirm, then finished. m_running is true between started and finished, and in that time
 * closing the window only asks for a stop. The disabled Stop button doubles as the record that a
 * stop was asked.
 */
#include "importdialog.h"

#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace amendara::imports {

ImportProgressDialog::ImportProgressDialog(QWidget *parent, const QString &title)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportProgressDialog"));
    setWindowTitle(title);
    setWindowModality(Qt::ApplicationModal);
    m_status = new QLabel(QStringLiteral("Reading the workbook..."), this);
    m_status->setObjectName(QStringLiteral("lblImportStatus"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("pbImport"));
    // An empty range shows a busy bar until the first progress call brings a total.
    m_bar->setRange(0, 0);
    m_stop = new QPushButton(QStringLiteral("&Stop"), this);
    m_stop->setObjectName(QStringLiteral("cmdStopImport"));
    connect(m_stop, &QPushButton::clicked, this, &ImportProgressDialog::askStop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_stop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    setMinimumWidth(m_status->fontMetrics().horizontalAdvance(QStringLiteral("Importing row 1048576 of 1048576")) * 3
                    / 2);
}

void ImportProgressDialog::started()
{
    m_running = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    show();
}

void ImportProgressDialog::progressed(int done, int total)
{
    // A total of 0 would give the range 0 to 0 and bring the busy bar back, so the range ends at 1
    // or more. QProgressBar ignores a value beyond its range, hence the cap on done.
    m_bar->setRange(0, qMax(total, 1));
    m_bar->setValue(qMin(done, qMax(total, 1)));
    // Progress calls already queued when Stop was pressed still arrive and must not overwrite the
    // stopping message.
    if (m_stop->isEnabled())
        m_status->setText(QStringLiteral("Importing row %1 of %2").arg(done).arg(total));
}

void ImportProgressDialog::finished()
{
    m_running = false;
    // Override cursors stack, so the one set in started has to be taken off here.
    QApplication::restoreOverrideCursor();
    hide();
}

bool ImportProgressDialog::confirm(const QString &question)
{
    return platform::ui::msgBox(question, platform::ui::YesNo, platform::ui::Question, QString(), this)
        == platform::ui::Yes;
}

void ImportProgressDialog::askStop()
{
    if (!m_running || !m_stop->isEnabled())
        return;
    requestStop();
    m_stop->setEnabled(false);
    m_status->setText(QStringLiteral("Stopping; nothing will be imported..."));
}

void ImportProgressDialog::closeEvent(QCloseEvent *event)
{
    if (m_running) {
        // The import still calls this window, so it has to stay until finished hides it.
        event->ignore();
        askStop();
        return;
    }
    QDialog::closeEvent(event);
}

void ImportProgressDialog::reject()
{
    if (m_running)
        askStop();
    else
        QDialog::reject();
}

ImportResult runImportShowingProgress(QWidget *parent, const QString &title, const ImportTarget &target,
                                      const ImportWork &work)
{
    ImportProgressDialog dialog(parent, title);
    const ImportResult result = runImport(target, work, &dialog);
    // The window closes as soon as the import has ended: a stop is said, whatever screen started the import.
    if (result.outcome == ImportResult::Outcome::Stopped)
        platform::ui::msgBox(result.failureText(), platform::ui::OkOnly, platform::ui::Information, QString(), parent);
    return result;
}

} // namespace amendara::imports
