// The PAN road through the whole program: a consolidated statement is loaded in the main window, "&PAN -
// Deduction" (or, for the employees of a 24Q statement of quarter 4, "&PAN - Salary") opens the PAN screen, a
// party gets a new PAN, and the correction file written from the statement carries it as the C5 batch of the
// golden file.

#include "deductee/pan/frmPan.h"
#include "goldenfile.h"
#include "main/settings.h"
#include "platform/clock.h"
#include "seams.h"
#include "statementfixture.h"
#include "testmain.h"
#include "testpaths.h"
#include "window/frmRMain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace amendara;
using namespace amendara::test;
namespace ui = platform::ui;

namespace {

const QString kSample = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/samples/sample-26Q-Q1-2023-24.tds");
const QString k24Q = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/fixtures/24Q-Q4-2023-24.tds");

template<typename T = QWidget> T *child(QWidget *form, const char *name)
{
    T *widget = form->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

void click(QTableView *view, int row, int column)
{
    const QModelIndex index = view->model()->index(row, column);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// On the PAN screen the main window opens next: the party named gets `newPan` in its first row, saved.
void updatePanOnTheScreen(const QString &party, const QString &newPan, bool *done)
{
    QTimer::singleShot(0, [=] {
        auto *screen = qobject_cast<frmPan *>(QApplication::activeModalWidget());
        if (!screen) {
            QTest::qFail("the PAN screen is not shown", __FILE__, __LINE__);
            return;
        }
        auto *list = child<QTableView>(screen, "lstDeductee");
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->index(row, 0).data().toString() == party)
                click(list, row, 0);
        }
        auto *modify = child<QPushButton>(screen, "cmdModify");
        QTest::mouseClick(modify, Qt::LeftButton);
        click(child<QTableView>(screen, "flxDetails"), 0, 4);
        QTest::keyClicks(child<QLineEdit>(screen, "txtPan"), newPan);
        expectBox(QStringLiteral("Record Successfully Updated"));
        QTest::mouseClick(modify, Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(screen, "cmdExit"), Qt::LeftButton);
        *done = !screen->isVisible();
        if (screen->isVisible()) // a failed step must not leave the test waiting on the window
            screen->close();
    });
}

} // namespace

class TestPanRoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<frmRMain> load(const QString &file, const QList<ExpectedBox> &boxes)
    {
        auto main = std::make_unique<frmRMain>();
        main->show();
        ui::testing::setNextFileName(file);
        for (const ExpectedBox &box : boxes)
            expectBox(box);
        QTest::mouseClick(child<QPushButton>(main.get(), "CmdOrg"), Qt::LeftButton);
        return main;
    }

private slots:
    void initTestCase() { prepareRoad(); }
    void init() { ui::testing::reset(); }
    void cleanupTestCase()
    {
        resetStatementSettings();
        platform::clock::reset();
    }

    // The payee whose PAN was not available gets one.
    void deducteePanGivesC5()
    {
        auto main = load(kSample,
                         { { QStringLiteral("Data Reading Successfully Over"), ui::Ok, {}, {} },
                           { QStringLiteral("1 PAN's not found in Income Tax Database. Do you want to see "
                                            "the list of such records ?"),
                             ui::No,
                             {},
                             {} } });
        AMD_VERIFY_BOXES();
        bool done = false;
        updatePanOnTheScreen(QStringLiteral("SAMPLE PAYEE THREE"), QStringLiteral("ABCPT3333T"), &done);
        QTest::mouseClick(child<QPushButton>(main.get(), "cmdPan"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QVERIFY(done);
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT PartyRef FROM Tran WHERE Pan = 'PANNOTAVBL'")).toString(),
                 QStringLiteral("ABCPT3333T"));
        compareWithGolden(QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/e2e/golden/26Q-Q1-deductee-pan.txt"));
        main->close();
    }

    void employeePanGivesC5()
    {
        auto main = load(k24Q, { { QStringLiteral("Data Reading Successfully Over"), ui::Ok, {}, {} } });
        AMD_VERIFY_BOXES();
        bool done = false;
        updatePanOnTheScreen(QStringLiteral("SAMPLE EMPLOYEE TWO"), QStringLiteral("ABCPF7777F"), &done);
        QTest::mouseClick(child<QPushButton>(main.get(), "cmdPanSalary"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QVERIFY(done);
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT NewPAN FROM Salary WHERE EmpPan = 'ABCPF2222F'")).toString(),
                 QStringLiteral("ABCPF7777F"));
        compareWithGolden(QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/e2e/golden/24Q-Q4-employee-pan.txt"));
        main->close();
    }
};

AMENDARA_TEST(TestPanRoad)
#include "tst_panroad.moc"
