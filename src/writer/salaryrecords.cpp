// Salary records: the SD record of every added or deleted salary row of a C4 batch with, for an added row, its
// section 16 (S16) and chapter VI-A (C6A) sub-records; and the SD records of employee PAN updates in a C5 batch.

#include "main/correction.h"
#include "writer/batchsql.h"
#include "writer/correctionwriter.h"
#include "writer/recordformat.h"
#include "writer/rowreader.h"

#include <array>

namespace amendara::writer {

using platform::db::Statement;

namespace {
// The deductions of one salary row that its SD counts and its sub-records carry.
struct Deductions
{
    // The amounts as they go into the records. An amount above zero is what brings a sub-record
    // into being, so a field left at its default 0 simply yields none.
    Currency entnAllowance, pTax16, c80C, other80C, c80CCF, stdDed, c80CCC, c80CCD1, c80CCD1B, c80CCD2, c80D, c80E,
        c80G, c80TTA;
    // The gross and qualifying figures only accompany an amount in a C6A record. None of them is
    // tested when deciding whether a record is written.
    Currency otherGross, otherQualifying, c80CGross, c80CCCGross, c80CCD1Gross, c80CCD1BGross, c80CCD2Gross, c80DGross,
        c80EGross, c80GGross, c80GQualifying, c80TTAGross, c80TTAQualifying;
};

// Each column is fetched by name through RowReader, so a column that the query lacks reads as Null
// and ends up as 0. The year test still matters: it keeps the later columns out of an earlier
// year's figures even when the database has them.
Deductions readDeductions(const RowReader &r, int year)
{
    Deductions d;
    d.entnAllowance = r.currency("EntnAllowance");
    d.pTax16 = r.currency("PTax16");
    d.c80C = r.currency("80C");
    d.other80C = r.currency("Other80C");
    d.c80CCF = r.currency("80CCF");
    // The later sections exist from 2018-19; before that they count as absent.
    if (year >= 2018) {
        d.stdDed = r.currency("StdDed");
        d.c80CCC = r.currency("80CCC");
        d.c80CCD1 = r.currency("80CCD1");
        d.c80CCD1B = r.currency("80CCD1B");
        d.c80CCD2 = r.currency("80CCD2");
        d.c80D = r.currency("80D");
        d.c80E = r.currency("80E");
        d.c80G = r.currency("80G");
        d.c80TTA = r.currency("80TTA");
        d.otherGross = r.currency("Other_Gross");
        d.otherQualifying = r.currency("Other_Qualifying");
        d.c80CGross = r.currency("80C_Gross");
        d.c80CCCGross = r.currency("80CCC_Gross");
        d.c80CCD1Gross = r.currency("80CCD1_Gross");
        d.c80CCD1BGross = r.currency("80CCD1B_Gross");
        d.c80CCD2Gross = r.currency("80CCD2_Gross");
        d.c80DGross = r.currency("80D_Gross");
        d.c80EGross = r.currency("80E_Gross");
        d.c80GGross = r.currency("80G_Gross");
        d.c80GQualifying = r.currency("80G_Qualifying");
        d.c80TTAGross = r.currency("80TTA_Gross");
        d.c80TTAQualifying = r.currency("80TTA_Qualifying");
    }
    return d;
}

// One S16 or C6A record still to be numbered. The label must point at a string literal, since only
// the pointer is kept. An optional without a value is written as an empty field, which differs
// from a value of 0, written as an amount.
struct SubRecord
{
    const char *label;
    Currency amount;
    std::optional<Currency> gross, qualifying;
};

// The number of entries becomes field 15 of the SD record, and their order fixes the serial
// numbers of the S16 records. With no entertainment allowance, 2,400 of PTax16 and 50,000 of
// StdDed in 2020, the list is 16(iii), 16(ia), the count 2 and the total in field 16 52,400.
QList<SubRecord> section16Records(const Deductions &d, int year)
{
    QList<SubRecord> out;
    if (d.entnAllowance > Currency())
        out << SubRecord { "16(ii)", d.entnAllowance, {}, {} };
    if (d.pTax16 > Currency())
        out << SubRecord { "16(iii)", d.pTax16, {}, {} };
    if (year >= 2018 && d.stdDed > Currency())
        out << SubRecord { "16(ia)", d.stdDed, {}, {} };
    return out;
}

// The size of this list is field 21 of the SD record, and its order gives the C6A serial numbers.
// The year decides how 80C is reported: 150,000 goes out under "80CCE" in 2016, but under "80C"
// with its gross amount in 2018.
QList<SubRecord> chapterVIARecords(const Deductions &d, const StatementContext &ctx)
{
    const int year = ctx.year();
    const bool later = year >= 2018;
    QList<SubRecord> out;
    if (!later && d.c80C > Currency())
        out << SubRecord { "80CCE", d.c80C, {}, {} };
    // The older layout knows no other section than these two.
    if (d.c80CCF > Currency() && !ctx.olderLayout()) {
        // The code compares as text, which follows the order of the years as long as it is six
        // digits. For "201213" only the fourth quarter of Form 24Q gets the new label, while
        // "201314" gets it for every form and quarter.
        const bool ccg = (ctx.formNo == QLatin1String("24Q") && ctx.quarter == QLatin1String("Q4")
                          && ctx.finYearCode == QLatin1String("201213"))
            || ctx.finYearCode > QLatin1String("201213");
        out << SubRecord { ccg ? "80CCG" : "80CCF", d.c80CCF, {}, {} };
    }
    if (d.other80C > Currency()) {
        if (later)
            out << SubRecord { "OTHERS", d.other80C, d.otherGross, d.otherQualifying };
        else
            out << SubRecord { "OTHERS", d.other80C, {}, {} };
    }
    if (!later)
        return out;
    // Table order is record order. Only 80G and 80TTA have a qualifying amount here; the empty
    // optional of the others leaves the last field of their C6A record blank.
    const struct
    {
        const char *label;
        Currency amount, gross;
        std::optional<Currency> qualifying;
    } sections[] = {
        { "80C", d.c80C, d.c80CGross, {} },
        { "80CCC", d.c80CCC, d.c80CCCGross, {} },
        { "80CCD(1)", d.c80CCD1, d.c80CCD1Gross, {} },
        { "80CCD(1B)", d.c80CCD1B, d.c80CCD1BGross, {} },
        { "80CCD(2)", d.c80CCD2, d.c80CCD2Gross, {} },
        { "80D", d.c80D, d.c80DGross, {} },
        { "80E", d.c80E, d.c80EGross, {} },
        { "80G", d.c80G, d.c80GGross, d.c80GQualifying },
        { "80TTA", d.c80TTA, d.c80TTAGross, d.c80TTAQualifying },
    };
    // The amount alone decides: a section with a gross figure but an amount of 0 gives no record
    // and is not counted in field 21.
    for (const auto &s : sections) {
        if (s.amount > Currency())
            out << SubRecord { s.label, s.amount, s.gross, s.qualifying };
    }
    return out;
}

// The landlord or lender block: "Y", the count and the PAN and name pairs when the PANs fill slots 1 to n
// without a gap, else "N^0" and eight empty fields. A PAN column without a value counts as empty, except in
// the first slot, where it leaves no one to report.
void addPartyBlock(RecordBuilder &r, const RowReader &row, const std::array<const char *, 4> &pans,
                   const std::array<const char *, 4> &names)
{
    int filled = 0;
    bool gap = false;
    for (int i = 0; i < 4; ++i) {
        const bool isFilled = !row.isNull(pans[i]) && !platform::vbTrim(row.text(pans[i])).isEmpty();
        if (i == 0 && row.isNull(pans[i]))
            gap = true;
        if (isFilled) {
            // Up to here filled is the number of slots taken before slot i, so the two are equal
            // only while no slot was skipped. With slots 1 and 3 filled, i is 2 and filled is 1 at
            // the third slot, which marks a gap.
            if (filled != i)
                gap = true;
            ++filled;
        }
    }
    if (gap || filled == 0) {
        r.literal("N^0^^^^^^^^^");
        return;
    }
    r.add("Y").add(filled);
    for (int i = 0; i < filled; ++i)
        r.add(row.text(pans[i])).add(row.text(names[i]));
    // Pads the unused pairs, so that the block is ten fields long in either form. Three parties
    // give 2 + 6 fields and 2 empty ones; the literal for no parties also ends ten fields. The
    // caller's field numbers depend on this.
    r.carets(2 * (4 - filled));
}
} // namespace

// Goes through the added and deleted rows once, writing the SD record of each and, for an added
// row, its S16 and then its C6A records. The line number is raised before every record,
// sub-records included, so it must stay in step with the calls of putLine. Fields are positional:
// one that does not apply is left empty, never dropped.
void CorrectionWriter::writeSalaryDetails()
{
    const int year = m_year;
    const bool f24Q = m_ctx.formNo == QLatin1String("24Q");
    // The rowid settles the order of rows that share a LineNo, which keeps the output the same
    // from run to run.
    Statement st = m_db.prepare(QStringLiteral("SELECT * FROM Salary WHERE ") + sql::salaryAddedOrDeleted()
                                + QStringLiteral(" ORDER BY LineNo, rowid"));
    // Built once, ahead of the loop, so the column positions are found a single time. It refers to
    // the statement and shows whichever row that stands on, so the statement must outlive it.
    const RowReader row(st);
    while (st.next()) {
        ++m_summary.noPersonC4;
        ++m_lineNo;
        // A column missing from the query also counts as Null, so either case stops the writing
        // before a record number is derived from nothing.
        if (row.isNull("SalRecNo"))
            throw WriteError(QStringLiteral("Error in Database\n\nThe salary row at line %1 has no salary record "
                                            "number. The correction file was not created.")
                                 .arg(row.text("LineNo")));
        // The number is read as a real, so it is rounded to the nearest whole: 11.9999999 becomes
        // 12, where a plain cast would give 11.
        const qint64 salRecNo = qint64(std::llround(row.real("SalRecNo")));
        const QString mode = row.text("Mode");
        const bool added = modeFromStored(mode) == CorrectionMode::Added;
        const bool deleted = modeFromStored(mode) == CorrectionMode::Deleted;
        // The deductions are those of the row being written.
        const Deductions deductions = deleted ? Deductions() : readDeductions(row, year);
        // Both lists are made before the SD record is built, because it states their sizes,
        // although their own lines follow it. A deleted row has all deductions at 0, so both lists
        // are empty.
        const QList<SubRecord> s16 = section16Records(deductions, year);
        const QList<SubRecord> c6a = chapterVIARecords(deductions, m_ctx);

        auto amount = [&](const char *column) { return formatAmount(row.currency(column)); };
        // Blanks the value for a deleted row but still leaves its field in place. The argument is
        // worked out either way; only the result is dropped.
        auto notDeleted = [&](const QString &value) { return deleted ? QString() : value; };
        // This amount is added to the tax in field 29 and taken off the shortfall in field 30.
        // With tax of 40,000, a shortfall of 7,000 and 5,000 here, the fields hold 45,000 and
        // 2,000. Before 2013 it is 0 and both go out as stored.
        const Currency superTax = year >= 2013 ? row.currency("SuperAnnuationAmtTaxDeducted") : Currency();

        RecordBuilder r;
        r.start(m_lineNo, QStringLiteral("SD"));
        r.add(m_batchNo).add(salRecNo).add(mode).carets(1); // 3-6
        for (const char *column : { "EmpPan", "PanRefNo", "EmpName", "EmpCategory" }) // 7-10
            r.add(notDeleted(row.text(column)));
        r.add(notDeleted(formatDate(row.date("EmpFromDate")))); // 11
        r.add(notDeleted(formatDate(row.date("EmpToDate")))); // 12
        r.add(notDeleted(amount("TolSalary"))); // 13
        r.carets(1); // 14
        r.add(notDeleted(QString::number(s16.size()))); // 15
        Currency s16Total = deductions.entnAllowance + deductions.pTax16;
        if (year >= 2018)
            s16Total += deductions.stdDed;
        r.add(notDeleted(formatAmount(s16Total))); // 16
        r.add(notDeleted(amount("IncomeFromSalary"))).add(notDeleted(amount("IncomeOther"))); // 17, 18
        // Unlike its neighbours, this income is also written for a deleted row, there in both
        // fields 19 and 20. An added row has it in field 19 only.
        r.add(amount("GrossTotIncome")); // 19
        r.add(added ? QString() : amount("GrossTotIncome")); // 20
        r.add(notDeleted(QString::number(c6a.size()))); // 21
        for (const char *column :
             { "TotalVIA", "TotTaxIncome", "IncomeTax", "Surcharge", "EduCess", "IncomeTaxRel", "NetIncome" })
            r.add(notDeleted(amount(column))); // 22-28
        r.add(notDeleted(formatAmount(row.currency("TotAmtOfTax") + superTax))); // 29
        r.add(notDeleted(formatAmount(row.currency("SortfallTax") - superTax))); // 30
        // The three sections are summed from the row: 100,000, 30,000 and 20,000 give 150,000. For
        // an earlier year the field is empty, not 0.
        r.add(year >= 2018
                  ? notDeleted(formatAmount(row.currency("80C") + row.currency("80CCC") + row.currency("80CCD1")))
                  : QString()); // 31
        r.carets(2); // 32, 33
        // The record for these years ends at field 79; the other branch carries on to field 87.
        // Any change to a block below must keep its number of fields, as the positions after it
        // would shift.
        if (year < 2013) {
            r.carets(46); // 34-79
        } else {
            for (const char *column : { "taxableAmt", "reportedAmt", "TotAmtTaxDed", "RepAmtTaxDed" })
                r.add(notDeleted(amount(column))); // 34-37
            // 38: tax deducted at the higher rate; always so without a PAN
            QString higherRate;
            // One of the three placeholder PANs overrides whatever letter is stored; with any
            // other PAN the stored letter goes out as it is.
            if (!deleted) {
                const QString pan = row.text("EmpPan");
                higherRate = pan == QLatin1String("PANNOTAVBL") || pan == QLatin1String("PANINVALID")
                        || pan == QLatin1String("PANAPPLIED")
                    ? QStringLiteral("Y")
                    : row.text("TaxDedHigerRate");
            }
            r.add(higherRate);

            if (deleted) {
                r.carets(28); // 39-66
            } else {
                if (year >= 2016) {
                    addPartyBlock(r, row, { "LandLordPAN1", "LandLordPAN2", "LandLordPAN3", "LandLordPAN4" },
                                  { "LandLordName1", "LandLordName2", "LandLordName3", "LandLordName4" });
                    addPartyBlock(r, row, { "LenderPAN1", "LenderPAN2", "LenderPAN3", "LenderPAN4" },
                                  { "LenderName1", "LenderName2", "LenderName3", "LenderName4" });
                } else {
                    r.carets(20); // 39-58
                }
                // 59-66: superannuation fund
                if (!row.isNull("SuperAnnuationName") && !platform::vbTrim(row.text("SuperAnnuationName")).isEmpty()) {
                    r.add("Y").add(row.text("SuperAnnuationName"));
                    r.date(row.date("SuperAnnuationContributionFrom")).date(row.date("SuperAnnuationContributionTo"));
                    r.add(amount("PrincipalAndIntfrmSuperAnnuation"));
                    r.add(formatRate(row.currency("SuperAnnuationAverageRate")));
                    r.add(amount("SuperAnnuationAmtTaxDeducted"));
                    // Field 66 is the sum of two stored amounts: 100,000 from the fund and a gross
                    // total income of 900,000 give 1,000,000.
                    r.amount(row.currency("PrincipalAndIntfrmSuperAnnuation") + row.currency("GrossTotIncome"));
                } else {
                    r.literal("N^^^^^^^^");
                }
            }
            // 67-78: salary break-up and exemptions (from 2018-19)
            if (year < 2018 || deleted) {
                r.carets(12);
            } else {
                const bool regimeRule = added && f24Q && year >= 2020;
                const QString regime = row.text("NewTaxRegime");
                // Under the new regime (stored empty or "N") a travel concession or rent allowance of 0 is left
                // empty rather than claimed as 0.
                auto regimeAmount = [&](const char *column) {
                    // All three conditions must hold. For an added 24Q row of 2021 with "N"
                    // stored, an HRA of 0 leaves the field empty; with "Y" stored the 0 is
                    // written, and an HRA of 12,000 is written in both cases.
                    if (regimeRule && (regime.isEmpty() || regime == QLatin1String("N"))
                        && row.currency(column).isZero())
                        return QString();
                    return amount(column);
                };
                // The other special allowance exists from 2023-24; before that it counts 0.
                const Currency otherSpecial = year >= 2023 ? row.currency("OtherSplAllowance") : Currency();
                r.add(amount("GrossSalaryA")).add(amount("ValueOfPerquisitesB")).add(amount("ProfitsInLieuOfSalaryC"));
                r.add(regimeAmount("TravelConcession"));
                r.add(amount("Gratuity")).add(amount("CommutedValuePension")).add(amount("LeaveEncashment"));
                r.add(regimeAmount("HRA"));
                r.add(amount("AmtOtherExemption"));
                // Field 76 totals the exemptions from the row itself, so a field left blank by
                // regimeAmount adds 0. The other special allowance is included here although its
                // own field, 80, comes later.
                r.amount(row.currency("TravelConcession") + row.currency("Gratuity")
                         + row.currency("CommutedValuePension") + row.currency("LeaveEncashment") + row.currency("HRA")
                         + otherSpecial + row.currency("AmtOtherExemption"));
                r.add(amount("OtherIncome")).add(amount("Rebate87"));
            }
            // 79-87: new tax regime (Form 24Q from 2020-21). The stored "Y" is the old regime, anything else the new
            // one. Field 79 asks "opting for taxation u/s 115BAC" up to 2022-23, so it is "Y" for the new regime;
            // from 2023-24, when the new regime is the default, it asks "opting out", which the stored letter answers.
            if (added && f24Q && year >= 2020) {
                const QString regime = row.text("NewTaxRegime");
                // For 2021 a stored "Y" becomes "N", and "N" or an empty value becomes "Y". For
                // 2023 a stored "Y" stays "Y" and an empty value becomes "N".
                if (year < 2023)
                    r.add(regime == QLatin1String("Y") ? "N" : "Y");
                else
                    r.add(regime.isEmpty() ? QStringLiteral("N") : regime);
                r.add(formatAmount(year >= 2023 ? row.currency("OtherSplAllowance") : Currency()));
                r.carets(7);
            } else {
                r.carets(9);
            }
        }
        putLine(r.text());

        if (added) {
            // Serial numbers count within one kind of record: they start at 1 for S16 and again at
            // 1 for C6A. The batch number and salary record number repeated in each line tie it to
            // its SD record.
            int serial = 0;
            for (const SubRecord &s : s16) {
                ++m_lineNo;
                RecordBuilder sub;
                sub.start(m_lineNo, QStringLiteral("S16"));
                sub.add(m_batchNo).add(salRecNo).add(++serial).add(s.label).amount(s.amount);
                putLine(sub.text());
            }
            serial = 0;
            for (const SubRecord &s : c6a) {
                ++m_lineNo;
                RecordBuilder sub;
                sub.start(m_lineNo, QStringLiteral("C6A"));
                sub.add(m_batchNo).add(salRecNo).add(++serial).add(s.label).amount(s.amount);
                // These two fields are always added, blank where the section has no such figure,
                // so a C6A record has the same length for every section.
                sub.add(s.gross ? formatAmount(*s.gross) : QString());
                sub.add(s.qualifying ? formatAmount(*s.qualifying) : QString());
                putLine(sub.text());
            }
        }
    }
}

// Takes the rows that have a new PAN but no mode, and writes one SD record for each, without
// sub-records. Most fields stay empty; those filled stand at the same positions as in
// writeSalaryDetails.
void CorrectionWriter::writeSalaryPanUpdates()
{
    // The columns are read below by their position in this list, so a change in their order must
    // be made there too. LineNo is selected only for the error message.
    Statement st = m_db.prepare(QStringLiteral(
        "SELECT SalRecNo, NewPAN, GrossTotIncome, LineNo FROM Salary WHERE NewPAN IS NOT NULL AND Mode IS "
        "NULL ORDER BY SalRecNo, rowid"));
    while (st.next()) {
        ++m_summary.noPersonC5;
        ++m_lineNo;
        if (st.isNull(0))
            throw WriteError(QStringLiteral("Error in Database\n\nThe salary row at line %1 has no salary record "
                                            "number. The correction file was not created.")
                                 .arg(st.text(3)));
        RecordBuilder r;
        r.start(m_lineNo, QStringLiteral("SD"));
        // Field 5, which holds the mode in the other SD records, stays empty here, as the selected
        // rows have none.
        r.add(m_batchNo).add(qint64(std::llround(st.real(0)))).carets(2); // 3-6
        r.add(st.text(1)); // 7: the new PAN
        r.carets(12); // 8-19
        r.amount(st.currency(2)); // 20
        // The older layout ends at field 78, the other at 87. There the "0.00" falls on field 80,
        // where writeSalaryDetails puts the other special allowance.
        if (m_older)
            r.carets(58); // 21-78
        else
            r.carets(59).add("0.00").carets(7); // 21-79, 80-87
        putLine(r.text());
    }
}

} // namespace amendara::writer
