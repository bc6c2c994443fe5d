// The wizard's start screen "Step 1 of 4", driven as a user would: its load (loaded hidden by the first read of
// its icon), the date-format check, the option boxes, the panels Next brings up, the statement files chosen and
// verified, the deductee list of a challan and Cancel.

#include "controls.h"
#include "main/routines.h"
#include "pictures.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "seams.h"
#include "testmain.h"
#include "wizard/frmWelcome.h"
#include "wizard/wizardsettings.h"
#include "wizard/wizardtext.h"
#include "wizardfixture.h"

#include <QComboBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>

using namespace amendara;
using namespace amendara::test;
using platform::ui::Information;

// Each test works on a freshly loaded form made by init. An expected message box is announced
// before the click that raises it, since the click returns only after the box has been answered,
// and AMD_VERIFY_BOXES then compares the two.
class TestStartScreen : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced by every init, so pointers to its controls must not be kept across a call of init.
    std::unique_ptr<frmWelcome> m_form;
    // Counts the calls of the program-end handler, which lets a test see that Cancel ended the
    // program and still go on.
    int m_ends = 0;

    // Writes a statement into the temporary folder and returns its path. A failed write stops the
    // run through qFatal, because QVERIFY returns without a value and cannot be used in a function
    // that returns a string.
    QString file(const QString &name, const QStringList &lines)
    {
        const QString path = m_dir.filePath(name);
        if (!wizardfixture::writeLines(path, lines))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Tells which panel is on top; the tests recognise it by its object name.
    QWidget *front() { return control<QStackedWidget>(m_form, "stkPanels")->currentWidget(); }
    // A disabled button ignores click(), so a test that clicks one sees no effect rather than an
    // error.
    void click(const char *name) { control<QAbstractButton>(m_form, name)->click(); }

private slots:
    void initTestCase()
    {
        QVERIFY(platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                                    platform::ProgramFolder::bundledResourcesPath()));
        QVERIFY(m_dir.isValid());
        // The handler captures this test object, so cleanupTestCase takes it away again before the
        // object goes.
        testing::setProgramEndHandler([this] { ++m_ends; });
    }
    // The settings are reset and the clock is set before Form_Load, because loading reads the date
    // to choose the quarter. The count of program ends is cleared last, so it starts at zero for
    // the test itself. One test also calls this directly to start over.
    void init()
    {
        wizard::resetSettings();
        platform::clock::setNow(QDateTime(QDate(2024, 7, 15), QTime(10, 0)));
        m_form = std::make_unique<frmWelcome>();
        m_form->Form_Load();
        m_ends = 0;
    }
    void cleanup()
    {
        // The form goes first, so the boxes are checked once nothing of it can raise another.
        m_form.reset();
        AMD_VERIFY_BOXES();
    }
    void cleanupTestCase() { testing::setProgramEndHandler({}); }

    // Today's date written in a short-date format; the program's own, dd/MM/yyyy, always passes.
    void dateFormatCheck_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("verdict");
        // The verdicts are kept as int, a type QTest can store in a column and print when a
        // comparison fails.
        const int ok = int(wizard::ShortDateVerdict::Correct);
        const int dayNotFirst = int(wizard::ShortDateVerdict::DayNotFirst);
        const int shape = int(wizard::ShortDateVerdict::NotDayMonthYear);
        QTest::newRow("dd/MM/yyyy") << "dd/MM/yyyy" << QDate(2024, 3, 15) << ok;
        QTest::newRow("dd/MM/yyyy on the 1st") << "dd/MM/yyyy" << QDate(2024, 1, 1) << ok;
        // The text is 3/15/2024, which does not begin with day 15, so the order is found wrong
        // before the shape.
        QTest::newRow("M/d/yyyy on the 15th") << "M/d/yyyy" << QDate(2024, 3, 15) << dayNotFirst;
        // 05/05/2024 reads the same with day or month first, so the wrong order cannot be noticed
        // on such a day and the check passes.
        QTest::newRow("MM/dd/yyyy on 05/05") << "MM/dd/yyyy" << QDate(2024, 5, 5) << ok;
        // 15-03-2024 begins with the day, so the order passes and the separators are what is
        // refused.
        QTest::newRow("dd-MM-yyyy") << "dd-MM-yyyy" << QDate(2024, 3, 15) << shape;
        QTest::newRow("dd/MM/yy") << "dd/MM/yy" << QDate(2024, 3, 15) << shape;
        // 5/3/2024 has the right order but lacks the leading zeros of 05/03/2024, so its shape is
        // refused.
        QTest::newRow("d/M/yyyy on 5 March") << "d/M/yyyy" << QDate(2024, 3, 5) << shape;
        QTest::newRow("yyyy-MM-dd") << "yyyy-MM-dd" << QDate(2024, 3, 15) << dayNotFirst;
    }
    void dateFormatCheck()
    {
        QFETCH(QString, format);
        QFETCH(QDate, today);
        QTEST(int(wizard::checkShortDate(today.toString(format), today)), "verdict");
        // Run for every row's date, this ties the check to the program's own writing of dates: if
        // either changed its format alone, it would fail here.
        QCOMPARE(wizard::checkShortDate(platform::toDayFirst(today), today), wizard::ShortDateVerdict::Correct);
    }

    void loadFillsTheLists()
    {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Step 1 of 4"));
        QCOMPARE(control<QComboBox>(m_form, "cmbTdsCode")->currentText(), QStringLiteral("Form 26Q"));
        QCOMPARE(control<QComboBox>(m_form, "cmbTdsCode")->count(), 4);
        QCOMPARE(control<QComboBox>(m_form, "CmbFinYear")->currentText(), QStringLiteral("2005-2006"));
        QCOMPARE(control<QLineEdit>(m_form, "txtAY")->text(), QStringLiteral("2006-07"));
        QCOMPARE(control<QComboBox>(m_form, "cmbStatus")->currentText(), QStringLiteral("Others"));
        // The form has not been shown, so isVisible would be false for each control; isVisibleTo
        // asks whether the control would show along with the form.
        QVERIFY(control(m_form, "cmbQtr")->isVisibleTo(m_form.get()));
        QVERIFY(!control(m_form, "cmdRead")->isVisibleTo(m_form.get()));
        QCOMPARE(front()->objectName(), QStringLiteral("fmMain"));
        QVERIFY(wizard::settings().errorRowsOnly);
        QVERIFY(control<QLabel>(m_form, "lblSerialNo")->text().isEmpty());
        QCOMPARE(control<QLabel>(m_form, "lblVersion")->text(), QStringLiteral("Version: 3.66 Dated 29-06-2024"));
        QVERIFY(control<QLabel>(m_form, "lblDetails_0")->text().contains(QLatin1String("created  an EXCEL")));
    }

    // The quarter offered is one that is already over in a year starting in April: July gives Q1,
    // November Q2 and January Q3.
    void quarterFollowsTheMonth_data()
    {
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("quarter");
        QTest::newRow("July") << 7 << "Q1";
        QTest::newRow("November") << 11 << "Q2";
        QTest::newRow("January") << 1 << "Q3";
        // In February the box stays empty, so no quarter is chosen for the user.
        QTest::newRow("February") << 2 << "";
    }
    void quarterFollowsTheMonth()
    {
        QFETCH(int, month);
        // The clock has to be set before the load. A second form is used because init has already
        // loaded m_form with a July date.
        platform::clock::setNow(QDateTime(QDate(2024, month, 10), QTime(9, 0)));
        frmWelcome form;
        form.Form_Load();
        QTEST(control<QComboBox>(&form, "cmbQtr")->currentText(), "quarter");
    }

    // The form of the run is loaded hidden by the first read of its icon, and only once.
    void iconLoadsTheFormHidden()
    {
        QVERIFY(!wizard::startScreenIcon().isNull());
        frmWelcome &form = frmWelcome::loaded();
        QVERIFY(form.isLoaded());
        QVERIFY(!form.isVisible());
        QCOMPARE(&frmWelcome::loaded(), &form);
        // Loading selects Form 26Q, so moving to another entry leaves a mark that a second load
        // would wipe out.
        control<QComboBox>(&form, "cmbTdsCode")->setCurrentIndex(2);
        wizard::startScreenIcon();
        QCOMPARE(control<QComboBox>(&form, "cmbTdsCode")->currentText(),
                 QStringLiteral("Form 24Q")); // not loaded again
        // The shared form outlives this test; releasing it keeps the changed selection from
        // reaching later users of loaded().
        frmWelcome::release();
    }

    void optionBoxes()
    {
        // C1 and C2 exclude each other: checking the second takes the tick from the first.
        click("chkC1");
        click("ChkC2");
        QVERIFY(!control<QCheckBox>(m_form, "chkC1")->isChecked());
        QVERIFY(control<QCheckBox>(m_form, "ChkC2")->isChecked());
        click("chkC9");
        click("chkC5");
        // Neither C9 nor C5 disturbs C2, so they can be chosen along with it.
        QVERIFY(control<QCheckBox>(m_form, "ChkC2")->isChecked());
        // Checking C3 clears C2 but leaves C9 ticked, so not every box is cleared.
        click("chkC3");
        QVERIFY(!control<QCheckBox>(m_form, "ChkC2")->isChecked());
        QVERIFY(control<QCheckBox>(m_form, "chkC9")->isChecked());
        click("chkC3"); // unchecking changes nothing else
        QVERIFY(control<QCheckBox>(m_form, "chkC9")->isChecked());
    }

    void nextBringsUpThePanels()
    {
        // With no option ticked, Next raises this box and stays on the first panel.
        expectBox({ "Please select one option and try again", platform::ui::Ok, platform::ui::Exclamation, "Narvelo" });
        click("cmdNext");
        AMD_VERIFY_BOXES();
        QCOMPARE(front()->objectName(), QStringLiteral("fmMain"));

        click("chkC9");
        click("cmdNext");
        QCOMPARE(front()->objectName(), QStringLiteral("pgBase")); // the workbook row beneath

        // Called by hand for a new form with no boxes ticked; QTest itself calls init only between
        // test functions.
        init();
        click("chkC3");
        // The window has to be shown here, since a control of a hidden window never reports
        // isVisible.
        m_form->show();
        click("cmdNext");
        QCOMPARE(front()->objectName(), QStringLiteral("fmC2"));
        QVERIFY(control(m_form, "cmdModifyDed")->isVisible());
        QCOMPARE(control<QTableView>(m_form, "lstFvuChallan")->model()->columnCount(), 12);
        // No statement file has been chosen, so the challan list has no row that could be
        // selected.
        expectBox({ "Please select one challan and try again", platform::ui::Ok, platform::ui::NoIcon, "Narvelo" });
        click("cmdModifyDed");
        AMD_VERIFY_BOXES();
        click("cmdNext");
        QCOMPARE(front()->objectName(), QStringLiteral("fmLast"));
        QCOMPARE(control<QPushButton>(m_form, "cmdCancel")->text(), QStringLiteral("&Create"));
        click("cmdCancel"); // still the Cancel action
        // The earlier call of init set the count to zero, so this one end comes from the button
        // now labelled Create.
        QCOMPARE(m_ends, 1);

        init();
        click("chkC1");
        click("cmdNext");
        // C1 alone goes straight to the last panel, without the challan panel that C3 brings up
        // first.
        QCOMPARE(front()->objectName(), QStringLiteral("fmLast"));
    }

    // The user picks the regular file: its summary shows, the challan list fills, and a challan's deductees
    // come up over the challan panel.
    void regularFileAndItsLists()
    {
        const QString regular = file(QStringLiteral("26QQ2.fvu"), wizardfixture::regularStatement());
        click("ChkC2");
        click("chkC3");
        m_form->show();
        click("cmdNext");
        // This is the answer to the next file dialog and must be set before the click that opens
        // it.
        platform::ui::testing::setNextFileName(regular);
        click("CmdOrg");
        QLabel *summary = control<QLabel>(m_form, "lblRegular");
        QVERIFY(summary->isVisible());
        QCOMPARE(summary->text(), QStringLiteral("200506,26Q,Q2,MUMA12345B, ACME LTD"));
        QCOMPARE(wizard::settings().fvuTan, QStringLiteral("MUMA12345B"));
        // Choosing a file does not verify it, so Next is blocked; verifyStatementFiles sees it
        // enabled after a successful check.
        QVERIFY(!control(m_form, "cmdNext")->isEnabled());
        auto *challans = control<QTableView>(m_form, "lstFvuChallan");
        QCOMPARE(challans->model()->rowCount(), 2);
        // Row 0 of the list is copied into the edit fields of the panel.
        m_form->FillChallanFields(0);
        QCOMPARE(control<QLineEdit>(m_form, "txtBsrCode")->text(), QStringLiteral("0510308"));
        QVERIFY(savePicture(m_form.get(), QStringLiteral("wizard-start-challan-panel")));

        // Choosing the file again shows it once, not twice.
        platform::ui::testing::setNextFileName(regular);
        click("CmdOrg");
        QCOMPARE(challans->model()->rowCount(), 2);

        // The selected row decides whose deductees are listed: the first challan of the statement
        // has three.
        challans->selectRow(0);
        click("cmdModifyDed");
        QCOMPARE(front()->objectName(), QStringLiteral("fmC3"));
        auto *deductees = control<QTableView>(m_form, "lstFvuDeductee");
        QCOMPARE(deductees->model()->rowCount(), 3);
        QCOMPARE(deductees->model()->index(2, 2).data().toString(), QStringLiteral("JOHN MATHEW"));
        QVERIFY(savePicture(m_form.get(), QStringLiteral("wizard-start-deductee-panel")));
        click("Command6");
        QCOMPARE(front()->objectName(), QStringLiteral("fmC2"));
        challans->selectRow(1);
        click("cmdModifyDed");
        // The list is filled anew for each challan; adding to the old rows would give 4 here
        // instead of 1.
        QCOMPARE(deductees->model()->rowCount(), 1);
    }

    // The steps build on each other: each one corrects or adds to the boxes the step before left
    // filled, going from no file at all, through wrong names, an unreadable file and a wrong form,
    // to a check that passes.
    void verifyStatementFiles()
    {
        const QString regular = file(QStringLiteral("regular.fvu"), wizardfixture::regularStatement());
        const QString tan = QStringLiteral("MUMA12345B");
        // The old and the new TAN are the same, so this correction passes and leaves the TAN of
        // the regular file current.
        const QString good = file(
            QStringLiteral("rev1.fvu"),
            { wizardfixture::header(QStringLiteral("C"), tan),
              wizardfixture::batch(QStringLiteral("26Q"), QStringLiteral("C3"), QStringLiteral("Q2"), tan, tan) });
        const QString otherForm = file(
            QStringLiteral("rev2.fvu"),
            { wizardfixture::header(QStringLiteral("C"), tan),
              wizardfixture::batch(QStringLiteral("24Q"), QStringLiteral("C3"), QStringLiteral("Q2"), tan, tan) });
        auto verify = [this] { m_form->cmdRead_Click(); };
        auto set = [this](const char *box, const QString &text) { control<QLineEdit>(m_form, box)->setText(text); };
        m_form->show();
        click("ChkC2");
        click("cmdNext");

        expectBox({ "Please select Regular Return's FVU File", platform::ui::Ok, Information, "Narvelo" });
        verify();
        AMD_VERIFY_BOXES();
        set("txtOrgFVU", m_dir.filePath(QStringLiteral("regular.txt")));
        expectBox({ "Please select only FVU file in Regular FVU file", platform::ui::Ok, Information, "Narvelo" });
        verify();
        AMD_VERIFY_BOXES();
        set("txtOrgFVU", QStringLiteral("  ") + regular);
        set("txtRevFVU2", QStringLiteral("x.fvu.txt"));
        // The regular name gets past the extension check despite its leading blanks, so the first
        // complaint is about revised file 2.
        expectBox("Please select only FVU file in Revised FVU file 2");
        verify();
        AMD_VERIFY_BOXES();
        // The focus goes to the button of the refused file, where the user can choose another.
        QCOMPARE(m_form->focusWidget(), control(m_form, "CmdRev2"));

        // The regular file is opened as typed: blanks before its name make a file that cannot be read.
        set("txtRevFVU2", QString());
        // The box is only given an answer here; its icon is looked at afterwards through
        // takeShown.
        platform::ui::testing::setNextAnswer(platform::ui::Ok);
        verify();
        QCOMPARE(platform::ui::testing::takeShown().at(0).icon, platform::ui::Critical);
        set("txtOrgFVU", regular);

        set("txtRevFVU1", good);
        set("txtRevFVU3", otherForm);
        // The number is that of the box on the form, not one taken from the name: rev2.fvu sits in
        // box 3 and is reported as file 3. It is refused because its batch is for 24Q while the
        // regular file is 26Q.
        expectBox("Can't import. Problem exists in Revised FVU file 3. Pls select Valid fvu files");
        verify();
        AMD_VERIFY_BOXES();
        // Files are counted, not boxes: the regular one and revised 1 and 3 make 3, although box 2
        // is empty. The refused file counts too.
        QCOMPARE(wizard::settings().fileCount, 3);
        QVERIFY(control(m_form, "lblRevised3")->isVisible());
        // Each summary is coloured by its own result, pink for the refused file and white for the
        // accepted one.
        QVERIFY(control(m_form, "lblRevised3")->styleSheet().contains(QLatin1String("255, 192, 192")));
        QVERIFY(control(m_form, "lblRevised1")->styleSheet().contains(QLatin1String("white")));
        QVERIFY(savePicture(m_form.get(), QStringLiteral("wizard-start-revised-refused")));

        set("txtRevFVU3", QString());
        // Emptying box 3 is enough to pass: a revised file that is not given is skipped.
        expectBox("Verified OK");
        verify();
        AMD_VERIFY_BOXES();
        QVERIFY(control(m_form, "ShapeGreen")->isVisible());
        QVERIFY(control(m_form, "cmdNext")->isEnabled());
        QCOMPARE(wizard::settings().fvuFilePath, regular);
        QCOMPARE(wizard::settings().fileCount, 2);
        QVERIFY(savePicture(m_form.get(), QStringLiteral("wizard-start-verified")));
    }

    void unreadableRegularFileIsSaid()
    {
        control<QLineEdit>(m_form, "txtOrgFVU")->setText(m_dir.filePath(QStringLiteral("missing.fvu")));
        platform::ui::testing::setNextAnswer(platform::ui::Ok);
        m_form->cmdRead_Click();
        const QList<platform::ui::testing::Shown> shown = platform::ui::testing::takeShown();
        // An unreadable file is reported in one box, with no second message about an invalid file
        // after it.
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.at(0).text.startsWith(m_dir.filePath(QStringLiteral("missing.fvu"))));
        QCOMPARE(shown.at(0).icon, platform::ui::Critical);
        QVERIFY(!control(m_form, "ShapeGreen")->isVisible());
    }

    void helpTemplateAndCancel()
    {
        click("cmdHelp1");
        QCOMPARE(platform::shell::testing::calls().last().target,
                 platform::ProgramFolder::file(QStringLiteral("help/verify.html")));
        // The form chosen in the list decides both the question's wording and the template that is
        // opened.
        control<QComboBox>(m_form, "cmbTdsCode")->setCurrentIndex(0); // Form 27Q
        expectBox({ "Do you wish to view the Excel Template for Form 27Q", platform::ui::Yes, platform::ui::Question,
                    "Narvelo" });
        m_form->Image1_Click();
        AMD_VERIFY_BOXES();
        QCOMPARE(platform::shell::testing::calls().last().target,
                 platform::ProgramFolder::file(QStringLiteral("Template0506 Non salary.xls")));
        expectBox("Do you wish to view the Excel Template for Form 27Q", platform::ui::No);
        // Taken before the click, so an equal count afterwards proves that answering No opened
        // nothing.
        const qsizetype calls = platform::shell::testing::calls().size();
        m_form->Image1_Click();
        QCOMPARE(platform::shell::testing::calls().size(), calls);

        // Closing the window from its close command is Cancel: the program ends.
        m_form->show();
        // The window must really be on the screen before its picture is taken and it is closed.
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QVERIFY(savePicture(m_form.get(), QStringLiteral("wizard-start-options")));
        m_form->close();
        QCOMPARE(m_ends, 1);
    }
};

AMENDARA_TEST(TestStartScreen)
#include "tst_startscreen.moc"
