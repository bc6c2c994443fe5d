/*
 * Holds the rules of the challan screen as functions over a set of named boxes. The layout settles
 * the list columns, the section codes, the generation's traits and which correction boxes are
 * open; further functions then open, close, clear or fill boxes for nil challans, modify mode and
 * the matching status. The two total boxes are derived, so computeTotals has to run again after an
 * amount changes. validateChallan takes its own copy of the boxes through numbered steps and stops
 * at the first refusal, so a later step can rely on what the earlier ones let through.
 */
#include "challanrules.h"

#include "main/statementkind.h"
#include "main/statementstore.h"

namespace amendara::challan {

namespace ui = platform::ui;

namespace {

// The correction boxes the nil-challan rule opens and closes with the amounts.
const QStringList &nilBoxes()
{
    // The deposit date is not listed, since a nil challan still needs one (step 12 of the check).
    // The fee is handled apart because not every year has it.
    static const QStringList names { box::txtRSerialNo,    box::txtRTdsAmt,     box::txtRSurcharge, box::txtREduCess,
                                     box::txtRInterest,    box::txtROthers,     box::txtRBsrCode,   box::txtRChequeNo,
                                     box::txtRIntAsPerDed, box::txtROthAsPerDed };
    return names;
}

// The date mask and the two combos lack the txtR prefix, so they are named one by one.
bool isCorrectionControl(const QString &name)
{
    return name.startsWith(QLatin1String("txtR"), Qt::CaseInsensitive) || name == box::mskRPayDate
        || name == box::cmbTdsCode1 || name == box::cmbNilChln;
}

Message fails(const QString &text, ui::MsgIcon icon = ui::NoIcon, const QString &title = QString())
{
    return Message { text, icon, title };
}

} // namespace

// Both tables are built once and live until the program ends, so the returned reference can be
// kept.
const GenerationTraits &traitsOf(Generation generation)
{
    static const GenerationTraits newer {
        .unmatchedCaption = QStringLiteral("Challan Not Matched"),
        .bookEntryOpensInModify = true,
        .bookEntryMayBeEmpty = false,
        .bookEntryNeedsVoucher = true,
        .allocatableNeedsStatus = false,
        .modifiedBookEntryYFromYearStart = true,
        .stubHoldsSectionCode = false,
        .nilIndicatorLeavesToAdd = false,
    };
    static const GenerationTraits older {
        .unmatchedCaption = QStringLiteral("Challan Unmatched"),
        .bookEntryOpensInModify = false,
        .bookEntryMayBeEmpty = true,
        .bookEntryNeedsVoucher = false,
        .allocatableNeedsStatus = true,
        .modifiedBookEntryYFromYearStart = false,
        .stubHoldsSectionCode = true,
        .nilIndicatorLeavesToAdd = true,
    };
    return generation == Generation::Newer ? newer : older;
}

int startYearOf(const QString &finYearCode)
{
    return StatementKind::fromCodes(QString(), finYearCode, QString()).year;
}

int quarterOf(const QString &quarter)
{
    return StatementKind::fromCodes(QString(), QString(), quarter).quarter;
}

// Runs position for position with listColumns: the fourth header, Date of Deposit, stands over
// ChlnDt. A column added to one list has to be added to the other at the same place, or the titles
// shift against the values.
QStringList listHeaders(const Layout &layout)
{
    QStringList headers { QStringLiteral("Challan No"),
                          layout.formNo == QLatin1String("27EQ") ? QStringLiteral("Tcs Code")
                                                                 : QStringLiteral("Tds Code"),
                          QStringLiteral("Amt Deposited"),
                          QStringLiteral("Date of Deposit"),
                          QStringLiteral("Challan"),
                          QStringLiteral("Bsr"),
                          QStringLiteral("Tds"),
                          QStringLiteral("Sur"),
                          QStringLiteral("EduCess"),
                          QStringLiteral("int"),
                          QStringLiteral("Other"),
                          QStringLiteral("ChequeNo"),
                          QStringLiteral("NilChln"),
                          QStringLiteral("BookEntry"),
                          QStringLiteral("TVoucher"),
                          QStringLiteral("IntAllot"),
                          QStringLiteral("OthsAllot") };
    if (layout.hasFee())
        headers << QStringLiteral("Fees");
    if (layout.hasMinorHead())
        headers << QStringLiteral("MinorHead");
    return headers;
}

QStringList listColumns(const Layout &layout)
{
    QStringList columns { QStringLiteral("Period"),   QStringLiteral("TdsCd"),    QStringLiteral("AmtPaid"),
                          QStringLiteral("ChlnDt"),   QStringLiteral("Challan"),  QStringLiteral("BSRCode"),
                          QStringLiteral("TdsAmt"),   QStringLiteral("TdsSur"),   QStringLiteral("EduCess"),
                          QStringLiteral("TdsInt"),   QStringLiteral("TdsOth"),   QStringLiteral("ChqNo"),
                          QStringLiteral("NilChln"),  QStringLiteral("PaidBy"),   QStringLiteral("TVoucher"),
                          QStringLiteral("IntAllot"), QStringLiteral("OthsAllot") };
    // The optional columns go at the end, in the same order as their headers, so the first
    // seventeen positions hold for every layout. With both present the fee is the eighteenth and
    // the minor head the nineteenth.
    if (layout.hasFee())
        columns << QStringLiteral("Fees");
    if (layout.hasMinorHead())
        columns << QStringLiteral("MinorHead");
    return columns;
}

QStringList sectionCodes(const Layout &layout)
{
    const bool newer = layout.generation == Generation::Newer;
    const int year = layout.startYear;
    if (layout.formNo == QLatin1String("26Q")) {
        QStringList codes { QStringLiteral("193"), QStringLiteral("194"), QStringLiteral("94A"), QStringLiteral("94B"),
                            QStringLiteral("4BB"), QStringLiteral("94C"), QStringLiteral("94D"), QStringLiteral("4EE"),
                            QStringLiteral("94F"), QStringLiteral("94G"), QStringLiteral("94H"), QStringLiteral("94I"),
                            QStringLiteral("94J"), QStringLiteral("94L") };
        if (newer)
            codes << QStringLiteral("2AA");
        return codes;
    }
    if (layout.formNo == QLatin1String("27Q")) {
        QStringList codes { QStringLiteral("94E"), QStringLiteral("195"), QStringLiteral("96A"),
                            QStringLiteral("96B"), QStringLiteral("96C"), QStringLiteral("96D") };
        // The two year tests are independent: a newer 2011 statement gets 4LB alone, one from 2012
        // on gets both codes.
        if (newer && year >= 2011)
            codes << QStringLiteral("4LB");
        if (newer && year >= 2012)
            codes << QStringLiteral("4LC");
        return codes;
    }
    if (layout.formNo == QLatin1String("24Q"))
        return { QStringLiteral("92A"), QStringLiteral("92B") };
    // Reached by any form number other than the three tested above, not only by 27EQ.
    QStringList codes { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                        QStringLiteral("D"), QStringLiteral("E"), QStringLiteral("F"),
                        QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("I") };
    // J and K begin with the second quarter of 2012: quarter 1 of 2012 ends at I, while quarter 2
    // of 2012 and quarter 1 of 2013 include them.
    if (newer && (year > 2012 || (year == 2012 && layout.quarter > 1)))
        codes << QStringLiteral("J") << QStringLiteral("K");
    return codes;
}

QString unmatchedCaption(const Layout &layout)
{
    return layout.traits().unmatchedCaption;
}

MatchingStatus matchingStatus(const QString &indicator, const Layout &layout)
{
    MatchingStatus s;
    // Without an indicator the status keeps its defaults and has no caption. Any other value, an
    // unmatched one included, switches deletion off below.
    if (indicator.isEmpty())
        return s;
    s.deleteEnabled = false;
    if (indicator == QLatin1String("M")) {
        s.matched = true;
        s.caption = layout.generation == Generation::Newer && layout.startYear >= 2013
            ? QStringLiteral("Challan Matched. Only Interest allocated / other Amt allocated can be modified.")
            : QStringLiteral(
                "Challan Matched. Only Section / Interest allocated / other Amt allocated can be modified.");
    } else if (indicator == QLatin1String("P")) {
        s.matched = true;
        s.caption = QStringLiteral("Challan Provisionally Booked. Editing not allowed");
    } else if (indicator == QLatin1String("O")) {
        s.matched = true;
        s.caption = QStringLiteral(
            "Challan OverBooked. Only Section/Interest allocated/other Amt allocated can be modified.");
    } else {
        // An unknown letter counts as unmatched. applyStatusLock and validateChallan later
        // recognise this state by comparing the caption text, so it has to come from the same
        // function.
        s.caption = unmatchedCaption(layout);
    }
    s.shortCaption = s.matched ? kMatchedShort : kUnmatchedShort;
    return s;
}

Currency numberValue(const QString &text)
{
    return platform::vbValCurrency(text);
}

QString plainText(Currency amount)
{
    // Formats four decimals, then drops what carries no value: 1200.5000 becomes 1200.5, and
    // 300.0000 first loses its zeros and then the bare point, giving 300.
    QString text = amount.format(4);
    // Zeros are cut only behind a decimal point; otherwise a whole amount such as 300 would shrink
    // to 3.
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

// snapshotFromRecord creates one box per name, and the loops that lock or reopen the screen walk
// the same list, so a box missing here takes part in none of them.
const QStringList &snapshotNames()
{
    static const QStringList names {
        box::txtBookEntry,
        box::txtRBookEntry,
        box::txtChallanNo,
        box::txtRSerialNo,
        box::txtTVoucher,
        box::txtRTVoucher,
        box::txtBsrCode,
        box::txtRBsrCode,
        box::mskDepo,
        box::mskRPayDate,
        box::cmbTdsCode0,
        box::cmbTdsCode1,
        box::txtTds,
        box::txtRTdsAmt,
        box::txtSurcharge,
        box::txtRSurcharge,
        box::txtEduCess,
        box::txtREduCess,
        box::txtInterest,
        box::txtRInterest,
        box::txtFees,
        box::txtRFees,
        box::txtOthers,
        box::txtROthers,
        box::txtTot,
        box::txtRTot,
        box::txtchequeNo,
        box::txtRChequeNo,
        box::cmbNilChln,
        box::txtIntAsPerDed,
        box::txtRIntAsPerDed,
        box::txtOthAsPerDed,
        box::txtROthAsPerDed,
        box::txtMinorHead,
        box::txtRminorHead,
        box::txtTotAmt,
        box::txtTotDed,
        box::txtDedAnnexAmt,
        box::txtNsdlBal,
        box::txtBal,
        box::lblChallanMatchingIndicator,
        box::lblChallanMatchingIndicatorS,
    };
    return names;
}

// Combos, the date masks and the labels fail this test, so the lock for matched challans leaves
// them as they are.
bool isTextBox(const QString &name)
{
    return name.startsWith(QLatin1String("txt"));
}

bool correctionBoxOpen(const QString &name, const Layout &layout)
{
    // The named exceptions have to come before the general test, which would open them by their
    // prefix or name whatever the year. The corrected total is never open, since it is computed.
    if (name == box::txtRTot)
        return false;
    if (name == box::txtRFees)
        return layout.hasFee();
    if (name == box::txtRminorHead)
        return layout.hasMinorHead();
    if (name == box::txtRChequeNo || name == box::cmbTdsCode1)
        return layout.sectionCorrectable();
    return isCorrectionControl(name);
}

// Closed boxes count as well, because only their texts are read; a rule that closes an amount has
// to empty it too. For example tax 1000, cess 30 and interest 20, with the others 0, give a total
// of 1050.
void computeTotals(Boxes &b, const Layout &layout)
{
    Currency submitted = b.value(box::txtTds) + b.value(box::txtSurcharge) + b.value(box::txtEduCess)
        + b.value(box::txtInterest) + b.value(box::txtOthers);
    Currency corrected = b.value(box::txtRTdsAmt) + b.value(box::txtRSurcharge) + b.value(box::txtREduCess)
        + b.value(box::txtRInterest) + b.value(box::txtROthers);
    if (layout.hasFee()) {
        submitted += b.value(box::txtFees);
        corrected += b.value(box::txtRFees);
    }
    b.setText(box::txtTot, plainText(submitted));
    b.setText(box::txtRTot, plainText(corrected));
}

Currency allocatableAmount(Boxes &b, const Layout &layout)
{
    // The amount boxes as the challan's correction record, so that the statement's own rule works it out.
    CorrectionRecord challan(fields::Table::Challan);
    for (const fields::Field &field : fields::tableInfo(fields::Table::Challan).fields) {
        // Only amounts with both a submitted and a corrected box take part, since the rule needs
        // the pair.
        if (field.type != fields::Type::Currency || !field.submittedControl || !field.correctedControl)
            continue;
        const QString submitted = QLatin1String(field.submittedControl);
        const QString corrected = QLatin1String(field.correctedControl);
        const QLatin1StringView key(field.key);
        challan.setSubmitted(key, QVariant::fromValue(b.value(submitted)));
        // An empty corrected box goes in as Null, not as 0, which keeps a correction not given
        // apart from a correction to zero.
        challan.setCorrected(key, b.text(corrected).isEmpty() ? QVariant() : QVariant::fromValue(b.value(corrected)));
    }
    // Refreshes both total boxes on the way, which is why the boxes are passed in changeable.
    computeTotals(b, layout);
    return challanAllocatable(challan);
}

void applyNilRule(Boxes &b, const Layout &layout)
{
    // Only an exact "Y" makes the challan nil; "N" and an empty indicator both take the opening
    // branch.
    const bool nil = b.text(box::cmbNilChln) == QLatin1String("Y");
    // Closed in both branches, as the allocated total is not typed in.
    b.setEnabled(box::txtTotAmt, false);
    if (nil) {
        for (const QString &name : nilBoxes()) {
            b.setEnabled(name, false);
            b.setText(name, QString());
        }
        b.setText(box::txtTotAmt, QString());
        b.setText(box::txtBal, QString());
        if (layout.hasFee()) {
            b.setEnabled(box::txtRFees, false);
            b.setText(box::txtRFees, QString());
        }
    } else {
        // Asks the layout again instead of opening the list outright, so that the cheque number
        // stays closed in years that do not use it.
        for (const QString &name : nilBoxes())
            b.setEnabled(name, correctionBoxOpen(name, layout));
        // Only this branch unlocks the date; for a nil challan the lock stays as the caller left
        // it.
        b.setDateLocked(false);
        if (layout.hasFee())
            b.setEnabled(box::txtRFees, true);
        if (layout.hasMinorHead())
            b.setEnabled(box::txtRminorHead, true);
    }
    // Has to follow both branches: after a nil challan's amounts are emptied, the old corrected
    // total would otherwise remain.
    computeTotals(b, layout);
}

void clearChallanFields(Boxes &b, const Layout &layout)
{
    const QString zero = QStringLiteral("0");
    for (const QString &name :
         { box::txtChallanNo, box::txtBsrCode,     box::mskDepo,        box::txtTds,       box::txtSurcharge,
           box::txtEduCess,   box::txtInterest,    box::txtOthers,      box::txtchequeNo,  box::cmbTdsCode0,
           box::txtRSerialNo, box::txtRBsrCode,    box::mskRPayDate,    box::txtRChequeNo, box::txtRBookEntry,
           box::txtRTVoucher, box::txtIntAsPerDed, box::txtOthAsPerDed, box::txtBal,       box::cmbTdsCode1,
           box::txtNsdlBal,   box::txtDedAnnexAmt, box::txtFees,        box::txtMinorHead, box::txtRminorHead })
        b.setText(name, QString());
    // These start at "0" rather than empty, so they pass the test for missing values in step 10;
    // its separate test of the sum still refuses an added challan whose amounts are all zero.
    for (const QString &name : { box::txtRTdsAmt, box::txtRSurcharge, box::txtREduCess, box::txtRInterest,
                                 box::txtROthers, box::txtRIntAsPerDed, box::txtROthAsPerDed })
        b.setText(name, zero);
    if (layout.hasFee())
        b.setText(box::txtRFees, zero);
    computeTotals(b, layout);
}

void resetCorrectionColumn(Boxes &b, const Layout &layout)
{
    for (const QString &name : snapshotNames()) {
        if (name.startsWith(QLatin1String("lbl")))
            continue;
        // Submitted boxes are closed by this as well, because correctionBoxOpen is false for them.
        b.setEnabled(name, correctionBoxOpen(name, layout));
    }
    b.setDateLocked(false);
    // Has to come after the loop, which opens boxes by the layout alone and would undo the closing
    // for a nil challan.
    applyNilRule(b, layout);
}

QString enterModify(Boxes &b, bool deletable, const Layout &layout)
{
    if (!deletable)
        b.setEnabled(box::cmbNilChln, false);
    QString focus = box::txtRBookEntry;
    // A nil challan has its amounts closed, and the date is what step 12 of the check asks of it,
    // so the cursor starts there.
    if (b.text(box::cmbNilChln) == QLatin1String("Y"))
        focus = box::mskRPayDate;
    for (const QString &name : { box::txtRIntAsPerDed, box::txtROthAsPerDed, box::txtRBookEntry })
        b.setEnabled(name, true);
    // Runs after the loop above, which has just opened the book entry for both generations.
    if (!layout.traits().bookEntryOpensInModify)
        b.setEnabled(box::txtRBookEntry, false);
    return focus;
}

QString applyStatusLock(Boxes &b, const Layout &layout, bool matched, bool addMode)
{
    // Stays empty, naming no box, unless the challan is matched and its section code can be
    // corrected.
    QString focus;
    if (matched) {
        for (const QString &name : snapshotNames()) {
            if (isTextBox(name))
                b.setEnabled(name, false);
        }
        b.setDateLocked(true);
        if (b.enabled(box::cmbTdsCode1)) {
            b.setEnabled(box::txtRIntAsPerDed, true);
            b.setEnabled(box::txtROthAsPerDed, true);
            focus = box::cmbTdsCode1;
        }
    } else {
        b.setDateLocked(false);
    }
    // Both allocations stay open whatever the status. This has to follow the lock loop, which
    // closes them with the other text boxes.
    b.setEnabled(box::txtRIntAsPerDed, true);
    b.setEnabled(box::txtROthAsPerDed, true);
    if (b.text(box::lblChallanMatchingIndicator) == unmatchedCaption(layout) && !addMode) {
        // Every correction box the year has; a box the year does not use (the fee before 2012-13, the minor
        // head before 2013-14, the cheque number from 2013-14) stays closed.
        for (const QString &name : snapshotNames()) {
            if (name.startsWith(QLatin1String("txtR"), Qt::CaseInsensitive) && correctionBoxOpen(name, layout))
                b.setEnabled(name, true);
        }
    }
    return focus;
}

bool allocationFits(const Boxes &b)
{
    const Currency allocated = b.value(box::txtRIntAsPerDed) + b.value(box::txtROthAsPerDed);
    // A zero or negative sum fits without looking at the balance, even when that is below zero.
    if (allocated <= Currency())
        return true;
    const QString status = b.text(box::lblChallanMatchingIndicatorS);
    const Currency deducted = b.value(box::txtTotDed);
    Currency balance;
    // A matched challan is measured by its submitted total, any other by the corrected total
    // unless that is zero. With totals of 1000 submitted and 1500 corrected and 900 deducted, 300
    // fits an unmatched challan (balance 600) but not a matched one (balance 100).
    if (!status.isEmpty() && status != kUnmatchedShort)
        balance = b.value(box::txtTot) - deducted;
    else if (b.value(box::txtRTot).isZero())
        balance = b.value(box::txtTot) - deducted;
    else
        balance = b.value(box::txtRTot) - deducted;
    return allocated <= balance;
}

// The boxes come in by value, so the steps can adjust them freely; the caller sees the changes
// only through the verdict.
Verdict validateChallan(Boxes b, const CheckContext &ctx, const CheckLookups &lookups)
{
    const Layout &layout = ctx.layout;
    const GenerationTraits &traits = layout.traits();
    Verdict v;
    // Returns the boxes as they stand at that moment, with whatever earlier steps changed, so the
    // screen can show the same state the refusal was based on.
    const auto refuse = [&](int step, const Message &message, const QString &focus = QString()) {
        v.step = step;
        v.messages << message;
        v.focus = focus;
        v.boxes = b;
        return v;
    };
    const auto text = [&b](const QString &name) { return b.text(name); };
    const auto trimmed = [&b](const QString &name) { return b.text(name).trimmed(); };
    const QString amendara = QStringLiteral("Amendara");
    const QString zEza = QStringLiteral("zEza");

    // 1. Nil-challan preset.
    if (!ctx.addMode && !ctx.matched) {
        // The indicator follows the corrected total, whatever it held before: a total of 0 sets
        // "Y", and applyNilRule then empties the amounts, the serial and the BSR code in this
        // copy.
        b.setText(box::cmbNilChln, b.value(box::txtRTot).isZero() ? QStringLiteral("Y") : QStringLiteral("N"));
        applyNilRule(b, layout);
    }
    // Read only now because step 1 may have changed the indicator. With an empty one both flags
    // are false, and the steps that ask for "N" or "Y" are passed over.
    const bool nilN = text(box::cmbNilChln) == QLatin1String("N");
    const bool nilY = text(box::cmbNilChln) == QLatin1String("Y");
    const QString bookEntry = text(box::txtRBookEntry);

    // 2. Book-entry letter.
    const bool bookLetter = bookEntry == QLatin1String("N") || bookEntry == QLatin1String("Y");
    // The older generation lets an empty entry pass but tests any letter, nil challan or not. The
    // newer one insists on a letter, though only when the indicator is "N".
    if (traits.bookEntryMayBeEmpty) {
        if (!ctx.matched && !bookEntry.isEmpty() && !bookLetter)
            return refuse(2, fails(QStringLiteral("Book Entry can be Y or N")));
    } else if (!ctx.matched && nilN && !bookLetter) {
        return refuse(2, fails(QStringLiteral("Book Entry can be Y or N"), ui::Information, amendara));
    }

    // 3. Minor head.
    if (!ctx.matched && layout.hasMinorHead()) {
        const QString head = trimmed(box::txtRminorHead);
        // Only a challan paid in the bank has a minor head; with a book entry of "Y" or a nil
        // indicator the box has to be blank.
        if (nilN && bookEntry == QLatin1String("N")) {
            if (head != QLatin1String("200") && head != QLatin1String("400"))
                return refuse(3, fails(QStringLiteral("Minor Head can be 200 or 400 "), ui::Information, amendara));
        } else if (!head.isEmpty()) {
            return refuse(3, fails(QStringLiteral("Minor Head should be blank"), ui::Information, amendara));
        }
    }

    // 4. Book entry "Y": paid against a transfer voucher, or (older statements) no bank details at all.
    if (bookEntry == QLatin1String("Y") && !traits.bookEntryNeedsVoucher) {
        if (!text(box::txtRBsrCode).isEmpty())
            return refuse(4, fails(QStringLiteral("BSR Code must be blank")));
        if (!text(box::txtRSerialNo).isEmpty())
            return refuse(4, fails(QStringLiteral("Challan No must be blank")));
        if (!text(box::txtRChequeNo).isEmpty())
            return refuse(4, fails(QStringLiteral("Chq No must be blank")));
    } else if (bookEntry == QLatin1String("Y")) {
        if (trimmed(box::txtRBsrCode).isEmpty())
            return refuse(4, fails(QStringLiteral("BSR Code cannot be blank")));
        if (text(box::txtRBsrCode).size() != 7)
            return refuse(4, fails(QStringLiteral("BSR Code length is 7")));
        if (trimmed(box::txtRTVoucher).isEmpty())
            return refuse(4, fails(QStringLiteral("Transfer Voucher No cannot be blank")));
        if (text(box::txtRTVoucher).size() != 5)
            return refuse(4, fails(QStringLiteral("Transfer Voucher No length is 5")));
        // The voucher number stands in for the bank serial, so the two may not appear together.
        if (!text(box::txtRSerialNo).isEmpty())
            return refuse(4, fails(QStringLiteral("Challan No must be blank")));
        // The cheque box is open only where the section can be corrected; elsewhere the user could
        // not clear it, so its content is not held against the save.
        if (layout.sectionCorrectable() && !text(box::txtRChequeNo).isEmpty())
            return refuse(4, fails(QStringLiteral("Chq No must be blank")));
    }

    // 5. Transfer voucher only with a book entry.
    if (trimmed(box::txtRBookEntry).toUpper() != QLatin1String("Y")
        && (text(box::txtBookEntry).isEmpty() || bookEntry == QLatin1String("N")) && !text(box::txtRTVoucher).isEmpty())
        return refuse(5, fails(QStringLiteral("Tfr Voucher must be blank")));

    // 6. The allocatable amount covers what the deductee rows account for.
    const QString shortStatus = text(box::lblChallanMatchingIndicatorS);
    // The generations treat a missing status differently: the older one then skips the check,
    // while the newer one skips it only for the unmatched caption and so checks an empty one.
    const bool allocatableChecked = traits.allocatableNeedsStatus
        ? !shortStatus.isEmpty() && shortStatus != kUnmatchedShort
        : text(box::lblChallanMatchingIndicator) != unmatchedCaption(layout);
    if (!ctx.addMode && allocatableChecked) {
        // The looked-up sum replaces what the box showed, and step 15 reads the same box again. An
        // allocatable amount equal to it passes; 499.99 against 500 does not.
        b.setText(box::txtTotDed, plainText(lookups.allocatedPerDeductee));
        const Currency allocatable = allocatableAmount(b, layout);
        if (allocatable < b.value(box::txtTotDed))
            return refuse(6,
                          fails(QStringLiteral("Allocatable amt. should not be less than allocated amt"), ui::Critical),
                          b.enabled(box::txtRTdsAmt) ? box::txtRTdsAmt : QString());
    }

    // 7. Deposit date.
    const QString dateText = text(box::mskRPayDate);
    // Parsed even when the box is empty, because step 12 uses the result; an empty box then counts
    // there as no valid date.
    const QDate date = platform::parseDayFirst(dateText);
    if (!dateText.isEmpty()) {
        if (!date.isValid())
            return refuse(7, fails(QStringLiteral("Invalid Date")), box::mskRPayDate);
        // Without a known start of the year only the form of the date and the comparison with
        // today remain.
        if (ctx.finYearStart.isValid()) {
            const int startYear = ctx.finYearStart.year();
            // For a year starting 01/04/2012 this is 01/04/2011: a challan added with book entry
            // "N" may be dated that day but not 31/03/2011.
            const QDate previousApril(startYear - 1, 4, 1);
            const Message beforePreviousApril = fails(
                QStringLiteral("Date cannot less than 01/04/") + QString::number(startYear - 1), ui::Exclamation, zEza);
            const Message beforeStart
                = fails(QStringLiteral("Date cannot less than ") + platform::toDayFirst(ctx.finYearStart),
                        ui::Exclamation, zEza);
            const bool bookN = bookEntry == QLatin1String("N");
            const bool bookY = bookEntry == QLatin1String("Y");
            if (ctx.addMode && bookN && date < previousApril)
                return refuse(7, beforePreviousApril, box::mskRPayDate);
            if (ctx.addMode && bookY && date < ctx.finYearStart)
                return refuse(7, beforeStart, box::mskRPayDate);
            // Goes by the submitted letter, so the limit holds for a modified challan even where
            // the correction changes or omits it.
            if (!ctx.addMode && text(box::txtBookEntry) == QLatin1String("N") && date < previousApril)
                return refuse(7, beforePreviousApril, box::mskRPayDate);
            // Judges the corrected letter of a modified challan: the newer generation holds "Y" to
            // the start of the year, the older one holds "N" to the April before it.
            if (traits.modifiedBookEntryYFromYearStart) {
                if (!ctx.addMode && bookY && date < ctx.finYearStart)
                    return refuse(7, beforeStart, box::mskRPayDate);
            } else if (!ctx.addMode && bookN && date < previousApril) {
                return refuse(7, beforePreviousApril, box::mskRPayDate);
            }
        }
        // Compares the first moment of the day with the current time, so today's date passes and
        // tomorrow's does not.
        if (QDateTime(date, QTime(0, 0)) > ctx.now)
            return refuse(7, fails(QStringLiteral("Date cannot Exceed the System Date"), ui::Exclamation),
                          box::mskRPayDate);
    }

    // 8. A bank serial or a transfer voucher, not both.
    if (!text(box::txtRTVoucher).isEmpty() && !text(box::txtRSerialNo).isEmpty())
        return refuse(8, fails(QStringLiteral("Provide either Challan Sr No / T Voucher No")));

    // 9. BSR code.
    if (!text(box::txtRBsrCode).isEmpty() && text(box::txtRBsrCode).size() != 7)
        return refuse(9, fails(QStringLiteral("Invalid BSR")));

    // 10. An added challan needs its values.
    if (ctx.addMode || lookups.addedChallan) {
        // The loop stops at the first empty box, so the order of this list decides which one is
        // named and focused. A nil challan needs only the indicator and, where it can be
        // corrected, the section code.
        QList<std::pair<QString, QString>> required { { box::cmbNilChln, QStringLiteral("Nil Challan Indicator") } };
        if (layout.sectionCorrectable())
            required.append({ box::cmbTdsCode1, QStringLiteral("Section Code") });
        const bool bookY = bookEntry == QLatin1String("Y");
        if (nilN) {
            // A book entry has no bank serial, and its BSR code was already settled by step 4.
            if (!bookY) {
                required.append({ box::txtRSerialNo, QStringLiteral("Serial No") });
                required.append({ box::txtRBsrCode, QStringLiteral("BSR Code") });
            }
            required.append({ box::mskRPayDate, QStringLiteral("Date of Payment") });
            required.append({ box::txtRTdsAmt, QStringLiteral("Tds Amount") });
            required.append({ box::txtRSurcharge, QStringLiteral("Surcharge") });
            required.append({ box::txtREduCess, QStringLiteral("Education Cess") });
            required.append({ box::txtRInterest, QStringLiteral("Interest") });
            required.append({ box::txtROthers, QStringLiteral("Others") });
            required.append({ box::txtRIntAsPerDed, QStringLiteral("Interest Allocated") });
            required.append({ box::txtROthAsPerDed, QStringLiteral("Other Amt Allocated") });
            if (!bookY && layout.sectionCorrectable())
                required.append({ box::txtRChequeNo, QStringLiteral("Cheque No") });
        }
        for (const auto &[name, caption] : required) {
            if (text(name).isEmpty())
                return refuse(10, fails(caption + QStringLiteral(" Can not Be Empty"), ui::Exclamation, zEza), name);
        }
        if (nilN) {
            // A "0" counts as filled in the loop above, so a row of zeros gets this far and is
            // caught by the sum.
            Currency total = b.value(box::txtRTdsAmt) + b.value(box::txtRSurcharge) + b.value(box::txtREduCess)
                + b.value(box::txtRInterest) + b.value(box::txtROthers);
            if (layout.hasFee())
                total += b.value(box::txtRFees);
            if (total.isZero())
                return refuse(10, fails(QStringLiteral("Total Tax Deposited Cannot be 0"), ui::Exclamation),
                              box::txtRTdsAmt);
        }
    }

    // 11. Book entry only for a government deductor.
    if (ctx.deductorCategory != QLatin1String("S") && ctx.deductorCategory != QLatin1String("A")
        && bookEntry.toUpper() == QLatin1String("Y"))
        return refuse(
            11, fails(QStringLiteral("'Y' is allowed only for Central & State Government Deductor"), ui::Critical),
            box::txtRBookEntry);

    // 12. A nil challan is dated the last day of the quarter.
    if (nilY && !b.dateLocked() && (!date.isValid() || date != ctx.quarterEnd))
        return refuse(
            12,
            fails(QStringLiteral("For Nil Challan [Date on which tax deposited] should be last date of quarter."),
                  ui::Critical),
            box::mskRPayDate);

    // 13. Section code.
    const bool noBalance = b.value(box::txtBal).isZero();
    // A corrected code equal to the submitted one changes nothing; two empty boxes count as equal
    // too.
    const bool sameSection = text(box::cmbTdsCode0) == text(box::cmbTdsCode1) && layout.sectionCorrectable();
    // A matched challan with all three of its usual corrections empty and no stored correction row
    // would be saved without any change.
    const bool matchedUnchanged = ctx.matched && text(box::cmbTdsCode1).isEmpty()
        && text(box::txtRIntAsPerDed).isEmpty() && text(box::txtROthAsPerDed).isEmpty() && !lookups.hasCorrectionRow;
    // Either case is refused only while the balance box is zero.
    if ((sameSection || matchedUnchanged) && noBalance)
        return refuse(13, fails(QStringLiteral("Please Enter Valid Section-Code"), ui::Critical), box::cmbTdsCode1);

    // 14. Allocations within the balance; each one too large is put back to 0.
    if (!ctx.addMode && !allocationFits(b)) {
        // Does not go through refuse, because this step can report two messages at once and alters
        // the boxes before returning them.
        v.step = 14;
        // The sum was judged, not each amount, so every positive one is reported and reset: with a
        // balance of 100, allocations of 60 and 70 both return to 0.
        if (b.value(box::txtRIntAsPerDed) > Currency()) {
            v.messages << fails(QStringLiteral("Interest Allocated cannot be greater then balance"));
            b.setText(box::txtRIntAsPerDed, QStringLiteral("0"));
        }
        if (b.value(box::txtROthAsPerDed) > Currency()) {
            v.messages << fails(QStringLiteral("Other Allocated amount cannot be greater then balance"));
            b.setText(box::txtROthAsPerDed, QStringLiteral("0"));
        }
        v.boxes = b;
        return v;
    }

    // 15. A matched challan: the increase stays within the pending balance.
    if (!shortStatus.isEmpty() && shortStatus != kUnmatchedShort && !ctx.addMode) {
        // The exact parse comes first; b.value steps in for text it rejects.
        bool ok = false;
        Currency corrected = Currency::parse(text(box::txtRTot), &ok);
        if (!ok)
            corrected = b.value(box::txtRTot);
        // Adds the part not yet allocated to the rise over the saved total: 1200 allocatable less
        // 1000 allocated, plus 1100 corrected less 1000 saved, gives 300, which the balance has to
        // reach.
        const Currency increase
            = (b.value(box::txtTotAmt) - b.value(box::txtTotDed)) + (corrected - ctx.savedCorrectedTotal);
        if (b.value(box::txtBal) < increase)
            return refuse(15,
                          fails(QStringLiteral(
                              "Increase in [Amt allocated as per deductee] is greater then [TIN Pending Balance] ")));
    }

    // 16. A zero deposit is saved only when the user says so.
    if (!ctx.matched && !ctx.addMode && b.value(box::txtRTot).isZero())
        v.confirm
            = fails(QStringLiteral("TDS Deposited amount is 0.00. Do you want to Save this record?"), ui::Information);

    // 17.
    v.passed = true;
    // A pass can still carry the question of step 16, and the caller gets the boxes with the
    // indicator and totals the steps worked out.
    v.boxes = b;
    return v;
}

} // namespace amendara::challan
