#pragma once
// The one implementation behind the three salary screens. A screen lists the salary rows of a Form 24Q
// statement, shows one record, adds, modifies and deletes records added in this correction, marks a
// submitted record deleted and takes the mark back. The layout decides which boxes the form has, which
// columns they stand for and which rules the record check applies; the forms frmSalary, frmSalary1314 and
// frmSalary1819 differ only in their designer layout.
//
// One instance per form serves the whole run; every showing after a close loads the screen again.

#include "salarycheck.h"
#include "salaryfields.h"

#include "main/statementstore.h"

#include <QDialog>
#include <QHash>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeView;

namespace platform::ui {
class DateBox;
}

namespace amendara {

namespace salary {
class SalaryChain;
class SalaryListModel;
// Shows the salary import screen; the import screen opens the salary screen named in gSalaryFormName again
// when it closes. Nothing is shown while none is set.
void setImportScreenOpener(std::function<void()> opener);
} // namespace salary

class SalaryScreen : public QDialog
{
    Q_OBJECT
public:
    enum class State { Viewing, Adding, Modifying };

    salary::Layout layout() const { return m_layout; }
    State state() const { return m_state; }

public slots:
    void lstSalary_Click();
    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdDeleteEntry_Click();
    void cmdExit_Click();
    void cmdImportSalary_Click();

    // The sub-panels: each opens over the details frame, Ok keeps what was typed (and writes the panel's
    // total), Cancel puts back what the panel held when it was opened.
    void cmdTaxDetails_Click();
    void cmdTaxDet_Click();
    void cmdTaxDetCancel_Click();
    void cmdExamptionDetails_Click();
    void cmdExemption_Click();
    void cmdExemptionCancel_Click();
    void cmdVIADetails_Click();
    void cmdChapterVIAOk_Click();
    void cmdChapterVIACancel_Click();
    void cmdAdditionalDetails_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    SalaryScreen(salary::Layout layout, QWidget *parent);
    // Binds the designer's controls; the form calls it right after setting up its designer layout.
    void initialise();
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override; // Esc is ignored while adding or modifying
    bool eventFilter(QObject *watched, QEvent *event) override; // presses on the list

private:
    void Form_Load();
    void procFillList();
    void procZeroFields();
    void procClearFields();
    int procCategoryIndex(const QString &text) const;
    bool procValidate();
    bool procCheckNegative();
    bool procSaveSalary();

    void setState(State state);
    void setMarkStates(std::optional<CorrectionMode> mode);
    // The statement store over the open statement.
    static StatementStore store();
    std::optional<qint64> selectedRecord() const;
    void selectRecord(qint64 salRecNo);
    // No row of the list is chosen and no record is current.
    void clearListSelection();
    void showFinding(const salary::Finding &finding);
    void showBoxes(const salary::Snapshot &boxes);
    void showBox(const QString &name, const QString &text);
    salary::Snapshot snapshot() const;
    bool procRecomputeTotals();

    // Panels. The details frame and the open panels are pages of one stack; the one raised last shows.
    void openPanel(salary::Panel panel);
    void closePanel(salary::Panel panel, bool restore);
    void closePanels();
    void raisePage(QWidget *page);
    void refreshPanelSnapshots();
    QWidget *panelWidget(salary::Panel panel) const;
    void procLoadAdditionalDetails();
    void procLoadExemptions();
    void setRegimeBoxes();
    void resetRegime();
    void offerBox(const QString &name, bool offered);

    QWidget *control(const QString &name) const; // by the field table's name; nullptr when the layout lacks it
    QLineEdit *box(const char *name) const;
    QComboBox *combo(const char *name) const;
    QPushButton *button(const char *name) const;

    salary::Layout m_layout;
    State m_state = State::Viewing;
    bool mModifyMode = false;
    bool m_undoDelete = false; // cmdDeleteEntry takes a deleted mark back
    bool m_regimeUntouched = false; // no record and no user has set the regime box since it was emptied
    qint64 m_editRecord = 0; // the record being modified
    bool m_choosingByCode = false; // the screen, not the user, changes the list's chosen row
    bool m_pressing = false; // a mouse button is down on the list
    bool m_shownByPress = false; // the press under way chose a row and showed it
    salary::SalaryListModel *m_model = nullptr;
    salary::SalaryChain *m_chain = nullptr;
    std::optional<CorrectionRecord> m_currentRow; // the record last shown; none after the list is filled again
    QStringList m_leftOut; // the amount boxes the open statement has no column for, hidden
    QList<QWidget *> m_pages; // the details frame and the open panels, the one on top last
    QHash<QWidget *, QHash<QLineEdit *, QString>> m_panelTexts; // what each open panel held when opened
    QTreeView *lstSalary = nullptr;
    QStackedWidget *stkDetails = nullptr;
    QGroupBox *FraSalary = nullptr;
    QGroupBox *FraPerEmp = nullptr;
    QPushButton *cmdAdd = nullptr, *cmdModify = nullptr, *cmdDelete = nullptr, *cmdDeleteEntry = nullptr,
                *cmdImportSalary = nullptr, *cmdExit = nullptr;
    QComboBox *cmbCategory = nullptr;
};

} // namespace amendara
