#include "recordsnapshot.h"

#include "main/fieldregistry.h"
#include "main/settings.h"
#include "main/statementstore.h"
#include "platform/clock.h"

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

DeducteeSnapshot snapshotFromRecord(const CorrectionRecord &record, const DeducteeCheckInput &input,
                                    const ShownFacts &shown)
{
    DeducteeSnapshot s = snapshotBesideBoxes(input);

    const bool noSubmitted = input.adding || record.mode == CorrectionMode::Added;
    const QStringList &checked = checkedBoxes();
    for (const fields::Field *field : fields::fieldsFor(fields::Table::Deductee, input.kind)) {
        const QLatin1StringView key(field->key);
        const bool nature = key == QLatin1String("NatureOfRemit"), country = key == QLatin1String("CountryOfRemit");
        const auto show = [&](const char *name, bool corrected) {
            if (!name || !checked.contains(QLatin1String(name)))
                return;
            QString text = corrected ? record.correctedText(key) : record.submittedText(key);
            if (!text.isEmpty() && (nature || country)) {
                text = nature ? (corrected ? shown.correctedNature : shown.submittedNature)
                              : (corrected ? shown.correctedCountry : shown.submittedCountry);
            } else if (!corrected && key == QLatin1String("SplSection") && text == QLatin1String("L")) {
                text.clear(); // stored for no reason
            } else if (!corrected && key == QLatin1String("GrossingUp")) {
                text = text.trimmed(); // blanks count as no value
            }
            s.setText(QLatin1String(name), text);
        };
        if (!noSubmitted)
            show(field->submittedControl, false);
        show(field->correctedControl, true);
    }

    // The total tax deducted: the record's own corrected total, else worked out from the corrected tax boxes
    // once one holds a value, else the submitted total (none for an added row).
    const QString correctedTotal = record.correctedText(QLatin1StringView("TdsAmt"));
    const TaxBoxes tax { s.text(box::txtRTds),
                         record.correctedText(QLatin1StringView("SurAmt")),
                         record.correctedText(QLatin1StringView("EduCess")),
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
