// The deductee screen as a user meets it: the rows and captions each form and year shows, the challan list,
// and the commands of the left half.

#include "deductee/screen/deducteepages.h"
#include "deducteefixture.h"
#include "main/settings.h"
#include "pictures.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/widgets.h"
#include "seams.h"
#include "testmain.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace amendara;
using namespace deducteetest;

namespace {

// Enabled apart from the edit frame, which stays disabled until Add or Modify.
bool enabled(QWidget *form, const char *name)
{
    // Qt reports a child of a disabled parent as disabled. Asking relative to fmEdit leaves the
    // state of the frame itself out and shows what the form and year decided for the control.
    return child(form, QLatin1String(name))->isEnabledTo(child(form, QStringLiteral("fmEdit")));
}

// The texts of one row of a list view, every column (hidden ones included).
QStringList listRow(QWidget *form, const char *list, int row)
{
    // The row is a position in the list as it is sorted now, not the order in which the challans
    // were stored.
    auto *view = child<QTableView>(form, QLatin1String(list));
    QStringList texts;
    for (int column = 0; column < view->model()->columnCount(); ++column)
        texts << view->model()->index(row, column).data().toString();
    return texts;
}

} // namespace

// The tests share one open statement database, emptied before each of them. The screen reads its
// data when it is shown, so a test stores the statement, challans and rows first, and closes and
// shows the screen again after changing them.
class TestDeducteeScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { openStatement(); }
    void init()
    {
        // Answers or file names prepared for one test must not reach the next.
        platform::ui::testing::reset();
        clearStatement();
    }
    void cleanupTestCase() { gDb.close(); }

    // Which rows of the edit frame a statement has, and how they read, by form and year.
    void loadRules_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("section"); // section code and certificate rows
        QTest::addColumn<bool>("remittance"); // the four remittance rows
        QTest::addColumn<bool>("bac"); // "Is 115 BAC?"
        QTest::addColumn<QString>("grossing"); // caption of the grossing-up row; empty: hidden
        QTest::addColumn<int>("certMax");
        QTest::addColumn<bool>("bookEntry"); // cmbRBookEntry enabled
        QTest::addColumn<int>("deducteeColumns");

        // The years stand on both sides of each change: 2012 and 2013 for the section and
        // remittance rows, 2020 and 2023 for "Is 115 BAC?". With four forms this makes 28 rows.
        for (const int year : { 2012, 2013, 2016, 2017, 2019, 2020, 2023 }) {
            const bool from2013 = year >= 2013;
            // The certificate length is expected for 2012 as well, although the box is hidden in
            // that year, because the limit is set regardless of visibility.
            const int certMax = from2013 ? 10 : 20;
            const QByteArray y = QByteArray::number(year);
            // Form 24Q keeps the book entry closed in every year, while the other forms close it
            // from 2013.
            QTest::newRow("24Q " + y) << "24Q" << year << from2013 << false << false << QString() << certMax << false
                                      << 20;
            QTest::newRow("26Q " + y) << "26Q" << year << from2013 << false << false << QString() << certMax
                                      << !from2013 << 20;
            // Form 27Q is the one form with the remittance rows. From 2013 they add four headed
            // columns to the list, so 2012 expects 20 columns and 2013 expects 24.
            QTest::newRow("27Q " + y) << "27Q" << year << from2013 << from2013 << (year >= 2023)
                                      << "Grossingup Indicator" << certMax << !from2013 << (from2013 ? 24 : 20);
            QTest::newRow("27EQ " + y) << "27EQ" << year << from2013 << false << (year >= 2023) << "Value of Purchase"
                                       << certMax << !from2013 << 20;
        }
    }
    void loadRules()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(bool, section);
        QFETCH(bool, remittance);
        QFETCH(bool, bac);
        QFETCH(QString, grossing);
        QFETCH(int, certMax);
        QFETCH(bool, bookEntry);
        QFETCH(int, deducteeColumns);
        // The year number becomes the text the statement keeps: 2023 gives "2023-2024".
        setStatement(form, QStringLiteral("%1-%2").arg(year).arg(year + 1), QStringLiteral("Q2"));
        auto screen = showScreen();
        QWidget *f = screen.get();

        QCOMPARE(f->windowTitle(), QStringLiteral("Deductee Details "));
        // The control's name is the failure message, since the loop would otherwise not tell which
        // control was wrong.
        for (const char *name : { "lblSecCode", "cmbTdsCode_0", "cmbTdsCode_1", "lblCert", "txtCertNo", "txtRCertNo" })
            QVERIFY2(shown(f, name) == section, name);
        for (const char *name : { "lblItTdsRate", "cmbItTdsRate", "cmbrItTdsRate", "lblNatureOfRemit",
                                  "cmbNatureOfRemit", "cmbrNatureOfRemit", "lbl15CA", "txt15CA", "txtr15CA",
                                  "lblCountryOfRemit", "cmbCountryOfRemit", "cmbrCountryOfRemit" })
            QVERIFY2(shown(f, name) == remittance, name);
        QCOMPARE(shown(f, "lblIs115BAC"), bac);
        QCOMPARE(shown(f, "cmbIs115BAC"), bac);
        QCOMPARE(shown(f, "lblGrossing"), !grossing.isEmpty());
        // The caption is compared only where the row is shown; for Form 24Q the empty expectation
        // means hidden and not an empty caption.
        if (!grossing.isEmpty())
            QCOMPARE(caption(f, "lblGrossing"), grossing);
        // The grossing-up row has two faces under one label: a choice on Form 27Q and an amount on
        // Form 27EQ. Showing the wrong one would still pass the caption check.
        QCOMPARE(shown(f, "cmbGrossingUp"), form == QLatin1String("27Q"));
        QCOMPARE(shown(f, "cmbRGrossingUp"), form == QLatin1String("27Q"));
        QCOMPARE(shown(f, "txtPurchase"), form == QLatin1String("27EQ"));
        QCOMPARE(shown(f, "txtRPurchase"), form == QLatin1String("27EQ"));
        QCOMPARE(child<QLineEdit>(f, QStringLiteral("txtRCertNo"))->maxLength(), certMax);
        // The edit frame is disabled at this point, so a plain isEnabled() would be false for each
        // control inside it and prove nothing about the form's rule.
        QCOMPARE(enabled(f, "cmbRBookEntry"), bookEntry);
        QCOMPARE(enabled(f, "cmbRCode"), form != QLatin1String("24Q"));
        // The boxes of the submitted values do not open for editing on any form.
        QCOMPARE(enabled(f, "cmbCode"), false);
        QCOMPARE(enabled(f, "cmbBookEntry"), false);
        // The list's headed columns (20, or 24 on Form 27Q from 2013-14), of which six are shown; further columns
        // carry the values of the positions after them.
        auto *list = child<QTableView>(f, QStringLiteral("lstDeductee"));
        // Cutting the list to 20 names drops the four remittance headings on the forms without
        // them.
        const QStringList headers = QString("Sr No|Name of the Party|Date|PAN|Amount|T.D.S|PANRef|DedCode|Name|PayDate|"
                                            "Tds|Surcharge|EduCess|Rate|BE|SplSec|GrossingUp|Purchase|Section|CertNo|"
                                            "ItTdsRate|NatureOfRemit|15CA|CountryOfRemit")
                                        .split(u'|')
                                        .mid(0, deducteeColumns);
        // The loop runs over the model's columns, which can be more than the headings. value()
        // gives an empty text past the end, so on Form 26Q column 20 must exist without a heading.
        for (int column = 0; column < list->model()->columnCount(); ++column) {
            QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(), headers.value(column));
            QCOMPARE(list->isColumnHidden(column), column >= 6);
        }

        // Captions by form.
        const bool tcs = form == QLatin1String("27EQ");
        // Form 27EQ reads "Collectee" and "T.C.S" where the other forms read "Deductee" and
        // "T.D.S", on the same labels.
        QCOMPARE(caption(f, "lblCode"), tcs ? QStringLiteral("Collectee Code") : QStringLiteral("Deductee Code"));
        QCOMPARE(caption(f, "lblTds"), tcs ? QStringLiteral("T.C.S") : QStringLiteral("T.D.S"));
        QCOMPARE(caption(f, "lblDateofDed"),
                 tcs ? QStringLiteral("Date of Collection") : QStringLiteral("Date of Deduction"));
        // Form 24Q uses the rate row for the employee's serial number, so it needs its own case
        // ahead of the choice between TCS and TDS.
        QCOMPARE(caption(f, "lblRate"),
                 form == QLatin1String("24Q") ? QStringLiteral("Emp. Sr.No")
                                              : (tcs ? QStringLiteral("Rate of TCS") : QStringLiteral("Rate of Tds")));
        QCOMPARE(caption(f, "lblTotal"),
                 tcs ? QStringLiteral("Total Tax Collected") : QStringLiteral("Total Tax Deducted"));

        // Rows that wait for a section code, and frames that wait for their button.
        for (const char *name : { "lblExcess1cr4NF", "txtLess1Crore", "txtMore1CroreR", "lblvalid70", "txtRLiableToTDS",
                                  "MskdtChallanPymtDate", "frameValid69Help", "frmAdditionalDetail", "fmSelectExcel",
                                  "lblNoOfRecord", "Combo1", "Label16" })
            QVERIFY2(!shown(f, name), name);
        // Showing the screen must not open the edit frame, or a user could type into a row without
        // having chosen Add or Modify.
        QVERIFY(!child(f, QStringLiteral("fmEdit"))->isEnabled());
    }

    // "Is 115 BAC?" follows the statement's own Parameter year, compared as text.
    void is115BacByParameterYear_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("paramYear");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QStringList>("entries");
        const QStringList noYes { QStringLiteral("No"), QStringLiteral("Yes") };
        // Filling and showing are separate rules. The year alone decides whether the list has
        // entries, and the form decides whether it is seen, so 26Q of 2024-2025 is hidden yet
        // filled.
        QTest::newRow("27Q 2022-2023") << "27Q"
                                       << "2022-2023" << false << QStringList();
        QTest::newRow("27Q 2023-2024") << "27Q"
                                       << "2023-2024" << true << noYes;
        QTest::newRow("27EQ 2024-2025") << "27EQ"
                                        << "2024-2025" << true << noYes;
        QTest::newRow("26Q 2024-2025") << "26Q"
                                       << "2024-2025" << false << noYes;
        QTest::newRow("24Q 2023-2024") << "24Q"
                                       << "2023-2024" << false << noYes;
    }
    void is115BacByParameterYear()
    {
        QFETCH(QString, form);
        QFETCH(QString, paramYear);
        QFETCH(bool, visible);
        QFETCH(QStringList, entries);
        // The statement's year stays 2023-2024 and only the Parameter year varies. The row for
        // 2022-2023 would therefore show the box if the screen looked at the statement's year.
        setStatement(form, QStringLiteral("2023-2024"), QStringLiteral("Q1"), paramYear);
        auto screen = showScreen();
        // The screen must have loaded this row's year before the visibility below means anything.
        QCOMPARE(gParamYear, paramYear);
        QCOMPARE(shown(screen.get(), "cmbIs115BAC"), visible);
        // The namespace is needed because the fetched variable "entries" hides the helper of the
        // same name.
        QCOMPARE(deducteetest::entries(screen.get(), "cmbIs115BAC"), entries);
        // Filling the list must not choose an entry, or an untouched box would read as "No".
        QCOMPARE(child<QComboBox>(screen.get(), QStringLiteral("cmbIs115BAC"))->currentIndex(), -1);
    }

    // The code lists the screen offers, and that a second showing does not add them twice.
    void codeLists()
    {
        setStatement(QStringLiteral("26Q"), QStringLiteral("2022-2023"), QStringLiteral("Q4"));
        auto screen = showScreen();
        QCOMPARE(entries(screen.get(), "cmbTdsCode_0").size(), 38);
        QCOMPARE(entries(screen.get(), "cmbTdsCode_1"), entries(screen.get(), "cmbTdsCode_0"));
        // The leading comma makes the first entry empty, so a reason can be taken back. The list
        // has 15 entries in all.
        QCOMPARE(entries(screen.get(), "cmbRSpl"), QString(",A,B,C,T,Y,S,Z,N,D,M,O,E,U,NONE").split(u','));
        QCOMPARE(entries(screen.get(), "cmbSpl"), entries(screen.get(), "cmbRSpl"));
        QCOMPARE(entries(screen.get(), "cmbRTCS_NRI_PE"), QString(",Y,N").split(u','));
        // The remittance lists are filled for Form 27Q, so Form 26Q must leave them empty and not
        // merely hidden.
        QVERIFY(entries(screen.get(), "cmbNatureOfRemit").isEmpty());
        // The same screen object is closed and shown again, which runs its loading a second time
        // over lists that are already full.
        screen->close();
        screen->show();
        // Without clearing first, the second showing would make this 76.
        QCOMPARE(entries(screen.get(), "cmbTdsCode_1").size(), 38);
        QCOMPARE(entries(screen.get(), "cmbRBookEntry"), QString("Y,N").split(u','));

        // The form changes under an existing screen. The next showing must replace the 38 codes of
        // Form 26Q with the 20 of Form 27Q and not add to them.
        setStatement(QStringLiteral("27Q"), QStringLiteral("2022-2023"), QStringLiteral("Q4"));
        screen->close();
        screen->show();
        QCOMPARE(entries(screen.get(), "cmbTdsCode_1").size(), 20);
        // The reference tables in stored order: the template's natures with 066 to 070 added by the loader
        // are whatever the table holds, so compare with the table itself.
        QStringList natures;
        // The row id gives the stored order, which is the order the list must keep; a plain SELECT
        // does not promise one.
        auto st = gDb.prepare(QStringLiteral("SELECT Nature FROM RemittNatureNew ORDER BY rowid"));
        while (st.next())
            natures << st.text(0);
        // Two empty lists would compare equal, so the table is checked to hold something first.
        QVERIFY(!natures.isEmpty());
        QCOMPARE(entries(screen.get(), "cmbNatureOfRemit"), natures);
        QCOMPARE(entries(screen.get(), "cmbrNatureOfRemit"), natures);
        QCOMPARE(entries(screen.get(), "cmbrCountryOfRemit").size(),
                 gDb.scalar(QStringLiteral("SELECT COUNT(*) FROM RemittCountry")).toInt());

        // For 2012-2013 Form 27Q has neither section codes nor remittance codes, so the lists
        // filled by the showing before must come back empty.
        setStatement(QStringLiteral("27Q"), QStringLiteral("2012-2013"), QStringLiteral("Q4"));
        screen->close();
        screen->show();
        QVERIFY(entries(screen.get(), "cmbrNatureOfRemit").isEmpty());
        QVERIFY(entries(screen.get(), "cmbTdsCode_1").isEmpty());
    }

    // The challan list: serial order by number, the deposited total in force, the hidden columns and the
    // nil-challan indicator.
    void challanList()
    {
        // The challans are stored as 10, 2, 9, 11. Sorting the numbers as text would list 10, 11,
        // 2, 9, while the screen must list 2, 9, 10, 11.
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("10"),
                   { { "TdsCd", "94C" },
                     { "TdsAmt", 1000 * 10000 },
                     { "TdsSur", 0 },
                     { "EduCess", 40 * 10000 },
                     { "TdsInt", 0 },
                     { "TdsOth", 0 },
                     { "ChlnDt", "2023-08-07" },
                     { "Challan", "00123" },
                     { "BSRCode", "0510002" },
                     { "ChqNo", 0 },
                     { "NilChln", "N" } });
        // No stored indicator: nil exactly when nothing was deposited. A term neither table holds counts 0.
        addChallan(QStringLiteral("2"), { { "TdsCd", "94J" }, { "TdsAmt", 5005000 }, { "TdsSur", QVariant() } });
        // With no amount at all the deposited total counts as 0, which makes this a nil challan
        // without a stored indicator.
        addChallan(QStringLiteral("9"), { { "TdsCd", "94A" } });
        // A stored indicator stands whatever the amount.
        addChallan(QStringLiteral("11"), { { "TdsCd", "194" }, { "NilChln", "Y" }, { "TdsAmt", 10000 } });
        // The corrected challan's amounts count in the total; the other columns stay as submitted.
        insertRow(QStringLiteral("RChallan"),
                  { { "Period", "10" }, { "TdsAmt", 2000 * 10000 }, { "zEzaMode", "M" }, { "TdsCd", "194" } });
        auto screen = showScreen();
        auto *view = child<QTableView>(screen.get(), QStringLiteral("lstChallan"));
        QCOMPARE(view->model()->rowCount(), 4);
        // 5005000 is stored for 500.5. The Null surcharge adds nothing to the total and its own
        // column stays blank, not 0.
        QCOMPARE(listRow(screen.get(), "lstChallan", 0), QString("2|94J|500.5||||500.5||||||N").split(u'|'));
        // The total shows 0, but the Tds column stays blank because the challan holds no such
        // value.
        QCOMPARE(listRow(screen.get(), "lstChallan", 1), QString("9|94A|0||||||||||Y").split(u'|'));
        // The corrected 2000 plus the submitted cess of 40 gives 2040. The Tds column still reads
        // 1000 and the code 94C, although the correction says 2000 and 194.
        QCOMPARE(listRow(screen.get(), "lstChallan", 2),
                 QString("10|94C|2040|07/08/2023|00123|0510002|1000|0|40|0|0|0|N").split(u'|'));
        // An amount of 1 is deposited here, so a computed indicator would be N; the stored Y wins.
        QCOMPARE(listRow(screen.get(), "lstChallan", 3), QString("11|194|1||||1||||||Y").split(u'|'));
        QStringList headers;
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            headers << view->model()->headerData(column, Qt::Horizontal).toString();
            // The first four columns are shown. The rest carry values for the screen to read from
            // the chosen row.
            QCOMPARE(view->isColumnHidden(column), column >= 4);
        }
        QCOMPARE(headers,
                 QString("Challan No|Tds Code|Amt Deposited|Date of Deposit|Challan|Bsr|Tds|Sur|EduCess|int|Other|"
                         "ChequeNo|NilChln")
                     .split(u'|'));

        // The first challan is the one listed, and its totals frame says so.
        QCOMPARE(view->currentIndex().row(), 0);
        QCOMPARE(child<QGroupBox>(screen.get(), QStringLiteral("fmTotal"))->title(),
                 QStringLiteral("For Challan No. 2"));

        // A click on another challan lists its deductees; the arrow keys move through the list the same way.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
        // Row 2 of the sorted list is challan 10, the one stored first, so the title follows the
        // listed row and not the stored one.
        QCOMPARE(child<QGroupBox>(screen.get(), QStringLiteral("fmTotal"))->title(),
                 QStringLiteral("For Challan No. 10"));
        // Down moves from row 2 to row 3 and must reload the deductees just as the click did.
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(child<QGroupBox>(screen.get(), QStringLiteral("fmTotal"))->title(),
                 QStringLiteral("For Challan No. 11"));

        // Sorting by a column: always ascending, amounts by value.
        view->horizontalHeader()->sectionClicked(2);
        QStringList amounts;
        for (int row = 0; row < 4; ++row)
            amounts << view->model()->index(row, 2).data().toString();
        // Compared as text, 2040 would come before 500.5; by value it comes last.
        QCOMPARE(amounts, QString("0|1|500.5|2040").split(u'|'));
        // A second click on the same heading must not turn the order round, so 0 is still the
        // first amount.
        view->horizontalHeader()->sectionClicked(2);
        QCOMPARE(view->model()->index(0, 2).data().toString(), QStringLiteral("0"));
    }

    // A challan is listed in pages once it holds more rows than a page: the selector offers the pages,
    // RangeDD records them, and each page lists its rows with the first one shown.
    void paging_data()
    {
        // The row counts lie on both sides of each page limit for pages of three rows.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("pages"); // RangeDD rows "page:first-last"
        QTest::newRow("no rows") << 0 << QStringList();
        // Three rows fill one page exactly, and that still counts as not paged.
        QTest::newRow("one page") << 3 << QStringList();
        QTest::newRow("page + 1") << 4 << QString("1:1-3 2:4-4").split(u' ');
        QTest::newRow("two pages") << 6 << QString("1:1-3 2:4-6").split(u' ');
        // Seven rows leave one for a third page: 1-3, 4-6 and 7-7.
        QTest::newRow("two pages + 1") << 7 << QString("1:1-3 2:4-6 3:7-7").split(u' ');
    }
    void paging()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, pages);
        // The size has to be set before the screen is shown, since the first load already decides
        // on the pages. Pages of three keep the row counts small.
        deductee::setPageSize(3);
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        // The deposit of 500 less the 20 of interest leaves 480 for the deductees.
        addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", 500 * 10000 }, { "IntAllot", 20 * 10000 } });
        // Stored out of order: the list runs by DDSrNo.
        addDeductees(QStringLiteral("1"), rows - rows / 2, rows / 2 + 1);
        // The later half was stored first. For seven rows that is serials 4 to 7, followed here by
        // 1 to 3, so the stored order would give a wrong first page.
        addDeductees(QStringLiteral("1"), rows / 2, 1);
        // This record stands for an earlier paged challan. It shows whether a load touches
        // RangeDD: a paged challan must replace it, one without pages must leave it.
        insertRow(QStringLiteral("RangeDD"), { { "SrlNo", 9 }, { "frmLng", 10000 }, { "toLng", 20000 } });
        auto screen = showScreen();
        QWidget *f = screen.get();
        auto *list = child<QTableView>(f, QStringLiteral("lstDeductee"));
        auto *selector = child<QComboBox>(f, QStringLiteral("Combo1"));

        // Joining the serials into one text compares the row count, the order and the values of a
        // page at once.
        const auto serials = [list] {
            QStringList texts;
            for (int row = 0; row < list->model()->rowCount(); ++row)
                texts << list->model()->index(row, 0).data().toString();
            return texts.join(u' ');
        };
        // Checks one page in full: its serials, the key under each row and the details of its
        // first row. With no rows it is called with 1 and 0, which expects an empty list.
        const auto expectPage = [&](int first, int last) {
            QStringList expected;
            for (int serial = first; serial <= last; ++serial)
                expected << QString::number(serial);
            QCOMPARE(serials(), expected.join(u' '));
            for (int row = 0; row < list->model()->rowCount(); ++row)
                QCOMPARE(screen->deducteeDocNo(row), QString::number(1000000 + first + row));
            // An empty page has no current row, so the details of a first row are checked only
            // when there is one.
            if (first <= last) {
                QCOMPARE(list->currentIndex().row(), 0);
                QCOMPARE(child<QPlainTextEdit>(f, QStringLiteral("txtCoName"))->toPlainText(),
                         QStringLiteral("Party %1").arg(first));
                // Each row's deposit equals its serial, so page 2 must show 4 here. A leftover 1
                // would mean the details still belong to page 1.
                QCOMPARE(child<QLineEdit>(f, QStringLiteral("txtPaid"))->text(), QString::number(first));
            }
        };

        QCOMPARE(shown(f, "Combo1"), !pages.isEmpty());
        QCOMPARE(shown(f, "Label16"), !pages.isEmpty());
        QCOMPARE(caption(f, "Label16"), QStringLiteral("Select For Next DD Records"));
        QCOMPARE(entries(f, "Combo1").size(), pages.size());
        // Paged lists start on the first page. Without pages the selector has no entry to choose
        // and stays at -1.
        QCOMPARE(selector->currentIndex(), pages.isEmpty() ? -1 : 0);
        // The pages are read back in the same "page:first-last" form as the expected ones.
        // Dividing by 10000 undoes the scale of the currency columns.
        const QString rangeRows
            = gDb.scalar(QStringLiteral("SELECT group_concat(SrlNo || ':' || (frmLng / 10000) || '-'"
                                        " || (toLng / 10000), ' ') FROM RangeDD"))
                  .toString();
        // A challan without pages leaves RangeDD as it was.
        QCOMPARE(rangeRows, pages.isEmpty() ? QStringLiteral("9:1-2") : pages.join(u' '));
        expectPage(1, qMin(rows, 3));
        // Modify and Delete work on the chosen row, so they stay closed while the challan has
        // none.
        QCOMPARE(child(f, QStringLiteral("cmdModify"))->isEnabled(), rows > 0);
        QCOMPARE(child(f, QStringLiteral("cmdDelete"))->isEnabled(), rows > 0);
        // Allocatable: 500 less 20 allocated to interest; the balance less the deposits of every row of the
        // challan (1 + 2 + ... + rows), on whatever page.
        QCOMPARE(child<QLineEdit>(f, QStringLiteral("txtAllocateAmt"))->text(), QStringLiteral("480"));
        // Seven rows deposit 28 in all and leave 452. Adding up just the first page would deposit
        // 6 and leave 474.
        QCOMPARE(child<QLineEdit>(f, QStringLiteral("txtBal"))->text(), QString::number(480 - rows * (rows + 1) / 2));

        // Each page by the selector, the last one first; then page 1 again and the same page twice.
        for (int page = pages.size(); page >= 1; --page) {
            // Starting at the last page makes the first step a jump, so a page must be found from
            // its own range and not by counting on from the one shown before.
            selector->setCurrentIndex(page - 1);
            expectPage((page - 1) * 3 + 1, qMin(rows, page * 3));
            // Changing the page must keep the challan, including the title of its totals.
            QCOMPARE(child<QGroupBox>(f, QStringLiteral("fmTotal"))->title(), QStringLiteral("For Challan No. 1"));
            // After a choice the focus returns to the list so that the arrow keys work at once. A
            // window that is not active cannot hold the focus, so the check passes there without
            // it.
            QVERIFY(list->hasFocus() || !f->isActiveWindow());
        }
        if (!pages.isEmpty()) {
            // The loop ended on page 1, so this is a real change to page 2.
            selector->setCurrentIndex(1);
            // Qt reports no index change when the current entry is chosen again, but it does send
            // activated(). Sending it by hand stands for that second choice, which must list the
            // same page.
            emit selector->activated(1);
            expectPage(4, qMin(rows, 6));
            // A refresh of the challan (as after a save) goes back to page 1.
            screen->lstChallan_ItemClick(0);
            // The selector must follow the list back, or it would name page 2 above the rows of
            // page 1.
            QCOMPARE(selector->currentIndex(), 0);
            expectPage(1, 3);
        }
        // The page size outlives this screen. Left at 3, it would split the lists of later tests
        // into pages as well.
        deductee::setPageSize(0);
    }

    // Row values keep their positions whatever a value holds, the DocNo stays under its row after sorting,
    // and Form 27Q shows the nature and country texts of their codes.
    void rowValues()
    {
        setStatement(QStringLiteral("27Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("5"), { { "TdsCd", "195" }, { "NilChln", "Y" } });
        // The expected texts come from the reference tables, so the test does not depend on their
        // wording. The codes have three digits here, while the rows below store "16" and "1", so
        // the screen has to match them without the leading zeros.
        const QString nature
            = gDb.scalar(QStringLiteral("SELECT Nature FROM RemittNatureNew WHERE Code = '016'")).toString();
        const QString country
            = gDb.scalar(QStringLiteral("SELECT Country FROM RemittCountry WHERE Code = '001'")).toString();
        // An empty text would also be what an unknown code gives, and the comparisons below would
        // then prove nothing.
        QVERIFY(!nature.isEmpty() && !country.isEmpty());
        // The row with serial 2 is stored first but must be listed second, so its values are
        // expected at row 1.
        insertRow(QStringLiteral("Tran"),
                  { { "Period", "5" },
                    { "DDSrNo", 2 },
                    { "DocNo", "77" },
                    { "PartyName", "Zeta" },
                    { "NatureOfRemit", "16" },
                    { "CountryOfRemit", "1" },
                    { "SplSection", "L" },
                    { "DocAmt", 12345000 },
                    { "DedDt", "2023-07-31" },
                    { "TINDeductee", "T-9" } });
        // This row holds Null texts, an unknown nature and an empty country: each must leave a
        // blank in its own place and not shift the values after it.
        insertRow(QStringLiteral("Tran"),
                  { { "Period", "5" },
                    { "DDSrNo", 1 },
                    { "DocNo", "78" },
                    { "PartyName", QVariant() },
                    { "Pan", QVariant() },
                    { "NatureOfRemit", "999" },
                    { "CountryOfRemit", "" },
                    { "SplSection", "C" } });
        auto screen = showScreen();
        QWidget *f = screen.get();
        QCOMPARE(screen->deducteeValue(0, 0), QStringLiteral("1"));
        // The Null name reads as an empty text at position 1.
        QCOMPARE(screen->deducteeValue(0, 1), QString());
        // The key 78 belongs to the second stored row, which shows that keys follow the serial
        // order together with the values.
        QCOMPARE(screen->deducteeDocNo(0), QStringLiteral("78"));
        QCOMPARE(screen->deducteeValue(0, 14), QStringLiteral("C"));
        QCOMPARE(screen->deducteeValue(0, 22), QString()); // no such nature
        QCOMPARE(screen->deducteeValue(0, 24), QString());
        QCOMPARE(screen->deducteeValue(1, 1), QStringLiteral("Zeta"));
        QCOMPARE(screen->deducteeValue(1, 2), QStringLiteral("31/07/2023"));
        // 12345000 is stored with four decimals, which gives 1234.5 without trailing zeros.
        QCOMPARE(screen->deducteeValue(1, 4), QStringLiteral("1234.5"));
        QCOMPARE(screen->deducteeValue(1, 14), QString()); // "L" is no reason
        // The stored "16" finds the nature of code 016 and shows its text, not the code.
        QCOMPARE(screen->deducteeValue(1, 22), nature);
        QCOMPARE(screen->deducteeValue(1, 24), country);
        QCOMPARE(screen->deducteeValue(1, 31), QStringLiteral("T-9")); // TINDeductee, last of 2023's 27Q row
        // A position past the last value gives an empty text and not an error.
        QCOMPARE(screen->deducteeValue(1, 32), QString());
        // A nil challan's amounts cannot be corrected.
        QVERIFY(!child(f, QStringLiteral("Frame1"))->isEnabledTo(child(f, QStringLiteral("fmEdit"))));

        // Sorting by name (descending text never happens: always ascending) moves the rows with their keys.
        auto *list = child<QTableView>(f, QStringLiteral("lstDeductee"));
        // The heading's signal is sent directly, so the test needs no position of the column on
        // the screen.
        list->horizontalHeader()->sectionClicked(1);
        // The empty name sorts before "Zeta".
        QCOMPARE(list->model()->index(0, 1).data().toString(), QString());
        list->setCurrentIndex(list->model()->index(1, 0));
        // Row 1 is now "Zeta", and its key must still be 77, because the commands find the stored
        // row by this key.
        QCOMPARE(screen->deducteeDocNo(1), QStringLiteral("77"));
        QCOMPARE(child<QPlainTextEdit>(f, QStringLiteral("txtCoName"))->toPlainText(), QStringLiteral("Zeta"));
        // The stored "L" is not among the offered reasons, so the box stays without a choice and
        // does not keep an earlier one.
        QCOMPARE(child<QComboBox>(f, QStringLiteral("cmbSpl"))->currentIndex(), -1);
    }

    // A picture of the screen for a person to look at (AMENDARA_PICTURES names the folder).
    void picture()
    {
        const QString folder = qEnvironmentVariable("AMENDARA_PICTURES");
        // Without a folder the test is reported as skipped, so an ordinary run writes no pictures.
        if (folder.isEmpty())
            QSKIP("AMENDARA_PICTURES not set");
        setStatement(QStringLiteral("27Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsCd", "195" }, { "TdsAmt", 1000 * 10000 } });
        addDeductees(QStringLiteral("1"), 30);
        // The first row corrected under section 94N and reason "C", the second one added, the third deleted.
        gDb.exec(QStringLiteral("UPDATE Tran SET SplSection = 'C', Section = '195', NatureOfRemit = '16',"
                                " CountryOfRemit = '98', GrossAmt = 1000000, TdsAmt = 1000000, Status = 2"
                                " WHERE DDSrNo = 1"));
        // The correction carries the period, serial and document number of the submitted row 1.
        // Its gross amount of 90 stands against the submitted 100, so both halves of the screen
        // show different values.
        insertRow(QStringLiteral("RTran"),
                  { { "Period", "1" },
                    { "DDSrNo", 1 },
                    { "DocNo", "1000001" },
                    { "Mode", "U" },
                    { "PartyName", "Party One Corrected Private Limited" },
                    { "GrossAmt", 900000 },
                    { "TaxAllot", 900000 },
                    { "RSection", "94N" },
                    { "RExcess1cr", qint64(123456780000) },
                    { "RNatureOfRemit", "16" },
                    { "RCountryOfRemit", "100" },
                    { "REmailIdDeductee", "accounts@party-one.example.in" } });
        // An added row has Mode "A" beside its keys; the name is the only other value it is given.
        insertRow(
            QStringLiteral("RTran"),
            { { "Period", "1" }, { "DDSrNo", 2 }, { "DocNo", "1000002" }, { "Mode", "A" }, { "PartyName", "New" } });
        // A deletion stores the keys and its mode and no corrected values.
        insertRow(QStringLiteral("RTran"),
                  { { "Period", "1" }, { "DDSrNo", 3 }, { "DocNo", "1000003" }, { "Mode", "D" } });
        auto screen = showScreen();
        // Pending layout and paint events are delivered first, so the picture shows the finished
        // screen.
        QCoreApplication::sendPostedEvents();
        QVERIFY(screen->grab().save(folder + QStringLiteral("/frmTransFVU3.png")));
        // The frame is enabled directly here, without Add or Modify, so the first pictures show
        // its rows apart from any edit.
        child(screen.get(), QStringLiteral("fmEdit"))->setEnabled(true);
        QTest::mouseClick(child<QPushButton>(screen.get(), QStringLiteral("cmdAdditionalDetails")), Qt::LeftButton);
        QVERIFY(screen->grab().save(folder + QStringLiteral("/frmTransFVU3-additional.png")));
        // The additional details are closed again before the help frame opens, so each picture
        // shows one of them.
        QTest::mouseClick(child<QPushButton>(screen.get(), QStringLiteral("cmdAdditionalOK")), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(screen.get(), QStringLiteral("cmdValid69Help")), Qt::LeftButton);
        QVERIFY(screen->grab().save(folder + QStringLiteral("/frmTransFVU3-valid69.png")));
        QTest::mouseClick(child<QPushButton>(screen.get(), QStringLiteral("cmdValid69OK")), Qt::LeftButton);
        // Modifying the corrected row, then adding a deductee with its reason "C" chosen.
        QTest::mouseClick(child<QPushButton>(screen.get(), QStringLiteral("cmdModify")), Qt::LeftButton);
        QVERIFY(screen->grab().save(folder + QStringLiteral("/frmTransFVU3-modify.png")));
        QTest::mouseClick(child<QPushButton>(screen.get(), QStringLiteral("cmdModify")), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(screen.get(), QStringLiteral("cmdAdd")), Qt::LeftButton);
        // The PAN is set directly and not typed, as the picture needs the filled box and not the
        // keystrokes.
        child<QLineEdit>(screen.get(), QStringLiteral("txtRPan"))->setText(QStringLiteral("ABCPN1234N"));
        auto *reason = child<QComboBox>(screen.get(), QStringLiteral("cmbRSpl"));
        // The entry is found by its text, so the choice does not depend on its place in the list.
        reason->setCurrentIndex(reason->findText(QStringLiteral("C")));
        QVERIFY(screen->grab().save(folder + QStringLiteral("/frmTransFVU3-add.png")));
        // While an addition is open, this button cancels it, so the screen is out of the edit
        // before its rows are cleared.
        QTest::mouseClick(child<QPushButton>(screen.get(), QStringLiteral("cmdModify")), Qt::LeftButton);

        // Form 27EQ: the 6CO-6CR rows and the non-resident flags.
        clearStatement();
        // The same screen object goes on to a new form. Its rows are stored first and read when it
        // is shown again.
        setStatement(QStringLiteral("27EQ"), QStringLiteral("2023-2024"), QStringLiteral("Q3"));
        addChallan(QStringLiteral("1"), { { "TdsCd", "6CO" }, { "TdsAmt", 1000 * 10000 } });
        addDeductees(QStringLiteral("1"), 3);
        // Section 6CR is submitted and the correction below names 6CO, so the two halves show the
        // rows of different sections.
        gDb.exec(QStringLiteral("UPDATE Tran SET SplSection = 'C', Section = '6CR', IsNRI_TCS = 'Y',"
                                " LiableToTDS = 'Y' WHERE DDSrNo = 1"));
        insertRow(QStringLiteral("RTran"),
                  { { "Period", "1" },
                    { "DDSrNo", 1 },
                    { "DocNo", "1000001" },
                    { "Mode", "U" },
                    { "RSection", "6CO" },
                    { "RLiableToTDS", "Y" },
                    { "RCHLNSrNo", "12345" },
                    { "RChallanPymtDate", "2023-11-07" },
                    { "IsRPE_NRI_TCS", "N" } });
        screen->close();
        screen->show();
        QCoreApplication::sendPostedEvents();
        QVERIFY(screen->grab().save(folder + QStringLiteral("/frmTransFVU3-27EQ.png")));
        // Showing the screen leaves the edit frame disabled, so it has to be enabled again for
        // this form.
        child(screen.get(), QStringLiteral("fmEdit"))->setEnabled(true);
        QTest::mouseClick(child<QPushButton>(screen.get(), QStringLiteral("cmdAdditionalDetails")), Qt::LeftButton);
        QVERIFY(screen->grab().save(folder + QStringLiteral("/frmTransFVU3-27EQ-additional.png")));
    }

    // The two date boxes of an added deductee take the dates typed after a click in the middle of each empty
    // box, where a click lands past the box's blanks.
    void dateBoxesTakeTypingWhereClicked()
    {
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        addChallan(QStringLiteral("1"), { { "TdsCd", "94C" }, { "TdsAmt", 1000 * 10000 } });
        addDeductees(QStringLiteral("1"), 2);
        // The test clicks and types into the boxes, so it asks for an active window, which
        // keyboard focus depends on.
        auto screen = showActiveScreen();
        // The date boxes belong to the edit frame and accept nothing until Add has opened it.
        QTest::mouseClick(child<QPushButton>(screen.get(), QStringLiteral("cmdAdd")), Qt::LeftButton);
        for (const char *name : { "mskRPayDate", "mskRDEDDate" }) {
            auto *box = child<platform::ui::DateBox>(screen.get(), QLatin1String(name));
            // An empty box is the case in question. With a date already in it, the click in the
            // middle would land on a digit.
            QVERIFY2(box->isEnabled() && box->isEmpty(), name);
            QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
            // Eight digits are typed without slashes; the box puts them at their places and adds
            // the separators. Had typing begun where the click landed, the first digits would be
            // lost or misplaced.
            QTest::keyClicks(box, QStringLiteral("15072023"));
            QCOMPARE(box->dateText(), QStringLiteral("15/07/2023"));
        }
        QVERIFY(amendara::test::savePicture(screen.get(), QStringLiteral("frmTransFVU3-dates-typed")));
        QTest::mouseClick(child<QPushButton>(screen.get(), QStringLiteral("cmdModify")), Qt::LeftButton); // Cancel
    }

    // The steps share one screen and run in order. The screen looks for the marker file when it is
    // shown, so the file is absent for the first part, then created, and the screen shown again.
    void commands()
    {
        setStatement(QStringLiteral("26Q"), QStringLiteral("2023-2024"), QStringLiteral("Q2"));
        const QString marker = platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt"));
        // A marker left behind by another run would show the button from the start.
        QFile::remove(marker);
        auto screen = showScreen();
        QWidget *f = screen.get();
        QVERIFY(!shown(f, "cmdReadExcel"));
        QVERIFY(shown(f, "fmHelp"));
        QCOMPARE(caption(f, "lblFflag"),
                 QStringLiteral("2. Modification & Deletion is not allowed for 'F' flag entries"));

        // In test mode the shell records what it is asked to open and opens nothing. The reset
        // drops earlier calls, so exactly one must be there after the click.
        platform::shell::testing::enable();
        platform::shell::testing::reset();
        QTest::mouseClick(child<QPushButton>(f, QStringLiteral("cmdHelp")), Qt::LeftButton);
        QCOMPARE(platform::shell::testing::calls().size(), 1);
        QCOMPARE(platform::shell::testing::calls().at(0).target,
                 platform::ProgramFolder::path() + QStringLiteral("/help/RDeductee.html"));
        // Recording is shared by the whole program, so it is turned off as soon as the call has
        // been read.
        platform::shell::testing::disable();

        QTest::mouseClick(child<QPushButton>(f, QStringLiteral("cmdValid69Help")), Qt::LeftButton);
        QVERIFY(shown(f, "frameValid69Help"));
        // The size is fixed, so the help text keeps its room whatever the screen around it does.
        QCOMPARE(child(f, QStringLiteral("frameValid69Help"))->geometry().size(), QSize(425, 513));
        QTest::mouseClick(child<QPushButton>(f, QStringLiteral("cmdValid69OK")), Qt::LeftButton);
        QVERIFY(!shown(f, "frameValid69Help"));

        // The marker file shows "Import From Excel"; its click brings up the workbook frame.
        QFile file(marker);
        // Opening for writing creates the file. It stays empty, because its presence is what
        // counts and not its content.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The running screen does not notice the new file; showing it again makes it look.
        screen->close();
        screen->show();
        QVERIFY(shown(f, "cmdReadExcel"));
        // A path left from an earlier import must not be offered again, so one is put in before
        // the frame opens.
        child<QLineEdit>(f, QStringLiteral("txtExcelSheet"))->setText(QStringLiteral("old.xls"));
        QTest::mouseClick(child<QPushButton>(f, QStringLiteral("cmdReadExcel")), Qt::LeftButton);
        QVERIFY(shown(f, "fmSelectExcel"));
        QVERIFY(child<QLineEdit>(f, QStringLiteral("txtExcelSheet"))->text().isEmpty());
        // While the workbook frame is up the edit buttons are closed, so an import and an edit
        // cannot run side by side.
        for (const char *name : { "cmdAdd", "cmdModify", "cmdDelete" })
            QVERIFY2(!child(f, QLatin1String(name))->isEnabled(), name);
        // The marker lies in the program folder and not in a temporary one, so it is removed for
        // the tests and runs that follow.
        QFile::remove(marker);

        // Esc leaves the screen like Exit.
        QTest::keyClick(f, Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        // Esc hides the screen without destroying it, so the same object can be shown again to try
        // the Exit button.
        screen->show();
        QTest::mouseClick(child<QPushButton>(f, QStringLiteral("cmdExit")), Qt::LeftButton);
        QVERIFY(!f->isVisible());
    }
};

AMENDARA_TEST(TestDeducteeScreen)
#include "tst_deducteescreen.moc"
