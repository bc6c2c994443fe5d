#pragma once
// The rules of the deductor screen that need no widget: its code lists, how stored codes map to list entries
// and back, and the save-time checks, all over a snapshot of the screen's boxes.

#include "main/statementkind.h"
#include "platform/ui/messagebox.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>

namespace amendara::deductor {

// --- Code lists ------------------------------------------------------------------------------------------

struct Category
{
    QString text;
    QChar letter;
};
// The 16 deductor categories in list order; the first eight are the government ones.
const QList<Category> &categories();
// Index of the category whose letter equals `letter` ignoring case; -1 when none does (an old letter "C" or
// "O", an unknown one or the empty text), so the user has to choose.
int categoryIndexOf(const QString &letter);

// The 38 state names of the deductor's and responsible person's lists (code = position from 1; the last,
// "99-FOR NRI", stands for 99). The government panel's list has an empty entry in front of them.
const QStringList &stateNames();
constexpr int kMaharashtraIndex = 18;
// Index of "Others" in the ministry list (after the empty entry and the 57 ministries).
constexpr int kOthersIndex = 58;

// Government letters; a letter is in a set when the set's string contains it (an empty letter is in all).
inline const QString kGovernmentLetters = QStringLiteral("ASDEGHLN");
bool inSet(const QString &letter, const QString &set);
inline bool isGovernment(const QString &letter)
{
    return inSet(letter, kGovernmentLetters);
}

// --- Stored codes and list positions ---------------------------------------------------------------------

// Number formed by the leading digits of a code (blanks before them skipped); 0 when it has none.
int leadingNumber(const QString &code);

// List index (-1 for none) that a stored code selects, and the code an index stores.
int stateIndexForCode(const QString &code); // deductor and responsible person
QString stateCodeForIndex(int index); // "1".."37", "99", "0" for no selection
int stateGovtIndexForCode(const QString &code); // government panel: index = code, 0 the empty entry
int ministryIndexForCode(const QVariant &code); // Null selects the empty entry; "99" "Others"
QString ministryCodeFor(int index); // "" for the empty entry or none, "01".."57", "99"

// --- Snapshot of the screen ------------------------------------------------------------------------------

struct Boxes
{
    // Deductor block.
    QString coName, branch;
    std::array<QString, 5> add;
    int state = kMaharashtraIndex; // index in cmbState, -1 for none
    QString pin, email, stdCd, phone, pan, gstn;
    int status = -1; // index in cmbStatus, -1 for none
    // Responsible person.
    QString person, desig;
    std::array<QString, 5> padd;
    int pstate = kMaharashtraIndex;
    QString ppin, pemail, pstdCd, pphone, mobile;
    // Government panel.
    int stateGovt = -1; // index in cmbStateGovt (0 the empty entry)
    QString paoCode, ddoCode, paoRegNo, ddoRegNo;
    int ministry = -1; // index in cmbMinistry (0 the empty entry, 58 "Others")
    QString otherMinistry, ainNo;
    // Alternate information panel.
    QString dedStdAlt, dedTelAlt, dedEmailAlt, resStdAlt, resTelAlt, resEmailAlt, resPersonPan;

    // The text box of a deductor key of the field registry ("coname", "add1", "TANRegNo" ...); nullptr for the
    // keys shown in combos and those the screen has no box for. The one place a registry key meets a member.
    QString *text(QLatin1StringView key);
    const QString *text(QLatin1StringView key) const { return const_cast<Boxes *>(this)->text(key); }

    QString statusLetter() const; // letter of the chosen category, "" for none
    QString stateGovtText() const; // as the combo shows it
    bool ministryChosen() const; // an entry other than the empty one
    bool ministryIsOthers() const;
};

// The statement settings the checks and the save read.
struct Context
{
    QString category; // category letter in force (gDeductorStatusNew)
    bool newFvuFormat = false;
    QString finYearCode;
    QString formNo;

    // The statement's form and start year (the quarter is not known here).
    StatementKind kind() const { return StatementKind::fromCodes(formNo, finYearCode, QString(), newFvuFormat); }
};

// The boxes of the government panel that show a stored row only for a government category.
bool isGovernmentBox(QLatin1StringView key);

// --- Checks ----------------------------------------------------------------------------------------------

enum class Panel { None, Govt, Alt };

// The first failed check: its number, message box and where the focus goes ("" leaves it). `check` 0 means
// everything passed.
struct Finding
{
    int check = 0;
    int step = 0; // the panel check's own step for checks 32 and 34
    QString message;
    platform::ui::MsgIcon icon = platform::ui::NoIcon;
    QString title; // "" for the application title
    QString focus; // objectName of the box
    Panel show = Panel::None; // panel brought to the front before the focus moves

    bool passed() const { return check == 0; }
};

// Outcome of the whole save-time validation. The panel checks it runs also hide their panel when they pass
// (and the form shows the failure flags of the panels).
struct Verdict
{
    Finding failure;
    bool govtRan = false, govtFailed = false;
    bool altRan = false, altFailed = false;
    bool passed() const { return failure.passed(); }
};

// Panel checks of the "&OK" buttons; the finding's `check` is the failed step (0 when passed).
Finding checkGovtDetails(const Boxes &boxes, const QString &category);
Finding checkAltInfo(const Boxes &boxes);
// The 37 save-time checks in their order.
Verdict validateDeductor(const Boxes &boxes, const Context &context);

// Field tests the checks use.
bool isValidDeductorPan(const QString &text);
bool hasInvalidCharacter(const QString &text); // a character outside 32..127
bool isNumericText(const QString &text); // digits with an optional sign, point and exponent
bool readsAsNumber(const QString &text); // numeric once every blank is removed

} // namespace amendara::deductor
