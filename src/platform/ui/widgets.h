#pragma once
// Small widget helpers shared by the screens: key filters (also applied to paste), focus-out hooks and a
// masked date box that can be empty.

#include <QDate>
#include <QLineEdit>
#include <QObject>
#include <functional>

class QLabel;
class QWidget;

namespace platform::ui {

// A KeyPress-style rule: receives the character typed (as a code, like the classic KeyAscii) and returns the
// code to keep, or 0 to swallow the key. Codes 1..26 are control keys (Backspace 8, Ctrl+V 22).
using KeyRule = std::function<int(int keyCode)>;

// Installs `rule` on a line edit (or an editable combo box's line edit): typed characters pass through the
// rule, and pasted or dropped text keeps only the characters the rule lets through.
// A box that has a rule already keeps it: a key or pasted character must pass the rules in the order they were
// installed.
void installKeyRule(QWidget *box, KeyRule rule);

// Lets through the control keys and the printable characters of Latin-1 other than `refused`.
KeyRule latin1KeyRule(char16_t refused);

// Limits a text box (a line edit, or a plain text box, which has no limit of its own) to `maxLength`
// characters (0: no limit) that `rule` lets through, however the text arrives. The box's text set by code is
// limited the same way.
void limitTextBox(QWidget *box, int maxLength, KeyRule rule);

// Calls `onFocusOut` when the widget loses the focus. To move the focus elsewhere from the handler, use
// setFocusLater (a queued call; never re-enters the focus handling).
void onFocusOut(QWidget *widget, std::function<void()> onFocusOut);
void setFocusLater(QWidget *widget);

// The text a box shows: a date box "" when empty, else dd/MM/yyyy; a line edit or a plain text box its text;
// a list its chosen entry; any other widget its "text" property.
QString shownText(const QWidget *box);

// Shows `text` on one line of `label`, cut in the middle with "..." when the label is too narrow for it (a
// long path keeps its start and its file name); the whole text is then the label's tool tip.
void setElidedText(QLabel *label, const QString &text);

// A date box with the mask 99/99/9999 that may also be left empty. Typing fills the positions in order: a click
// or a key that would put the cursor past what has been typed (into the blanks that follow the last digit, or
// behind the last position, where a digit goes nowhere) starts typing right after the last digit, so a click
// anywhere in an empty box starts at its first position. Inside what has been typed, typing fills the
// positions from the cursor on.
class DateBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit DateBox(QWidget *parent = nullptr);
    // The text as shown: "dd/MM/yyyy", or "" when the box is empty (only blanks and separators).
    QString dateText() const;
    bool isEmpty() const;
    QDate date() const; // invalid when empty or not a real date
    void setDate(const QDate &d); // an invalid date empties the box
    void clear();
    // Where typing goes on: the first blank after the last digit (0 when the box is empty, 10 when it is full).
    int typingEnd() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void keepCursorWithinTyping();
};

} // namespace platform::ui
