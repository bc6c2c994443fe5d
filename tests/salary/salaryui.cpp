/*
 * Drives the three salary screens through their widgets, so that tests exercise the same key,
 * focus and click handling as a user. A screen is made for a layout and shown, after which its
 * boxes are filled one at a time, from a list of pairs or as a whole valid record. The statement
 * must be open first, since the field table depends on its settings. The test frame below resets
 * the shared clock, message boxes and database.
 */
#include "salaryui.h"

#include "main/settings.h"
#include "platform/clock.h"
#include "platform/ui/widgets.h"
#include "salary/frmSalary.h"
#include "salary/frmSalary1314.h"
#include "salary/frmSalary1819.h"
#include "salaryfixture.h"
#include "statementfixture.h"

#include <QComboBox>
#include <QDir>
#include <QTreeView>

using namespace amendara;

namespace salarytest {

std::unique_ptr<SalaryScreen> makeScreen(salary::Layout layout)
{
    switch (layout) {
    case salary::Layout::Upto1213:
        return std::make_unique<frmSalary>();
    case salary::Layout::From1314:
        return std::make_unique<frmSalary1314>();
    case salary::Layout::From1819:
        break;
    }
    return std::make_unique<frmSalary1819>();
}

// Rows the test wants in the list must be inserted before this call, because showing the screen
// loads it.
std::unique_ptr<SalaryScreen> showScreen(salary::Layout layout)
{
    auto screen = makeScreen(layout);
    screen->show();
    return screen;
}

void clickRow(SalaryScreen *screen, qint64 salRecNo)
{
    auto *list = child<QTreeView>(screen, QStringLiteral("lstSalary"));
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        const QModelIndex index = list->model()->index(r, 0);
        if (index.data().toString() == QString::number(salRecNo)) {
            // A row outside the visible part has a rectangle outside the viewport, so the click
            // would miss it without scrolling first.
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            return;
        }
    }
    // QFAIL records the failure and leaves this function only; the calling test runs on.
    QFAIL("row not listed");
}

void type(QWidget *form, const QString &name, const QString &value)
{
    QWidget *w = child(form, name);
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        if (combo->isEditable())
            combo->setEditText(value);
        else
            combo->setCurrentIndex(combo->findText(value));
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(w);
    edit->setFocus();
    edit->selectAll();
    if (auto *date = qobject_cast<platform::ui::DateBox *>(edit))
        date->setDate(platform::parseDayFirst(value));
    else if (edit->isReadOnly())
        edit->setText(value); // a computed box: what the computation would write
    else if (value.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, value);
}

void typeAll(QWidget *form, const QStringList &edits)
{
    for (const QString &e : edits) {
        const qsizetype eq = e.indexOf(QLatin1Char('='));
        type(form, e.left(eq), e.mid(eq + 1));
    }
}

void typeValidRecord(SalaryScreen *screen, const QString &pan, const QString &name, int startYear,
                     const QStringList &untouched)
{
    const salary::Snapshot boxes = validBoxes(screen->layout());
    // Reference amounts come first; the second loop skips them so that no box is typed twice.
    QStringList order;
    for (auto it = boxes.begin(); it != boxes.end(); ++it) {
        if (it.key().endsWith(QLatin1String("_Gross")))
            order << it.key();
    }
    for (const salary::Field &f : salary::fieldsOf(screen->layout(), salary::statementContext())) {
        if (boxes.contains(f.control) && !order.contains(f.control))
            order << f.control;
    }
    for (const QString &box : std::as_const(order)) {
        if (box.startsWith(QLatin1String("msk")) || untouched.contains(box))
            continue;
        const QString control = salary::controlName(screen->layout(), box);
        if (screen->findChild<QWidget *>(control))
            type(screen, control, boxes.value(box));
    }
    // These four are typed whatever `untouched` says, and replace what the loop typed.
    type(screen, salary::controlName(screen->layout(), QStringLiteral("txtEmpPan")), pan);
    type(screen, QStringLiteral("txtEmpName"), name);
    type(screen, QStringLiteral("mskFromDate"), QStringLiteral("01/04/%1").arg(startYear));
    type(screen, QStringLiteral("mskToDate"), QStringLiteral("31/12/%1").arg(startYear));
}

void SalaryScreenTest::initTestCase()
{
    platform::clock::setNow(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
}

void SalaryScreenTest::init()
{
    platform::ui::testing::reset();
    amendara::test::clearExpectedBoxes();
}

void SalaryScreenTest::cleanupTestCase()
{
    // The database file lies in the test's temporary folder, so it is closed before that folder is
    // removed.
    amendara::gDb.close();
    platform::clock::reset();
    amendara::resetStatementSettings();
}

} // namespace salarytest
