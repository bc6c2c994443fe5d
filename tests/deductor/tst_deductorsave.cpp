// What a deductor save stores in the corrected header, and that a refused write leaves the statement as
// it was.

#include "deductorfixture.h"
#include "seams.h"
#include "testmain.h"

#include <QPushButton>

using namespace amendara;
using namespace deductortest;
namespace ui = platform::ui;

// Drives the deductor screen through its Modify/Save button and reads the stored rows back from
// the database. Each test opens a statement with a submitted header in Parameter, sets the
// category and form globals, changes controls by name and compares RParameter, the corrected
// header, with the columns it expects. Saves that must pass go through saveWith(); the refused
// write clicks the button itself, because a different box appears and the mode must not change.
// The tests share gDb and the globals, so a statement has to be opened and set before the screen
// is shown.
class TestDeductorSave : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Opens the screen, edits it in edit mode and saves; the save must pass.
    void saveWith(const QStringList &edits)
    {
        // Each call makes its own screen and destroys it on return, so a second saveWith() in the
        // same test starts from what the first one stored.
        auto form = showScreen();
        auto *modify = child<QPushButton>(form.get(), QStringLiteral("cmdModify"));
        modify->click();
        applyEdits(form.get(), edits);
        // The box has to be announced before the click, because the save shows it while click() is
        // still running.
        test::expectBox(
            { QStringLiteral("Records Updated Successfully"), ui::Ok, ui::NoIcon, QStringLiteral("Narvelo") });
        // The same button does both jobs: the first click entered edit mode, this one saves.
        modify->click();
        AMD_VERIFY_BOXES();
        // The caption going back to Modify shows that the save ended edit mode. A failed check
        // here returns from this helper alone; the calling test still runs on.
        QCOMPARE(modify->text(), QStringLiteral("&Modify"));
    }

private slots:
    // Qt Test runs init() before each test and each data row, so boxes announced or recorded by
    // one row cannot leak into the next.
    void init() { ui::testing::reset(); }
    // The database is closed here because m_dir removes its folder when the test object is
    // destroyed, and some platforms refuse to delete a file that is still open.
    void cleanupTestCase() { gDb.close(); }

    // With no RParameter row yet, the save must insert one holding the whole screen, including
    // boxes nobody edited. DedEmailAlt proves this: it is set in the submitted header, left out of
    // the edits and still expected in the corrected row.
    void firstSaveStoresTheWholeScreen()
    {
        Row header = validHeader();
        header.insert(QStringLiteral("DedEmailAlt"), QStringLiteral("alt@acme.example"));
        openStatement(m_dir, QStringLiteral("Parameter"), header);
        setStatement(QStringLiteral("26Q"), QStringLiteral("202324"), QStringLiteral("K"));
        gTan = QStringLiteral("MUMA99999Z");
        // The edits pick values that storage could alter: no state chosen for the responsible
        // person must become "0", the NRI entry "99", and the spaces around and inside the company
        // name must survive.
        saveWith({ "cmbState=99-FOR NRI", "cmbState2=<none>", "txtPan=pannotreqd", "txtCoName= Acme  Traders ",
                   "txtAdd5=Last line", "txtResSTDAlt=020", "txtResTelAlt=445566" });

        QCOMPARE(rowCount(QStringLiteral("RParameter")), 1);
        const Row r = firstRow(QStringLiteral("RParameter"));
        const QList<std::pair<const char *, QVariant>> expected = {
            { "tan", "MUMA99999Z" },
            { "cocode", "Code" },
            { "coname", " Acme  Traders " },
            { "branch", "Fort" },
            { "add1", "12 Mill Road" },
            { "add3", "" },
            { "add5", "Last line" },
            { "state", "99" },
            { "pin", "400001" },
            { "coemailid", "accounts@acme.example" },
            { "costdcode", "022" },
            { "cotelno", "22334455" },
            { "status", "K" },
            { "pan", "PANNOTREQD" }, // upper case whatever was typed
            { "person", "Ravi Kumar" },
            { "desig", "Manager" },
            { "padd2", "Hill Road" },
            { "pstate", "0" },
            { "ppin", "400050" },
            { "pemailid", "ravi@acme.example" },
            { "pstdcode", "022" },
            { "ptelno", "22334466" },
            { "pmobileno", "9876543210" },
            { "ministry", "" },
            { "stategovt", "" },
            { "ainno", "" },
            { "dedemailalt", "alt@acme.example" },
            { "resperstdnoalt", "020" },
            { "respertelnoalt", "445566" },
            { "tanregno", "ABCPK1234F" },
            { "gstn", "27AAACA1234F1Z5" },
            // Columns the screen does not show keep the table's default in a new row.
            { "year", QVariant() },
            { "opdt", QVariant() },
            { "adddt", QVariant() },
            { "cldt", QVariant() },
        };
        for (const auto &[column, value] : expected) {
            // Looking up a column that is absent would give a null value and pass for the rows
            // that expect null, so its presence is checked first.
            QVERIFY2(r.contains(QLatin1String(column)), column);
            // Null and empty text both turn into an empty string, so null is compared separately:
            // "year" must be null while "add3" must be an empty text.
            QCOMPARE(r.value(QLatin1String(column)).isNull(), value.isNull());
            QCOMPARE(r.value(QLatin1String(column)).toString(), value.toString());
        }
        // The category K is not an old one, so the submitted header keeps its own company name
        // beside the corrected one.
        QCOMPARE(firstRow(QStringLiteral("Parameter")).value("coname").toString(), QStringLiteral("Acme Traders"));

        // A later save edits the same row.
        saveWith({ "txtCoName=Acme Traders Ltd" });
        QCOMPARE(rowCount(QStringLiteral("RParameter")), 1);
        QCOMPARE(firstRow(QStringLiteral("RParameter")).value("coname").toString(), QStringLiteral("Acme Traders Ltd"));
    }

    // The government block follows the category in force; the AIN and the alternate contacts the year.
    void governmentAndYearColumns_data()
    {
        QTest::addColumn<QString>("yearCode");
        QTest::addColumn<QString>("formNo");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QVariantMap>("columns");
        // A category outside government must leave these seven columns empty, whatever the
        // corrected header held before.
        const QVariantMap cleared { { "ministry", "" },      { "stategovt", "" }, { "paocode", "" }, { "ddocode", "" },
                                    { "otherministry", "" }, { "paoregno", "" },  { "ddoregno", "" } };

        // The NRI entry is stored as "38" in stategovt, although the deductor's own state column
        // uses "99" for it. A PAO code of blanks alone becomes empty, while " D1 " keeps its
        // spaces. The ministry stands before the other ministry in the list because a change of
        // ministry empties that box.
        QTest::newRow("state body with Others")
            << "202324"
            << "26Q"
            << QStringList { "cmbStatus=Statutory body (State Govt.)",
                             "cmbStateGovt=99-FOR NRI",
                             "txtPAOCode=   ",
                             "txtDDOCode= D1 ",
                             "cmbMinistry=Others",
                             "txtOtherMinistry=Ports",
                             "txtPAORegNo=1234567",
                             "txtDDORegNo=D-99",
                             "txtAINNo=7654321" }
            << QVariantMap { { "status", "E" },         { "stategovt", "38" },  { "paocode", "" },
                             { "ddocode", " D1 " },     { "ministry", "99" },   { "otherministry", "Ports" },
                             { "paoregno", "1234567" }, { "ddoregno", "D-99" }, { "ainno", "7654321" } };
        // The empty ministry entry must overwrite the earlier "03" with empty text, not leave it
        // standing.
        QTest::newRow("local authority, empty ministry")
            << "202324"
            << "26Q" << QStringList { "cmbStatus=Local Authority (Central Govt.)", "cmbStateGovt=", "cmbMinistry=" }
            << QVariantMap { { "status", "L" }, { "ministry", "" }, { "stategovt", "" } };
        // The ministry code is stored with two digits, "07", not as the number 7.
        QTest::newRow("central government ministry code")
            << "202324"
            << "26Q"
            << QStringList { "cmbStatus=Central Government",
                             "cmbStateGovt=",
                             "txtPAOCode=P1",
                             "txtDDOCode=D1",
                             "cmbMinistry=Consumer Affairs, Food and Public Distribution",
                             "txtAINNo=1" }
            << QVariantMap { { "ministry", "07" }, { "paocode", "P1" }, { "ainno", "1" } };
        // The AIN typed on 27Q replaces the stored "AIN1" with "55", even though opening the
        // screen on that form does not fill the box.
        QTest::newRow("state government on 27Q stores the AIN")
            << "202324"
            << "27Q" << QStringList { "cmbStatus=State Government", "cmbStateGovt=GOA", "cmbMinistry=", "txtAINNo=55" }
            << QVariantMap { { "stategovt", "10" }, { "ainno", "55" } };

        // P9 and Coal are entered on purpose: for a company they must be dropped at the save, and
        // the AIN of the earlier row is emptied too. The alternate STD code is written, since the
        // year is 2023-24.
        QVariantMap company = cleared;
        company.insert("status", "K");
        company.insert("ainno", "");
        company.insert("dedstdnoalt", "011");
        QTest::newRow("company clears the government columns")
            << "202324"
            << "26Q"
            << QStringList { "cmbStatus=Company", "txtPAOCode=P9", "cmbMinistry=Coal", "txtDedSTDAlt=011",
                             "txtDedTelNoAlt=2233" }
            << company;
        QVariantMap company2012 = cleared;
        // For 2012-13 the typed alternate code 011 is ignored and the stored "999" stays, whereas
        // the government columns are still cleared.
        company2012.insert("ainno", "AIN1"); // not written before 2013-14
        company2012.insert("dedstdnoalt", "999");
        company2012.insert("tanregno", "ABCPK1234F");
        QTest::newRow("company before 2013-14 keeps AIN and alternates")
            << "201213"
            << "26Q" << QStringList { "cmbStatus=Company", "txtDedSTDAlt=011", "txtDedTelNoAlt=2233" } << company2012;
    }

    void governmentAndYearColumns()
    {
        QFETCH(QString, yearCode);
        QFETCH(QString, formNo);
        QFETCH(QStringList, edits);
        QFETCH(QVariantMap, columns);
        // The corrected header already holds government details and alternates from an earlier save.
        openStatement(m_dir, QStringLiteral("Parameter"), validHeader());
        // The corrected row starts as category D with old values in it, so a column the save fails
        // to overwrite or clear shows up as a leftover such as "OLD".
        Row revised = validHeader();
        revised.insert(QStringLiteral("Status"), QStringLiteral("D"));
        revised.insert(QStringLiteral("Ministry"), QStringLiteral("03"));
        revised.insert(QStringLiteral("PAOCode"), QStringLiteral("OLD"));
        revised.insert(QStringLiteral("StateGovt"), QStringLiteral("5"));
        revised.insert(QStringLiteral("AINNo"), QStringLiteral("AIN1"));
        revised.insert(QStringLiteral("DedSTDNoAlt"), QStringLiteral("999"));
        revised.insert(QStringLiteral("DedTelNoAlt"), QStringLiteral("1234"));
        insertRow(QStringLiteral("RParameter"), revised);
        setStatement(formNo, yearCode, QStringLiteral("K"));
        // The submitted category stays K and the one in force is D. As K needs no replacing,
        // saveWith() can expect the single success box.
        gDeductorStatusNew = QStringLiteral("D");

        saveWith(edits);
        const Row r = firstRow(QStringLiteral("RParameter"));
        // The comparison is by text, so a cleared column may be null or empty here, and columns a
        // row does not list are not checked.
        for (auto it = columns.begin(); it != columns.end(); ++it)
            QCOMPARE(r.value(it.key()).toString(), it.value().toString());
    }

    // A write the database refuses stores nothing: the corrected and the submitted header stay as they were,
    // the category stays old and the screen stays in edit mode.
    void refusedWriteStoresNothing()
    {
        Row header = validHeader();
        header.insert(QStringLiteral("Status"), QStringLiteral("C"));
        openStatement(m_dir, QStringLiteral("Parameter"), header);
        setStatement(QStringLiteral("26Q"), QStringLiteral("202324"), QStringLiteral("C"));
        // Category C has to be replaced, which makes the save update Parameter as well as the
        // corrected header. The trigger aborts that update, so the test shows whether the
        // corrected row is taken back with it.
        gDb.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Parameter BEGIN "
                                "SELECT RAISE(ABORT, 'refused'); END"));
        auto form = showScreen();
        auto *modify = child<QPushButton>(form.get(), QStringLiteral("cmdModify"));
        modify->click();
        setControl(form.get(), QStringLiteral("cmbStatus"), QStringLiteral("Company"));
        // The message carries the database's own error text, so the box is answered in advance and
        // examined afterwards instead of being announced word for word.
        ui::testing::setNextAnswer(ui::Ok);
        modify->click();
        const auto shown = ui::testing::takeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().text.contains(QLatin1String("refused")), qPrintable(shown.first().text));
        QCOMPARE(shown.first().title, QStringLiteral("Formivo"));
        // A corrected row left here would mean that the two writes are not undone together.
        QCOMPARE(rowCount(QStringLiteral("RParameter")), 0);
        QCOMPARE(firstRow(QStringLiteral("Parameter")).value("status").toString(), QStringLiteral("C"));
        QCOMPARE(gDeductorStatus, QStringLiteral("C"));
        QCOMPARE(modify->text(), QStringLiteral("&Save"));
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated .moc has to be included
// below the class.
AMENDARA_TEST(TestDeductorSave)
#include "tst_deductorsave.moc"
