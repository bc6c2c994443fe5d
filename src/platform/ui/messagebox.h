#pragma once
// Message boxes, input boxes and file dialogs go through these calls so that tests can answer them.
// The button, icon and answer values are those of the classic MsgBox, so rules read as written.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace platform::ui {

enum MsgButtons { OkOnly = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum MsgIcon { NoIcon = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum MsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };
// Which button Enter presses: the first of the set, or the second (No of Yes and No) where going on by
// mistake would cost the user's work.
enum MsgDefault { DefaultButton1 = 0, DefaultButton2 = 256 };

// The application title shown by boxes that have no title of their own.
inline QString applicationTitle()
{
    return QStringLiteral("Narvelo");
}

// Shows a modal message box and returns the answer. An empty title shows the application title. A text too long
// or too wide for a box on the screen is shown whole in a scrolling area that fits the screen. On a platform that
// shows nothing to anyone (offscreen, minimal), where nobody can answer, no box waits: the text goes to the error
// output and the box's way out is the answer (the one closing it gives: OK, No, Abort or Cancel); input boxes and
// file dialogs are cancelled there the same way.
MsgResult msgBox(const QString &text, MsgButtons buttons = OkOnly, MsgIcon icon = NoIcon,
                 const QString &title = QString(), QWidget *parent = nullptr,
                 MsgDefault defaultButton = DefaultButton1);

// The platform shows nothing to anyone (offscreen, minimal): a box is not shown there, and its text goes to the
// error output.
bool nobodyCanAnswer();

// Input box; returns the text typed, or an empty text when the user cancels.
QString inputBox(const QString &prompt, const QString &title = QString(), const QString &defaultText = QString(),
                 QWidget *parent = nullptr);

// Input box whose typing is masked, for passwords; the test seam answers it like an input box.
QString passwordBox(const QString &prompt, const QString &title = QString(), QWidget *parent = nullptr);

// File dialogs; an empty text when cancelled. `filter` in Qt form ("Statement files (*.tds)").
QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter);
QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir);

// Test seam. While enabled, no real dialog is shown: every box is recorded and answered from the queue;
// a box or dialog that nobody queued an answer for fails the running Qt test (and answers Ok / Cancel).
namespace testing {
struct Shown
{
    enum Kind { MessageBox, InputBox, FileDialog } kind = MessageBox;
    QString text; // message text, input prompt or dialog caption
    QString title; // as displayed (the application title when none was given)
    MsgIcon icon = NoIcon;
    MsgButtons buttons = OkOnly;
    MsgDefault defaultButton = DefaultButton1;
};
void enable();
void disable();
bool enabled();
void reset(); // clears the queues and the record
void setNextAnswer(MsgResult answer); // queue of answers for message boxes
void setNextInput(const QString &text);
void setNextFileName(const QString &path); // queue for all file dialogs ("" = cancelled)
// While the seam is off, a test that answers real boxes from its event loop says so: they are then shown and
// waited for on a platform that shows nothing. reset() clears it.
void setAnsweredByTest(bool answered);
// Answers every further message box with `answer` without failing (for long road tests); reset() clears it.
void answerAllWith(MsgResult answer);
QList<Shown> shown();
QStringList shownTexts();
QList<Shown> takeShown();
int pendingAnswers(); // answers, inputs and file names queued but not used yet
// Called with a description of each box or dialog that nobody queued an answer for. The test harness
// registers one that fails the running test (the platform layer does not depend on Qt Test). Returns the
// handler it replaces.
using UnexpectedHandler = std::function<void(const QString &description)>;
UnexpectedHandler setUnexpectedHandler(UnexpectedHandler handler);
// Called with each message box as it is shown, before it is answered: a test looks at the files at that moment
// (as a program killed while the box shows would leave them). Returns the handler it replaces.
using ShownHandler = std::function<void(const Shown &box)>;
ShownHandler setShownHandler(ShownHandler handler);
} // namespace testing

} // namespace platform::ui
