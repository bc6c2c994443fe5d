// Verify's workbook route: the statement taken from the boxes, and the workbook's sheets checked (their names,
// their columns, SALARY only for Form 24Q, the row count that makes the challan step read records).

#include "controls.h"
#include "platform/programfolder.h"
#include "seams.h"
#include "testmain.h"
#include "wizard/frmWelcome.h"
#include "wizard/workbookverify.h"
#include "wizardfixture.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

using namespace amendara;
using namespace amendara::wizard;
using wizardfixture::SheetSpec;

namespace {

// The column count and the data rows are independent: makeWorkbook writes that many headings in
// row 1, then one row per entry below. Each data row holds only its serial number in the first
// column, so sheet("X", 21, 3) has 21 headings and the numbers 1, 2 and 3 under the first of them.
SheetSpec sheet(const QString &name, int columns, int rows = 1)
{
    SheetSpec s { name, columns, {} };
    for (int r = 1; r <= rows; ++r)
        s.rows << QStringList { QString::number(r) };
    return s;
}

// The names are in mixed case, so a pass also shows that sheets are found whatever the case of
// their names. 21 and 23 columns are the smallest counts tested that a Form 26Q passes; one fewer
// in either sheet is refused in sheets_data.
QList<SheetSpec> sheetsOf26(int challanRows = 1)
{
    return { sheet(QStringLiteral("Challan"), 21, challanRows), sheet(QStringLiteral("DEDUCTEE"), 23),
             sheet(QStringLiteral("Deductor"), 10) };
}

} // namespace

// Most tests build a WorkbookChoice, give it to verifyWorkbook with a Settings of their own, and
// check both the verdict and what was written into the Settings. The workbooks lie in m_dir, which
// is deleted with the object.
class TestWorkbookVerify : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Numbers the files tds1.xlsx, tds2.xlsx and so on, so no test overwrites a workbook that an
    // earlier verdict may still have open.
    int m_made = 0;

    // Failure ends the whole run with qFatal, because QVERIFY returns without a value and cannot
    // be used in a function that returns a path.
    QString book(const QList<SheetSpec> &sheets)
    {
        QString error;
        const QString path
            = wizardfixture::makeWorkbook(m_dir.filePath(QStringLiteral("tds%1.xlsx").arg(++m_made)), sheets, &error);
        if (path.isEmpty())
            qFatal("cannot make a workbook: %s", qPrintable(error));
        return path;
    }
    // Only the form and the workbook vary; a test that needs another year, quarter or status
    // changes the returned copy. The last member is the folder in which readingAsRecords puts its
    // marker file.
    WorkbookChoice choice(const QString &form, const QString &path)
    {
        return {
            QStringLiteral("2005-2006"), form, QStringLiteral("Q2"), QStringLiteral("Others"), path, m_dir.path()
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(platform::ProgramFolder::initialise(platform::ProgramFolder::defaultPath(),
                                                    platform::ProgramFolder::bundledResourcesPath()));
        QVERIFY(m_dir.isValid());
    }

    void codesAndPaths()
    {
        QCOMPARE(finYearCode(QStringLiteral("2005-2006")), QStringLiteral("200506"));
        // The assessment year is the one after the financial year: 2005-2006 gives 2006 and 07.
        QCOMPARE(assessYearCode(QStringLiteral("2005-2006")), QStringLiteral("200607"));
        // The second part keeps two digits, so it must wrap at the century: 2099 is followed by
        // 00, not 100.
        QCOMPARE(assessYearCode(QStringLiteral("2098-2099")), QStringLiteral("209900"));
        // Only the final Q goes, and the E stays, which keeps 27EQ distinct from the 27 of Form
        // 27Q.
        QCOMPARE(wizardFormCode(QStringLiteral("Form 27EQ")), QStringLiteral("27E"));
        QCOMPARE(wizardFormCode(QStringLiteral("Form 24Q")), QStringLiteral("24"));
        QVERIFY(wizardFormCode(QStringLiteral("26Q")).isEmpty());
        QCOMPARE(errorListingPath(QStringLiteral("/data/tds.xls")), QStringLiteral("/data/tdsErr.xls"));
        // A file directly under the root must keep its single slash when folder and name are
        // joined again.
        QCOMPARE(errorListingPath(QStringLiteral("/tds.xls")), QStringLiteral("/tdsErr.xls"));
    }

    // Fixes the order of the checks by leaving several boxes empty at once and seeing which one is
    // reported. The paths need not exist for the first three verdicts, as those are reached before
    // the workbook is opened.
    void statementFromTheBoxes()
    {
        Settings s;
        WorkbookChoice c = choice(QStringLiteral("Form 27Q"), QString());
        // Path and quarter are now both missing, so NoWorkbook shows that the path is checked
        // before the quarter.
        c.quarter.clear();
        WorkbookVerdict v = verifyWorkbook(c, s);
        QCOMPARE(v.end, WorkbookVerdict::End::NoWorkbook);
        QCOMPARE(v.messages.at(0).text, QStringLiteral("Please select the Excel file "));
        QCOMPARE(s.finYearCode, QStringLiteral("200506")); // taken all the same
        QCOMPARE(s.assessYearCode, QStringLiteral("200607"));

        c.path = QStringLiteral("/nowhere.xls");
        v = verifyWorkbook(c, s);
        QCOMPARE(v.end, WorkbookVerdict::End::NoQuarter);
        QCOMPARE(v.messages.at(0).text, QStringLiteral("Please select Qtr "));
        QCOMPARE(s.formNo, QStringLiteral("27"));

        // The quarter is still empty here, so this verdict shows that the year is checked before
        // it.
        c.finYear.clear();
        QCOMPARE(verifyWorkbook(c, s).end, WorkbookVerdict::End::NoFinancialYear);

        // A fresh Settings, so the values checked below cannot be left over from the calls above.
        Settings q;
        c = choice(QStringLiteral("Form 26Q"), QStringLiteral("/nowhere.xls"));
        c.status = QStringLiteral("Govt.");
        const WorkbookVerdict unreadable = verifyWorkbook(c, q);
        QCOMPARE(unreadable.end, WorkbookVerdict::End::Refused);
        QCOMPARE(unreadable.messages.at(0).text, QStringLiteral("The file selected is not in proper EXCEL format"));
        QCOMPARE(q.govtDeductorType, QStringLiteral("C"));
        // The year runs from April, so Q2 is July to September of its first calendar year.
        QCOMPARE(q.quarterStart, QDate(2005, 7, 1));
        QCOMPARE(q.periodEnd, QDate(2005, 9, 30));
        // Q4 falls in the second calendar year, January to March 2006. The verdict is again a
        // refusal and is not looked at; the point is that the dates in the same Settings are
        // replaced.
        c.quarter = QStringLiteral("Q4");
        verifyWorkbook(c, q);
        QCOMPARE(q.quarterStart, QDate(2006, 1, 1));
        QCOMPARE(q.periodEnd, QDate(2006, 3, 31));
    }

    // Each case lists the exact messages in order, and each refusal has just one. A case differs
    // from a good workbook in a single point, so its message can come only from that point.
    void sheets_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QList<SheetSpec>>("sheets");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("verified");
        const QString ok = QStringLiteral("Verified OK");
        QTest::newRow("26Q") << "Form 26Q" << sheetsOf26() << QStringList { ok } << true;
        QTest::newRow("challan of 20 columns")
            << "Form 26Q" << QList<SheetSpec> { sheet("CHALLAN", 20), sheet("DEDUCTEE", 23) }
            << QStringList { "Pls Check your Challan WorkSheet It must be as per RevisedTemplate" } << false;
        QTest::newRow("deductee of 22 columns")
            << "Form 26Q" << QList<SheetSpec> { sheet("CHALLAN", 21), sheet("DEDUCTEE", 22) }
            << QStringList { "Pls Check your Deductee worksheet It must be as per Template" } << false;
        // A short deductee sheet refuses a 26Q but only warns for a 24Q: the verdict stays
        // Verified and both messages are given, the warning first.
        QTest::newRow("24Q deductee of 17 columns: a warning")
            << "Form 24Q" << QList<SheetSpec> { sheet("CHALLAN", 21), sheet("DEDUCTEE", 17), sheet("SALARY", 30) }
            << QStringList { "Pls Check your Deductee worksheet. It must be as per Template ", ok } << true;
        QTest::newRow("SALARY in a 26Q workbook")
            << "Form 26Q" << (sheetsOf26() << sheet("Salary", 30))
            << QStringList { "Pls check your Form Selection. Your Excel File contains the 'SALARY' Sheet" } << false;
        QTest::newRow("24Q without SALARY")
            << "Form 24Q" << sheetsOf26() << QStringList { "Worksheet Salary not found" } << false;
        QTest::newRow("no challan sheet") << "Form 26Q" << QList<SheetSpec> { sheet("DEDUCTEE", 23) }
                                          << QStringList { "Worksheet Challan not found" } << false;
        QTest::newRow("no deductee sheet") << "Form 26Q" << QList<SheetSpec> { sheet("CHALLAN", 21) }
                                           << QStringList { "Worksheet Deductee not found" } << false;
        QTest::newRow("challan past column 255")
            << "Form 26Q" << QList<SheetSpec> { sheet("CHALLAN", 256), sheet("DEDUCTEE", 23) }
            << QStringList { "Pls Open your Excel File. Delete the Columns After 'W'.\r\nSave the Excel File. Then Try "
                             "again" }
            << false;
    }
    void sheets()
    {
        QFETCH(QString, form);
        QFETCH(QList<SheetSpec>, sheets);
        Settings s;
        const WorkbookVerdict v = verifyWorkbook(choice(form, book(sheets)), s);
        QStringList texts;
        for (const VerifyMessage &m : v.messages)
            texts << m.text;
        // The whole list is compared, so an extra, missing or reordered message fails as well as a
        // changed text.
        QTEST(texts, "messages");
        QFETCH(bool, verified);
        QCOMPARE(v.end == WorkbookVerdict::End::Verified, verified);
        // The sheet pointer is set exactly when the workbook is verified. This check must come
        // before the block below, which dereferences it.
        QCOMPARE(s.challanSheet != nullptr, verified);
        if (verified) {
            QCOMPARE(s.challanSheet->name().toUpper(), QStringLiteral("CHALLAN"));
            QCOMPARE(s.salarySheet != nullptr, form == QLatin1String("Form 24Q"));
            // The listing is named .xls although the workbook made here is .xlsx.
            QVERIFY(s.errFilePath.endsWith(QStringLiteral("Err.xls")));
        }
    }

    // More than 1000 challan rows, or a marker file, make the challan step read records.
    void readingAsRecords()
    {
        Settings s;
        // The limit is tested on both sides: 1000 data rows stay below it and 1001 pass it. The
        // heading row does not count towards it.
        QVERIFY(verifyWorkbook(choice(QStringLiteral("Form 26Q"), book(sheetsOf26(1000))), s).end
                == WorkbookVerdict::End::Verified);
        QVERIFY(!s.challanViaDao);
        Settings t;
        verifyWorkbook(choice(QStringLiteral("Form 26Q"), book(sheetsOf26(1001))), t);
        QVERIFY(t.challanViaDao);
        QFile marker(m_dir.filePath(QStringLiteral("Dao.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        Settings u;
        // Two rows are far under the limit, so only the empty marker file can have set the flag.
        verifyWorkbook(choice(QStringLiteral("Form 26Q"), book(sheetsOf26(2))), u);
        QVERIFY(u.challanViaDao);
        // The folder is shared with the other tests, which would otherwise find the marker too.
        QVERIFY(marker.remove());
    }

    // The screen's route: lamps and buttons follow the outcome.
    void screenRoute()
    {
        // The screen works on the global settings, not on a local object, so they are reset before
        // and after.
        resetSettings();
        settings().excelInput = true;
        frmWelcome form;
        form.Form_Load();
        // A child widget counts as visible only when its window is shown; without this the lamp
        // checks below would mean nothing.
        form.show();
        auto *next = test::control<QPushButton>(&form, "cmdNext");
        test::control<QComboBox>(&form, "cmbQtr")->setCurrentText(QStringLiteral("Q2"));
        // One workbook serves both halves: its SALARY sheet is refused for the form first selected
        // and required for Form 24Q.
        test::control<QLineEdit>(&form, "txtFileName")->setText(book(sheetsOf26() << sheet("SALARY", 30)));
        // The expected box is registered before the click, since the box comes up while
        // cmdRead_Click runs.
        test::expectBox({ "Pls check your Form Selection. Your Excel File contains the 'SALARY' Sheet",
                          platform::ui::Ok, platform::ui::Critical, "Narvelo" });
        form.cmdRead_Click();
        AMD_VERIFY_BOXES();
        QVERIFY(!next->isEnabled());
        QVERIFY(!test::control(&form, "ShapeYellow")->isVisible());
        // Reading stays possible after a refusal, so the user can correct the form and try again,
        // as the next step does.
        QVERIFY(test::control(&form, "cmdRead")->isEnabled());

        test::control<QComboBox>(&form, "cmbTdsCode")->setCurrentText(QStringLiteral("Form 24Q"));
        test::expectBox("Verified OK");
        form.cmdRead_Click();
        AMD_VERIFY_BOXES();
        QVERIFY(next->isEnabled());
        QVERIFY(test::control(&form, "ShapeGreen")->isVisible());
        QCOMPARE(settings().formNo, QStringLiteral("24"));
        QCOMPARE(settings().govtDeductorType, QStringLiteral("O"));
        QVERIFY(settings().workbook);
        resetSettings();
    }
};

AMENDARA_TEST(TestWorkbookVerify)
#include "tst_workbookverify.moc"
