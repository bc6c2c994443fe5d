#pragma once
// The small routines every screen shares: key filters, checks of entered values, text helpers, window
// placement, the standard error report, the ministry list, the blog, keys for the validation utility and the
// end of the program.

#include "platform/ui/widgets.h"

#include <QIcon>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

class QComboBox;
class QObject;
class QProcess;
class QWidget;

namespace amendara {

// An error with the number and description that the error report shows. Every trap of the program reports
// through ShowError, whatever was thrown (see currentError).
class AppError : public std::runtime_error
{
public:
    AppError(int number, const QString &description);
    int number() const { return m_number; }
    QString description() const { return m_description; }

    // Numbers of the errors the shared routines raise themselves.
    static constexpr int InvalidArgument = 5; // "Invalid procedure call or argument"
    static constexpr int OutOfMemory = 7;
    static constexpr int InternalError = 51; // anything that carries no number of its own
    static AppError invalidArgument();

private:
    int m_number;
    QString m_description;
};

// The error being handled, as number and description: an AppError as it is, a database error with its
// code and its plain words (databaseErrorText), any other exception as an internal error with its text. Call
// it inside a catch block; outside one it gives number 0 with no description.
AppError currentError();

// Keys: filter for the KeyPress of numeric boxes. Codes up to 26 (Backspace, Tab, Enter, Ctrl+V ...) pass;
// any other character that is not a digit (or the decimal point when allowDecimal) becomes 0 (swallowed).
void NumericKeyPress(int &keyCode, bool allowDecimal);
// The same as a key rule for platform::ui::installKeyRule.
platform::ui::KeyRule numericKeyRule(bool allowDecimal);

// Null (or an invalid value) gives "", anything else its plain text ("0" for the number zero).
QString NullToEmpty(const QVariant &value);

// Doubles every apostrophe so the text can stand between apostrophes. Our own SQL binds its values instead;
// this stays for texts that are shown or compared as SQL literals.
QString SqlQuote(const QString &text);

// True, after " Can not Be Empty" (title "zEza") and moving the focus to the box, when the box's text is
// exactly empty; a box of blanks is not blank. Works on line edits, combo boxes (their current text) and
// any widget with a "text" property.
bool IsBlank(QWidget *control, const QString &caption);

// Index of the first entry whose text (or, with byItemData, the character whose code is the entry's item
// value) equals `text` ignoring case; -1 for an empty combo box, 0 when nothing matches. An item value
// that is no character code (outside 0..255) throws AppError::invalidArgument().
int ComboIndexOf(const QComboBox *combo, const QString &text, bool byItemData);

// Plausibility test of an e-mail address (no blank or caret, an "@" with a "." at or after it, no "@.",
// not beginning with "." or "@").
bool IsValidEmail(const QString &text);
// "G" or "H" followed by digits only (any number of them, none included).
bool IsValidCertificateNo(const QString &text);
// True when the text holds one of the 29 special characters (punctuation, blank, brackets ...).
bool HasSpecialChars(const QString &text);
// True for the empty text and for exactly 15 characters.
bool IsGstnLengthOk(const QString &text);

// `"text" ` (quoted, one blank after). For display only: programs are started with argument lists.
QString QuoteArg(const QString &text);

// Centres the window on its screen; does nothing when there is no screen to centre on.
void CenterForm(QWidget *form);

// The standard report of an error trap: the description (the number only when there is none) with an OK
// button, no icon, title "Formivo". The no-argument form reports the exception being handled (call it inside
// a catch block).
void ShowError();
void ShowError(const AppError &error);

// A statement database the engine reports damaged after it opened is not kept open for editing. When the
// exception ShowError() reports says so while gDb is open, gDb is closed at once (nothing more is written to
// it, not even the stamp of a closing) and `handler` runs from the event loop, while `owner` lives: it closes
// the screens and shows the window without a statement. Until it has run, ShowError() says nothing of the
// failures that only follow from the closed statement: the user is told once.
void setDamagedStatementHandler(QObject *owner, std::function<void()> handler);

// Appends an empty entry and the 58 ministries; an entry's code is its position written with two digits
// (1..57) and 99 for "Others" (position 58).
void FillMinistryList(QComboBox *combo);

// Opens the program's blog (the setting "blog/address") in the browser; a failure goes to ShowError.
void OpenBlog();

// Tells the user the date format was mended and ends the program: the windows are closed (so the main
// window's closing steps run), the statement database is closed, then the application exits. The caller
// returns at once after the call.
void FixDateFormat();

// The window icon that the challan workbook import takes: the statement wizard's start screen's, whose first
// read loads that screen hidden (and runs its load once per run). The program's start names where it comes from;
// a null icon until then.
void setWizardIconSource(std::function<QIcon()> source);
QIcon wizardWindowIcon();

// Ends the program properly: closes every window, closes gDb when still open, then leaves the event loop.
void EndProgram();

// Keys for the validation utility. Nothing is ever typed into another program's window: keys reach only a
// process that this program started and registered here, through the deliver function registered with it
// (the validation run decides how its utility is answered). SendKeysToShell returns false, sending
// nothing, when no registered process is running.
using KeyDelivery = std::function<void(QProcess *process, const QString &keys, bool wait)>;
void registerKeyReceiver(QProcess *process, KeyDelivery deliver);
void unregisterKeyReceiver();
bool SendKeysToShell(const QString &keys, bool wait);

namespace testing {
// Replaces what EndProgram does after closing the database (by default: close the windows and exit the
// event loop); an empty function restores the default.
void setProgramEndHandler(std::function<void()> handler);
} // namespace testing

} // namespace amendara
