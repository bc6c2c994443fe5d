// The deductee road through the whole program: a consolidated statement is loaded in the main window,
// "Deductee Details" opens the deductee screen, one submitted deductee is deleted, one added in its place and
// another one corrected, and the correction file written from the statement carries them as the C3 batch of
// the golden file.

#include "deductee/screen/frmTransFVU3.h"
#include "deducteetyping.h"
#include "goldenfile.h"
#include "main/settings.h"
#include "platform/clock.h"
#include "seams.h"
#include "statementfixture.h"
#include "testmain.h"
#include "testpaths.h"
#include "window/frmRMain.h"

#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace amendara;
using namespace amendara::test;
namespace ui = platform::ui;

namespace {

const QString kSample = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/samples/sample-26Q-Q1-2023-24.tds");
const QString kUnknownPan
    = QStringLiteral("1 PAN's not found in Income Tax Database. Do you want to see the list of such records ?");

template<typename T = QWidget> T *child(QWidget *form, const char *name)
{
    T *widget = form->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

void click(QWidget *form, const char *button)
{
    QTest::mouseClick(child<QPushButton>(form, button), Qt::LeftButton);
}

void choose(QWidget *form, const char *list, int row)
{
    auto *view = child<QTableView>(form, list);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
}

// On the deductee screen the main window opens next: challan 1 loses its second deductee and gains a new one
// for what that one had deposited; the second deductee of challan 2 gets a new name.
void correctDeducteesOnTheScreen(bool *done)
{
    QTimer::singleShot(0, [=] {
        auto *screen = qobject_cast<frmTransFVU3 *>(QApplication::activeModalWidget());
        if (!screen) {
            QTest::qFail("the deductee screen is not shown", __FILE__, __LINE__);
            return;
        }
        choose(screen, "lstDeductee", 1);
        expectBox(QStringLiteral("Do you want to Delete This record"), ui::Yes);
        expectBox(QStringLiteral("Deletion of deductee is not allowed as per FVU 4.1. [Amount Paid / Credited],[TDS],"
                                 "[Rate of TDS] will be set to 0 and deductee will be marked as Modified."));
        click(screen, "cmdDelete");

        click(screen, "cmdAdd");
        typeAddedDeductee(screen,
                          { QStringLiteral("ABCPN5555N"), QStringLiteral("SAMPLE PAYEE SIX"),
                            QStringLiteral("15052023"), QStringLiteral("100000"), QStringLiteral("10000") });
        expectBox(QStringLiteral("Record Updated Successfully"));
        click(screen, "cmdAdd");

        choose(screen, "lstChallan", 1);
        choose(screen, "lstDeductee", 1);
        click(screen, "cmdModify");
        typeInto(screen, "txtRCoName", QStringLiteral("SAMPLE PAYEE FIVE LIMITED"));
        expectBox(QStringLiteral("Record Updated Successfully"));
        click(screen, "cmdAdd");

        click(screen, "cmdExit");
        *done = !screen->isVisible();
        if (screen->isVisible()) // a failed step must not leave the test waiting on the window
            screen->close();
    });
}

} // namespace

class TestDeducteeRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareRoad(); }
    void init() { ui::testing::reset(); }
    void cleanupTestCase()
    {
        resetStatementSettings();
        removeStatementDatabases();
        platform::clock::reset();
    }

    void modifiedAddedAndDeletedGiveC3()
    {
        auto main = std::make_unique<frmRMain>();
        main->show();
        ui::testing::setNextFileName(kSample);
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        expectBox(kUnknownPan, ui::No);
        click(main.get(), "CmdOrg");
        AMD_VERIFY_BOXES();

        bool done = false;
        correctDeducteesOnTheScreen(&done);
        click(main.get(), "cmdDeductee");
        AMD_VERIFY_BOXES();
        QVERIFY(done);
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT group_concat(Mode, '') FROM (SELECT Mode FROM RTran ORDER BY Mode)"))
                     .toString(),
                 QStringLiteral("ADU"));
        // The writer asks about the PAN the department does not know, still unknown.
        compareWithGolden(QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/e2e/golden/26Q-Q1-deductees.txt"),
                          { { kUnknownPan, ui::No, {}, {} } });
        main->close();
    }
};

AMENDARA_TEST(TestDeducteeRoad)
#include "tst_deducteeroad.moc"
