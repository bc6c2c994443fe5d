// The save-time checks and the two panel checks of the deductor screen, driven through the screen: every
// row starts from a valid Company deductor of a 2023-24 Form 26Q statement, changes a few boxes in edit
// mode and presses Save (or a panel's OK).

#include "deductorfixture.h"
#include "seams.h"
#include "testmain.h"

#include <QPushButton>

using namespace amendara;
using namespace deductortest;
namespace ui = platform::ui;

namespace {
const QString kSaved = QStringLiteral("Records Updated Successfully");
const QString kNarvelo = QStringLiteral("Narvelo");
const QString kFormivo = QStringLiteral("Formivo");
} // namespace

// Both tests are data-driven and share m_dir, but openStatement replaces the database for each
// row, so no row sees what an earlier one saved. An expected message box is announced before the
// click that raises it and verified right after.
class TestDeductorChecks : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Qt Test calls init before each data row, not once per test function, so the ui::testing
    // state starts over every time.
    void init() { ui::testing::reset(); }
    // The database file lies in m_dir, whose destructor deletes the folder, so gDb has to let go
    // of the file before the test object is destroyed.
    void cleanupTestCase() { gDb.close(); }

    // The number opening a row's name is the check it aims at. A failing row expects a single box,
    // so a row that breaks several checks also pins which one answers first. Rows added with
    // `pass` mark the other side of a limit or an exemption.
    void saveChecks_data()
    {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("formNo");
        QTest::addColumn<QString>("yearCode");
        QTest::addColumn<bool>("newFvu");
        // Besides the box text, this column decides whether saveChecks expects a row in RParameter
        // and which caption the button ends with.
        QTest::addColumn<QString>("message"); // "" when the save passes
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus"); // "" when the focus is not moved
        QTest::addColumn<QString>("panel"); // panel brought up, "" for none

        const QString special = QStringLiteral("Please remove special charactors");
        const QString flat = QStringLiteral("Please enter Flat / Door / Block No.");
        const QString pinCode = QStringLiteral("Please enter PIN Code");
        const QString pinLow = QStringLiteral("PIN cannot be less than 110001");
        const QString properStd = QStringLiteral("Please enter proper Std Code");
        const QString properPhone = QStringLiteral("Please enter proper Telephone No.");
        const QString quickEmail = QStringLiteral("Invalid E-Mail Id");
        const QString email = QStringLiteral("Invalid eMail ID");
        const QString std33
            = QStringLiteral(" Company STD code + Phone No/ Responsible Person's Phone No is missing. ");
        const QString ain = QStringLiteral(" Accounts Office Identification Number (AIN) Cannot Be Blank.");
        const QString gstnLength = QStringLiteral("Enter valid Goods and Services Tax Number [GSTN]");
        const QString gstnChars
            = QStringLiteral("Goods and Services Tax Number [GSTN] can contain only numbers and characters.");
        // PAO code, DDO code, ministry and AIN are all filled, so a row built on this list lacks
        // only what it clears itself.
        const QStringList centralGovt = { "cmbStatus=Central Government", "txtPAOCode=PAO1", "txtDDOCode=DDO1",
                                          "cmbMinistry=Finance", "txtAINNo=1234567" };
        // The state is named so that the rule "State cannot be blank" stays quiet and the missing
        // AIN is what remains.
        const QStringList stateGovtNoAin = { "cmbStatus=State Government", "cmbStateGovt=MAHARASHTRA" };

        // The parameters are ordered so that the ones seldom given come last, while the values
        // must be streamed in the order of the addColumn calls. Qt Test compares the types only,
        // so two neighbouring strings swapped here, such as title and focus, would go unnoticed.
        const auto row = [](const char *name, const QStringList &edits, const QString &message, int icon = 0,
                            const QString &title = kNarvelo, const QString &focus = QString(),
                            const QString &panel = QString(), const QString &formNo = QStringLiteral("26Q"),
                            const QString &yearCode = QStringLiteral("202324"), bool newFvu = true) {
            QTest::newRow(name) << edits << formNo << yearCode << newFvu << message << icon << title << focus << panel;
        };
        // The empty message marks success. The icon and title passed along are fillers, since
        // saveChecks expects the fixed kSaved box for such a row and does not look at them.
        const auto pass
            = [&row](const char *name, const QStringList &edits, const QString &formNo = QStringLiteral("26Q"),
                     const QString &yearCode = QStringLiteral("202324"), bool newFvu = true) {
                  row(name, edits, QString(), 0, kNarvelo, QString(), QString(), formNo, yearCode, newFvu);
              };
        // Kept as int because the icon column is int and Qt Test wants the exact type; saveChecks
        // casts back to ui::MsgIcon.
        const int info = ui::Information, excl = ui::Exclamation, crit = ui::Critical;

        // The baseline: it shows that the unedited header saves, without which a failure in
        // another row could not be put down to its edits.
        pass("all checks pass", {});
        row("1 name empty", { "txtCoName=" }, "Please enter Company Name", 0, kNarvelo, "txtCoName");
        row("2 name with a tab", { "txtCoName=Acme\tTraders" }, special, 0, kNarvelo, "txtCoName");
        row("2 name with an accented letter", { QStringLiteral("txtCoName=Acmé Traders") }, special, 0, kNarvelo,
            "txtCoName");
        row("3 PAN with D as fourth letter", { "txtPan=AAADA1234F" }, "Invalid Pan", excl, kNarvelo, "txtPan");
        // The next three rows belong together: the older format lets an empty PAN through, but a
        // PAN of nine characters is still refused there.
        row("3 empty PAN, newer format", { "txtPan=" }, "Invalid Pan", excl, kNarvelo, "txtPan");
        pass("3 empty PAN, older format", { "txtPan=" }, "26Q", "202324", false);
        row("3 nine-character PAN, older format", { "txtPan=AAACA1234" }, "Invalid Pan", excl, kNarvelo, "txtPan",
            QString(), "26Q", "202324", false);
        pass("3 PANNOTREQD in small letters", { "txtPan=pannotreqd" });
        // The deductor is still a Company here, so the fourth letter is not matched against the
        // category: T passes as well as the C of the header.
        pass("3 PAN with T as fourth letter", { "txtPan=ABCTE1234F" });
        // The deductor's own PAN box takes PANNOTREQD, even in small letters, but the responsible
        // person's box takes neither that word nor a PAN in small letters. The box belongs to the
        // alternate panel, so the screen has to bring that panel up to focus it.
        row("4 responsible PAN PANNOTREQD", { "txtResponsiblePersonPAN=PANNOTREQD" },
            "Enter valid Responsible person PAN", excl, kNarvelo, "txtResponsiblePersonPAN", "fraAlternateInfo");
        row("4 responsible PAN in small letters", { "txtResponsiblePersonPAN=abcpk1234f" },
            "Enter valid Responsible person PAN", excl, kNarvelo, "txtResponsiblePersonPAN", "fraAlternateInfo");
        row("5 address empty", { "txtAdd1=" }, flat, 0, kNarvelo, "txtAdd1");
        // Blanks count as an entry for the address, whereas a PIN of blanks, in check 11, counts
        // as empty.
        pass("5 address of blanks", { "txtAdd1=   " });
        row("6 responsible person empty", { "txtPerson=" }, "Please enter Authorised Person Name", 0, kNarvelo,
            "txtPerson");
        row("7 responsible person accented", { QStringLiteral("txtPerson=Ravi Kümar") }, special, 0, kNarvelo,
            "txtPerson");
        row("8 responsible address empty", { "txtAddress_0=" }, flat, 0, kNarvelo, "txtAddress_0");
        row("9 designation empty", { "txtDesig=" }, "Please enter Designation", 0, kNarvelo, "txtDesig");
        row("10 designation with a tab", { "txtDesig=Man\tager" }, special, 0, kNarvelo, "txtDesig");
        row("11 PIN of blanks", { "txtPIN=   " }, pinCode, info, kFormivo, "txtPIN");
        // "400 01" is six characters long, so a length check alone would accept it; the check for
        // digits has to catch it.
        row("12 PIN with a blank inside", { "txtPIN=400 01" }, "Please enter proper PIN", 0, kNarvelo, "txtPIN");
        // 40001 is also below 110001, so this row pins that the length is judged before the
        // minimum.
        row("13 PIN of five digits", { "txtPIN=40001" }, "Please enter 6 digit pin code", info, kNarvelo, "txtPIN");
        // The minimum is inclusive: 110000 is refused and 110001 in the next row is accepted.
        row("14 PIN 110000", { "txtPIN=110000" }, pinLow, info, kNarvelo, "txtPIN");
        pass("14 PIN 110001", { "txtPIN=110001" });
        row("15 responsible PIN empty", { "txtPinEmployee=" }, pinCode, info, kFormivo, "txtPinEmployee");
        row("16 responsible PIN with a letter", { "txtPinEmployee=40005x" },
            "Please enter proper PIN for Responsible Person", 0, kNarvelo, "txtPinEmployee");
        row("17 responsible PIN of five digits", { "txtPinEmployee=40005" },
            "Please enter 6 digit PIN for Responsible Person", info, kNarvelo, "txtPinEmployee");
        // The text is the same as for the deductor's PIN in check 14, so the focus column is what
        // tells the two apart. The same goes for other pairs of deductor and responsible person
        // checks, such as 19 and 20.
        row("18 responsible PIN 100000", { "txtPinEmployee=100000" }, pinLow, info, kNarvelo, "txtPinEmployee");
        row("19 STD code with a letter", { "txtStdCd=02a" }, properStd, info, kFormivo, "txtStdCd");
        row("20 responsible STD code with a letter", { "txtStdCd1=0x2" }, properStd, info, kFormivo, "txtStdCd1");
        // The empty mobile box would trip check 22 too; the combined text shows that check 21
        // answers first.
        row("21 no telephone and no mobile", { "txtPhone=", "txtPhone1=", "txtPMobileNo=" },
            " Company Phone No/ Responsible Person's Phone No is missing \r\n"
            "Responsible Person's mobile number is mandatory.",
            info, kNarvelo, "txtPhone");
        row("22 company without mobile", { "txtPMobileNo=" }, "Please enter Responsible Person's mobile number.", info,
            kFormivo, "txtPMobileNo");
        // The same empty mobile box that stops a Company in the row above is accepted for Central
        // Government.
        pass("22 central government without mobile", QStringList(centralGovt) << "txtPMobileNo=");
        row("23 mobile of nine digits", { "txtPMobileNo=987654321" }, "Please enter 10 digit Mobile No.", info,
            kFormivo, "txtPMobileNo");
        row("24 telephone with a letter", { "txtPhone=2233a455" }, properPhone, info, kFormivo, "txtPhone");
        // A blank is allowed inside a telephone number, unlike inside a PIN.
        pass("24 telephone with a blank inside", { "txtPhone=2233 4455" });
        row("25 responsible telephone with a letter", { "txtPhone1=22b" }, properPhone, info, kFormivo, "txtPhone1");
        row("26 no point after the @", { "txtFax=accounts@acme" }, quickEmail, info, kFormivo, "txtFax");
        row("27 responsible e-mail with a blank", { "txtFax1=ravi acme@x.y" }, quickEmail, info, kFormivo, "txtFax1");
        row("28 no e-mail at all", { "txtFax=", "txtFax1=" }, "Either Company/Res Person EmailID is required.", info,
            kNarvelo, "txtFax");
        pass("28 one e-mail is enough", { "txtFax=" });
        // There is a point after the @, so the address gets past the quick check 26 and is refused
        // by the stricter check 29, which shows a different text, icon and title.
        row("29 e-mail with @.", { "txtFax=accounts@.acme.example" }, email, crit, kNarvelo, "txtFax");
        row("30 responsible e-mail beginning with a point", { "txtFax1=.ravi@acme.example" }, email, crit, kNarvelo,
            "txtFax1");
        row("31 no category", { "cmbStatus=<none>" }, "Status Cannot Be Blank", crit, kNarvelo, "cmbStatus");
        // The category is picked in the combo box and the government panel is not opened, yet its
        // PAO rule answers at Save. As no panel is named, saveChecks expects both panels to stay
        // hidden.
        row("32 central government without PAO code", { "cmbStatus=Central Government" }, "PAO Code cannot be empty",
            excl);
        row("32 statutory body with Others unnamed",
            { "cmbStatus=Statutory body (Central Govt.)", "cmbMinistry=Others" }, "Enter the ministry name", excl);
        // The responsible person's STD code and telephone are still filled, so they do not make up
        // for the deductor's missing code.
        row("33 deductor STD code missing", { "txtStdCd=" }, std33, info, kNarvelo, "txtStdCd");
        // The mobile number left in place satisfies check 21, which is how a row without
        // telephones gets as far as check 33.
        row("33 mobile only, no STD codes", { "txtStdCd=", "txtStdCd1=", "txtPhone=", "txtPhone1=" }, std33, info,
            kNarvelo, "txtStdCd");
        // An alternate STD code needs its telephone number. The year decides whether Save looks at
        // this: the same edit is refused for 202324 and accepted for 201213.
        row("34 alternate telephone missing", { "txtDedSTDAlt=022" }, " Company's alternate Tel No. is missing.", info);
        pass("34 not checked before 2013-14", { "txtDedSTDAlt=022" }, "26Q", "201213");
        // These four rows fix when a state government needs an AIN: on 26Q and 24Q for 202324, but
        // not on 27Q, and not on 26Q for 201213.
        row("35 state government without AIN", stateGovtNoAin, ain, info, kNarvelo, "txtAINNo", "fraGovt");
        row("35 state government without AIN, 24Q", stateGovtNoAin, ain, info, kNarvelo, "txtAINNo", "fraGovt", "24Q");
        pass("35 no AIN needed on 27Q", stateGovtNoAin, "27Q");
        pass("35 no AIN needed before 2013-14", stateGovtNoAin, "26Q", "201213");
        // One character short of the header's 15.
        row("36 GSTN of 14 characters", { "txtGSTN=27AAACA1234F1Z" }, gstnLength, excl, kNarvelo, "txtGSTN");
        pass("36 empty GSTN", { "txtGSTN=" });
        // Still 15 characters, with the point in place of the Z, so the length check passes and
        // the character check answers.
        row("37 GSTN with a point", { "txtGSTN=27AAACA1234F1.5" }, gstnChars, excl, kNarvelo, "txtGSTN");
        row("37 GSTN with a blank", { "txtGSTN=27AAACA1234F1 5" }, gstnChars, excl, kNarvelo, "txtGSTN");
        pass("37 GSTN with a hyphen", { "txtGSTN=27AAACA1234F1-5" });
    }

    void saveChecks()
    {
        QFETCH(QStringList, edits);
        QFETCH(QString, formNo);
        QFETCH(QString, yearCode);
        QFETCH(bool, newFvu);
        QFETCH(QString, message);
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        QFETCH(QString, panel);

        // Only Parameter gets a header, so a row found in RParameter later was written by Save.
        openStatement(m_dir, QStringLiteral("Parameter"), validHeader());
        // K is the category as submitted. A row that changes cmbStatus does so on the loaded
        // screen, and this setting stays as it is.
        setStatement(formNo, yearCode, QStringLiteral("K"), newFvu);
        auto form = showScreen();
        QPushButton *modify = child<QPushButton>(form.get(), QStringLiteral("cmdModify"));
        // One button does both jobs: this click enters edit mode, the second one below saves.
        modify->click();
        applyEdits(form.get(), edits);

        // click() returns only after the save has run, message box included, so the box has to be
        // announced beforehand.
        if (message.isEmpty())
            test::expectBox({ kSaved, ui::Ok, ui::NoIcon, kNarvelo });
        else
            test::expectBox({ message, ui::Ok, ui::MsgIcon(icon), title });
        modify->click();
        AMD_VERIFY_BOXES();

        // A refused save must leave no trace in the database and stay in edit mode, which shows in
        // the button still reading "&Save".
        QCOMPARE(rowCount(QStringLiteral("RParameter")), message.isEmpty() ? 1 : 0);
        QCOMPARE(modify->text(), message.isEmpty() ? QStringLiteral("&Modify") : QStringLiteral("&Save"));
        if (!focus.isEmpty()) {
            // focusWidget() is null when nothing in the form has the focus; this fails the row
            // instead of crashing on the next line.
            QVERIFY(form->focusWidget());
            QCOMPARE(form->focusWidget()->objectName(), focus);
        }
        // Both panels are looked at for every row, so one that comes up unasked fails the row too.
        // isVisible() is true only while the form itself is shown.
        for (const char *name : { "fraGovt", "fraAlternateInfo" })
            QCOMPARE(child(form.get(), QLatin1String(name))->isVisible(), panel == QLatin1String(name));
    }

    // The "&OK" buttons of the two panels, by category: each row opens the panel of `category` in edit
    // mode, fills it and presses OK.
    void panelRules_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("message"); // "" when the panel passes (and hides)
        QTest::addColumn<int>("icon");

        // The letter opening a row's name goes with the category beside it, for example A with
        // Central Government and S with State Government. An empty message means that OK accepts
        // the panel; the icon is then not used.
        const auto govt = [](const char *name, const char *category, const QStringList &edits, const char *message) {
            QTest::newRow(name) << QString::fromLatin1(category) << QStringLiteral("fraGovt") << edits
                                << QString::fromLatin1(message) << int(ui::Exclamation);
        };
        // Everything else the category needs is filled, so the state is the one thing wrong.
        govt("A with a state", "Central Government",
             { "cmbStateGovt=DELHI", "txtPAOCode=P", "txtDDOCode=D", "cmbMinistry=Finance" }, "State must be blank");
        // Both codes are missing and the PAO code is the one reported, so it is checked before the
        // DDO code.
        govt("A without codes", "Central Government", { "cmbMinistry=Finance" }, "PAO Code cannot be empty");
        govt("A with a PAO code of blanks", "Central Government", { "txtPAOCode=   ", "txtDDOCode=D" },
             "PAO Code cannot be empty");
        govt("A without DDO code", "Central Government", { "txtPAOCode=P" }, "DDO Code cannot be empty");
        govt("A without ministry", "Central Government", { "txtPAOCode=P", "txtDDOCode=D" },
             "Ministry cannot be empty");
        govt("A complete", "Central Government", { "txtPAOCode=P", "txtDDOCode=D", "cmbMinistry=Finance" }, "");
        govt("S without state", "State Government", {}, "State cannot be blank");
        govt("S with a ministry", "State Government", { "cmbStateGovt=GOA", "cmbMinistry=Finance" },
             "Ministry must be empty");
        govt("S with a state", "State Government", { "cmbStateGovt=GOA" }, "");
        // Unlike A, this category passes with both codes empty, as long as a ministry is chosen.
        govt("D without codes, with ministry", "Statutory body (Central Govt.)", { "cmbMinistry=Coal" }, "");
        govt("G without ministry", "Autonomous body (Central Govt.)", {}, "Ministry cannot be empty");
        // State and ministry may stand together here and a PAO code does not disturb, whereas S
        // refuses a ministry and a Company refuses a PAO code.
        govt("E with state and ministry", "Statutory body (State Govt.)",
             { "cmbStateGovt=GOA", "cmbMinistry=Coal", "txtPAOCode=P" }, "");
        govt("N without state", "Local Authority (State Govt.)", {}, "State cannot be blank");
        // L passes with nothing filled but refuses a state, the reverse of N just above.
        govt("L with nothing", "Local Authority (Central Govt.)", {}, "");
        govt("L with a state", "Local Authority (Central Govt.)", { "cmbStateGovt=GOA" }, "State must be blank");
        govt("H with Others unnamed", "Autonomous body (State Govt.)", { "cmbStateGovt=GOA", "cmbMinistry=Others" },
             "Enter the ministry name");
        // A ministry name of blanks counts as no name.
        govt("H with Others named in blanks", "Autonomous body (State Govt.)",
             { "cmbStateGovt=GOA", "cmbMinistry=Others", "txtOtherMinistry=   " }, "Enter the ministry name");
        govt("H with Others named", "Autonomous body (State Govt.)",
             { "cmbStateGovt=GOA", "cmbMinistry=Others", "txtOtherMinistry=Ports" }, "");
        // panelRules opens the panel for Central Government first, and the last edit then switches
        // to Company with the panel still open. OK goes by the new category, for which the
        // government boxes must be empty, so the order of the edits matters in these three rows.
        govt("company with a PAO code left over", "Central Government", { "txtPAOCode=P", "cmbStatus=Company" },
             "PAO Code must be empty");
        govt("company with a DDO code left over", "Central Government", { "txtDDOCode=D", "cmbStatus=Company" },
             "DDO Code must be empty");
        govt("company with a ministry left over", "Central Government", { "cmbMinistry=Coal", "cmbStatus=Company" },
             "Ministry must be empty");

        // The alternate panel is tested for a Company only. Its boxes are optional, but an STD
        // code and its telephone number have to come together.
        const auto alt
            = [](const char *name, const QStringList &edits, const char *message, ui::MsgIcon icon = ui::Information) {
                  QTest::newRow(name) << QStringLiteral("Company") << QStringLiteral("fraAlternateInfo") << edits
                                      << QString::fromLatin1(message) << int(icon);
              };
        alt("alternate all empty", {}, "");
        alt("deductor telephone without STD", { "txtDedTelNoAlt=223344" }, " Company's alternate STD code is missing.");
        alt("deductor STD without telephone", { "txtDedSTDAlt=022" }, " Company's alternate Tel No. is missing.");
        // Both halves are filled so that the pairing rule is met and the check for digits is
        // reached.
        alt("deductor STD with a letter", { "txtDedSTDAlt=02a", "txtDedTelNoAlt=1234" },
            "Please enter proper Company's alternate Std Code");
        alt("deductor telephone with a letter", { "txtDedSTDAlt=022", "txtDedTelNoAlt=12a4" },
            "Please enter proper Company's alternate  Tel No.");
        alt("deductor telephone with a blank inside", { "txtDedSTDAlt=022", "txtDedTelNoAlt=22 33" }, "");
        alt("deductor e-mail invalid", { "txtDedEmailAlt=x@y" }, "Invalid Company's alternate eMail ID", ui::Critical);
        // Blanks count as empty here, so the check of the address is skipped.
        alt("deductor e-mail of blanks", { "txtDedEmailAlt=   " }, "");
        alt("responsible telephone without STD", { "txtResTelAlt=223344" },
            " Responsible Person's alternate STD code is missing.");
        alt("responsible STD without telephone", { "txtResSTDAlt=022" },
            " Responsible Person's alternate Tel No. is missing.");
        alt("responsible STD with a letter", { "txtResSTDAlt=0b2", "txtResTelAlt=1234" },
            "Please enter proper Responsible Person's alternate Std Code");
        alt("responsible telephone with a letter", { "txtResSTDAlt=022", "txtResTelAlt=x" },
            "Please enter proper Responsible Person's alternate Tel No.");
        alt("responsible e-mail invalid", { "txtResEmailAlt=@ravi.example" },
            "Invalid Responsible Person's alternate eMail ID", ui::Critical);
        alt("both complete",
            { "txtDedSTDAlt=022", "txtDedTelNoAlt=2233", "txtDedEmailAlt=a@b.c", "txtResSTDAlt=020",
              "txtResTelAlt=4455", "txtResEmailAlt=r@b.c" },
            "");
    }

    void panelRules()
    {
        QFETCH(QString, category);
        QFETCH(QString, panel);
        QFETCH(QStringList, edits);
        QFETCH(QString, message);
        QFETCH(int, icon);

        openStatement(m_dir, QStringLiteral("Parameter"), validHeader());
        setStatement(QStringLiteral("26Q"), QStringLiteral("202324"), QStringLiteral("K"));
        auto form = showScreen();
        child<QPushButton>(form.get(), QStringLiteral("cmdModify"))->click();
        // Set before the panel's button is used, because the test expects that button to be on
        // offer for the chosen category.
        setControl(form.get(), QStringLiteral("cmbStatus"), category);
        const bool govt = panel == QLatin1String("fraGovt");
        QPushButton *open
            = child<QPushButton>(form.get(), govt ? QStringLiteral("cmdAdditional") : QStringLiteral("cmdAltInfo"));
        // click() also works on a hidden button, so without this a panel the user has no way to
        // open would still pass.
        QVERIFY(open->isVisible());
        open->click();
        QWidget *frame = child(form.get(), panel);
        QVERIFY(frame->isVisible());
        applyEdits(form.get(), edits);

        // An accepted panel hides without a message, so no box is announced for it.
        if (!message.isEmpty())
            test::expectBox({ message, ui::Ok, ui::MsgIcon(icon), kNarvelo });
        child<QPushButton>(form.get(), govt ? QStringLiteral("cmdGovt") : QStringLiteral("cmdOKAlt"))->click();
        AMD_VERIFY_BOXES();
        // A refused panel stays open so that the entry can be corrected; an accepted one hides.
        QCOMPARE(frame->isVisible(), !message.isEmpty());
        // The focus is checked for this message alone, as panelRules has no focus column.
        if (message == QLatin1String("Enter the ministry name"))
            QCOMPARE(form->focusWidget()->objectName(), QStringLiteral("txtOtherMinistry"));
        // OK on a panel writes nothing to RParameter, even when it accepts the entries; that is
        // left to Save.
        QCOMPARE(rowCount(QStringLiteral("RParameter")), 0);
    }
};

AMENDARA_TEST(TestDeductorChecks)
#include "tst_deductorchecks.moc"
