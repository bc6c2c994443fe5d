// The salary road through the whole program: the fixture 24Q statement is loaded in the main window,
// "&Salary Details" opens the screen of its year, one employee is added and one submitted record deleted,
// and the correction file written from the statement carries them as the C4 batch of the golden file. The same
// two changes come a second time from a workbook through "Import Salary Details": its "Ex&it" shows the salary
// screen again with the imported record listed, which is opened, modified and saved there before the file is
// written.

#include "goldenfile.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/ui/widgets.h"
#include "salary/frmImportSalaryDetails.h"
#include "salary/frmSalary1819.h"
#include "seams.h"
#include "statementfixture.h"
#include "testmain.h"
#include "testpaths.h"
#include "window/frmRMain.h"
#include "workbook/workbookwriter.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

using namespace amendara;
using namespace amendara::test;
namespace ui = platform::ui;

namespace {

const QString kFixture = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/fixtures/24Q-Q4-2023-24.tds");
const QString kGolden = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/salary/golden/24Q-Q4-added-and-deleted.txt");
const QString kImportedGolden = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/salary/golden/24Q-Q4-imported.txt");

template<typename T = QWidget> T *child(QWidget *form, const char *name)
{
    T *widget = form->findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

void type(QWidget *form, const char *name, const QString &value)
{
    auto *edit = child<QLineEdit>(form, name);
    edit->setFocus();
    edit->selectAll();
    if (auto *date = qobject_cast<ui::DateBox *>(edit))
        date->setDate(platform::parseDayFirst(value));
    else if (edit->isReadOnly())
        edit->setText(value); // a computed box: what the computation would write
    else
        QTest::keyClicks(edit, value);
}

bool savePictureOf(QWidget *window, const char *name)
{
    return savePicture(window, QLatin1String(name));
}

void clickRow(QWidget *screen, int row)
{
    auto *list = child<QTreeView>(screen, "lstSalary");
    const QModelIndex index = list->model()->index(row, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

std::unique_ptr<frmRMain> loadFixture()
{
    // A fresh statement database, as the first load of the statement makes.
    if (gDb.isOpen())
        gDb.close();
    removeStatementDatabases();
    ui::testing::reset();
    auto main = std::make_unique<frmRMain>();
    main->show();
    ui::testing::setNextFileName(kFixture);
    expectBox(QStringLiteral("Data Reading Successfully Over"));
    QTest::mouseClick(child<QPushButton>(main.get(), "CmdOrg"), Qt::LeftButton);
    return main;
}

frmSalary1819 *shownSalaryScreen()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *s = qobject_cast<frmSalary1819 *>(top); s && s->isVisible())
            return s;
    }
    return nullptr;
}

// Runs `step` once a modal window of type T is the active one (checked every few milliseconds, for a second).
template<typename T> void whenModal(std::function<void(T *)> step)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, step] {
        if (auto *window = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            step(window);
        } else if (++*tries > 200) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// The workbook of the import: employee three added, as typed on the screen in the first road, and the second
// employee's record marked deleted.
QString writeSalaryWorkbook(const QString &path)
{
    workbook::WorkbookWriter w(path);
    if (!w.begin())
        return w.error();
    const int sheet = w.addSheet(QStringLiteral("Salary_Corrected"));
    w.writeText(sheet, 1, 1, QStringLiteral("Action"));
    w.writeText(sheet, 2, 1, QStringLiteral("Add"));
    w.writeText(sheet, 2, 3, QStringLiteral("ABCPN3333N"));
    w.writeText(sheet, 2, 5, QStringLiteral("SAMPLE EMPLOYEE THREE"));
    w.writeText(sheet, 2, 6, QStringLiteral("W"));
    w.writeDate(sheet, 2, 7, QDate(2023, 10, 1));
    w.writeDate(sheet, 2, 8, QDate(2024, 3, 31));
    for (auto [column, amount] : { std::pair { 9, 600000.0 }, // I gross salary 17(1)
                                   { 12, 600000.0 }, // L taxable amount
                                   { 14, 600000.0 }, // N total salary
                                   { 16, 1250.0 }, // P professional tax
                                   { 17, 50000.0 }, // Q standard deduction
                                   { 25, 548750.0 }, // Y income chargeable
                                   { 28, 548750.0 }, // AB gross total income
                                   { 42, 60000.0 }, // AP 80C gross
                                   { 43, 50000.0 }, // AQ 80C
                                   { 63, 50000.0 }, // BK Chapter VI-A total
                                   { 64, 498750.0 }, // BL total taxable income
                                   { 65, 9937.5 }, // BM income tax
                                   { 68, 9937.5 } }) // BP rebate 87A
        w.writeNumber(sheet, 2, column, amount);
    w.writeText(sheet, 2, 75, QStringLiteral("N"));
    w.writeText(sheet, 3, 1, QStringLiteral("Delete"));
    w.writeNumber(sheet, 3, 2, 2);
    return w.finish() ? QString() : w.error();
}

} // namespace

class TestSalaryRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareRoad(); }
    void cleanupTestCase()
    {
        resetStatementSettings();
        platform::clock::reset();
    }

    void addedAndDeletedRowsGiveTheC4Batch()
    {
        auto main = loadFixture();
        AMD_VERIFY_BOXES();
        QCOMPARE(gFinYearCode, QStringLiteral("202324"));

        QTest::mouseClick(child<QPushButton>(main.get(), "cmdSalaryDetails"), Qt::LeftButton);
        frmSalary1819 *screen = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *s = qobject_cast<frmSalary1819 *>(top); s && s->isVisible())
                screen = s;
        }
        QVERIFY(screen);
        auto *list = child<QTreeView>(screen, "lstSalary");
        QCOMPARE(list->model()->rowCount(), 2);

        // The second employee's submitted record is deleted.
        clickRow(screen, 1);
        QCOMPARE(child<QLineEdit>(screen, "txtEmpName")->text(), QStringLiteral("SAMPLE EMPLOYEE TWO"));
        QTest::mouseClick(child<QPushButton>(screen, "cmdDeleteEntry"), Qt::LeftButton);

        // A new employee joins.
        QTest::mouseClick(child<QPushButton>(screen, "cmdAdd"), Qt::LeftButton);
        type(screen, "txtEmpPan", QStringLiteral("ABCPN3333N"));
        type(screen, "txtEmpName", QStringLiteral("SAMPLE EMPLOYEE THREE"));
        child<QComboBox>(screen, "cmbCategory")->setCurrentIndex(0);
        type(screen, "mskFromDate", QStringLiteral("01/10/2023"));
        type(screen, "mskToDate", QStringLiteral("31/03/2024"));
        for (auto [box, amount] : { std::pair { "txtGrossSalA", "600000" },
                                    { "txtTaxableAmt", "600000" },
                                    { "txtTotSal", "600000" },
                                    { "txtPtax", "1250" },
                                    { "txtStdDed", "50000" },
                                    { "txtIncomeChargable", "548750" },
                                    { "txtGrossTotIn", "548750" },
                                    { "txt80c", "50000" },
                                    { "txt80C_Gross", "60000" },
                                    { "txtGrossTotAmt", "50000" },
                                    { "txtTotTaxIncome", "498750" },
                                    { "txtIncomeTax", "9937.5" },
                                    { "txtRebate", "9937.5" } })
            type(screen, box, QLatin1String(amount));
        child<QComboBox>(screen, "cmbYNHigerRate")->setCurrentIndex(1);
        child<QComboBox>(screen, "cmbNewTaxRegime")->setEditText(QStringLiteral("N"));
        expectBox(QStringLiteral("Record is Saved Successfully !"));
        QTest::mouseClick(child<QPushButton>(screen, "cmdAdd"), Qt::LeftButton);
        AMD_VERIFY_BOXES();
        QCOMPARE(list->model()->rowCount(), 3);
        QCOMPARE(list->model()->index(2, 0).data().toString(), QStringLiteral("3"));
        screen->close();

        compareWithGolden(kGolden);
        main->close();
    }

    // A record is shown, then "Import Salary Details" is left by its "Ex&it": the salary screen comes back
    // with no row highlighted over its empty details frame; so too when it is opened again from the main
    // window after its own Exit.
    void screenShownAgainHighlightsNoRow()
    {
        QFile marker(platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        const auto removeMarker
            = qScopeGuard([] { QFile::remove(platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt"))); });
        const auto highlighted = [](QWidget *screen) {
            QStringList rows;
            for (const QModelIndex &index : child<QTreeView>(screen, "lstSalary")->selectionModel()->selectedRows())
                rows << index.data().toString();
            return rows;
        };

        auto main = loadFixture();
        AMD_VERIFY_BOXES();
        QTest::mouseClick(child<QPushButton>(main.get(), "cmdSalaryDetails"), Qt::LeftButton);
        frmSalary1819 *screen = shownSalaryScreen();
        QVERIFY(screen);
        clickRow(screen, 1);
        QCOMPARE(child<QLineEdit>(screen, "txtEmpName")->text(), QStringLiteral("SAMPLE EMPLOYEE TWO"));

        // What the screen shows when it is back, and after a click on the first row; checked once it is closed.
        QStringList whenBack, afterClick;
        whenModal<frmImportSalaryDetails>([&](frmImportSalaryDetails *window) {
            whenModal<frmSalary1819>([&](frmSalary1819 *again) {
                whenBack = highlighted(again) << child<QLineEdit>(again, "txtEmpName")->text();
                savePictureOf(again, "salary-screen-after-import-exit");
                clickRow(again, 0);
                afterClick = highlighted(again) << child<QLineEdit>(again, "txtEmpName")->text();
                QTest::mouseClick(child<QPushButton>(again, "cmdExit"), Qt::LeftButton);
            });
            QTest::mouseClick(child<QPushButton>(window, "btnImportExitSalary"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(screen, "cmdImportSalary"), Qt::LeftButton);
        QTRY_VERIFY(!afterClick.isEmpty());
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(whenBack, QStringList { QString() });
        QCOMPARE(afterClick, (QStringList { QStringLiteral("1"), QStringLiteral("SAMPLE EMPLOYEE ONE") }));

        QTest::mouseClick(child<QPushButton>(main.get(), "cmdSalaryDetails"), Qt::LeftButton);
        screen = shownSalaryScreen();
        QVERIFY(screen);
        QCOMPARE(highlighted(screen), QStringList());
        QCOMPARE(child<QLineEdit>(screen, "txtEmpName")->text(), QString());
        QVERIFY(savePictureOf(screen, "salary-screen-reopened"));
        screen->close();
        main->close();
    }

    void importedRowsGiveTheC4BatchAndOpenOnTheScreen()
    {
        QTemporaryDir dir;
        const QString workbookPath = dir.filePath(QStringLiteral("salary.xlsx"));
        QCOMPARE(writeSalaryWorkbook(workbookPath), QString());
        QFile marker(platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();

        auto main = loadFixture();
        AMD_VERIFY_BOXES();
        QTest::mouseClick(child<QPushButton>(main.get(), "cmdSalaryDetails"), Qt::LeftButton);
        frmSalary1819 *screen = shownSalaryScreen();
        QVERIFY(screen);
        auto *importButton = child<QPushButton>(screen, "cmdImportSalary");
        QVERIFY(importButton->isVisible());

        bool imported = false, modified = false;
        whenModal<frmImportSalaryDetails>([&](frmImportSalaryDetails *window) {
            ui::testing::setNextFileName(workbookPath);
            QTest::mouseClick(child<QPushButton>(window, "btnBrowseSalary"), Qt::LeftButton);
            ui::testing::takeShown();
            auto *sheets = child<QComboBox>(window, "cmbSheetSalary");
            QCOMPARE(sheets->count(), 3); // the empty entry, the sheet by its name and as the first sheet
            sheets->setCurrentIndex(1);
            expectBox(QStringLiteral("1 - Records has been successfully imported. "));
            QTest::mouseClick(child<QPushButton>(window, "btnImportSalary"), Qt::LeftButton);
            AMD_VERIFY_BOXES();
            QVERIFY(savePictureOf(window, "salary-import-done"));
            imported = true;

            // Exit brings back the salary screen, its list read again.
            whenModal<frmSalary1819>([&](frmSalary1819 *again) {
                auto *list = child<QTreeView>(again, "lstSalary");
                QCOMPARE(list->model()->rowCount(), 3);
                QCOMPARE(list->model()->index(2, 0).data().toString(), QStringLiteral("3"));
                QVERIFY(savePictureOf(again, "salary-screen-after-import"));
                clickRow(again, 2);
                QCOMPARE(child<QLineEdit>(again, "txtEmpName")->text(), QStringLiteral("SAMPLE EMPLOYEE THREE"));
                QCOMPARE(child<QLineEdit>(again, "txtIncomeChargable")->text(), QStringLiteral("548750"));
                QTest::mouseClick(child<QPushButton>(again, "cmdModify"), Qt::LeftButton);
                type(again, "txtEmpName", QStringLiteral("SAMPLE EMPLOYEE 3"));
                expectBox(QStringLiteral("Record is Saved Successfully !"));
                QTest::mouseClick(child<QPushButton>(again, "cmdAdd"), Qt::LeftButton);
                AMD_VERIFY_BOXES();
                QVERIFY(savePictureOf(again, "salary-screen-imported-record-saved"));
                modified = true;
                again->close();
            });
            QTest::mouseClick(child<QPushButton>(window, "btnImportExitSalary"), Qt::LeftButton);
        });
        QTest::mouseClick(importButton, Qt::LeftButton);
        QTRY_VERIFY(modified);
        QVERIFY(imported);
        QCOMPARE(gDb.scalar(QStringLiteral("SELECT EmpName FROM Salary WHERE SalRecNo = 3")).toString(),
                 QStringLiteral("SAMPLE EMPLOYEE 3"));

        compareWithGolden(kImportedGolden);
        main->close();
        QFile::remove(platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt")));
    }
};

AMENDARA_TEST(TestSalaryRoad)
#include "tst_salaryroad.moc"
