// The samples the README offers for trying the program: each loads through the main window as its "Trying it"
// line says (no PAN question, every PAN of them being known), and the screen the line names shows what it says.

#include "deductee/screen/frmTransFVU3.h"
#include "goldenfile.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/clock.h"
#include "salary/frmSalary1819.h"
#include "seams.h"
#include "statementfixture.h"
#include "testmain.h"
#include "testpaths.h"
#include "window/frmRMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

using namespace amendara;
using namespace amendara::test;
namespace ui = platform::ui;

namespace {

// Looks the control up by object name in the whole tree below the form. A missing name, or one
// whose control is not a T, ends the run through qFatal, so callers use the result without a null
// check. With the default QWidget the kind of control does not matter.
template<typename T = QWidget> T *child(QWidget *form, const char *name)
{
    T *widget = form->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

// The texts of a list's column, found by its header, one a row.
QStringList column(const QAbstractItemView *view, const QString &header)
{
    // Taking QAbstractItemView lets the same search serve the table of the deductee screen and the
    // tree of the salary screen. The first column with a matching header wins, and an empty model
    // under that header gives an empty list.
    const QAbstractItemModel *model = view->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() != header)
            continue;
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, c).data().toString();
        return texts;
    }
    // A missing header comes back as a one-element list carrying the message, so the caller's
    // comparison fails and prints which column was not found.
    return { QStringLiteral("no column %1").arg(header) };
}

// Carries what the timer callback reads on the modal screen back to the test function, which
// compares it once the screen has closed. The -1 stays when the callback finds no deductee screen,
// and then the check for 1 challan fails.
struct SeenDeducteeScreen
{
    int challans = -1;
    QStringList names, shown;
};

} // namespace

// One test function runs once per row of its data table. Every row opens its own main window,
// loads its sample, reads the deductee screen and, when the row lists salary records, the salary
// screen too.
class TestSamples : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareRoad(); }
    // Qt Test calls init before every data row, so the reset also happens between two samples.
    void init() { ui::testing::reset(); }
    void cleanupTestCase()
    {
        resetStatementSettings();
        removeStatementDatabases();
        platform::clock::reset();
    }

    void samplesLoadAsTheReadmeSays_data()
    {
        // The rows below must stream their values in this column order and with exactly these
        // types, which is why even an empty last value is written as QStringList().
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("identity"); // TAN, form, year, quarter, receipt number
        QTest::addColumn<QString>("salaryButton"); // its caption, empty when it cannot be pressed
        QTest::addColumn<QStringList>("deductees");
        QTest::addColumn<QStringList>("firstShows"); // the chosen first deductee: control=text
        QTest::addColumn<QStringList>("salaryRecords"); // the salary screen's list, when the line names it

        const QStringList employees { QStringLiteral("SAMPLE EMPLOYEE ONE"), QStringLiteral("SAMPLE EMPLOYEE TWO") };
        // The two employees appear both as deductees of the challan and as salary records, so one
        // list fills both columns.
        QTest::newRow("24Q of Q4") << QStringLiteral("sample-24Q-Q4-2023-24.tds")
                                   << QStringList { QStringLiteral("SMPL24001S"), QStringLiteral("24Q"),
                                                    QStringLiteral("2023-2024"), QStringLiteral("Q4"),
                                                    QStringLiteral("100000000000024") }
                                   << QStringLiteral("Salary Details") << employees
                                   << QStringList { QStringLiteral("txtPan=ABCPE1111E") } << employees;
        // The same button carries another caption for this form. The empty last list makes the
        // test skip the salary screen.
        QTest::newRow("27Q") << QStringLiteral("sample-27Q-Q1-2023-24.tds")
                             << QStringList { QStringLiteral("SMPL27001S"), QStringLiteral("27Q"),
                                              QStringLiteral("2023-2024"), QStringLiteral("Q1"),
                                              QStringLiteral("100000000000027") }
                             << QStringLiteral("Reasons For Deduction")
                             << QStringList { QStringLiteral("SAMPLE REMITTEE ONE"),
                                              QStringLiteral("SAMPLE REMITTEE TWO") }
                             << QStringList { QStringLiteral("cmbTdsCode_0=195"),
                                              QStringLiteral("cmbNatureOfRemit=ROYALTY"),
                                              QStringLiteral("cmbCountryOfRemit=UNITED STATES OF AMERICA") }
                             << QStringList();
        QTest::newRow("27EQ") << QStringLiteral("sample-27EQ-Q1-2023-24.tds")
                              << QStringList { QStringLiteral("SMPL27002S"), QStringLiteral("27EQ"),
                                               QStringLiteral("2023-2024"), QStringLiteral("Q1"),
                                               QStringLiteral("100000000000028") }
                              << QStringLiteral("Reasons For Deduction")
                              << QStringList { QStringLiteral("SAMPLE BUYER ONE"), QStringLiteral("SAMPLE BUYER TWO") }
                              << QStringList { QStringLiteral("cmbTdsCode_0=6CE"),
                                               QStringLiteral("txtPurchase=500000") }
                              << QStringList();
    }

    void samplesLoadAsTheReadmeSays()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, identity);
        QFETCH(QString, salaryButton);
        QFETCH(QStringList, deductees);
        QFETCH(QStringList, firstShows);
        QFETCH(QStringList, salaryRecords);
        // The part before the first dot, such as sample-27Q-Q1-2023-24, starts the names of the
        // pictures saved for this sample.
        const QString name = file.section(u'.', 0, 0);

        auto main = std::make_unique<frmRMain>();
        main->show();
        // The file name and the expected box are set before the click, because the loading runs
        // inside it.
        ui::testing::setNextFileName(QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/samples/") + file);
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        QTest::mouseClick(child<QPushButton>(main.get(), "CmdOrg"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QVERIFY(main->mFileAccepted);
        QStringList shown;
        // The boxes are read in the order of the identity column: TAN, form, year, quarter,
        // receipt number.
        for (const char *box : { "txtTan", "txtFormNo", "txtFYear", "txtQuarter", "txtRRRNo" })
            shown << child<QLineEdit>(main.get(), box)->text();
        QCOMPARE(shown, identity);
        auto *salary = child<QPushButton>(main.get(), "cmdSalaryDetails");
        QCOMPARE(salary->isEnabled(), !salaryButton.isEmpty());
        // The ampersand marks the shortcut key in a button's text. It is removed from a copy, so
        // the button keeps its own.
        QCOMPARE(salary->text().remove(u'&'), salaryButton);
        QVERIFY(savePicture(main.get(), name + QStringLiteral("-loaded")));

        // "Deductee Details": the sample's one challan with its deductees.
        SeenDeducteeScreen seen;
        // Queued before the click, because the click does not return while the modal screen is
        // open; the screen's own event loop runs this callback. The results can be captured by
        // reference since they outlive that loop.
        QTimer::singleShot(0, [&seen, &firstShows, name] {
            auto *screen = qobject_cast<frmTransFVU3 *>(QApplication::activeModalWidget());
            if (!screen)
                return;
            seen.challans = child<QTableView>(screen, "lstChallan")->model()->rowCount();
            const auto *list = child<QTableView>(screen, "lstDeductee");
            seen.names = column(list, QStringLiteral("Name of the Party"));
            for (const QString &shown : firstShows) {
                // An entry "cmbTdsCode_0=195" gives the control name "cmbTdsCode_0". The text
                // found there is joined on again in the same form, so the list can be compared
                // directly with firstShows. No row is clicked first: the values are those the
                // screen shows on opening.
                const QString name = shown.section(u'=', 0, 0);
                const QWidget *box = child(screen, name.toLatin1().constData());
                // Entries may name a combo box or a line edit, the two kinds read here.
                if (const auto *combo = qobject_cast<const QComboBox *>(box))
                    seen.shown << name + u'=' + combo->currentText();
                else
                    seen.shown << name + u'=' + qobject_cast<const QLineEdit *>(box)->text();
            }
            QVERIFY(savePicture(screen, name + QStringLiteral("-deductees")));
            // Closing the screen ends its event loop and lets the click below return.
            screen->close();
        });
        QTest::mouseClick(child<QPushButton>(main.get(), "cmdDeductee"), Qt::LeftButton);
        QCOMPARE(seen.challans, 1);
        QCOMPARE(seen.names, deductees);
        QCOMPARE(seen.shown, firstShows);

        // "Salary Details" on 24Q of Q4: the salary screen, beside the main window, lists the employees' records.
        if (!salaryRecords.isEmpty()) {
            // This window is not modal, so the click returns while it is open and no timer is
            // needed; it is then found among the visible top-level windows.
            QTest::mouseClick(salary, Qt::LeftButton);
            frmSalary1819 *screen = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *s = qobject_cast<frmSalary1819 *>(top); s && s->isVisible())
                    screen = s;
            QVERIFY(screen);
            QCOMPARE(screen->windowTitle(), QStringLiteral("Salary Details"));
            QCOMPARE(column(child<QTreeView>(screen, "lstSalary"), QStringLiteral("Employee Name")), salaryRecords);
            QVERIFY(savePicture(screen, name + QStringLiteral("-salary")));
            screen->close();
        }
        // Neither screen is expected to show a box, so this second check covers both steps after
        // loading.
        AMD_VERIFY_BOXES();
        main->close();
    }
};

AMENDARA_TEST(TestSamples)
#include "tst_samples.moc"
