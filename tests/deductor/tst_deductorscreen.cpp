// The deductor screen: which header it shows, how stored codes select list entries, the category in force,
// the modes, the panels and the entry aids.

#include "deductorfixture.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "seams.h"
#include "testmain.h"

#include <QPushButton>

using namespace amendara;
using namespace deductortest;
namespace ui = platform::ui;

namespace {
// Opens the deductor screen on prepared headers and checks what it shows and how it reacts to
// clicks and keys. A test usually calls open(), which writes a submitted header, sets the
// statement and shows the form; it then reads boxes and lists through boxText() and comboText(),
// or works the Modify and Exit buttons. The category in force is followed through
// gDeductorStatusNew, and gDeductorStatus is checked after an old category is replaced. These
// globals and gDb are shared, so the statement must be set before the form is shown. kNone stands
// for a list with nothing selected.
const QString kNone = QStringLiteral("<none>");

// Tells a list with no selection from one whose selected entry is empty. Both would give an empty
// currentText(), yet the government state list has a real empty entry that code "0" selects, while
// "99" selects nothing.
QString comboText(QWidget *form, const char *name)
{
    auto *combo = child<QComboBox>(form, QLatin1String(name));
    return combo->currentIndex() < 0 ? kNone : combo->currentText();
}

// Reads a box by object name, whether or not it is visible, so values loaded into a closed panel
// can be checked too.
QString boxText(QWidget *form, const char *name)
{
    return child<QLineEdit>(form, QLatin1String(name))->text();
}
} // namespace

// Each test builds its own form. What outlives a test is the database in gDb, the category globals
// and the folder m_dir, which is why tests that do not use open() set up the statement themselves.
class TestDeductorScreen : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Prepares the submitted header and statement and returns the shown form, which the caller
    // owns. By default the statement is 26Q for 2023-24.
    std::unique_ptr<frmDeductor> open(const QString &category, const Row &overrides = {},
                                      const QString &yearCode = QStringLiteral("202324"),
                                      const QString &formNo = QStringLiteral("26Q"))
    {
        Row header = validHeader();
        // A null category is written as a null column, not as empty text, to stand for a header
        // that has no category.
        header.insert(QStringLiteral("Status"), category.isNull() ? QVariant() : QVariant(category));
        // The overrides go in last, so they win over both the standard header and the category set
        // above.
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            header.insert(it.key(), it.value());
        openStatement(m_dir, QStringLiteral("Parameter"), header);
        setStatement(formNo, yearCode, category);
        return showScreen();
    }

private slots:
    // Runs before each data row as well, which clears boxes left from the row before.
    void init() { ui::testing::reset(); }
    // Closes the database while m_dir still exists; the folder is removed later, with the test
    // object.
    void cleanupTestCase() { gDb.close(); }

    // The corrected header wins whole: no column is taken from the submitted one.
    void showsCorrectedHeaderElseSubmitted()
    {
        // At first there is a submitted header alone, so the screen must fall back to it.
        openStatement(m_dir, QStringLiteral("Parameter"), validHeader());
        setStatement(QStringLiteral("26Q"), QStringLiteral("202324"), QStringLiteral("K"));
        {
            // The inner block destroys this form before the corrected row is inserted, so the
            // second form has to read the database afresh.
            auto form = showScreen();
            QCOMPARE(boxText(form.get(), "txtCoName"), QStringLiteral("Acme Traders"));
            QCOMPARE(boxText(form.get(), "txtBranch"), QStringLiteral("Fort"));
            QCOMPARE(boxText(form.get(), "txtAddress_1"), QStringLiteral("Hill Road"));
            QCOMPARE(comboText(form.get(), "cmbState"), QStringLiteral("MAHARASHTRA"));
            QCOMPARE(boxText(form.get(), "txtResponsiblePersonPAN"), QStringLiteral("ABCPK1234F"));
            QCOMPARE(boxText(form.get(), "txtGSTN"), QStringLiteral("27AAACA1234F1Z5"));
        }
        // The row fills three columns and leaves the rest null. If columns were merged, the branch
        // would still read "Fort" from the submitted header; it must be empty instead.
        gDb.exec(QStringLiteral("INSERT INTO RParameter (coname, Status, state) VALUES ('Acme Corrected', 'F', '9')"));
        auto form = showScreen();
        QCOMPARE(boxText(form.get(), "txtCoName"), QStringLiteral("Acme Corrected"));
        QCOMPARE(boxText(form.get(), "txtBranch"), QString());
        QCOMPARE(boxText(form.get(), "txtPIN"), QString());
        // State "9" is DELHI, which differs from the submitted state, so the list must have
        // followed the corrected row.
        QCOMPARE(comboText(form.get(), "cmbState"), QStringLiteral("DELHI"));
        QCOMPARE(comboText(form.get(), "cmbStatus"), QStringLiteral("Firm"));
        QCOMPARE(gDeductorStatusNew, QStringLiteral("F"));
    }

    void noHeader()
    {
        // The empty table name and empty row give a statement without any header.
        openStatement(m_dir, QString(), {});
        setStatement(QStringLiteral("26Q"), QStringLiteral("202324"), QString());
        // "Z" is a marker: with no header to read, opening the screen must leave the category in
        // force as it was.
        gDeductorStatusNew = QStringLiteral("Z");
        // The box appears while the form is opening, so it has to be announced before
        // showScreen().
        test::expectBox({ QStringLiteral("No data found in the database\r\nPlease re-import the data"), ui::Ok,
                          ui::NoIcon, QStringLiteral("Narvelo") });
        auto form = showScreen();
        AMD_VERIFY_BOXES();
        QCOMPARE(boxText(form.get(), "txtCoName"), QString());
        // Without a header both state lists stand on MAHARASHTRA, unlike a header with an empty
        // state, which leaves the list without a selection.
        QCOMPARE(comboText(form.get(), "cmbState"), QStringLiteral("MAHARASHTRA"));
        QCOMPARE(comboText(form.get(), "cmbState2"), QStringLiteral("MAHARASHTRA"));
        QCOMPARE(comboText(form.get(), "cmbStatus"), kNone);
        QCOMPARE(gDeductorStatusNew, QStringLiteral("Z"));
    }

    // Stored codes and the entries they select; the category is a government one so that the panel's columns
    // are shown too.
    void codeMappings_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("shown");
        // The deductor's state accepts both 99 and 38 for the NRI entry. Codes are read as
        // numbers, so "019" selects the same entry as 19, and 1 and 37 test the two ends of the
        // ordinary states.
        QTest::newRow("state 99") << "state" << QVariant("99") << "cmbState"
                                  << "99-FOR NRI";
        QTest::newRow("state 38") << "state" << QVariant("38") << "cmbState"
                                  << "99-FOR NRI";
        QTest::newRow("state 019") << "state" << QVariant("019") << "cmbState"
                                   << "MAHARASHTRA";
        QTest::newRow("state 1") << "state" << QVariant("1") << "cmbState"
                                 << "ANDAMAN AND NICOBAR ISLANDS";
        QTest::newRow("state 37") << "state" << QVariant("37") << "cmbState"
                                  << "LADAKH";
        // Empty, 0 and 40 match no entry and leave the list without a selection; they must not
        // fall back to the first state.
        QTest::newRow("state empty") << "state" << QVariant("") << "cmbState" << kNone;
        QTest::newRow("state 0") << "state" << QVariant("0") << "cmbState" << kNone;
        QTest::newRow("state 40") << "state" << QVariant("40") << "cmbState" << kNone;
        QTest::newRow("responsible state 99") << "pstate" << QVariant("99") << "cmbState2"
                                              << "99-FOR NRI";
        QTest::newRow("responsible state 10") << "pstate" << QVariant("10") << "cmbState2"
                                              << "GOA";
        // The government state has its own rules: the NRI entry is 38 and nothing else, so 99
        // selects nothing. This list also has an empty entry, which 0 and empty text select.
        QTest::newRow("government state 38") << "StateGovt" << QVariant("38") << "cmbStateGovt"
                                             << "99-FOR NRI";
        QTest::newRow("government state 1") << "StateGovt" << QVariant("1") << "cmbStateGovt"
                                            << "ANDAMAN AND NICOBAR ISLANDS";
        QTest::newRow("government state 0") << "StateGovt" << QVariant("0") << "cmbStateGovt"
                                            << "";
        QTest::newRow("government state empty") << "StateGovt" << QVariant("") << "cmbStateGovt"
                                                << "";
        QTest::newRow("government state 99") << "StateGovt" << QVariant("99") << "cmbStateGovt" << kNone;
        // Null and empty text both select the empty ministry entry, which is a real selection and
        // not kNone.
        QTest::newRow("ministry null") << "Ministry" << QVariant() << "cmbMinistry"
                                       << "";
        QTest::newRow("ministry empty") << "Ministry" << QVariant("") << "cmbMinistry"
                                        << "";
        // Both 99 and 58 lead to "Others", and 59 lies just past the known codes and selects
        // nothing. The save writes "99" for this entry.
        QTest::newRow("ministry 99") << "Ministry" << QVariant("99") << "cmbMinistry"
                                     << "Others";
        QTest::newRow("ministry 58") << "Ministry" << QVariant("58") << "cmbMinistry"
                                     << "Others";
        QTest::newRow("ministry 07") << "Ministry" << QVariant("07") << "cmbMinistry"
                                     << "Consumer Affairs, Food and Public Distribution";
        QTest::newRow("ministry 01") << "Ministry" << QVariant("01") << "cmbMinistry"
                                     << "Agriculture";
        QTest::newRow("ministry 59") << "Ministry" << QVariant("59") << "cmbMinistry" << kNone;
        // The stored letter is matched without regard to case, but the category in force keeps it
        // as stored: "s" selects State Government and stays "s".
        QTest::newRow("category in small letters") << "Status" << QVariant("s") << "cmbStatus"
                                                   << "State Government";
        QTest::newRow("category Q") << "Status" << QVariant("Q") << "cmbStatus"
                                    << "Individual/HUF";
        QTest::newRow("category unknown") << "Status" << QVariant("X") << "cmbStatus" << kNone;
    }

    void codeMappings()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QString, combo);
        QFETCH(QString, shown);
        // A single column differs from the standard header in each row, so a wrong entry points at
        // that column's mapping.
        Row overrides { { column, stored } };
        // For the category rows the statement must carry the same letter as the header; the other
        // rows use A, a government category.
        const QString category = column == QLatin1String("Status") ? stored.toString() : QStringLiteral("A");
        auto form = open(category, overrides);
        QCOMPARE(comboText(form.get(), qPrintable(combo)), shown);
        if (column == QLatin1String("Status"))
            QCOMPARE(gDeductorStatusNew, stored.toString()); // the stored letter as it stands
    }

    // The category in force after opening, the button of the government panel in edit mode, and whether the
    // government columns are shown.
    void categoryInForce_data()
    {
        QTest::addColumn<QString>("submitted");
        QTest::addColumn<QString>("combo");
        QTest::addColumn<bool>("government");
        // The third column says whether the government button and details belong to the category.
        // An empty category counts as government, but an unknown letter and the old letters C and
        // O do not.
        QTest::newRow("company") << "K"
                                 << "Company" << false;
        QTest::newRow("central government") << "A"
                                            << "Central Government" << true;
        QTest::newRow("local authority") << "N"
                                         << "Local Authority (State Govt.)" << true;
        QTest::newRow("empty category") << QString() << kNone << true;
        QTest::newRow("unknown category") << "X" << kNone << false;
        QTest::newRow("old category C") << "C" << kNone << false;
        QTest::newRow("old category O") << "O" << kNone << false;
    }

    void categoryInForce()
    {
        QFETCH(QString, submitted);
        QFETCH(QString, combo);
        QFETCH(bool, government);
        // The same government details are stored for each category, so what differs on the screen
        // comes from the category alone.
        auto form = open(submitted, { { "PAOCode", "P1" }, { "Ministry", "99" }, { "OtherMinistry", "Ports" } });
        QCOMPARE(comboText(form.get(), "cmbStatus"), combo);
        // The category in force takes the submitted letter even when the list has no entry for it,
        // as with "X" or "C".
        QCOMPARE(gDeductorStatusNew, submitted.isNull() ? QString() : submitted);
        QCOMPARE(boxText(form.get(), "txtPAOCode"), government ? QStringLiteral("P1") : QString());
        QCOMPARE(boxText(form.get(), "txtOtherMinistry"), government ? QStringLiteral("Ports") : QString());
        QCOMPARE(comboText(form.get(), "cmbMinistry"), QStringLiteral("Others")); // shown for every category
        // The button is checked in edit mode, where the screen offers the panels.
        child<QPushButton>(form.get(), "cmdModify")->click();
        QCOMPARE(child(form.get(), "cmdAdditional")->isVisible(), government);
        QVERIFY(child(form.get(), "cmdAltInfo")->isVisible());
        // Entering edit mode offers the buttons but opens neither panel by itself.
        QVERIFY(!child(form.get(), "fraGovt")->isVisible());
        QVERIFY(!child(form.get(), "fraAlternateInfo")->isVisible());
    }

    // With no category chosen every set of letters matches, so the government panel needs a state.
    void emptyCategoryCountsAsEverySet()
    {
        // The header's category is null here, which is the case where the list has no selection
        // and the panel is still offered.
        auto form = open(QString());
        child<QPushButton>(form.get(), "cmdModify")->click();
        child<QPushButton>(form.get(), "cmdAdditional")->click();
        // Closing the panel is what runs the check, so the box is announced after the panel has
        // been opened and before cmdGovt is clicked.
        test::expectBox({ QStringLiteral("State cannot be blank"), ui::Ok, ui::Exclamation, QString() });
        child<QPushButton>(form.get(), "cmdGovt")->click();
        AMD_VERIFY_BOXES();
        // The refused check leaves the panel open so that the state can still be entered.
        QVERIFY(child(form.get(), "fraGovt")->isVisible());
    }

    // The alternate contacts are shown from 2013-14 on, the AIN then only on Forms 24Q and 26Q; the
    // responsible person's PAN always.
    void columnsByYearAndForm_data()
    {
        QTest::addColumn<QString>("yearCode");
        QTest::addColumn<QString>("formNo");
        QTest::addColumn<bool>("alternates");
        QTest::addColumn<bool>("ain");
        // The rows stand on both sides of the limit: 201314 is the first year with alternate
        // contacts, 201213 the last without. For the AIN the form counts as well, so 27Q and 27EQ
        // show the alternates but leave the AIN empty.
        QTest::newRow("2023-24 26Q") << "202324"
                                     << "26Q" << true << true;
        QTest::newRow("2013-14 24Q") << "201314"
                                     << "24Q" << true << true;
        QTest::newRow("2023-24 27Q") << "202324"
                                     << "27Q" << true << false;
        QTest::newRow("2023-24 27EQ") << "202324"
                                      << "27EQ" << true << false;
        QTest::newRow("2012-13 26Q") << "201213"
                                     << "26Q" << false << false;
    }

    void columnsByYearAndForm()
    {
        QFETCH(QString, yearCode);
        QFETCH(QString, formNo);
        QFETCH(bool, alternates);
        QFETCH(bool, ain);
        // Category A keeps the government details in play, so an empty AIN box can be put down to
        // the year or the form.
        auto form = open(QStringLiteral("A"),
                         { { "DedSTDNoAlt", "022" }, { "ResPerEmailAlt", "r@b.c" }, { "AINNo", "1234567" } }, yearCode,
                         formNo);
        QCOMPARE(boxText(form.get(), "txtDedSTDAlt"), alternates ? QStringLiteral("022") : QString());
        QCOMPARE(boxText(form.get(), "txtResEmailAlt"), alternates ? QStringLiteral("r@b.c") : QString());
        QCOMPARE(boxText(form.get(), "txtAINNo"), ain ? QStringLiteral("1234567") : QString());
        QCOMPARE(boxText(form.get(), "txtResponsiblePersonPAN"), QStringLiteral("ABCPK1234F"));
    }

    // An old category must be replaced: Save is refused until one is chosen, and the save writes the new
    // category and the government details into the submitted header too.
    void oldCategoryIsReplaced_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("stateGovt");
        QTest::addColumn<QString>("entry");
        // The two rows leave an old category in both directions: C becomes a company, which has no
        // government state, and O becomes a state government, whose GOA is stored as "10".
        QTest::newRow("C to company") << "C" << QStringList { "cmbStatus=Company" } << "K"
                                      << ""
                                      << "Company";
        QTest::newRow("O to state government")
            << "O" << QStringList { "cmbStatus=State Government", "cmbStateGovt=GOA", "txtAINNo=7654321" } << "S"
            << "10"
            << "State Government";
    }

    void oldCategoryIsReplaced()
    {
        QFETCH(QString, old);
        QFETCH(QStringList, edits);
        QFETCH(QString, letter);
        QFETCH(QString, stateGovt);
        QFETCH(QString, entry);
        // The header starts with a PAO code and state 3, so the replacement has something to clear
        // or overwrite in the submitted header.
        auto form = open(old, { { "PAOCode", "P1" }, { "StateGovt", "3" } });
        auto *modify = child<QPushButton>(form.get(), "cmdModify");
        modify->click();
        // The old letter has no entry in the list, so the first attempt to save is stopped before
        // anything is written.
        test::expectBox({ QStringLiteral("Status Cannot Be Blank"), ui::Ok, ui::Critical, QString() });
        modify->click();
        AMD_VERIFY_BOXES();
        QCOMPARE(rowCount(QStringLiteral("RParameter")), 0);

        applyEdits(form.get(), edits);
        // Choosing an entry changes the category in force at once, before the save.
        QCOMPARE(gDeductorStatusNew, letter);
        // Replacing an old category brings a second box after the usual one; both are announced
        // before the click that shows them.
        test::expectBox(QStringLiteral("Records Updated Successfully"));
        test::expectBox(QStringLiteral("New Deductor Type Updated Successfully"));
        modify->click();
        AMD_VERIFY_BOXES();
        // The submitted category held in memory must follow the database. The second save below
        // depends on it: with the old letter still there, the category would count as unreplaced.
        QCOMPARE(gDeductorStatus, letter);
        const Row submitted = firstRow(QStringLiteral("Parameter"));
        QCOMPARE(submitted.value("status").toString(), letter);
        QCOMPARE(submitted.value("stategovt").toString(), stateGovt);
        QCOMPARE(submitted.value("paocode").toString(), QString());
        // Replacing the category must leave the company name in the submitted header intact.
        QCOMPARE(submitted.value("coname").toString(), QStringLiteral("Acme Traders"));
        QCOMPARE(firstRow(QStringLiteral("RParameter")).value("status").toString(), letter);

        // The next opening shows the new category; a later save leaves the submitted header alone.
        form->close();
        // Showing the same form again reloads it, this time from the corrected row with the new
        // category.
        form->show();
        QCOMPARE(comboText(form.get(), "cmbStatus"), entry);
        // The screen still holds "Acme Traders", so a save that copied the name into the submitted
        // header would overwrite this marker. The update comes after show() for that reason.
        gDb.exec(QStringLiteral("UPDATE Parameter SET coname = 'unchanged'"));
        modify->click();
        // One box is expected this time: the new category is no longer an old one, so the second
        // message must not appear.
        test::expectBox(QStringLiteral("Records Updated Successfully"));
        modify->click();
        AMD_VERIFY_BOXES();
        QCOMPARE(firstRow(QStringLiteral("Parameter")).value("coname").toString(), QStringLiteral("unchanged"));
    }

    void modifyCancelAndExit()
    {
        // Walks one form through view and edit mode and the ways out of each. The captions of the
        // two buttons and the enabled state of fmC1 show which mode the form is in.
        auto form = open(QStringLiteral("K"));
        auto *modify = child<QPushButton>(form.get(), "cmdModify");
        auto *exit = child<QPushButton>(form.get(), "cmdExit");
        QWidget *frame = child(form.get(), "fmC1");
        QCOMPARE(modify->text(), QStringLiteral("&Modify"));
        QCOMPARE(exit->text(), QStringLiteral("E&xit"));
        QVERIFY(!frame->isEnabled());

        modify->click();
        QCOMPARE(modify->text(), QStringLiteral("&Save"));
        QCOMPARE(exit->text(), QStringLiteral("&Cancel"));
        QVERIFY(frame->isEnabled());

        // Cancel keeps what was typed and the category last chosen; nothing is stored.
        setControl(form.get(), QStringLiteral("txtCoName"), QStringLiteral("Typed"));
        setControl(form.get(), QStringLiteral("cmbStatus"), QStringLiteral("Central Government"));
        // In edit mode Esc acts as Cancel and returns to view mode with the window still open.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QCOMPARE(modify->text(), QStringLiteral("&Modify"));
        QCOMPARE(exit->text(), QStringLiteral("E&xit"));
        QVERIFY(!frame->isEnabled());
        QVERIFY(form->isVisible());
        QCOMPARE(boxText(form.get(), "txtCoName"), QStringLiteral("Typed"));
        // The category in force stays at A after Cancel although the header says K; the next
        // opening is what brings it back to K.
        QCOMPARE(gDeductorStatusNew, QStringLiteral("A"));
        QCOMPARE(rowCount(QStringLiteral("RParameter")), 0);

        // Esc in view mode closes; the next opening shows the stored header again.
        QTest::keyClick(form.get(), Qt::Key_Escape);
        QVERIFY(!form->isVisible());
        form->show();
        QCOMPARE(boxText(form.get(), "txtCoName"), QStringLiteral("Acme Traders"));
        QCOMPARE(comboText(form.get(), "cmbStatus"), QStringLiteral("Company"));
        QCOMPARE(gDeductorStatusNew, QStringLiteral("K"));

        // The window's close button closes in edit mode too, and the next opening is in view mode.
        modify->click();
        // Closing from edit mode stores nothing and must not carry the mode over, so the form
        // comes back with Modify and not Save.
        form->close();
        QVERIFY(!form->isVisible());
        form->show();
        QCOMPARE(modify->text(), QStringLiteral("&Modify"));
        // With the caption back to Exit, this button closes the window; in edit mode it would
        // cancel.
        exit->click();
        QVERIFY(!form->isVisible());
    }

    void panelsAndMinistry()
    {
        // A government category is needed, since the button of the government panel is hidden for
        // others.
        auto form = open(QStringLiteral("A"));
        QWidget *govt = child(form.get(), "fraGovt");
        QWidget *alt = child(form.get(), "fraAlternateInfo");
        child<QPushButton>(form.get(), "cmdModify")->click();
        child<QPushButton>(form.get(), "cmdAdditional")->click();
        QVERIFY(govt->isVisible());
        // The geometry is relative to the parent, so equality with rect() means that the panel
        // covers the whole client area of the form.
        QCOMPARE(govt->geometry(), form->rect());
        child<QPushButton>(form.get(), "cmdAltInfo")->click();
        QVERIFY(alt->isVisible());
        QVERIFY(govt->isVisible()); // neither button hides the other panel
        // Both panels count as visible, so visibility cannot tell which lies on top. childAt()
        // returns the topmost child at a point; near the bottom edge it must be the panel opened
        // last.
        QCOMPARE(form->childAt(form->width() / 2, form->height() - 5), alt);

        // "Others" shows the other-ministry box; every change of the ministry empties it.
        auto *ministry = child<QComboBox>(form.get(), "cmbMinistry");
        auto *other = child<QLineEdit>(form.get(), "txtOtherMinistry");
        setControl(form.get(), QStringLiteral("cmbMinistry"), QStringLiteral("Others"));
        // isVisible() is true only while the parents are shown as well, so the panel opened above
        // has to stay open for this check.
        QVERIFY(other->isVisible());
        other->setText(QStringLiteral("Ports"));
        // Choosing the entry that is already selected changes no index, so activated() is sent by
        // hand to stand for the user's choice. The box must be emptied even then.
        emit ministry->activated(ministry->currentIndex()); // the user picks "Others" again
        QCOMPARE(other->text(), QString());
        other->setText(QStringLiteral("Ports"));
        // Moving to an ordinary ministry both hides the box and drops its text, so "Ports" cannot
        // be saved along with Coal.
        setControl(form.get(), QStringLiteral("cmbMinistry"), QStringLiteral("Coal"));
        QVERIFY(!other->isVisible());
        QCOMPARE(other->text(), QString());
    }

    // Each panel, once shown, hides the form beneath it: the window looks exactly as the panel drawn alone.
    void panelsCoverTheForm_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("button");
        // Each row pairs a panel with the button that opens it.
        QTest::newRow("Additional Government Details") << "fraGovt"
                                                       << "cmdAdditional";
        QTest::newRow("Alternate Information") << "fraAlternateInfo"
                                               << "cmdAltInfo";
    }
    void panelsCoverTheForm()
    {
        QFETCH(QString, panel);
        QFETCH(QString, button);
        // Category A is used for both rows because the government button has to be available.
        auto form = open(QStringLiteral("A"));
        child<QPushButton>(form.get(), "cmdModify")->click();
        // The temporary byte array lives to the end of the whole statement, so the pointer stays
        // valid during the lookup.
        child<QPushButton>(form.get(), button.toLatin1().constData())->click();
        QWidget *shown = child(form.get(), panel.toLatin1().constData());
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->geometry(), form->rect());
        // The form is drawn with the panel on top, then the panel by itself. A see-through
        // background would let controls of the form appear in the first picture and not in the
        // second.
        const QImage window = form->grab().toImage();
        const QImage alone = shown->grab().toImage();
        // Sizes are compared first so that a difference in extent is reported as such and not as
        // the form showing through.
        QCOMPARE(window.size(), alone.size());
        QVERIFY2(window == alone, "the form shows through the panel");
    }

    void entryAidsAndHelp()
    {
        // Boxes take typed text in edit mode, so Modify is clicked before any key is sent.
        auto form = open(QStringLiteral("K"));
        child<QPushButton>(form.get(), "cmdModify")->click();
        auto *pin = child<QLineEdit>(form.get(), "txtPIN");
        pin->clear();
        // Real key presses are sent so that the box's filter is exercised. Of "4a0 0.0-1" the
        // letter, space, point and minus are dropped, which leaves 4, 0, 0, 0 and 1.
        QTest::keyClicks(pin, QStringLiteral("4a0 0.0-1"));
        QCOMPARE(pin->text(), QStringLiteral("40001"));
        auto *mobile = child<QLineEdit>(form.get(), "txtPMobileNo");
        mobile->clear();
        // The mobile number is filtered in the same way: the x is dropped and the digits around it
        // close up to 9876.
        QTest::keyClicks(mobile, QStringLiteral("98x76"));
        QCOMPARE(mobile->text(), QStringLiteral("9876"));

        // The PAN box puts its text in capitals when it loses the focus; the responsible person's does not.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        auto *pan = child<QLineEdit>(form.get(), "txtPan");
        pan->setFocus();
        // setText() puts the small letters in without leaving the box, so the change to capitals
        // must come from the focus moving on to txtGSTN.
        pan->setText(QStringLiteral("aaaca1234f"));
        child<QLineEdit>(form.get(), "txtGSTN")->setFocus();
        QCOMPARE(pan->text(), QStringLiteral("AAACA1234F"));

        child<QPushButton>(form.get(), "cmdHelp")->click();
        // The shell seam records the request, so the test can compare the target path. No other
        // test in this class clicks Help, and init() resets the boxes but not these calls.
        const auto calls = platform::shell::testing::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls.first().target, platform::ProgramFolder::path() + QStringLiteral("/help/RDeductor.html"));
    }

    void columnInvalidHash()
    {
        // The form is not shown and no statement is opened, since the check works on the text
        // passed in.
        frmDeductor form;
        // The two positions are handed over as variables; the test judges the returned value
        // alone.
        int row = 1, col = 1;
        // True means that the text holds a character outside the accepted range, so empty text
        // passes as valid.
        QVERIFY(!form.ColumnInvalidHash(QString(), row, col));
        // Space and \x7f are the two ends of the accepted range, and both are allowed.
        QVERIFY(!form.ColumnInvalidHash(QStringLiteral(" ~Acme (P) Ltd.\x7f"), row, col));
        // Line breaks lie below the space and are rejected, even at the end of otherwise valid
        // text.
        QVERIFY(form.ColumnInvalidHash(QStringLiteral("Acme\r\n"), row, col));
        // é is U+00E9 and € is U+20AC. Both lie above \x7f, one within a single byte's range and
        // one beyond it, so a check that cut characters down to one byte could miss the second.
        QVERIFY(form.ColumnInvalidHash(QStringLiteral("Café"), row, col));
        QVERIFY(form.ColumnInvalidHash(QStringLiteral("€"), row, col));
    }
};

AMENDARA_TEST(TestDeductorScreen)
#include "tst_deductorscreen.moc"
