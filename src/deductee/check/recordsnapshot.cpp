#include "recordsnapshot.h"

#include "main/fieldregistry.h"
#include "main/settings.h"
#include "main/statementstore.h"
#include "platform/clock.h"

#include <optional>
#include <vector>

namespace amendara::deductee {

namespace {

QString plain(Currency amount)
{
    return displayText(QVariant::fromValue(amount));
}

// A corrected amount counts rounded to two decimals and only when above 0; an empty box means the
// submitted amount, as it stands.
Currency taxTerm(const QString &corrected, const QString &submitted, int decimals)
{
    if (corrected.isEmpty())
        return platform::vbValCurrency(submitted);
    const Currency value = platform::vbValCurrency(corrected);
    return value > Currency() ? value.roundHalfAwayFromZero(decimals) : Currency();
}

} // namespace

ShownFacts readBalancePanel(StatementStore &store, const QString &period)
{
    ShownFacts shown;
    const std::optional<CorrectionRecord> challan = store.challan(period);
    const Currency deposited = challan && challan->hasSubmittedRow ? challanDeposit(*challan) : Currency();
    const Currency used = store.deducteeTaxTotal(QString::number(qint32(platform::leadingNumber(period))));
    const Currency allocatable = challan && challan->hasSubmittedRow ? challanAllocatable(*challan) : Currency();
    shown.deposited = plain(deposited);
    shown.usedByDeductees = plain(used);
    shown.allocatable = plain(allocatable);
    shown.balance = plain(allocatable - used);
    return shown;
}

Currency calcTotalTax(const TaxBoxes &boxes)
{
    return taxTerm(boxes.correctedTds, boxes.submittedTds, boxes.decimals)
        + taxTerm(boxes.correctedSurcharge, boxes.submittedSurcharge, boxes.decimals)
        + taxTerm(boxes.correctedCess, boxes.submittedCess, boxes.decimals);
}

int correctedTaxDecimals(const StatementKind &kind)
{
    return kind.olderScreens() ? 0 : 2;
}

bool correctedBookEntryOpen(const StatementKind &kind, const QString &submittedPan, const QString &submittedReason)
{
    const bool penalPlaceholder
        = isPlaceholderPan(submittedPan) && platform::vbTrim(submittedReason).toUpper() == QLatin1String("C");
    return !kind.is24Q() && !kind.from(2013) && !penalPlaceholder;
}

DeducteeSnapshot snapshotBesideBoxes(const DeducteeCheckInput &input)
{
    DeducteeSnapshot s;
    s.kind = input.kind;
    s.finYearStart = gFinYearStart;
    s.quarterStart = gQuarterStart;
    s.quarterEnd = gQuarterEnd;
    s.today = input.today.isValid() ? input.today : platform::clock::today();
    s.adding = input.adding;
    s.prevTaxDeposited = input.prevTaxDeposited;
    s.period = input.period;
    s.challanSection = input.challanSection;
    s.ddSrNo = input.ddSrNo;
    s.docNo = input.docNo;
    return s;
}

namespace {

// One box the snapshot fills from a record: the field it shows, the box (one of box::names), the side, and what
// the box makes of the value.
struct ShownField
{
    enum Rule {
        AsStored,
        Nature, // the nature's wording, when there is a code
        Country, // the country's wording, when there is a code
        SplSection, // a submitted "L" is stored for no reason and shows nothing
        GrossingUp, // a submitted value of blanks counts as none
    };
    QLatin1StringView key;
    const QString *box;
    bool corrected;
    Rule rule;
};

// The boxes the snapshot fills for a statement of one kind, in registry order, the submitted box of a field
// before its corrected one; worked out once for each kind of statement: an import fills a snapshot for every row
// of one.
const std::vector<ShownField> &shownFields(const StatementKind &kind)
{
    thread_local std::optional<StatementKind> known;
    thread_local std::vector<ShownField> shown;
    if (known == kind)
        return shown;
    shown.clear();
    const QStringList &checked = checkedBoxes();
    for (const fields::Field *field : fields::fieldsFor(fields::Table::Deductee, kind)) {
        const QLatin1StringView key(field->key);
        for (const bool corrected : { false, true }) {
            const char *name = corrected ? field->correctedControl : field->submittedControl;
            const qsizetype place = name ? checked.indexOf(QLatin1StringView(name)) : -1;
            if (place < 0)
                continue;
            ShownField::Rule rule = ShownField::AsStored;
            if (key == QLatin1String("NatureOfRemit"))
                rule = ShownField::Nature;
            else if (key == QLatin1String("CountryOfRemit"))
                rule = ShownField::Country;
            else if (!corrected && key == QLatin1String("SplSection"))
                rule = ShownField::SplSection;
            else if (!corrected && key == QLatin1String("GrossingUp"))
                rule = ShownField::GrossingUp;
            shown.push_back(ShownField { key, &box::names[place], corrected, rule });
        }
    }
    known = kind;
    return shown;
}

} // namespace

DeducteeSnapshot snapshotFromRecord(const CorrectionRecord &record, const DeducteeCheckInput &input,
                                    const ShownFacts &shown)
{
    DeducteeSnapshot s = snapshotBesideBoxes(input);

    const auto fill = [&](const ShownField &field, QString text) {
        switch (field.rule) {
        case ShownField::AsStored:
            break;
        case ShownField::Nature:
            if (!text.isEmpty())
                text = field.corrected ? shown.correctedNature : shown.submittedNature;
            break;
        case ShownField::Country:
            if (!text.isEmpty())
                text = field.corrected ? shown.correctedCountry : shown.submittedCountry;
            break;
        case ShownField::SplSection:
            if (text == QLatin1String("L"))
                text.clear();
            break;
        case ShownField::GrossingUp:
            text = text.trimmed();
            break;
        }
        s.setText(*field.box, std::move(text));
    };

    const bool noSubmitted = input.adding || record.mode == CorrectionMode::Added;
    for (const ShownField &field : shownFields(input.kind)) {
        if (field.corrected || !noSubmitted)
            fill(field, field.corrected ? record.correctedText(field.key) : record.submittedText(field.key));
    }
    // The corrected tax amounts the total is worked out from.
    const QString correctedTotal = record.correctedText(QLatin1StringView("TdsAmt"));
    const QString correctedSurcharge = record.correctedText(QLatin1StringView("SurAmt"));
    const QString correctedCess = record.correctedText(QLatin1StringView("EduCess"));

    // The total tax deducted: the record's own corrected total, else worked out from the corrected tax boxes
    // once one holds a value, else the submitted total (none for an added row).
    const TaxBoxes tax { s.text(box::txtRTds),
                         correctedSurcharge,
                         correctedCess,
                         s.text(box::txtTax),
                         noSubmitted ? QString() : record.submittedText(QLatin1StringView("SurAmt")),
                         noSubmitted ? QString() : record.submittedText(QLatin1StringView("EduCess")),
                         correctedTaxDecimals(input.kind) };
    if (!correctedTotal.isEmpty())
        s.setText(box::txtTot, correctedTotal);
    else if (!tax.correctedTds.isEmpty() || !tax.correctedSurcharge.isEmpty() || !tax.correctedCess.isEmpty())
        s.setText(box::txtTot, plain(calcTotalTax(tax)));
    else if (noSubmitted)
        s.setText(box::txtTot, QString());

    s.setText(box::txtTotAmt, shown.deposited);
    s.setText(box::txtTotDed, shown.usedByDeductees);
    s.setText(box::txtAllocateAmt, shown.allocatable);
    s.setText(box::txtBal, shown.balance);
    s.setEnabled(box::cmbRBookEntry, correctedBookEntryOpen(input.kind, s.text(box::txtPan), s.text(box::cmbSpl)));
    return s;
}

} // namespace amendara::deductee
