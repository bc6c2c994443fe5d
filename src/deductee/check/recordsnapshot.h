#pragma once
// The record check from a record: the snapshot the deductee screen would show for a correction record, so that a
// workbook row, a wizard step or the older screen passes exactly the checks of the screen's Save.

#include "deducteecheck.h"
#include "main/correction.h"

namespace amendara {
class StatementStore;
}

namespace amendara::deductee {

// What the screen knows beside its boxes.
struct DeducteeCheckInput
{
    StatementKind kind; // the statement the screen shows
    bool adding = false; // mAddMode -1
    Currency prevTaxDeposited; // mPrevTaxDeposited
    QString period; // the selected challan's serial
    QString challanSection; // the selected challan's section code ("Tds Code" of the challan list)
    QString ddSrNo; // the selected deductee's serial (empty while adding)
    QString docNo; // the selected deductee's DocNo (empty while adding)
    QDate today {}; // the day the check takes as today (an import's: the day it started); invalid: the clock's
};

// What the screen shows beside a deductee's own values, which the check reads too.
struct ShownFacts
{
    // The challan's balance panel.
    QString deposited; // txtTotAmt: the challan's deposit in force
    QString usedByDeductees; // txtTotDed: the Total Tax Deposited of its deductees as corrected so far
    QString allocatable; // txtAllocateAmt
    QString balance; // txtBal: allocatable less used
    // The wording the lists show for the codes a record holds (the screen's reference lists give them).
    QString submittedNature, correctedNature, submittedCountry, correctedCountry;
};

// The balance panel of challan `period` as the screen shows it, read from the statement store (the wordings
// are left empty). Throws platform::db::Error when the database cannot answer.
ShownFacts readBalancePanel(StatementStore &store, const QString &period);

// The total tax deducted of the row being edited: each corrected amount (TDS, surcharge, cess) where its box
// is not empty, rounded to `decimals` (halves away from zero) and counted only when above 0; else the submitted
// amount as it stands.
struct TaxBoxes
{
    QString correctedTds, correctedSurcharge, correctedCess;
    QString submittedTds, submittedSurcharge, submittedCess;
    int decimals = 2;
};
Currency calcTotalTax(const TaxBoxes &boxes);
// The decimals a corrected tax amount counts with: whole rupees on statements up to 2009-10, else two.
int correctedTaxDecimals(const StatementKind &kind);

// The corrected book entry is open to a correction: not on Form 24Q, not from 2013-14, and not for a row
// submitted at the penal rate (reason "C") with a placeholder for its PAN.
bool correctedBookEntryOpen(const StatementKind &kind, const QString &submittedPan, const QString &submittedReason);

// A snapshot of no box yet: what the screen knows beside its boxes (`input`), the statement's dates (gFinYearStart,
// gQuarterStart, gQuarterEnd) and today's date from the program's clock.
DeducteeSnapshot snapshotBesideBoxes(const DeducteeCheckInput &input);

// The snapshot the screen shows for `record` (a Deductee record; an added one or one being added shows no
// submitted value): each registry field's submitted and corrected value in its two boxes as a box shows it
// (amounts plain, dates dd/MM/yyyy, the nature and country in the wording of `shown`); the total tax deducted
// as the frame works it out (the corrected TdsAmt when the record gives one); the balance panel of `shown`;
// every box open but the corrected book entry, which follows correctedBookEntryOpen. The statement's dates
// and today's date are read by snapshotBesideBoxes; the facts are left empty (readCheckFacts).
DeducteeSnapshot snapshotFromRecord(const CorrectionRecord &record, const DeducteeCheckInput &input,
                                    const ShownFacts &shown);

} // namespace amendara::deductee
