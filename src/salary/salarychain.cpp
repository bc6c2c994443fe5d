/*
 * Keeps the amounts on a salary screen consistent while the user types. Tables per layout describe
 * which boxes add up to which total, which sums have a ceiling and which characters a box takes;
 * SalaryChain looks the boxes up by name and wires these tables to their signals, keys and focus
 * changes. A changed box runs the rules it triggers, and each total written fires its own change
 * signal, which carries the calculation on. Amounts travel as optional values: empty text is zero,
 * while no value means an amount that cannot be held exactly.
 */
#include "salarychain.h"

#include "main/routines.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace amendara::salary {

namespace ui = platform::ui;

namespace {

// A line edit's own limit when its designer layout sets none.
constexpr int kNoLimit = 32767;

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *name : list)
        out << QLatin1String(name);
    return out;
}

QList<Term> plus(std::initializer_list<const char *> list)
{
    QList<Term> out;
    for (const char *name : list)
        out << Term { QLatin1String(name), false };
    return out;
}

// The true flag makes sumOf subtract the term, so plus({ a }) + minus({ b }) spells a - b.
QList<Term> minus(std::initializer_list<const char *> list)
{
    QList<Term> out;
    for (const char *name : list)
        out << Term { QLatin1String(name), true };
    return out;
}

QList<Term> termsOf(const QStringList &boxes)
{
    QList<Term> out;
    for (const QString &box : boxes)
        out << Term { box, false };
    return out;
}

const QStringList &exemptionBoxes()
{
    static const QStringList list = names({ "txtGratuity", "txtPension", "txtLeaveEncash", "txtHRA", "txtOtherSec",
                                            "txtOtherSplAllowance", "txtTravel" });
    return list;
}

// These are the deductible amounts alone; the matching gross and qualifying boxes are only
// compared with them and never enter the total.
const QStringList &deductibleBoxes()
{
    static const QStringList list = names({ "txt80ccg", "txtOtherAmt", "txt80c", "txt80ccc", "txt80cccd1", "txt80ccd1b",
                                            "txt80ccd2", "txt80d", "txt80e", "txt80g", "txt80tta" });
    return list;
}

QList<EntryRule> entries(KeyFilter filter, bool zero, std::initializer_list<const char *> list)
{
    QList<EntryRule> out;
    for (const char *name : list)
        out << EntryRule { QLatin1String(name), filter, zero };
    return out;
}

// Returns the code to keep or 0. The signed filter judges single characters, not their position:
// "1-2" can be typed, and leadingAmount then reads it as 1.
int filtered(KeyFilter filter, int code)
{
    switch (filter) {
    case KeyFilter::Any:
        return code;
    case KeyFilter::Amount:
        return numericKeyRule(true)(code);
    case KeyFilter::Signed:
        if (code < 27)
            return code;
        return QStringLiteral("0123456789.-").contains(QChar(code)) ? code : 0;
    }
    return code;
}

} // namespace

// --- Amounts -------------------------------------------------------------------------------------------------

std::optional<Currency> leadingAmount(QStringView text)
{
    // Reads the number at the start of the text and ignores what follows it: "-007.5x" becomes
    // "-7.5". The parts are collected as text and parsed once, so no binary rounding enters the
    // amount.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    QString whole, fraction;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits = true;
            // Leading zeros add nothing and would only count against the digits the exact type holds.
            if (point)
                fraction += c;
            else if (c != QLatin1Char('0') || !whole.isEmpty())
                whole += c;
        } else if (c == QLatin1Char('.') && !point) {
            // A second point ends the number, so "1.2.3" reads as 1.2.
            point = true;
        } else {
            break;
        }
    }
    // Text without a digit, such as "", "-" or ".", is zero and not a failure, so empty boxes
    // simply add nothing to a sum.
    if (!digits)
        return Currency();
    QString number = negative ? QStringLiteral("-") : QString();
    // Restores the zero dropped above: ".5" becomes "0.5" and "000" becomes "0".
    number += whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty())
        number += QLatin1Char('.') + fraction;
    bool ok = false;
    const Currency value = Currency::parse(number, &ok);
    // No value is kept distinct from zero: there were digits, but the exact type could not take
    // them, and callers must not calculate on as if the box were empty.
    if (!ok)
        return std::nullopt;
    return value;
}

// Works on the raw integers, so the sum is exact. One unreadable term or an overflow at any step
// gives no value, even if a later term would have brought the total back into range. An empty list
// gives zero.
std::optional<Currency> sumOf(const QList<Term> &terms, const AmountReader &read)
{
    qint64 total = 0;
    for (const Term &t : terms) {
        const std::optional<Currency> value = read(t.box);
        if (!value)
            return std::nullopt;
        // The builtins report overflow instead of running into undefined signed arithmetic; the
        // wrapped total they leave behind is discarded.
        const bool overflow = t.minus ? __builtin_sub_overflow(total, value->raw(), &total)
                                      : __builtin_add_overflow(total, value->raw(), &total);
        if (overflow)
            return std::nullopt;
    }
    return Currency::fromRaw(total);
}

// --- Derived amounts -----------------------------------------------------------------------------------------

const QList<Rule> &rulesOf(Layout layout)
{
    // Each rule holds the target, its signed terms, the boxes whose change runs it and whether the
    // user's own figure may stand. Order matters: recomputeTotals goes through the list once, so a
    // total must stand before the rules that use it, as txtIncomeChargable does before
    // txtGrossTotIn.
    static const QList<Rule> older = {
        { QStringLiteral("txtGrossTotAmt"), plus({ "txt80c", "txt80ccf", "txtOtherAmt" }),
          names({ "txt80c", "txt80ccf", "txtOtherAmt" }) },
        { QStringLiteral("txtIncomeChargable"), plus({ "txtTotSal" }) + minus({ "txtPtax", "txtEntAllowance" }),
          names({ "txtTotSal", "txtEntAllowance", "txtPtax" }) },
        { QStringLiteral("txtGrossTotIn"), plus({ "txtIncomeChargable", "txtOtherSource" }),
          names({ "txtIncomeChargable", "txtOtherSource" }) },
        { QStringLiteral("txtTotTaxIncome"), plus({ "txtGrossTotIn" }) + minus({ "txtGrossTotAmt" }),
          names({ "txtGrossTotIn", "txtGrossTotAmt" }), true },
        { QStringLiteral("txtNetIncome"),
          plus({ "txtIncomeTax", "txtSurcharge", "txtEduCess" }) + minus({ "txtRelief" }),
          names({ "txtIncomeTax", "txtSurcharge", "txtEduCess", "txtRelief" }) },
        { QStringLiteral("txtShorfall"), plus({ "txtNetIncome" }) + minus({ "txtTotTaxDed" }),
          names({ "txtNetIncome", "txtTotTaxDed" }) },
    };
    // The exemption total is formed from the seven exemption boxes whenever the income chargeable is, and a
    // change of the total forms both again: the total's own rule, reached through its change, does not run
    // twice (see SalaryChain::run), so the loop ends whatever text the total was given.
    static const QStringList chargeableTriggers
        = names({ "txtTotSal", "txtEntAllowance", "txtPtax", "txtStdDed", "txtTotExamptions" });
    // A rule with no triggers does not follow typing; it is formed only through writeTotal. As an
    // example of the signed terms, a txtTotSal of 500000 less a txtPtax of 2400 and a txtStdDed of
    // 40000 gives a txtIncomeChargable of 457600 when the other terms are zero.
    static const QList<Rule> newest = {
        { QStringLiteral("txtTaxableAmt"), plus({ "txtGrossSalA", "txtPerquisitesB", "txtProfitsInLieuC" }), {} },
        { QStringLiteral("txtGrossTotAmt"), termsOf(deductibleBoxes()), {} },
        { QStringLiteral("txtTotSal"), plus({ "txtTaxableAmt", "txtReportedAmt" }),
          names({ "txtTaxableAmt", "txtReportedAmt" }) },
        { QStringLiteral("txtTotExamptions"), termsOf(exemptionBoxes()), chargeableTriggers },
        { QStringLiteral("txtIncomeChargable"),
          plus({ "txtTotSal" }) + minus({ "txtPtax", "txtEntAllowance", "txtStdDed", "txtTotExamptions" }),
          chargeableTriggers },
        { QStringLiteral("txtGrossTotIn"), plus({ "txtIncomeChargable", "txtOtherSource", "txtOtherThenHPSource" }),
          names({ "txtIncomeChargable", "txtOtherSource", "txtOtherThenHPSource" }) },
        { QStringLiteral("txtTotTaxIncome"), plus({ "txtGrossTotIn" }) + minus({ "txtGrossTotAmt" }),
          names({ "txtGrossTotIn", "txtGrossTotAmt" }), true },
        { QStringLiteral("txtNetIncome"),
          plus({ "txtIncomeTax", "txtSurcharge", "txtEduCess" }) + minus({ "txtRebate", "txtRelief" }),
          names({ "txtIncomeTax", "txtSurcharge", "txtEduCess", "txtRelief", "txtRebate" }) },
        { QStringLiteral("txtTotTaxDed"), plus({ "txtDedSource", "txtReportedTaxSrc" }),
          names({ "txtDedSource", "txtReportedTaxSrc" }) },
        { QStringLiteral("txtShorfall"), plus({ "txtNetIncome" }) + minus({ "txtTotTaxDed" }),
          names({ "txtNetIncome", "txtTotTaxDed" }) },
    };
    // Upto1213 and From1314 share one list.
    return layout == Layout::From1819 ? newest : older;
}

// --- Ceilings ------------------------------------------------------------------------------------------------

Currency ceiling80C(Layout layout, const StatementKind &kind)
{
    // The year counts as well as the layout: From1314 with year 2013 still gets 100000, and with
    // year 2014 gets 150000.
    if (layout == Layout::Upto1213 || kind.year < 2014)
        return Currency::fromUnits(100000);
    return Currency::fromUnits(150000);
}

Currency ceiling80CCF(const StatementKind &kind)
{
    // The higher amount starts within a year, and for one form only: 24Q of 2012 gets 20000 in
    // quarter 3 and 25000 in quarter 4, while other forms get it from 2013.
    const bool q4of1213 = kind.is24Q() && kind.year == 2012 && kind.quarter == 4;
    return q4of1213 || kind.year > 2012 ? Currency::fromUnits(25000) : Currency::fromUnits(20000);
}

QString name80CCF(const StatementKind &kind)
{
    // The section name is derived from the amount, so the 25000 here must stay equal to the one in
    // ceiling80CCF or the messages would name the wrong section.
    return ceiling80CCF(kind) == Currency::fromUnits(25000) ? QStringLiteral("80CCG") : QStringLiteral("80CCF");
}

// Each entry limits the sum of its first list to the sum of its second, or to the fixed amount
// when the second list is empty. The text is for callers that report a breach; judgeKey refuses
// the key without reading it.
QList<Ceiling> ceilingsOf(Layout layout, const StatementKind &kind)
{
    const QStringList grossTotalIncome = names({ "txtGrossTotIn" });
    if (layout == Layout::From1819) {
        // The chapter VI-A total is a locked box on this layout; a negative taxable income is refused at save.
        return { { names({ "txtGrossTotAmt" }), grossTotalIncome, {}, QString() } };
    }
    const Currency limit80C = ceiling80C(layout, kind);
    const Currency limit80CCF = ceiling80CCF(kind);
    return {
        { names({ "txt80c" }),
          {},
          limit80C,
          QStringLiteral("[80C, 80CCC and 80CCD] should not be greater then %1").arg(limit80C.shortest()) },
        { names({ "txt80ccf" }),
          {},
          limit80CCF,
          QStringLiteral("[%1] should not be greater then %2").arg(name80CCF(kind), limit80CCF.shortest()) },
        { names({ "txt80c", "txt80ccf", "txtOtherAmt" }),
          grossTotalIncome,
          {},
          QStringLiteral("[Gross total Under VI A] should not be greater then [Gross Total Income]") },
        { names({ "txtGrossTotAmt" }), grossTotalIncome, {}, QString() },
        { names({ "txtEntAllowance", "txtPtax" }),
          names({ "txtTotSal" }),
          {},
          QStringLiteral("[Entertainment Allowance] + [Ptax] should not be greater then [Total Salary]") },
        { names({ "txtIncomeTax" }),
          names({ "txtTotTaxIncome" }),
          {},
          QStringLiteral("[Income Tax on Total Income] should not be greater then [Total Taxable Income]") },
        { names({ "txtSurcharge" }),
          names({ "txtIncomeTax" }),
          {},
          QStringLiteral("[Surcharge] should not be greater then [Income Tax on Total Income]") },
        { names({ "txtEduCess" }),
          names({ "txtIncomeTax" }),
          {},
          QStringLiteral("[Edu Cess] should not be greater then [Income Tax on Total Income]") },
        { names({ "txtRelief" }),
          names({ "txtIncomeTax", "txtSurcharge", "txtEduCess" }),
          {},
          QStringLiteral("[Relief U/S 89] should not be greater then [Income Tax] + [Surcharge] + [Edu Cess]") },
    };
}

bool withinCeiling(const Ceiling &ceiling, const AmountReader &read)
{
    const std::optional<Currency> total = sumOf(termsOf(ceiling.sum), read);
    if (!total)
        return false;
    // Reaching the limit is allowed: with a fixed 100000, exactly 100000 passes and 100001 does
    // not.
    if (ceiling.bound.isEmpty())
        return *total <= ceiling.fixed;
    const std::optional<Currency> bound = sumOf(termsOf(ceiling.bound), read);
    return !bound || *total <= *bound; // a bound beyond the exact range holds any total that is within it
}

// --- Box rules -----------------------------------------------------------------------------------------------

const QList<EntryRule> &entryRulesOf(Layout layout)
{
    // Gives each box its character filter and says whether it turns to "0" when left empty. A box
    // belongs in one group only: the constructor installs a rule per entry, and a second rule on
    // the same box would count every pasted character twice in judgeKey. Names without a box on
    // the screen are skipped there.
    static const QList<EntryRule> older
        = entries(KeyFilter::Amount, true,
                  { "txtTotSal", "txtTotTaxDed", "txtTotTaxIncome", "txt80c", "txt80ccf", "txtOtherAmt",
                    "txtGrossTotAmt", "txtEntAllowance", "txtPtax", "txtIncomeTax", "txtSurcharge", "txtEduCess",
                    "txtRelief" })
        + entries(KeyFilter::Amount, false,
                  { "txtGrossTotIn", "txtIncomeChargable", "txtNetIncome", "txtTaxableAmt", "txtReportedAmt",
                    "txtDedSource", "txtReportedTaxSrc", "txtPrincipalAndIntfrmSuperAnnuation", "txtAverageRate",
                    "txtAmtTaxDeducted" })
        + entries(KeyFilter::Signed, true, { "txtOtherSource" }) + entries(KeyFilter::Signed, false, { "txtShorfall" });
    // The boxes under KeyFilter::Any take every character, but the length limit and the ceilings
    // in judgeKey still apply to them.
    static const QList<EntryRule> newest
        = entries(KeyFilter::Amount, false,
                  { "txtTaxableAmt", "txtReportedAmt", "txtIncomeChargable", "txtOtherThenHPSource", "txtGrossTotIn",
                    "txtRebate", "txtNetIncome", "txtDedSource", "txtReportedTaxSrc",
                    // the panels
                    "txtGrossSalA", "txtPerquisitesB", "txtProfitsInLieuC", "txtTravel", "txtGratuity", "txtPension",
                    "txtLeaveEncash", "txtHRA", "txtOtherSplAllowance", "txtOtherSec", "txt80ccg", "txtOtherAmt",
                    "txt80c", "txt80ccc", "txt80cccd1", "txt80ccd1b", "txt80ccd2", "txt80d", "txt80e", "txt80g",
                    "txt80tta", "txtPrincipalAndIntfrmSuperAnnuation", "txtAverageRate", "txtAmtTaxDeducted" })
        + entries(KeyFilter::Amount, true,
                  { "txtTotSal", "txtEntAllowance", "txtPtax", "txtTotTaxIncome", "txtIncomeTax", "txtSurcharge",
                    "txtEduCess", "txtRelief", "txtTotTaxDed", "txtGrossTotAmt" })
        + entries(KeyFilter::Signed, true, { "txtOtherSource" }) + entries(KeyFilter::Signed, false, { "txtShorfall" })
        + entries(KeyFilter::Any, false,
                  { "txtStdDed", "txtTotExamptions", "txtOther_Gross", "txtOther_Qual", "txt80C_Gross",
                    "txt80CCC_Gross", "txt80cccd1_Gross", "txt80ccd1b_Gross", "txt80ccd2_Gross", "txt80d_Gross",
                    "txt80e_Gross", "txt80g_Gross", "txt80g_Qualifying", "txt80tta_Gross", "txt80tta_Qualifying" });
    return layout == Layout::From1819 ? newest : older;
}

const QList<DeductionTest> &deductionTests()
{
    // Pairs a gross box with its message, the section text filling both places of the pattern.
    auto gross = [](const char *box, const char *section) {
        return std::pair { QString::fromLatin1(box),
                           QStringLiteral("%1 Deduction amount should not be greater than the %1 Gross Amount")
                               .arg(QLatin1String(section)) };
    };
    // The list must stay static, because the focus handlers installed by the constructor keep
    // references to its elements. An empty reference list, as for txt80ccg, means that leaving the
    // box only fills in the zero.
    static const QList<DeductionTest> tests = {
        { QStringLiteral("txt80c"), true, { gross("txt80C_Gross", "80C") } },
        { QStringLiteral("txt80ccg"), true, {} },
        { QStringLiteral("txtOtherAmt"), true, { gross("txtOther_Gross", "Other") } },
        { QStringLiteral("txt80ccc"), false, { gross("txt80CCC_Gross", "80ccc") } },
        { QStringLiteral("txt80cccd1"), false, { gross("txt80cccd1_Gross", "80CCD1") } },
        { QStringLiteral("txt80ccd1b"), false, { gross("txt80ccd1b_Gross", "80CCD1B") } },
        { QStringLiteral("txt80ccd2"), false, { gross("txt80ccd2_Gross", "80CCD2") } },
        { QStringLiteral("txt80d"), false, { gross("txt80d_Gross", "80D") } },
        { QStringLiteral("txt80e"), false, { gross("txt80e_Gross", "80E") } },
        { QStringLiteral("txt80g"), false, { gross("txt80g_Gross", "80G") } },
        { QStringLiteral("txt80g_Qualifying"),
          false,
          { { QStringLiteral("txt80g_Gross"),
              QStringLiteral("80G Qualifying amount should not be greater than 80G Gross Amount") } } },
        { QStringLiteral("txt80tta"),
          false,
          { gross("txt80tta_Gross", "80tta"),
            { QStringLiteral("txt80tta_Qualifying"),
              QStringLiteral("80tta Deduction amount should not be greater than the 80tta Qualifying Amount") } } },
        { QStringLiteral("txt80tta_Qualifying"),
          false,
          { { QStringLiteral("txt80tta_Gross"),
              QStringLiteral("80tta Qualifying amount should not be greater than 80tta Gross Amount") } } },
        { QStringLiteral("txtOther_Qual"),
          false,
          { { QStringLiteral("txtOther_Gross"),
              QStringLiteral("Other Qualifying amount should not be greater than Gross Amount") } } },
    };
    return tests;
}

QString refusedDeduction(const DeductionTest &test, const AmountReader &read)
{
    // An amount beyond the exact range counts above every amount within it.
    auto whole = [&](const QString &box) -> std::optional<Currency> {
        const std::optional<Currency> value = read(box);
        if (!value)
            return std::nullopt;
        // Both sides are compared in whole units, so a deduction of 100.40 against a gross amount
        // of 100 is accepted.
        return value->roundHalfEven(0);
    };
    const std::optional<Currency> deduction = whole(test.box);
    // The first failed comparison decides the message, so txt80tta is held against its gross
    // amount before its qualifying amount.
    for (const auto &[reference, message] : test.references) {
        const std::optional<Currency> bound = whole(reference);
        // A deduction without a value is above any bound that has one; a bound without a value
        // refuses nothing, even when the deduction has none either.
        const bool above = !deduction ? bool(bound) : (bound && *deduction > *bound);
        if (above)
            return message;
    }
    return QString();
}

int employeePanKey(int keyCode)
{
    // Refuses the listed punctuation, leaves control codes alone and upper-cases the rest: 97 for
    // "a" returns 65 for "A". A changed code makes the key filter type the replacement in place of
    // the original key.
    static const QString refused = QStringLiteral("~!@$%^&*()[]{}\\|_+-=,.<>/?;:`'\"");
    if (keyCode > 26 && refused.contains(QChar(keyCode)))
        return 0;
    if (keyCode < 32)
        return keyCode;
    return QChar(keyCode).toUpper().unicode();
}

std::optional<QString> resultingText(const QLineEdit *edit, int keyCode, const QString &pasted)
{
    // Works out what the box would hold after the key, without touching it, so that a key can be
    // judged before it takes effect. No value means that the key is not one of the text-changing
    // ones handled here.
    QString text = edit->text();
    const int selected = edit->selectionLength();
    // With "25" selected in "1250", typing 9 gives "190"; with no selection the replaced length is
    // zero and the text goes in at the cursor.
    const int start = selected > 0 ? edit->selectionStart() : edit->cursorPosition();
    QString inserted;
    if (keyCode >= 32) {
        inserted = QString(QChar(keyCode));
    } else if (keyCode == 22) {
        inserted = pasted;
    } else if (keyCode == 8) {
        // Backspace removes the selection if there is one, else the character before the cursor;
        // at the start of the text it changes nothing.
        if (selected > 0)
            text.remove(start, selected);
        else if (start > 0)
            text.remove(start - 1, 1);
        return text;
    } else if (keyCode == 24) {
        if (selected == 0)
            return std::nullopt;
        return text.remove(start, selected);
    } else {
        return std::nullopt;
    }
    return text.replace(start, selected, inserted);
}

// --- The chain on a screen -----------------------------------------------------------------------------------

SalaryChain::SalaryChain(QWidget *form, Layout layout, std::function<StatementKind()> kind)
    : QObject(form)
    , m_form(form)
    , m_layout(layout)
    , m_kind(std::move(kind))
{
    // Names that the form lacks are left out of m_boxes, so later lookups give null; read then
    // counts such a box as zero, and rules that would write to it do nothing.
    auto bind = [this](const QString &name) {
        if (m_boxes.contains(name))
            return;
        if (auto *edit = m_form->findChild<QLineEdit *>(name))
            m_boxes.insert(name, edit);
    };
    for (const Rule &rule : rulesOf(m_layout)) {
        bind(rule.target);
        for (const Term &t : rule.terms)
            bind(t.box);
        for (const QString &trigger : rule.triggers)
            bind(trigger);
    }
    for (const EntryRule &entry : entryRulesOf(m_layout))
        bind(entry.box);

    // Several rules can name the same trigger. Collecting the names in a set connects each box
    // once; changed then finds all of its rules, whereas a connection per rule would run them
    // repeatedly.
    QSet<QString> triggers;
    for (const Rule &rule : rulesOf(m_layout))
        triggers.unite(QSet<QString>(rule.triggers.begin(), rule.triggers.end()));
    for (const QString &name : std::as_const(triggers)) {
        // textChanged also fires for setText, which is what lets a computed total set off the
        // rules that depend on it.
        if (QLineEdit *edit = m_boxes.value(name))
            connect(edit, &QLineEdit::textChanged, this, [this, name] { changed(name); });
    }

    for (const EntryRule &entry : entryRulesOf(m_layout)) {
        QLineEdit *edit = m_boxes.value(entry.box);
        if (!edit)
            continue;
        // The designer's maximum length limits typing only: a line edit would cut a computed or stored text.
        if (edit->maxLength() < kNoLimit)
            edit->setProperty(kTypingLength, edit->maxLength());
        // Must come after the designer's length has been saved as a property, as raising the limit
        // loses it. From here on judgeKey enforces the length.
        edit->setMaxLength(kNoLimit);
        installKeyRule(edit, entry.box, entry.filter);
        if (entry.zeroWhenLeftEmpty) {
            ui::onFocusOut(edit, [edit] {
                if (edit->text().isEmpty())
                    edit->setText(QStringLiteral("0"));
            });
        }
    }
    if (m_layout == Layout::From1819) {
        // On this layout the entry rules leave boxes such as txt80c empty; their zero comes from
        // leaveDeduction instead.
        for (const DeductionTest &test : deductionTests()) {
            if (QLineEdit *edit = m_form->findChild<QLineEdit *>(test.box)) {
                m_boxes.insert(test.box, edit);
                ui::onFocusOut(edit, [this, &test] { leaveDeduction(test); });
            }
        }
    }
    if (auto *pan = m_form->findChild<QLineEdit *>(controlName(m_layout, QStringLiteral("txtEmpPan"))))
        ui::installKeyRule(pan, employeePanKey);
    // Runs last, when m_boxes is complete. textEdited does not fire for setText, so loaded and
    // computed amounts do not count as edited and recomputeTotals can tell them from the user's
    // changes.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it) {
        const QString name = it.key();
        connect(it.value(), &QLineEdit::textEdited, this, [this, name] { m_edited.insert(name); });
    }
}

std::optional<Currency> SalaryChain::read(const QString &box) const
{
    // A box that is absent reads as zero, while one whose number cannot be held gives no value.
    const QLineEdit *edit = m_boxes.value(box);
    return edit ? leadingAmount(edit->text()) : Currency();
}

// Runs the triggered rules in list order. Each may write a box and so enter this method again
// before the loop moves on to the next rule.
void SalaryChain::changed(const QString &box)
{
    for (const Rule &rule : rulesOf(m_layout)) {
        if (rule.triggers.contains(box))
            run(rule);
    }
}

void SalaryChain::run(const Rule &rule)
{
    // The guard is per target, so a rule cannot re-enter itself through its own write, yet the
    // others still run inside it. On the older layout, a txtOtherSource of 50000 with 450000
    // chargeable writes 500000 to txtGrossTotIn, and that write forms txtTotTaxIncome before this
    // call returns.
    if (m_running.contains(rule.target))
        return;
    m_running.insert(rule.target);
    const std::optional<Currency> value = sumOf(rule.terms, [this](const QString &b) { return read(b); });
    // An amount that cannot be formed leaves the box as it was; the save forms it again and refuses it.
    if (value) {
        // setText bypasses the key rules, so ceilings do not hold back a computed amount. Writing
        // the same text again emits no change, which ends the chain where nothing differs.
        if (QLineEdit *target = m_boxes.value(rule.target))
            target->setText(value->shortest());
    }
    // Released only after the write, as the nested signals it has to guard against fire inside
    // setText.
    m_running.remove(rule.target);
}

// Forms one total on demand, whatever its triggers. Unlike run, it tells the caller when it
// failed: false means no rule for the target, no such box, or a sum that cannot be formed.
bool SalaryChain::writeTotal(const QString &target)
{
    for (const Rule &rule : rulesOf(m_layout)) {
        if (rule.target != target)
            continue;
        QLineEdit *edit = m_boxes.value(target);
        const std::optional<Currency> value = sumOf(rule.terms, [this](const QString &b) { return read(b); });
        if (!edit || !value)
            return false;
        edit->setText(value->shortest());
        return true;
    }
    return false;
}

std::optional<QString> SalaryChain::recomputeTotals()
{
    // Starts from the boxes the user edited and adds each total rewritten, so only totals
    // downstream of an edit are formed again and the others keep their text. An edited txtPtax
    // leads to txtIncomeChargable and from there to txtGrossTotIn. The result names the first
    // total that failed, or is empty when none did.
    QSet<QString> fed = m_edited;
    for (const Rule &rule : rulesOf(m_layout)) {
        const bool feeds = std::any_of(rule.terms.cbegin(), rule.terms.cend(),
                                       [&fed](const Term &t) { return fed.contains(t.box); });
        // An overtypable total keeps the figure in its box and, not being added to the set, does
        // not by itself pass the change on.
        if (rule.overtypable || !feeds)
            continue;
        if (!writeTotal(rule.target))
            return rule.target;
        // Needed for the later rules in the list, whose terms may be this total and not the edited
        // box.
        fed.insert(rule.target);
    }
    return std::nullopt;
}

void SalaryChain::installKeyRule(QLineEdit *edit, const QString &name, KeyFilter filter)
{
    // The character filter comes first, so judgeKey sees only codes that the box accepts.
    ui::installKeyRule(edit, [this, edit, name, filter](int code) {
        code = filtered(filter, code);
        return code == 0 ? 0 : judgeKey(edit, name, code);
    });
}

int SalaryChain::judgeKey(QLineEdit *edit, const QString &name, int code)
{
    // A paste is judged whole when it starts; its characters then arrive one by one, already judged.
    if (code != 22 && m_pasteLeft.value(name) > 0) {
        // Judging these characters singly could refuse one halfway and leave part of the pasted
        // number in the box.
        --m_pasteLeft[name];
        return code;
    }
    QString pasted;
    int arriving = 0;
    if (code == 22) {
        // The box's own filter is needed to predict which clipboard characters will survive.
        const EntryRule *entry = nullptr;
        for (const EntryRule &e : entryRulesOf(m_layout)) {
            if (e.box == name)
                entry = &e;
        }
        // Skips the same characters as the paste code in the key filter, so the count matches what
        // will be offered to the rule. In a signed box "1,200" counts five arriving characters but
        // is judged as "1200".
        for (const QChar c : QGuiApplication::clipboard()->text()) {
            if (c.unicode() < 32 || c.unicode() == 127)
                continue;
            ++arriving;
            const int kept = entry ? filtered(entry->filter, c.unicode()) : c.unicode();
            if (kept >= 32)
                pasted += QChar(kept);
        }
    }
    const std::optional<QString> result = resultingText(edit, code, pasted);
    // A key that does not change the text, such as Ctrl+C, has nothing to be judged and passes.
    if (!result)
        return code;
    const QString current = edit->text();
    const QVariant length = edit->property(kTypingLength);
    // An overlong text is refused only if it also grows. A computed text of 12 characters in a box
    // limited to 10 can thus still be shortened to 11.
    if (length.isValid() && result->size() > length.toInt() && result->size() > current.size())
        return 0;

    // A ceiling refuses only what would raise the amount, so a box already above it can always be lowered.
    const std::optional<Currency> candidate = leadingAmount(*result);
    // A new amount without a value counts as raising, while going from such an amount to a
    // readable one counts as lowering. With 120000 in a box limited to 100000, Backspace to 12000
    // passes but a further digit is refused.
    const std::optional<Currency> now = leadingAmount(current);
    const bool raises = !candidate || (now && *candidate > *now);
    if (raises) {
        // The sums are formed as if the key had already taken effect: the box being typed in gives
        // its new amount and the others what they show.
        const AmountReader withCandidate = [&](const QString &box) { return box == name ? candidate : read(box); };
        // The statement kind is asked for at each judged increase, so the limits follow it. Only
        // ceilings that add this box up are tested; raising a box on the bound side merely gives
        // more room.
        for (const Ceiling &ceiling : ceilingsOf(m_layout, m_kind())) {
            if (ceiling.sum.contains(name) && !withinCeiling(ceiling, withCandidate))
                return 0;
        }
    }
    // A box that cannot be edited receives no characters after the paste key, so no count is
    // started for it.
    if (code == 22 && arriving > 0 && !edit->isReadOnly() && edit->isEnabled()) {
        m_pasteLeft.insert(name, arriving);
        // Characters refused by the filter never reach the countdown: the "1,200" above leaves 1
        // over. The paste runs within the current event, so clearing on the next turn of the event
        // loop keeps a leftover from letting a later key through unjudged.
        QTimer::singleShot(0, this, [this, name] { m_pasteLeft.remove(name); });
    }
    return code;
}

// Fills in the zero first and tests second, so an emptied deduction is compared as 0. A deduction
// of 500 against a gross amount of 400 is put back to 0 and reported.
void SalaryChain::leaveDeduction(const DeductionTest &test)
{
    QLineEdit *edit = m_boxes.value(test.box);
    if (!edit)
        return;
    if (test.zeroWhenLeftEmpty && edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
    const QString message = refusedDeduction(test, [this](const QString &b) { return read(b); });
    if (message.isEmpty())
        return;
    // The amount goes at once, so nothing that follows the leaving (a panel's Ok) counts it; the message
    // waits until the focus has settled, as a box shown while the focus moves would take the click away.
    edit->setText(QStringLiteral("0"));
    // The form is the timer's context object, so if it is destroyed before the timer fires, the
    // message is dropped and the captured pointer is not used.
    QTimer::singleShot(0, m_form, [form = m_form, message] {
        ui::msgBox(message, ui::OkOnly, ui::Critical, QStringLiteral("Amendara"), form);
    });
}

} // namespace amendara::salary
