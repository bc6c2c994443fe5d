/*
 * Tests message boxes, input boxes and file dialogs in three settings. With the seam on, no dialog
 * opens: calls take answers queued by the test and are recorded. With SeamOff a real dialog runs,
 * and whenShown() answers it from inside its event loop. With NobodyAnswers the seam is off and no
 * one is there to answer, so a call must write its text to the error output and return at once.
 * cleanup() puts the seam back after each run, so a test that stops early does not affect the
 * next.
 */
#include "platform/ui/messagebox.h"
#include "seams.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

using namespace platform::ui;
namespace seam = platform::ui::testing;

// Lets these types be used as columns of test data, which pass through QVariant.
Q_DECLARE_METATYPE(platform::ui::MsgButtons)
Q_DECLARE_METATYPE(platform::ui::MsgIcon)
Q_DECLARE_METATYPE(platform::ui::MsgResult)

namespace {
// While the seam is off a real modal box runs; this answers it from inside its event loop.
template<typename Dialog, typename Fn> void whenShown(Fn answer)
{
    // Has to be set up before the dialog is opened, because that call blocks. The timer of 0 ms
    // fires as soon as the dialog's own event loop runs.
    QTimer::singleShot(0, qApp, [answer] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTest::qFail("no modal dialog of the expected kind", __FILE__, __LINE__);
            // Closes whatever dialog did open, since otherwise the call that opened it would never
            // return.
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
            return;
        }
        answer(dialog);
    });
}

// Turns the seam off for the length of a scope and says that the test will answer the dialogs.
// Without the second call a box on the offscreen platform counts as one nobody can answer, which
// is what NobodyAnswers relies on. The destructor undoes both steps in reverse order, also when a
// failing check leaves the test early.
struct SeamOff
{
    SeamOff()
    {
        seam::disable();
        seam::setAnsweredByTest(true);
    }
    ~SeamOff()
    {
        seam::setAnsweredByTest(false);
        seam::enable();
    }
};

// What the code under test writes on the error output while it lives.
class ErrorOutput
{
public:
    ErrorOutput()
    {
        file.open();
        // Text still buffered from before belongs to the real error output, so it is written out
        // before descriptor 2 is switched to the file.
        std::fflush(stderr);
        // Keeps a second descriptor for the real error output, as dup2 closes what 2 referred to.
        saved = ::dup(2);
        ::dup2(file.handle(), 2);
    }
    ~ErrorOutput() { take(); }
    QString take()
    {
        // The redirection is undone once. After an explicit take() saved is -1, so the
        // destructor's call finds nothing left to restore.
        if (saved >= 0) {
            // Buffered text has to reach the file before descriptor 2 is pointed back.
            std::fflush(stderr);
            ::dup2(saved, 2);
            ::close(saved);
            saved = -1;
        }
        // The file and the redirected descriptor share one position, which the writes have moved
        // to the end.
        file.seek(0);
        return QString::fromLocal8Bit(file.readAll());
    }

private:
    QTemporaryFile file;
    int saved = -1;
};

// The seam off, as where nobody answers: any modal dialog that opens meanwhile is closed (so that a box that waits
// fails a test instead of hanging it), and what is written on the error output is kept.
struct NobodyAnswers
{
    NobodyAnswers()
    {
        seam::disable();
        // At 0 ms the timer fires whenever an event loop runs, including the one inside a modal
        // dialog. A call that returns without opening a dialog runs no such loop, so waited stays
        // false.
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                waited = true;
                modal->close();
            }
        });
        closer.start();
    }
    ~NobodyAnswers() { seam::enable(); }
    QTimer closer;
    bool waited = false;
    // Members are built before the constructor's body, so the output is already captured when the
    // seam goes off.
    ErrorOutput said;
};

// Qt's offscreen and minimal platforms draw no windows that a person could see or click.
bool nobodySeesThisPlatform()
{
    return QGuiApplication::platformName() == QLatin1String("offscreen")
        || QGuiApplication::platformName() == QLatin1String("minimal");
}
} // namespace

class TestMessageBox : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this slot after each test function, and after each row of a table test.
    void cleanup()
    {
        seam::enable();
        seam::reset();
        amendara::test::clearExpectedBoxes();
    }

    void realBoxShowsClassicButtonsAndReturnsTheAnswer_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<MsgIcon>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("qtButtons");
        QTest::addColumn<int>("qtIcon");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<int>("click");
        QTest::addColumn<MsgResult>("result");

        // A box without a title shows Narvelo. The Qt buttons and icons are kept as int so that
        // they can be compared with what the box reports.
        QTest::newRow("OkOnly, no title") << OkOnly << NoIcon << QString() << int(QMessageBox::Ok)
                                          << int(QMessageBox::NoIcon) << "Narvelo" << int(QMessageBox::Ok) << Ok;
        QTest::newRow("OkCancel, cancel")
            << OkCancel << Information << "Amendara" << int(QMessageBox::Ok | QMessageBox::Cancel)
            << int(QMessageBox::Information) << "Amendara" << int(QMessageBox::Cancel) << Cancel;
        QTest::newRow("AbortRetryIgnore, retry")
            << AbortRetryIgnore << Critical << "zEza"
            << int(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore) << int(QMessageBox::Critical)
            << "zEza" << int(QMessageBox::Retry) << Retry;
        QTest::newRow("AbortRetryIgnore, ignore")
            << AbortRetryIgnore << Critical << QString()
            << int(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore) << int(QMessageBox::Critical)
            << "Narvelo" << int(QMessageBox::Ignore) << Ignore;
        QTest::newRow("YesNoCancel, no") << YesNoCancel << Question << QString()
                                         << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                         << int(QMessageBox::Question) << "Narvelo" << int(QMessageBox::No) << No;
        // Exclamation is shown with Qt's Warning icon.
        QTest::newRow("YesNo, yes") << YesNo << Exclamation << "Formivo" << int(QMessageBox::Yes | QMessageBox::No)
                                    << int(QMessageBox::Warning) << "Formivo" << int(QMessageBox::Yes) << Yes;
        QTest::newRow("RetryCancel, cancel")
            << RetryCancel << Exclamation << QString() << int(QMessageBox::Retry | QMessageBox::Cancel)
            << int(QMessageBox::Warning) << "Narvelo" << int(QMessageBox::Cancel) << Cancel;
    }

    void realBoxShowsClassicButtonsAndReturnsTheAnswer()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(MsgIcon, icon);
        QFETCH(QString, title);
        QFETCH(int, qtButtons);
        QFETCH(int, qtIcon);
        QFETCH(QString, shownTitle);
        QFETCH(int, click);
        QFETCH(MsgResult, result);

        SeamOff off;
        QString seenTitle, seenText;
        // -1 is neither a button set nor an icon, so a box that was never inspected fails the
        // comparison.
        int seenButtons = -1, seenIcon = -1;
        Qt::TextFormat seenFormat = Qt::AutoText;
        // Captures by reference are fine here because the lambda runs while msgBox() below is
        // still waiting.
        whenShown<QMessageBox>([&](QMessageBox *box) {
            seenTitle = box->windowTitle();
            seenText = box->text();
            seenButtons = int(box->standardButtons());
            seenIcon = int(box->icon());
            seenFormat = box->textFormat();
            box->button(QMessageBox::StandardButton(click))->click();
        });
        // The text looks like markup on purpose. It must arrive unchanged and as plain text, since
        // rich text would swallow the tags.
        const MsgResult got = msgBox(QStringLiteral("<b>5 < 6</b>"), buttons, icon, title);
        QCOMPARE(got, result);
        QCOMPARE(seenTitle, shownTitle);
        QCOMPARE(seenText, QStringLiteral("<b>5 < 6</b>"));
        QCOMPARE(seenFormat, Qt::PlainText);
        QCOMPARE(seenButtons, qtButtons);
        QCOMPARE(seenIcon, qtIcon);
    }

    void realBoxDefaultsToTheFirstButton()
    {
        SeamOff off;
        // Return presses the default button, which is the first one when the caller asks for
        // nothing else.
        whenShown<QMessageBox>([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
        QCOMPARE(msgBox(QStringLiteral("Continue?"), YesNoCancel, Question), Yes);
    }

    // A question whose Yes would throw work away can make No the button Enter presses.
    void realBoxDefaultsToTheSecondButtonWhenAsked()
    {
        SeamOff off;
        whenShown<QMessageBox>([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
        QCOMPARE(msgBox(QStringLiteral("Delete?"), YesNo, Question, QString(), nullptr, DefaultButton2), No);
        whenShown<QMessageBox>([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); });
        // The second button depends on the set: No for YesNo above, Cancel for OkCancel here.
        QCOMPARE(msgBox(QStringLiteral("Go on?"), OkCancel, Question, QString(), nullptr, DefaultButton2), Cancel);
    }

    void realInputBoxReturnsTypedTextOrEmptyOnCancel()
    {
        SeamOff off;
        whenShown<QInputDialog>([](QInputDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Narvelo"));
            QCOMPARE(d->textValue(), QStringLiteral("old"));
            d->setTextValue(QStringLiteral("typed"));
            d->accept();
        });
        QCOMPARE(inputBox(QStringLiteral("Name"), QString(), QStringLiteral("old")), QStringLiteral("typed"));
        // Text is typed before the cancel, so the empty result shows that the typed text is thrown
        // away.
        whenShown<QInputDialog>([](QInputDialog *d) {
            d->setTextValue(QStringLiteral("typed"));
            d->reject();
        });
        QCOMPARE(inputBox(QStringLiteral("Name"), QStringLiteral("Amendara")), QString());
    }

    // Where nobody can answer a box (a script, a service, a check run on the offscreen platform), a box that
    // waited would keep the program from ever ending: its text goes to the error output and the box's way out
    // is the answer.
    void boxNobodyCanAnswerIsToldOnStderrAndTakesItsWayOut_data()
    {
        QTest::addColumn<MsgButtons>("buttons");
        QTest::addColumn<MsgResult>("wayOut");
        QTest::addColumn<QString>("named");

        // The way out is Cancel where the box has it, otherwise No or Abort, and OK when that is
        // the single button.
        QTest::newRow("OK only") << OkOnly << Ok << "taken as OK";
        QTest::newRow("OK and Cancel") << OkCancel << Cancel << "taken as Cancel";
        QTest::newRow("Yes and No") << YesNo << No << "taken as No";
        QTest::newRow("Yes, No and Cancel") << YesNoCancel << Cancel << "taken as Cancel";
        QTest::newRow("Abort, Retry and Ignore") << AbortRetryIgnore << Abort << "taken as Abort";
        QTest::newRow("Retry and Cancel") << RetryCancel << Cancel << "taken as Cancel";
    }

    void boxNobodyCanAnswerIsToldOnStderrAndTakesItsWayOut()
    {
        QFETCH(MsgButtons, buttons);
        QFETCH(MsgResult, wayOut);
        QFETCH(QString, named);
        // On a platform with a real screen the box would wait for a person, and there would be no
        // way out to check.
        if (!nobodySeesThisPlatform())
            QSKIP("runs where nobody sees the boxes: QT_QPA_PLATFORM offscreen or minimal");

        NobodyAnswers nobody;
        // The second button is made the default to show that it does not decide the way out: for
        // AbortRetryIgnore it would be Retry, but Abort is expected.
        const MsgResult got = msgBox(QStringLiteral("Amendara cannot go on:\r\nthe folder is taken."), buttons,
                                     Critical, QString(), nullptr, DefaultButton2);
        // Taken before the checks, so the error output is back in place when one of them fails.
        const QString text = nobody.said.take();
        QVERIFY(!nobody.waited);
        QCOMPARE(got, wayOut);
        // The line break of the text, \r\n, is written as \n.
        QVERIFY2(text.contains(QLatin1String("Narvelo: Amendara cannot go on:\nthe folder is taken.\n")),
                 qPrintable(text));
        QVERIFY2(text.contains(named), qPrintable(text));
    }

    void inputAndFileDialogsNobodyCanAnswerAreCancelled()
    {
        if (!nobodySeesThisPlatform())
            QSKIP("runs where nobody sees the dialogs: QT_QPA_PLATFORM offscreen or minimal");
        NobodyAnswers nobody;
        // The proposed text ABCD12345E must not come back as if somebody had accepted it; a
        // cancelled box returns an empty text.
        QCOMPARE(inputBox(QStringLiteral("Enter the TAN"), QString(), QStringLiteral("ABCD12345E")), QString());
        QCOMPARE(passwordBox(QStringLiteral("Enter the password"), QStringLiteral("Amendara")), QString());
        QCOMPARE(getOpenFileName(nullptr, QStringLiteral("Open the statement"), QString(), QString()), QString());
        const QString text = nobody.said.take();
        QVERIFY(!nobody.waited);
        for (const QString &asked :
             QStringList { "Narvelo: Enter the TAN", "Amendara: Enter the password", "Open the statement" })
            QVERIFY2(text.contains(asked), qPrintable(text));
        // One for each of the three dialogs.
        QCOMPARE(text.count(QLatin1String("cancelled")), 3);
    }

    // Every box stays within the screen, its buttons on it and its whole text there to read: a text too long or
    // too wide for a message box is shown in a scrolling area that fits.
    void realBoxFitsWithinTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("messageBox"); // shown as a plain message box (else in a scrolling area)

        // The three long texts exceed the screen in different ways: sixty separate lines, one
        // paragraph that has to wrap many times, and a path whose 300 letters offer no place to
        // break.
        QString names = QStringLiteral("Backup copies of statement databases are kept where they are:");
        for (int i = 0; i < 60; ++i)
            names += QStringLiteral("\r\n/home/user/.local/share/Amendara/Backup/TANL12345A26QQ1-2324-C.bak.new-a%1 "
                                    "(it is cut short or damaged, and no statement database stands under its name)")
                         .arg(i, 5, 10, QLatin1Char('0'));
        QString paragraph;
        for (int i = 0; i < 700; ++i)
            paragraph += QStringLiteral("word%1 ").arg(i);
        const QString path = QStringLiteral("/home/user/") + QString(300, QLatin1Char('d')) + QStringLiteral(".data");

        QTest::newRow("ordinary") << "Do you want to save the changes?" << true;
        QTest::newRow("a few lines") << "Kept:\r\nline one\r\nline two\r\nline three" << true;
        QTest::newRow("sixty names") << names << false;
        QTest::newRow("one long paragraph") << paragraph.trimmed() << false;
        QTest::newRow("one word wider than the screen") << "Cannot open " + path << false;
    }

    void realBoxFitsWithinTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, messageBox);

        SeamOff off;
        QRect frame, available;
        QList<QRect> buttons;
        QString shownText;
        bool plain = false;
        whenShown<QDialog>([&](QDialog *dialog) {
            // Measured while the dialog is open; after the answer it is gone. The frame geometry
            // includes the title bar and borders, which have to fit as well.
            frame = dialog->frameGeometry();
            available = dialog->screen()->availableGeometry();
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->isVisible())
                    buttons << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
            // A short text comes in a QMessageBox and a long one in another dialog with a text
            // area. plain remembers which of the two it was.
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                plain = true;
                shownText = box->text();
            } else if (auto *view = dialog->findChild<QPlainTextEdit *>()) {
                shownText = view->toPlainText();
                QVERIFY(view->isReadOnly());
                QVERIFY(view->textInteractionFlags() & Qt::TextSelectableByKeyboard); // so it can be copied
            }
            // Return presses the default, here No as the second button, so the answer also shows
            // that the scrolling dialog respects the default.
            QTest::keyClick(dialog, Qt::Key_Return);
        });
        QCOMPARE(msgBox(text, YesNo, Exclamation, QStringLiteral("Amendara"), nullptr, DefaultButton2), No);
        QVERIFY2(available.contains(frame),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 outside %5x%6")
                                .arg(frame.x())
                                .arg(frame.y())
                                .arg(frame.width())
                                .arg(frame.height())
                                .arg(available.width())
                                .arg(available.height())));
        QCOMPARE(buttons.size(), 2);
        for (const QRect &button : std::as_const(buttons))
            QVERIFY(available.contains(button));
        QCOMPARE(plain, messageBox);
        // A text area gives its lines back separated by \n, while a message box returns the text
        // as it was set.
        QCOMPARE(shownText, QString(text).replace(QLatin1String("\r\n"), QLatin1String(plain ? "\r\n" : "\n")));
    }

    void seamRecordsEachBoxAndAnswersInOrder()
    {
        // Answers, inputs and file names are queued before the calls, and each call takes the next
        // one of its kind.
        seam::setNextAnswer(Yes);
        seam::setNextAnswer(Cancel);
        seam::setNextInput(QStringLiteral("ABCD12345E"));
        seam::setNextFileName(QStringLiteral("/tmp/a.tds"));
        // An empty file name stands for a file dialog that was cancelled.
        seam::setNextFileName(QString());
        QCOMPARE(seam::pendingAnswers(), 5);

        QCOMPARE(msgBox(QStringLiteral("Delete?"), YesNo, Question), Yes);
        QCOMPARE(msgBox(QStringLiteral("Save?"), YesNoCancel, Exclamation, QStringLiteral("zEza")), Cancel);
        QCOMPARE(inputBox(QStringLiteral("TAN"), QStringLiteral("Amendara")), QStringLiteral("ABCD12345E"));
        QCOMPARE(getOpenFileName(nullptr, QStringLiteral("Open"), QString(), QString()), QStringLiteral("/tmp/a.tds"));
        QCOMPARE(getSaveFileName(nullptr, QStringLiteral("Save As"), QString(), QString()), QString());
        QCOMPARE(seam::pendingAnswers(), 0);

        const QList<seam::Shown> shown = seam::shown();
        QCOMPARE(shown.size(), 5);
        QCOMPARE(shown[0].kind, seam::Shown::MessageBox);
        // The record holds the title the user would see, so the empty title appears as Narvelo.
        QCOMPARE(shown[0].title, QStringLiteral("Narvelo"));
        QCOMPARE(shown[0].icon, Question);
        QCOMPARE(shown[0].buttons, YesNo);
        QCOMPARE(shown[1].title, QStringLiteral("zEza"));
        QCOMPARE(shown[1].icon, Exclamation);
        QCOMPARE(shown[2].kind, seam::Shown::InputBox);
        QCOMPARE(shown[2].title, QStringLiteral("Amendara"));
        QCOMPARE(shown[3].kind, seam::Shown::FileDialog);
        QCOMPARE(seam::shownTexts(), (QStringList { "Delete?", "Save?", "TAN", "Open", "Save As" }));
        // takeShown() returns the record and empties it, while shown() above left it in place.
        QCOMPARE(seam::takeShown().size(), 5);
        QVERIFY(seam::shown().isEmpty());
    }

    void unansweredCallReportsAndAnswersSafely()
    {
        QStringList reported;
        // Replaces the harness's handler, which would fail this test at the first unexpected box,
        // with one that collects the reports.
        const auto previous = seam::setUnexpectedHandler([&](const QString &d) { reported << d; });
        const MsgResult box = msgBox(QStringLiteral("Surprise"), YesNo, Critical);
        const QString input = inputBox(QStringLiteral("Prompt"));
        const QString file = getExistingDirectory(nullptr, QStringLiteral("Folder"), QString());
        // From here on boxes get No without being reported, until reset() takes the standing
        // answer away.
        seam::answerAllWith(No);
        const MsgResult all1 = msgBox(QStringLiteral("one"));
        const MsgResult all2 = msgBox(QStringLiteral("two"), YesNoCancel);
        seam::reset();
        const MsgResult afterReset = msgBox(QStringLiteral("after reset"));
        // Put back before the comparisons: a failing one returns at once and would leave a handler
        // that refers to the local list.
        seam::setUnexpectedHandler(previous);

        QCOMPARE(box, Ok);
        QCOMPARE(input, QString());
        QCOMPARE(file, QString());
        QCOMPARE(all1, No);
        QCOMPARE(all2, No);
        QCOMPARE(afterReset, Ok);
        // Surprise, the input box, the file dialog and the box after the reset make four; one and
        // two had a standing answer.
        QCOMPARE(reported.size(), 4);
        QVERIFY(reported[0].contains(QLatin1String("\"Surprise\"")));
        QVERIFY(reported[1].contains(QLatin1String("input box")));
        QVERIFY(reported[2].contains(QLatin1String("file dialog")));
        QVERIFY(reported[3].contains(QLatin1String("after reset")));
    }

    void unexpectedBoxFailsTheRunningTest()
    {
        // Applies to the next check that runs, which is the failure the harness reports for the
        // box below. If no failure came, QtTest would complain about an expectation with no check
        // after it.
        QEXPECT_FAIL("", "the harness fails a test that shows a box nobody expected", Continue);
        msgBox(QStringLiteral("Nobody expects this"));
    }

    void expectBoxChecksTextIconTitleAndOrder_data()
    {
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<int>("shownIcon");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<int>("boxesShown");
        QTest::addColumn<QString>("mismatch"); // a part of the report; empty when all match

        QTest::newRow("match") << "Saved" << int(Information) << "Amendara" << 1 << QString();
        QTest::newRow("other text") << "Saved." << int(Information) << "Amendara" << 1 << "text: shown \"Saved.\"";
        // The report names icons by their values: 16 is Critical and 64 is Information.
        QTest::newRow("other icon") << "Saved" << int(Critical) << "Amendara" << 1 << "icon: shown 16, expected 64";
        // The empty title is compared as it is shown, so the report says Narvelo.
        QTest::newRow("other title") << "Saved" << int(Information) << "" << 1 << "title: shown \"Narvelo\"";
        QTest::newRow("not shown") << "Saved" << int(Information) << "Amendara" << 0 << "expected but not shown";
        QTest::newRow("one too many") << "Saved" << int(Information) << "Amendara" << 2 << "shown but not expected";
    }

    void expectBoxChecksTextIconTitleAndOrder()
    {
        QFETCH(QString, shownText);
        QFETCH(int, shownIcon);
        QFETCH(QString, shownTitle);
        QFETCH(int, boxesShown);
        QFETCH(QString, mismatch);

        // Announces one box with its text, answer, icon and title. The rows change one of these at
        // a time, or the number of boxes.
        amendara::test::expectBox({ QStringLiteral("Saved"), Ok, Information, QStringLiteral("Amendara") });
        // The announced box brings its own answer. The second one needs an answer queued here, or
        // it would count as unexpected before the mismatch report is made.
        if (boxesShown == 2)
            seam::setNextAnswer(Ok);
        for (int i = 0; i < boxesShown; ++i)
            QCOMPARE(msgBox(shownText, OkOnly, MsgIcon(shownIcon), shownTitle), Ok);
        const QString report = amendara::test::boxMismatch();
        if (mismatch.isEmpty())
            QVERIFY2(report.isEmpty(), qPrintable(report));
        else
            QVERIFY2(report.contains(mismatch), qPrintable(report));
        QVERIFY(amendara::test::boxMismatch().isEmpty()); // the check forgets what it compared
    }
};

AMENDARA_TEST(TestMessageBox)
#include "tst_messagebox.moc"
