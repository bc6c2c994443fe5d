#pragma once
// The computations of the salary screens and the rules of their amount boxes.
//
// Every derived amount follows the boxes it is formed from: a change of one of them, typed or written by the
// screen, forms the derived box again at once, and that change carries on down the chain. Sub-panels write
// their totals when confirmed, and a save forms every total again so what is stored is what the boxes add up
// to. Amounts are exact (Currency); a computed text is always written whole.
//
// Typing rules: which keys a box takes, how many characters a user may type (a computed text may be longer),
// and, on the older layouts, the ceilings an amount may not pass, judged on the text that typing or pasting
// would leave. The same ceilings are rules of the record check.

#include "salaryfields.h"

#include "main/statementkind.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace amendara::salary {

// The reading of an amount box by the computations: leading blanks skipped, an optional sign, digits with at
// most one point; reading stops at the first other character, so "12abc" is 12 and "1.2.3" is 1.2; an empty or
// non-numeric text is 0. Nothing when the number does not fit the exact amount type.
std::optional<Currency> leadingAmount(QStringView text);

// Reads a box by control name.
using AmountReader = std::function<std::optional<Currency>(const QString &box)>;
// Sum of boxes with signs; nothing when a box cannot be read or the sum leaves the exact range.
struct Term
{
    QString box;
    bool minus = false;
};
std::optional<Currency> sumOf(const QList<Term> &terms, const AmountReader &read);

// One derived amount: the target box holds the signed sum of its terms.
struct Rule
{
    QString target;
    QList<Term> terms;
    // A change of any of these boxes forms the target again, in rule order. None: a panel total, written when
    // its panel is confirmed.
    QStringList triggers;
    // The user may overtype the result (within the tolerance of the record check); a save does not form it
    // again unless one of its terms changes.
    bool overtypable = false;
};
// The derived amounts of a layout, in the order a save forms them (each before the amounts formed from it).
const QList<Rule> &rulesOf(Layout layout);

// A ceiling: the sum of some boxes may not pass a bound, the sum of other boxes or a fixed amount.
struct Ceiling
{
    QStringList sum;
    QStringList bound; // empty: the fixed amount
    Currency fixed;
    QString message; // the record check's message; empty: a typing rule only
};
// The ceilings of a layout for a statement of this kind, in the order the record check tests them.
QList<Ceiling> ceilingsOf(Layout layout, const StatementKind &kind);
// The fixed ceilings of the older layouts: the 80C group (100000 up to 2013-14, 150000 from 2014-15 on the
// layout of 2013-14, always 100000 on the oldest) and 80CCF, reported as 80CCG where its higher ceiling holds
// (25000 from 2013-14 on and for Form 24Q of 2012-13 Q4, else 20000).
Currency ceiling80C(Layout layout, const StatementKind &kind);
Currency ceiling80CCF(const StatementKind &kind);
QString name80CCF(const StatementKind &kind); // "80CCF" or "80CCG"
// True when the boxes, as read, keep within the ceiling; a sum that cannot be formed breaks it.
bool withinCeiling(const Ceiling &ceiling, const AmountReader &read);

// The key rules of the amount boxes.
enum class KeyFilter {
    Any, // every key
    Amount, // digits and the point (the shared numeric key rule)
    Signed, // digits, the point and "-" (amounts that may be a loss)
};
struct EntryRule
{
    QString box;
    KeyFilter filter;
    bool zeroWhenLeftEmpty; // a box left exactly empty gets "0"
};
const QList<EntryRule> &entryRulesOf(Layout layout);

// The chapter VI-A deductions that may not pass a reference amount of their section, tested when their box is
// left: both amounts rounded to whole rupees (half to even); a deduction above its reference is refused with
// the message and set to "0".
struct DeductionTest
{
    QString box;
    bool zeroWhenLeftEmpty;
    QList<std::pair<QString, QString>> references; // reference box, message; the first refusal ends the test
};
const QList<DeductionTest> &deductionTests();
// The message of the first reference the deduction passes, empty when it keeps within all of them.
QString refusedDeduction(const DeductionTest &test, const AmountReader &read);

// The key rule of the employee PAN box: the signs "~!@$%^&*()[]{}\|_+-=,.<>/?;:`'" and the double quote are
// refused, everything else arrives in capitals.
int employeePanKey(int keyCode);

// The text a line edit would hold after this key (selection replaced, Backspace and Ctrl+X removing, a paste
// inserting `pasted`); nothing for keys that change no text (copy, undo, Enter).
std::optional<QString> resultingText(const QLineEdit *edit, int keyCode, const QString &pasted = QString());

// The property of an amount box that holds how many characters a user may type into it.
inline constexpr char kTypingLength[] = "typingLength";

// The computations and box rules of one salary screen, bound to its boxes.
class SalaryChain : public QObject
{
    Q_OBJECT
public:
    // Binds the boxes of `form` that the layout has. The typing length of each amount box (kTypingLength) is
    // the maximum length its designer layout gives; the box itself is left without one so computed texts are
    // never cut.
    SalaryChain(QWidget *form, Layout layout, std::function<StatementKind()> kind);

    // Forms the target of a panel total (or any derived box) from its terms and writes it; false when it
    // cannot be formed (the box keeps its text).
    bool writeTotal(const QString &target);
    // Forms again, as a save needs them, the totals that an amount the user typed since forgetEdits feeds (through
    // its terms, and the totals formed from those); every other box keeps what it shows, so a record whose
    // stored totals differ from their break-up is saved as shown. The name of the first box whose total
    // cannot be formed, nothing when all were.
    std::optional<QString> recomputeTotals();
    // A record was shown or the boxes emptied: nothing typed so far feeds a save's totals.
    void forgetEdits() { m_edited.clear(); }
    // A panel's Cancel put back what the box held: what was typed into it feeds nothing.
    void forgetEdit(const QString &box) { m_edited.remove(box); }

    std::optional<Currency> read(const QString &box) const;
    QLineEdit *box(const QString &name) const { return m_boxes.value(name); }

private:
    void changed(const QString &box);
    void run(const Rule &rule);
    void installKeyRule(QLineEdit *edit, const QString &name, KeyFilter filter);
    int judgeKey(QLineEdit *edit, const QString &name, int keyCode);
    void leaveDeduction(const DeductionTest &test);

    QWidget *m_form;
    Layout m_layout;
    std::function<StatementKind()> m_kind;
    QHash<QString, QLineEdit *> m_boxes;
    QHash<QString, int> m_pasteLeft; // characters of a judged paste still to come, by box
    QSet<QString> m_running; // targets being formed; reached again through their own change, not run again
    QSet<QString> m_edited; // boxes the user typed into since the record was shown or the boxes emptied
};

} // namespace amendara::salary
