/*
 * Checks the input helpers for text boxes by sending them real Qt events: key presses, pastes, a
 * context menu, a drop, focus changes and mouse clicks. A KeyRule sees one character code at a
 * time, and the tests confirm that it applies to whatever way text comes in from the user, but not
 * to text set by code. Further tests cover length limits, handlers that run when focus leaves a
 * box, and the masked DateBox. The clipboard is shared by the whole program, so a test fills it
 * before it pastes.
 */
#include "platform/ui/widgets.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace platform::ui;

namespace {
// Data rows name a rule instead of holding one, because OneDecimalPoint needs a pointer to the
// box, which exists only once the test runs.
enum class Rule { Digits, Upper, OneDecimalPoint, DigitsOnly };

// Builds the function that decides about one character: it returns the code to enter, possibly
// changed, or 0 to refuse it. Codes below 32 are control keys. The OneDecimalPoint rule keeps the
// pointer, so the box must live as long as the rule is used.
KeyRule makeRule(Rule rule, QLineEdit *box)
{
    switch (rule) {
    case Rule::Digits: // control keys (Backspace, Ctrl+V) and digits
        return [](int k) { return (k < 32 || (k >= '0' && k <= '9')) ? k : 0; };
    case Rule::Upper:
        // Capital letters lie 32 below the small ones in ASCII: 'a' is 97 and 'A' is 65. Other
        // codes pass unchanged.
        return [](int k) { return (k >= 'a' && k <= 'z') ? k - 32 : k; };
    case Rule::OneDecimalPoint:
        // Looks at the text already in the box, as such rules do.
        return [box](int k) {
            if (k == '.')
                return box->text().contains(QLatin1Char('.')) ? 0 : k;
            return (k < 32 || (k >= '0' && k <= '9')) ? k : 0;
        };
    case Rule::DigitsOnly: // refuses every control key, Ctrl+V among them, as many classic rules did
        return [](int k) { return (k >= '0' && k <= '9') ? k : 0; };
    }
    return {};
}

// Returns null when no popup is open or when the open one is not a menu, so a test can poll it.
QMenu *openPopupMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}
} // namespace

// Lets QVariant carry a Rule, which addColumn and QFETCH need. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Rule)

class TestWidgets : public QObject
{
    Q_OBJECT
private slots:
    void keyRuleFiltersTypedAndPastedText_data()
    {
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted"); // pasted with Ctrl+V after typing
        QTest::addColumn<QString>("expected");

        QTest::newRow("digits typed") << Rule::Digits << "a1b2 c3"
                                      << ""
                                      << "123";
        // Backspace is code 8, which the rule passes as a control key, so it removes the 2 and
        // leaves 13.
        QTest::newRow("digits, backspace passes") << Rule::Digits << "12\b3"
                                                  << ""
                                                  << "13";
        // Letters and the blank are refused. The line break has codes below 32, which the rule
        // passes, yet it must leave nothing in the box.
        QTest::newRow("digits pasted") << Rule::Digits << ""
                                       << "12ab 34\r\n5"
                                       << "12345";
        QTest::newRow("upper case typed") << Rule::Upper << "abcd1e"
                                          << ""
                                          << "ABCD1E";
        QTest::newRow("upper case pasted") << Rule::Upper << "x"
                                           << "pan-1"
                                           << "XPAN-1";
        QTest::newRow("one point typed") << Rule::OneDecimalPoint << "1.2.3"
                                         << ""
                                         << "1.23";
        // Pasted characters have to be judged one by one against the box as it fills: the first
        // point goes in, so the second is refused, and 9 followed by .5.5x gives 9.55. Judged
        // against the text before the paste, both points would pass.
        QTest::newRow("one point pasted") << Rule::OneDecimalPoint << "9"
                                          << ".5.5x"
                                          << "9.55";
        QTest::newRow("one point already typed") << Rule::OneDecimalPoint << "1.2"
                                                 << "3.4"
                                                 << "1.234";
        // This rule refuses control codes, so Backspace does nothing and "1\b2" leaves 12. Ctrl+V
        // is refused in the same way, and the 34 is not pasted.
        QTest::newRow("paste refused with Ctrl+V") << Rule::DigitsOnly << "1\b2"
                                                   << "34"
                                                   << "12";
    }

    void keyRuleFiltersTypedAndPastedText()
    {
        QFETCH(Rule, rule);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);

        QLineEdit box;
        installKeyRule(&box, makeRule(rule, &box));
        QTest::keyClicks(&box, typed);
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(box.text(), expected);

        // An editable combo box gets the same treatment through its line edit.
        QComboBox combo;
        combo.setEditable(true);
        installKeyRule(&combo, makeRule(rule, combo.lineEdit()));
        QTest::keyClicks(&combo, typed);
        // The clipboard still holds the text from the first half, so pressing the keys is enough.
        if (!pasted.isEmpty())
            QTest::keyClick(&combo, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(combo.currentText(), expected);
    }

    // A box limited to a length and to the characters a rule lets through holds no more, however the text
    // arrives; a rule the box had already still holds.
    void limitedTextBox_data()
    {
        QTest::addColumn<bool>("plain"); // a plain text box, else a line edit
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        for (const bool plain : { false, true }) {
            const char *kind = plain ? "plain text" : "line edit";
            // é is within Latin-1 and stays, while the euro sign, the Cyrillic letter and the
            // emoji lie beyond it and the caret is the refused separator. Typing gives "Abc" and
            // the paste adds "déf", six characters in all, so the limit of 10 plays no part. The
            // emoji takes two UTF-16 units, and neither may remain.
            QTest::addRow("%s: separator and letters beyond Latin-1", kind)
                << plain << "Ab^c" << QString::fromUtf8("d\u00e9\u20ac\u0416\U0001F600^f")
                << QString::fromUtf8("Abcd\u00e9f");
            QTest::addRow("%s: a long paste", kind) << plain << "" << QString(5000, u'x') << QString(10, u'x');
            QTest::addRow("%s: typed past the limit", kind) << plain << "abcdefghijkl"
                                                            << ""
                                                            << "abcdefghij";
        }
    }
    void limitedTextBox()
    {
        QFETCH(bool, plain);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        QLineEdit edit;
        QPlainTextEdit text;
        // The cast gives both branches of the conditional the common type QWidget*, which the two
        // box classes would not find by themselves.
        QWidget *box = plain ? static_cast<QWidget *>(&text) : &edit;
        limitTextBox(box, 10, latin1KeyRule(u'^'));
        QTest::keyClicks(box, typed);
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(shownText(box), expected);
    }

    // A second rule adds to the first instead of replacing it. Typing a^b gives AB and pasting c^d
    // adds CD: the letters are still raised and the carets refused.
    void rulesOfOneBoxChain()
    {
        QLineEdit box;
        installKeyRule(&box, makeRule(Rule::Upper, &box));
        installKeyRule(&box, latin1KeyRule(u'^'));
        QTest::keyClicks(&box, QStringLiteral("a^b"));
        QApplication::clipboard()->setText(QStringLiteral("c^d"));
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.text(), QStringLiteral("ABCD"));
    }

    void pasteReplacesTheSelectionAndSkipsReadOnlyBoxes()
    {
        QLineEdit box;
        installKeyRule(&box, makeRule(Rule::Digits, &box));
        box.setText(QStringLiteral("abc")); // text set by code is not filtered
        // With everything selected, the filtered paste takes the place of abc, so 12 is the whole
        // text and not an addition to it.
        box.selectAll();
        QApplication::clipboard()->setText(QStringLiteral("x1y2"));
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.text(), QStringLiteral("12"));

        box.selectAll();
        QApplication::clipboard()->setText(QStringLiteral("xyz"));
        // The selected 12 is removed even though no pasted character passes the rule, which leaves
        // the box empty.
        QTest::keyClick(&box, Qt::Key_Insert, Qt::ShiftModifier); // the other paste key; nothing kept
        QCOMPARE(box.text(), QString());

        box.setText(QStringLiteral("7"));
        // A filter that inserts text by itself has to respect read-only: the 8 passes the rule but
        // must not get in.
        box.setReadOnly(true);
        QApplication::clipboard()->setText(QStringLiteral("8"));
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.text(), QStringLiteral("7"));
    }

    void contextMenuPasteIsFiltered()
    {
        QWidget window;
        auto *box = new QLineEdit(&window);
        installKeyRule(box, makeRule(Rule::Digits, box));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::clipboard()->setText(QStringLiteral("a4b5"));

        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(box, &event);
        // Waits for the menu, so the test does not depend on it opening before sendEvent returns.
        QTRY_VERIFY(openPopupMenu());
        QMenu *menu = openPopupMenu();
        QAction *paste = nullptr;
        for (QAction *a : menu->actions()) {
            // Compares only the start of the label, since a shortcut text may follow it. The label
            // is the untranslated English one.
            if (a->text().startsWith(QLatin1String("&Paste")))
                paste = a;
        }
        QVERIFY(paste);
        // Triggered while the menu is still open, as closing a menu may delete it together with
        // its actions.
        paste->trigger();
        menu->close();
        QCOMPARE(box->text(), QStringLiteral("45"));
    }

    void droppedTextIsFiltered()
    {
        QLineEdit box;
        box.resize(200, 30);
        box.setText(QStringLiteral("9"));
        installKeyRule(&box, makeRule(Rule::Digits, &box));
        QMimeData mime;
        mime.setText(QStringLiteral("1a2 b3"));
        // A drag enters a widget before it can drop on it, so the events are sent in that order. x
        // = 190 lies past the 9 in a box 200 wide, and the filtered 123 therefore lands behind it.
        QDragEnterEvent enter(QPoint(190, 10), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &enter);
        QDropEvent drop(QPointF(190, 10), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &drop);
        QVERIFY(drop.isAccepted());
        // Both copy and move are offered, but the drop must answer copy: after a move the source
        // would remove its text, including the characters the rule refused.
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
        QCOMPARE(box.text(), QStringLiteral("9123"));
    }

    void focusOutRunsTheHandlerAndFocusMovesLater()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *first = new QLineEdit(&window);
        auto *second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        int calls = 0;
        // The handler captures local variables by reference, so it must not run after this
        // function ends. A failed QVERIFY inside it leaves only the lambda, but still marks the
        // test as failed.
        onFocusOut(first, [&] {
            ++calls;
            setFocusLater(first); // a check that keeps the user in the box
            QVERIFY(!first->hasFocus()); // not moved back from inside the focus change
        });
        window.show();
        // Widgets get the keyboard focus only in an active window, so the window is activated and
        // waited for before the focus is set.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());

        second->setFocus(Qt::TabFocusReason);
        // The handler has already run when setFocus returns, but the second box keeps the focus
        // until the event loop turns; only then does the first one get it back.
        QCOMPARE(calls, 1);
        QVERIFY(second->hasFocus());
        QTRY_VERIFY(first->hasFocus());
        // Moving back takes the focus from the second box, not the first, so the handler does not
        // run again and cannot loop.
        QCOMPARE(calls, 1);

        // A popup taking the focus is not leaving the box.
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(first, &popup);
        QCOMPARE(calls, 1);
    }

    // isEmpty, dateText and date answer different questions. A partly typed 31/12/____ is not
    // empty but has no valid date, and 31/02/2024 keeps its text although that day does not exist.
    // A box without digits gives empty text rather than the bare mask.
    void dateBox_data()
    {
        QTest::addColumn<QDate>("set"); // set by code when valid or when nothing is typed
        QTest::addColumn<QString>("typed"); // typed after that
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("dateText");
        QTest::addColumn<QDate>("date");

        QTest::newRow("set") << QDate(2024, 2, 1) << "" << false << "01/02/2024" << QDate(2024, 2, 1);
        QTest::newRow("set invalid empties") << QDate() << "" << true << "" << QDate();
        QTest::newRow("typed") << QDate() << "31122023" << false << "31/12/2023" << QDate(2023, 12, 31);
        QTest::newRow("typed part") << QDate() << "3112" << false << "31/12/____" << QDate();
        QTest::newRow("not a day") << QDate() << "31022024" << false << "31/02/2024" << QDate();
        QTest::newRow("letters refused") << QDate() << "ab" << true << "" << QDate();
    }

    void dateBox()
    {
        QFETCH(QDate, set);
        QFETCH(QString, typed);
        QFETCH(bool, empty);
        QFETCH(QString, dateText);
        QFETCH(QDate, date);

        DateBox box;
        // An earlier date is set first, so the rows with an invalid date show that setting it
        // really clears the box.
        box.setDate(QDate(1999, 1, 1));
        box.setDate(set);
        if (!typed.isEmpty()) {
            // Typing fills the mask from the cursor on, so it has to start at the day.
            box.setCursorPosition(0);
            QTest::keyClicks(&box, typed);
        }
        QCOMPARE(box.isEmpty(), empty);
        QCOMPARE(box.dateText(), dateText);
        QCOMPARE(box.date(), date);
        box.clear();
        QVERIFY(box.isEmpty());
        QCOMPARE(box.date(), QDate());
    }

    // A user clicks somewhere in a date box, then types. Positions are characters of the box's text; -1 is the
    // middle of the box, past its text, where a click in a wide box lands.
    void dateBoxTakesTypingWhereverClicked_data()
    {
        QTest::addColumn<QString>("before"); // set by code, as the screens set it
        QTest::addColumn<int>("clickAt");
        QTest::addColumn<QString>("keys"); // "<End>" presses End first
        QTest::addColumn<QString>("after");

        QTest::newRow("empty, middle of the box") << "" << -1 << "15052023"
                                                  << "15/05/2023";
        QTest::newRow("empty, on the year") << "" << 7 << "15052023"
                                            << "15/05/2023";
        QTest::newRow("empty, on the month") << "" << 4 << "15052023"
                                             << "15/05/2023";
        QTest::newRow("empty, End key") << "" << 0 << "<End>15052023"
                                        << "15/05/2023";
        // The day is there, so 052023 fills month and year although the click lands past the text.
        QTest::newRow("day typed, past the text") << "15/" << -1 << "052023"
                                                  << "15/05/2023";
        QTest::newRow("day typed, on the year") << "15/" << 8 << "052023"
                                                << "15/05/2023";
        QTest::newRow("day and month typed, End key") << "15/05/" << 3 << "<End>2023"
                                                      << "15/05/2023";
        // A full box has no gap to jump to, so the clicked place counts: 06 overwrites the month
        // and leaves day and year alone.
        QTest::newRow("full, on the month, fills from there") << "15/05/2023" << 3 << "06"
                                                              << "15/06/2023";
        // There is neither a gap nor a place after the last digit, so the 1 is dropped.
        QTest::newRow("full, past the text, nothing to fill") << "15/05/2023" << -1 << "1"
                                                              << "15/05/2023";
        // Only the day is missing: 01 fills it, and the month and year already there stay where
        // they are.
        QTest::newRow("day missing, on the day") << "/05/2023" << 0 << "01"
                                                 << "01/05/2023";
    }

    void dateBoxTakesTypingWhereverClicked()
    {
        QFETCH(QString, before);
        QFETCH(int, clickAt);
        QFETCH(QString, keys);
        QFETCH(QString, after);

        QWidget window;
        auto *other = new QLineEdit(&window);
        auto *box = new DateBox(&window);
        box->setGeometry(0, 30, 200, 24); // as wide as the screens' date boxes, wider than its text
        window.resize(220, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Another box holds the focus first, so the click also brings the focus into the date box,
        // as it does for a user.
        other->setFocus();
        box->setText(before);

        QPoint at(box->width() / 2, box->height() / 2);
        // Pixel widths depend on the font, so the point is searched for: left from the middle
        // until the position is below clickAt, then right until it is reached. For 0 the first
        // loop stops at the left edge and the second does nothing.
        if (clickAt >= 0) {
            // The first point of the box that a click turns into that position.
            while (at.x() > 0 && box->cursorPositionAt(at) >= clickAt)
                at.rx()--;
            while (box->cursorPositionAt(at) < clickAt)
                at.rx()++;
        }
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        QVERIFY(box->hasFocus());
        if (keys.startsWith(QLatin1String("<End>"))) {
            QTest::keyClick(box, Qt::Key_End);
            // "<End>" is five characters long; what remains is typed as digits.
            keys.remove(0, 5);
        }
        QTest::keyClicks(box, keys);
        // Compares the text as shown, mask characters included, so a digit in the wrong place or a
        // gap left open would fail.
        QCOMPARE(box->displayText(), after);
    }
};

AMENDARA_TEST(TestWidgets)
#include "tst_widgets.moc"
