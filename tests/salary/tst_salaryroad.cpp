// The salary road through the whole program: the fixture 24Q statement is loaded in the main window,
// "&Salary Details" opens the screen of its year, one employee is added and one submitted record deleted,
// and the correction file written from the statement carries them as the C4 batch of the golden file.

#include "main/settings.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/ui/widgets.h"
#include "salary/frmSalary1819.h"
#include "seams.h"
#include "statementfixture.h"
#include "testmain.h"
#include "testpaths.h"
#include "window/frmRMain.h"
#include "writer/createfile.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

using namespace amendara;
using namespace amendara::test;
namespace ui = platform::ui;

namespace {

const QString kFixture = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/fixtures/24Q-Q4-2023-24.tds");
const QString kGolden = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/salary/golden/24Q-Q4-added-and-deleted.txt");

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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

void clickRow(QWidget *screen, int row)
{
    auto *list = child<QTreeView>(screen, "lstSalary");
    const QModelIndex index = list->model()->index(row, 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

} // namespace

class TestSalaryRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        prepareProgramFolder();
        platform::clock::setNow(QDateTime(QDate(2024, 7, 5), QTime(14, 30, 15)));
        platform::ProgramFolder::setSetting(QStringLiteral("version/address"), QString());
        QFile cert(platform::ProgramFolder::file(QStringLiteral("NSDL-Root.cer")));
        QVERIFY(cert.open(QIODevice::WriteOnly));
    }
    void cleanupTestCase()
    {
        resetStatementSettings();
        platform::clock::reset();
    }

    void addedAndDeletedRowsGiveTheC4Batch()
    {
        ui::testing::reset();
        auto main = std::make_unique<frmRMain>();
        main->show();
        ui::testing::setNextFileName(kFixture);
        expectBox(QStringLiteral("Data Reading Successfully Over"));
        QTest::mouseClick(child<QPushButton>(main.get(), "CmdOrg"), Qt::LeftButton);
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

        expectBox(QStringLiteral("File Successfully Created"));
        const writer::CreateFileResult result = writer::createCorrectionFile(
            gDb, writer::statementContextFromSettings(), platform::ProgramFolder::path());
        AMD_VERIFY_BOXES();
        QVERIFY(result.batchCount > 0);
        QByteArray written = readFile(result.paths.txtPath);
        written.replace("\r\n", "\n").replace(writer::preparingUtility().toLatin1(), "@UTILITY@");
        if (qEnvironmentVariableIntValue("AMENDARA_UPDATE_GOLDEN") == 1) {
            QFile out(kGolden);
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(written);
        }
        const QList<QByteArray> want = readFile(kGolden).split('\n'), got = written.split('\n');
        for (int i = 0; i < qMax(want.size(), got.size()); ++i)
            QCOMPARE(got.value(i), want.value(i));
        main->close();
    }
};

AMENDARA_TEST(TestSalaryRoad)
#include "tst_salaryroad.moc"
