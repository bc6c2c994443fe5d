/*
 * Checks the helpers that forms share: key filtering, text and SQL quoting, field checks, list
 * lookup, window placement, error messages, and calls that leave the program. Message boxes go
 * through ui::testing, where a test queues the answer with setNextAnswer before the call and
 * collects the message with takeShown after it. Shell calls are recorded in the same way by
 * platform::shell::testing, and the end of the program is caught by a handler. These recorders,
 * gDb and the registered key receiver are shared state, so a test that changes them has to leave
 * them usable for the next one.
 */
#include "main/routines.h"
#include "main/settings.h"
#include "platform/db/database.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "testmain.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

using namespace amendara;
namespace ui = platform::ui;

// TextCheck values travel through the data table as int and choose the routine in textChecks.
class TestSharedRoutines : public QObject
{
    Q_OBJECT
    enum TextCheck { Email, Certificate, Special, Gstn };
private slots:
    // Messages recorded by an earlier test would upset the checks that count them or expect none.
    void init() { ui::testing::reset(); }

    // An expected 0 means the key is swallowed. Control codes up to 26 pass in these rows, which
    // keeps backspace (8) and ctrl+v (22, as v is the 22nd letter) working, while Esc at 27 is
    // dropped. The point passes only with decimals, and the comma and minus do not pass even then.
    void numericKeyPress_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("decimals");
        QTest::addColumn<int>("expected");
        QTest::newRow("backspace") << 8 << false << 8;
        QTest::newRow("ctrl+v") << 22 << false << 22;
        QTest::newRow("control code 26") << 26 << false << 26;
        QTest::newRow("esc") << 27 << false << 0;
        QTest::newRow("blank") << 32 << true << 0;
        QTest::newRow("digit 0") << int('0') << false << int('0');
        QTest::newRow("digit 9") << int('9') << false << int('9');
        QTest::newRow("minus") << int('-') << true << 0;
        QTest::newRow("letter") << int('a') << true << 0;
        QTest::newRow("point, no decimals") << int('.') << false << 0;
        QTest::newRow("point, decimals") << int('.') << true << int('.');
        QTest::newRow("comma, decimals") << int(',') << true << 0;
    }
    void numericKeyPress()
    {
        QFETCH(int, key);
        QFETCH(bool, decimals);
        QFETCH(int, expected);
        // NumericKeyPress changes its argument in place, so it gets a copy; the original key is
        // still needed for numericKeyRule, which returns a callable that must give the same
        // answer.
        int code = key;
        NumericKeyPress(code, decimals);
        QCOMPARE(code, expected);
        QCOMPARE(numericKeyRule(decimals)(key), expected);
    }

    void textHelpers()
    {
        QCOMPARE(NullToEmpty(QVariant()), QString());
        // QString compares a null and an empty text as equal, so the line above cannot tell them
        // apart and isNull is asked separately.
        QVERIFY(!NullToEmpty(QVariant()).isNull());
        QCOMPARE(NullToEmpty(QVariant::fromValue(QString())), QString());
        // Zero is a value and not Null, so it becomes the text 0 and not an empty one.
        QCOMPARE(NullToEmpty(QVariant(0)), QStringLiteral("0"));
        QCOMPARE(NullToEmpty(QVariant(12.5)), QStringLiteral("12.5"));
        QCOMPARE(NullToEmpty(QVariant(QStringLiteral(" abc "))), QStringLiteral(" abc "));

        QCOMPARE(SqlQuote(QStringLiteral("D'Souza")), QStringLiteral("D''Souza"));
        // Each apostrophe is doubled on its own, so two become four. SqlQuote adds no enclosing
        // quotes; the caller's SQL has to supply them.
        QCOMPARE(SqlQuote(QStringLiteral("''")), QStringLiteral("''''"));
        QCOMPARE(SqlQuote(QStringLiteral("Plain \"name\"")), QStringLiteral("Plain \"name\""));

        // The blank after the closing quote lets arguments be joined directly into a command line,
        // and an empty argument still appears as a pair of quotes.
        QCOMPARE(QuoteArg(QString()), QStringLiteral("\"\" "));
        QCOMPARE(QuoteArg(QStringLiteral("C:\\a b\\x.txt")), QStringLiteral("\"C:\\a b\\x.txt\" "));
    }

    void isBlank()
    {
        QWidget form;
        auto *box = new QLineEdit(&form);
        auto *other = new QLineEdit(&form);
        form.show();
        // A widget holds the application's focus only in an active window, so the focus check
        // below depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // The focus starts elsewhere, so finding it on box later proves that IsBlank moved it.
        other->setFocus();

        // A single blank counts as content: IsBlank does not trim, and shows no message.
        box->setText(QStringLiteral(" "));
        QVERIFY(!IsBlank(box, QStringLiteral("Name")));
        QVERIFY(ui::testing::shown().isEmpty());

        box->clear();
        ui::testing::setNextAnswer(ui::Ok);
        QVERIFY(IsBlank(box, QStringLiteral("Name")));
        const auto shown = ui::testing::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Name Can not Be Empty"));
        QCOMPARE(shown[0].title, QStringLiteral("zEza"));
        QCOMPARE(shown[0].icon, ui::Exclamation);
        // The focus change may need a turn of the event loop, hence a check that retries.
        QTRY_COMPARE(QApplication::focusWidget(), box);

        // This combo is added after form.show() and so stays hidden; only the answer and the
        // message are checked, not the focus. IsBlank has to read the edit text, as the combo has
        // no entries.
        QComboBox combo(&form);
        combo.setEditable(true);
        combo.setEditText(QString());
        ui::testing::setNextAnswer(ui::Ok);
        QVERIFY(IsBlank(&combo, QStringLiteral("State")));
        QCOMPARE(ui::testing::takeShown().value(0).text, QStringLiteral("State Can not Be Empty"));
    }

    // Only an empty combo gives -1. A text that is not found gives 0, the same as a match on the
    // first entry, so callers cannot take 0 as proof of a match.
    void comboIndexOf_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QList<int>>("itemData");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("byItemData");
        QTest::addColumn<int>("expected");
        const QStringList abc { "A", "B", "C" };
        QTest::newRow("empty combo") << QStringList() << QList<int>() << "A" << false << -1;
        QTest::newRow("small b") << abc << QList<int>() << "b" << false << 1;
        QTest::newRow("no match gives 0") << abc << QList<int>() << "Z" << false << 0;
        QTest::newRow("first match wins") << QStringList { "x", "Y", "y" } << QList<int>() << "y" << false << 1;
        // With byItemData the item value is read as a character code: 66 is B, which matches b
        // without regard to case, at index 1.
        QTest::newRow("by item value") << QStringList { "Central", "State" } << QList<int> { 65, 66 } << "b" << true
                                       << 1;
        // The value 65 is A and belongs to entry 0, whose text is B. Matching by text would have
        // given 1.
        QTest::newRow("item value ignores text")
            << QStringList { "B", "A" } << QList<int> { 65, 66 } << "a" << true << 0;
    }
    void comboIndexOf()
    {
        QFETCH(QStringList, entries);
        QFETCH(QList<int>, itemData);
        QComboBox combo;
        // An empty itemData list leaves the entries without a value; otherwise it must be as long
        // as entries, because it is read with the same index.
        for (qsizetype i = 0; i < entries.size(); ++i)
            combo.addItem(entries[i], itemData.isEmpty() ? QVariant() : QVariant(itemData[i]));
        QFETCH(QString, text);
        QFETCH(bool, byItemData);
        QTEST(ComboIndexOf(&combo, text, byItemData), "expected");
    }
    void comboIndexOfRejectsNonCharacterItemValue()
    {
        QComboBox combo;
        combo.addItem(QStringLiteral("A"), 300);
        // Caught by hand because the error number is checked as well as the type. The text A would
        // match the entry, so the error shows that the value 300 is looked at and refused.
        try {
            ComboIndexOf(&combo, QStringLiteral("A"), true);
            QFAIL("no error");
        } catch (const AppError &e) {
            QCOMPARE(e.number(), AppError::InvalidArgument);
        }
    }

    // The text checks, one table: which check, the text, the expected answer.
    void textChecks_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // The rows sit at the edges of each check. An email needs a dot somewhere after the at
        // sign but not directly after it, so ravi@example. passes and ravi@.example.com fails. A
        // certificate number is a capital G or H followed by digits or by nothing. IsGstnLengthOk
        // looks at the length alone and takes 0 or 15. HasSpecialChars answers the other way
        // round: true means that one was found, and a blank counts.
        const struct
        {
            const char *name;
            int check;
            const char *text;
            bool expected;
        } rows[] = {
            { "email: plain", Email, "ravi@example.co.in", true },
            { "email: two at signs", Email, "ravi@@example.com", true },
            { "email: two dots", Email, "ravi@example..com", true },
            { "email: dot at end", Email, "ravi@example.", true },
            { "email: blank then at sign (rule 5 reads the untrimmed text)", Email, " @example.com", true },
            { "email: trailing blanks", Email, "ravi@example.com  ", true },
            { "email: no dot after at sign", Email, "ravi@example", false },
            { "email: only dot before at sign", Email, "r.avi@example", false },
            { "email: dot right after at sign", Email, "ravi@.example.com", false },
            { "email: blank inside", Email, "ra vi@example.com", false },
            { "email: caret inside", Email, "ra^vi@example.com", false },
            { "email: first char dot", Email, ".ravi@example.com", false },
            { "email: first char at sign", Email, "@example.com", false },
            { "email: empty", Email, "", false },
            { "email: no at sign", Email, "ravi.example.com", false },
            { "certificate: G and nine digits", Certificate, "G123456789", true },
            { "certificate: G alone", Certificate, "G", true },
            { "certificate: H and digits", Certificate, "H0001", true },
            { "certificate: small g", Certificate, "g123456789", false },
            { "certificate: H, digits and a letter", Certificate, "H12345678X", false },
            { "certificate: other letter", Certificate, "A123456789", false },
            { "certificate: blank inside", Certificate, "G12 345", false },
            { "certificate: empty", Certificate, "", false },
            { "special: capitals and digits", Special, "ABC123", false },
            { "special: hyphen, equals, angle brackets, tab", Special, "A-B=C<D>\t", false },
            { "special: empty", Special, "", false },
            { "special: blank", Special, "AB C", true },
            { "special: underscore", Special, "A_B", true },
            { "special: backslash", Special, "A\\", true },
            { "gstn: empty", Gstn, "", true },
            { "gstn: 15", Gstn, "27AAAPR1234C1Z5", true },
            { "gstn: 15 blanks (length alone)", Gstn, "               ", true },
            { "gstn: 14", Gstn, "27AAAPR1234C1Z", false },
            { "gstn: 16", Gstn, "27AAAPR1234C1Z56", false },
        };
        for (const auto &row : rows)
            QTest::newRow(row.name) << row.check << QString::fromLatin1(row.text) << row.expected;
        // Every one of the 29 special characters counts on its own.
        for (QChar c : QStringLiteral("`~!@#$%^&*( )_+,./?;:'\"[{]}\\|"))
            QTest::addRow("special: %s", qPrintable(QString(c))) << int(Special) << QString(c) << true;
    }
    void textChecks()
    {
        QFETCH(int, check);
        QFETCH(QString, text);
        // The last branch takes whatever is not named before it, so a new TextCheck value needs
        // its own branch or it runs the GSTN check.
        const bool answer = check == Email ? IsValidEmail(text)
            : check == Certificate         ? IsValidCertificateNo(text)
            : check == Special             ? HasSpecialChars(text)
                                           : IsGstnLengthOk(text);
        QTEST(answer, "expected");
    }

    void centerForm()
    {
        QWidget form;
        // The whole screen is used, including any area kept for a task bar. Its x and y need not
        // be 0 when there are several screens.
        const QRect screen = form.screen()->geometry();
        form.resize(200, 100);
        CenterForm(&form);
        QCOMPARE(form.pos(), QPoint(screen.x() + (screen.width() - 200) / 2, screen.y() + (screen.height() - 100) / 2));

        // A form 400 wider than the screen gets x = screen.x() - 200: it stays centred and is not
        // pushed back to the left edge.
        form.resize(screen.width() + 400, 100);
        CenterForm(&form);
        QVERIFY(form.x() < screen.x());
    }

    // Plain words: the description without the number glued before it, and an engine error as what it means.
    void showError_data()
    {
        QTest::addColumn<int>("kind"); // 0 our own error, 1 a database error, 2 any other exception
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("text");
        // ShowError names the program folder in its disk and rights messages, so the expected
        // texts are built from the same path with native separators.
        const QString folder = QDir::toNativeSeparators(platform::ProgramFolder::path());
        const QString disk = QStringLiteral("The disk of [ ") + folder
            + QStringLiteral(" ] is full or cannot be written. Make room on it and try again.");
        const QString busy
            = QStringLiteral("The statement database is in use by another program. Close that program and try again.");
        // Number 5 is shown here with its own description, but as a database error it means
        // locked, as in a row below. The exception type decides how the number is read.
        QTest::newRow("own error") << 0 << 5 << "Cannot open https://blog.example/"
                                   << "Cannot open https://blog.example/";
        QTest::newRow("no description: the number") << 0 << 13 << ""
                                                    << "13";
        // A database error without a plain-word message of its own keeps the engine's description.
        QTest::newRow("constraint") << 1 << 19 << "UNIQUE constraint failed"
                                    << "UNIQUE constraint failed";
        QTest::newRow("locked") << 1 << 5 << "database is locked" << busy;
        QTest::newRow("table locked") << 1 << 6 << "database table is locked" << busy;
        QTest::newRow("disk full") << 1 << 13 << "database or disk is full" << disk;
        // An extended code: 10 + 3 * 256 = 778. The kind of error is in the low byte, here 10, so
        // comparing the full number with 10 would miss it.
        QTest::newRow("write failed") << 1 << (10 | (3 << 8)) << "disk I/O error" << disk;
        QTest::newRow("read-only") << 1 << 8 << "attempt to write a readonly database"
                                   << QStringLiteral("[ ") + folder
                + QStringLiteral(" ] does not have full rights. Please assign full rights to this folder");
        QTest::newRow("damaged") << 1 << 11 << "database disk image is malformed"
                                 << "The statement database is damaged. Restore it from its backup or load the "
                                    "consolidated file again.";
        QTest::newRow("other exception") << 2 << 0 << "something broke"
                                         << "something broke";
    }
    void showError()
    {
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(QString, description);
        ui::testing::setNextAnswer(ui::Ok);
        // ShowError takes no argument and works on the exception being handled, so it has to be
        // called from inside a catch block.
        try {
            if (kind == 0)
                throw AppError(code, description);
            if (kind == 1)
                throw platform::db::Error(code, description);
            throw std::runtime_error(description.toStdString());
        } catch (...) {
            ShowError();
        }
        const auto shown = ui::testing::takeShown();
        QCOMPARE(shown.size(), 1);
        QTEST(shown[0].text, "text");
        QCOMPARE(shown[0].title, QStringLiteral("Formivo"));
        QCOMPARE(shown[0].icon, ui::NoIcon);
        QCOMPARE(shown[0].buttons, ui::OkOnly);
    }

    void fillMinistryList()
    {
        QComboBox combo;
        FillMinistryList(&combo);
        // One empty entry at index 0 and 58 names. The texts are compared exactly, including the
        // trailing blanks of entries 56 and 57, so tidying a name in the list makes this test
        // fail.
        QCOMPARE(combo.count(), 59);
        QCOMPARE(combo.itemText(0), QString());
        QCOMPARE(combo.itemText(1), QStringLiteral("Agriculture"));
        QCOMPARE(combo.itemText(14), QStringLiteral("Contoller of Aid Accounts and Audit"));
        QCOMPARE(combo.itemText(56), QStringLiteral("Ministry of Non-conventional energy sources "));
        QCOMPARE(combo.itemText(57), QStringLiteral("Government Of NCT of Delhi "));
        QCOMPARE(combo.itemText(58), QStringLiteral("Others"));
    }

    void openBlog()
    {
        // init resets only the message boxes, so the recorded shell calls are cleared here before
        // they are counted.
        platform::shell::testing::reset();
        OpenBlog();
        const auto calls = platform::shell::testing::calls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, platform::shell::testing::Call::OpenUrl);
        // Only the scheme is fixed here; the address itself can change without touching the test.
        QVERIFY(calls[0].target.startsWith(QLatin1String("https://")));
        QVERIFY(ui::testing::shown().isEmpty());

        // Makes the second call fail. OpenBlog must then report the address in a message and not
        // stay silent; the address to expect comes from the first call.
        platform::shell::testing::failNext(true);
        ui::testing::setNextAnswer(ui::Ok);
        OpenBlog();
        const auto shown = ui::testing::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Formivo"));
        QCOMPARE(shown[0].text, QStringLiteral("Cannot open ") + calls[0].target);
    }

    // No system setting changes: the message is shown, the statement database is closed, the program ends.
    void fixDateFormatClosesDatabaseAndEnds()
    {
        QTemporaryDir dir;
        gDb.open(dir.filePath(QStringLiteral("s.data")), QStringLiteral("k"), true);
        int ended = 0;
        // The handler stands in for the real end of the program, so control comes back here. It
        // also checks the order: the database must already be closed when the end is requested.
        testing::setProgramEndHandler([&] {
            QVERIFY(!gDb.isOpen());
            // Reached only if the check above passed, since a failed QVERIFY leaves the lambda at
            // once; the count of 1 below therefore covers both.
            ++ended;
        });
        ui::testing::setNextAnswer(ui::Ok);
        FixDateFormat();
        // The handler refers to the local variable ended, so it must be removed before this
        // function returns.
        testing::setProgramEndHandler({});
        QCOMPARE(ended, 1);
        QVERIFY(!gDb.isOpen());
        const auto shown = ui::testing::takeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QStringLiteral("Date Format Changed Successfully. Please run Formivo again"));
        QCOMPARE(shown[0].icon, ui::Information);
        QCOMPARE(shown[0].title, QStringLiteral("Narvelo"));
    }

    // Keys reach only a registered process of ours that is running; otherwise nothing is sent anywhere.
    void sendKeysOnlyToOwnRunningProcess()
    {
        QStringList delivered;
        // Records the keys, with a mark when waiting was asked for, so both arguments can be
        // compared as one text.
        auto deliver = [&](QProcess *, const QString &keys, bool wait) {
            delivered << keys + (wait ? QStringLiteral("|wait") : QString());
        };
        QVERIFY(!SendKeysToShell(QStringLiteral("{TAB}"), true));

        QProcess process;
        registerKeyReceiver(&process, deliver);
        QVERIFY(!SendKeysToShell(QStringLiteral("{TAB}"), true)); // not started

        // With no arguments cat waits for input, so it keeps running until it is killed below.
        process.start(QStringLiteral("cat"), QStringList());
        QVERIFY(process.waitForStarted());
        QVERIFY(SendKeysToShell(QStringLiteral("{TAB}"), true));
        QVERIFY(SendKeysToShell(QStringLiteral(" "), false));
        QCOMPARE(delivered, (QStringList { "{TAB}|wait", " " }));

        process.kill();
        QVERIFY(process.waitForFinished());
        // Still registered, but no longer running: registration alone is not enough.
        QVERIFY(!SendKeysToShell(QStringLiteral("{TAB}"), true));

        unregisterKeyReceiver();
        {
            // This process object is destroyed at the end of the block while still registered, so
            // the receiver must notice that it is gone and not use a stale pointer.
            QProcess gone;
            registerKeyReceiver(&gone, deliver);
        }
        QVERIFY(!SendKeysToShell(QStringLiteral("{TAB}"), true)); // the process object no longer exists
        // deliver refers to the local list, so no registration may outlive this function.
        unregisterKeyReceiver();
        // Still the two deliveries from the running process: the four refused calls passed nothing
        // on.
        QCOMPARE(delivered.size(), 2);
    }
};

AMENDARA_TEST(TestSharedRoutines)
#include "tst_routines.moc"
