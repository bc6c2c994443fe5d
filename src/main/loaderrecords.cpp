/*
 * Turns the records of a consolidated statement into rows of cells for the Challan, Tran, Salary
 * and Parameter tables. The row mappers first demand the number of fields that the form, year and
 * quarter call for, then clear the row they are given and fill it field by field. A salary row is
 * built in steps: mapSalaryDetail starts it, and the section 16 and chapter VI-A records that
 * follow add their amounts to the same row without clearing it. A text that a conversion refuses
 * leaves as BadInput, so a row is complete only when its mapper has returned.
 */
#include "main/loaderrecords.h"

#include <cmath>

namespace amendara::loader {

using platform::Currency;

namespace {

// The names stand in the order of the challan column enum, because a cell is addressed by its enum
// value and named by its position here. A new column has to go into both at the same place.
constexpr const char *ChallanColumns[] = {
    "Period",
    "IntAllot",
    "OthsAllot",
    "NilChln",
    "TdsCd",
    "TdsAmt",
    "TdsSur",
    "EduCess",
    "TdsInt",
    "TdsOth",
    "AmtPaid",
    "Challan",
    "TVoucher",
    "ChlnDt",
    "BSRCode",
    "ChqNo",
    "PaidBy",
    "ExpectedDedLineNumber",
    "ChallanMatchingIndicator",
    "PendingBalance",
    "DeducteeAnnexAmt",
    "Fees",
    "MinorHead",
};
// Compares the number of names and no more: two names swapped would still compile and send values
// to the wrong columns.
static_assert(std::size(ChallanColumns) == challan::Count);

// Same pairing with the tran enum. A name that begins with a digit cannot be an enum name, so
// "15CA" is addressed as Form15CA.
constexpr const char *TranColumns[] = {
    "TdsRate",
    "Glcd",
    "Period",
    "DocNo",
    "DDSrNo",
    "Status",
    "UpdMode",
    "DocAmt",
    "DocDt",
    "PostedTds",
    "GrossingUp",
    "GrossAmt",
    "SurAmt",
    "EduCess",
    "TdsAmt",
    "TaxAllot",
    "DedDt",
    "PaidCr",
    "SplSection",
    "PartyName",
    "Pan",
    "PanRef",
    "IsPanValid",
    "PanChangedCounter",
    "Section",
    "CertNo",
    "ItTdsRate",
    "NatureOfRemit",
    "15CA",
    "CountryOfRemit",
    "EmailIdDeductee",
    "ContactDeductee",
    "AddressDeductee",
    "TINDeductee",
    "IsNRI_TCS",
    "IsPE_NRI_TCS",
    "Excess1cr",
    "Less1Crore",
    "More1Crore",
};
static_assert(std::size(TranColumns) == tran::Count);

// Same pairing with the salary enum, where "80C" is addressed as Sec80C. The landlord and lender
// names must stay together in PAN, name order, since mapSalaryDetail reaches them by counting on
// from the first.
constexpr const char *SalaryColumns[] = {
    "LineNo",
    "RecType",
    "BatchNo",
    "SalRecNo",
    "Mode",
    "EmpPan",
    "PanRefNo",
    "EmpName",
    "EmpCategory",
    "EmpFromDate",
    "EmpToDate",
    "TolSalary",
    "IncomeCharge",
    "IncomeFromSalary",
    "IncomeOther",
    "GrossTotIncome",
    "TotalVIA",
    "TotTaxIncome",
    "IncomeTax",
    "Surcharge",
    "EduCess",
    "IncomeTaxRel",
    "NetIncome",
    "TotAmtOfTax",
    "SortfallTax",
    "IsPanValid",
    "PanChangedCounter",
    "taxableAmt",
    "reportedAmt",
    "TotAmtTaxDed",
    "RepAmtTaxDed",
    "TaxDedHigerRate",
    "SuperAnnuationName",
    "SuperAnnuationContributionFrom",
    "SuperAnnuationContributionTo",
    "PrincipalAndIntfrmSuperAnnuation",
    "SuperAnnuationAverageRate",
    "SuperAnnuationAmtTaxDeducted",
    "LandLordPAN1",
    "LandLordName1",
    "LandLordPAN2",
    "LandLordName2",
    "LandLordPAN3",
    "LandLordName3",
    "LandLordPAN4",
    "LandLordName4",
    "LenderPAN1",
    "LenderName1",
    "LenderPAN2",
    "LenderName2",
    "LenderPAN3",
    "LenderName3",
    "LenderPAN4",
    "LenderName4",
    "GrossSalaryA",
    "ValueOfPerquisitesB",
    "ProfitsInLieuOfSalaryC",
    "TravelConcession",
    "Gratuity",
    "CommutedValuePension",
    "LeaveEncashment",
    "HRA",
    "OtherSplAllowance",
    "AmtOtherExemption",
    "TotAmtOfExemption",
    "OtherIncome",
    "Rebate87",
    "EntnAllowance",
    "PTax16",
    "StdDed",
    "80C",
    "Other80C",
    "Other_Gross",
    "Other_Qualifying",
    "80CCF",
    "80C_Gross",
    "80CCC",
    "80CCC_Gross",
    "80CCD1",
    "80CCD1_Gross",
    "80CCD1B",
    "80CCD1B_Gross",
    "80CCD2",
    "80CCD2_Gross",
    "80D",
    "80D_Gross",
    "80E",
    "80E_Gross",
    "80G",
    "80G_Gross",
    "80G_Qualifying",
    "80TTA",
    "80TTA_Gross",
    "80TTA_Qualifying",
};
static_assert(std::size(SalaryColumns) == salary::Count);

// Same pairing with the parameter enum. add1 to add5 and padd1 to padd5 must stay consecutive,
// because mapBatchHeader steps through them by index.
constexpr const char *ParameterColumns[] = {
    "cocode",      "Year",        "adddt",          "opdt",           "cldt",           "Tan",       "coname",
    "branch",      "add1",        "add2",           "add3",           "add4",           "add5",      "state",
    "pin",         "Coemailid",   "Costdcode",      "Cotelno",        "Status",         "pan",       "person",
    "desig",       "padd1",       "padd2",          "padd3",          "padd4",          "padd5",     "pstate",
    "ppin",        "pemailid",    "PMobileNo",      "pstdcode",       "ptelno",         "StateGovt", "PAOCode",
    "DDOCode",     "Ministry",    "OtherMinistry",  "PAORegNo",       "DDORegNo",       "TANRegNo",  "DedSTDNoAlt",
    "DedTelNoAlt", "DedEmailAlt", "ResPerSTDNoAlt", "ResPerTelNoAlt", "ResPerEmailAlt", "AINNo",
};
static_assert(std::size(ParameterColumns) == parameter::Count);

bool isYes(QStringView text)
{
    // "Y", "y" and " Y " are yes; any other text, the empty one included, is no rather than bad
    // input.
    return platform::vbTrimmed(text).compare(u"Y", Qt::CaseInsensitive) == 0;
}

} // namespace

const TableLayout ChallanLayout { "Challan", ChallanColumns };
const TableLayout TranLayout { "Tran", TranColumns };
const TableLayout SalaryLayout { "Salary", SalaryColumns };
const TableLayout ParameterLayout { "Parameter", ParameterColumns };

// --- CD ---------------------------------------------------------------------------------------------------

void mapChallan(const Record &cd, const StatementKind &kind, ChallanRow &row)
{
    using namespace challan;
    // The demand equals the highest field read below: 38 for each year, 40 (fees) for 2012, 41
    // (minor head) from 2013. It runs before the row is cleared, so a record that is too short
    // leaves the row as it was.
    cd.require(kind.year >= 2013 ? 41 : kind.year == 2012 ? 40 : 38);
    // Many cells below are set only when their field holds something. Without the clearing, a
    // reused row would carry the previous challan's values into them.
    clearRow(row);

    // Goes through a number to drop leading zeros: "0003" is stored as "3", and a blank field as
    // "0".
    row[Period].setDigits(readWhole32(cd, 4));
    row[IntAllot].setAmount(readAmount(cd, 34));
    row[OthsAllot].setAmount(readAmount(cd, 35));
    const QStringView nil = cd.field(6);
    // Just the empty field becomes "N"; a field of spaces is stored as it is.
    row[NilChln].setText(nil.isEmpty() ? QStringView(u"N") : nil);
    row[TdsCd].setText(cd.field(21));
    row[TdsAmt].setAmount(readAmount(cd, 22));
    row[TdsSur].setAmount(readAmount(cd, 23));
    row[EduCess].setAmount(readAmount(cd, 24));
    row[TdsInt].setAmount(readAmount(cd, 25));
    row[TdsOth].setAmount(readAmount(cd, 26));
    row[AmtPaid].setAmount(readAmount(cd, 27));

    // Field 12 goes to one of two columns: to TVoucher when field 37 is exactly "Y", otherwise to
    // Challan. When it is empty, field 14 supplies the voucher number and Challan stays null. A
    // voucher number over 15 characters is bad input, while the challan number has no limit here.
    const QStringView number = cd.field(12);
    const QStringView bookEntry = cd.field(37);
    if (!number.isEmpty()) {
        if (bookEntry == u"Y")
            row[TVoucher].setText(checkedText(cd, 12, 15));
        else
            row[Challan].setText(number);
    } else {
        row[TVoucher].setText(checkedText(cd, 14, 15));
    }
    // A blank date must be caught here, as convertDate takes it for bad input; the column then
    // stays null.
    if (!isBlank(cd.field(18)))
        row[ChlnDt].setDate(convertDate(cd, 18));
    if (!isBlank(cd.field(16)))
        row[BSRCode].setText(cd.field(16));
    // A blank field is stored as 0, not null.
    row[ChqNo].setNumber(readNumber(cd, 36));
    if (!bookEntry.isEmpty())
        row[PaidBy].setText(bookEntry);
    if (kind.consolidated) {
        if (!isBlank(cd.field(8)))
            row[ExpectedDedLineNumber].setInteger(convertWhole32(cd, 8));
        if (!isBlank(cd.field(9)))
            row[ChallanMatchingIndicator].setText(checkedText(cd, 9, 3));
    }
    // convertAmount refuses a blank text, hence the test. A blank field here leaves null, where
    // the amounts read by readAmount above become 0.
    if (!isBlank(cd.field(38)))
        row[PendingBalance].setAmount(convertAmount(cd, 38));
    if (!isBlank(cd.field(29)))
        row[DeducteeAnnexAmt].setAmount(convertAmount(cd, 29));
    // The year is tested first because field 40 need not exist before 2012, and asking for a
    // missing field throws. The same holds for field 41 below.
    if (kind.year >= 2012 && !isBlank(cd.field(40)))
        row[Fees].setAmount(convertAmount(cd, 40));
    if (kind.year >= 2013 && !isBlank(cd.field(41)))
        row[MinorHead].setText(checkedText(cd, 41, 10));
}

// --- DD ---------------------------------------------------------------------------------------------------

void mapDeductee(const Record &dd, const StatementKind &kind, TranRow &row)
{
    using namespace tran;
    const bool f24Q = isWord(kind.formNo, "24Q");
    const bool f27Q = isWord(kind.formNo, "27Q");
    const bool f27EQ = isWord(kind.formNo, "27EQ");
    const bool f26Or27Q = isWord(kind.formNo, "26Q") || f27Q;
    const bool oneCrore = f26Or27Q && kind.year >= 2019 && kind.quarter >= 2;
    // Each case of fourNF is also one of oneCrore, which the field count below relies on.
    const bool fourNF = f26Or27Q && kind.year >= 2020 && kind.quarter >= 2;

    // Later cases override earlier ones, so their order matters. A 27Q statement of 2020, quarter
    // 2, goes from 35 to 43 and ends at 46; 26Q of 2019, quarter 2, ends at 44; 27EQ of 2017 ends
    // at 45; a form before 2013 stays at 32. Each result covers the highest field read for that
    // case.
    int needed = kind.year >= 2013 ? 35 : 32;
    if (f27Q && kind.year >= 2013)
        needed = kind.year >= 2016 ? 43 : 39;
    if (f27EQ && kind.year >= 2017)
        needed = 45;
    if (oneCrore)
        needed = fourNF ? 46 : 44;
    dd.require(needed);
    clearRow(row);
    // The starting value, so that a blank field 31 is stored as 0 and not as null.
    row[IsPanValid].setFlag(false);

    // The rate sits in field 7 for 24Q and in field 26 for the other forms. It is stored as a real
    // even when it is whole.
    row[TdsRate].setReal(readNumber(dd, f24Q ? 7 : 26));
    row[Glcd].setInteger(1);
    row[Period].setDigits(readWhole32(dd, 4));
    // The record's line number as text: "00057" becomes "57".
    row[DocNo].setNumberText(readNumber(dd, 1));
    row[DDSrNo].setInteger(readWhole32(dd, 5));
    row[Status].setInteger(readWhole32(dd, 8));
    // "O", with or without spaces around it, leaves the mode null; other texts are stored
    // untrimmed.
    if (platform::vbTrimmed(dd.field(6)) != u"O")
        row[UpdMode].setText(dd.field(6));

    row[DocAmt].setAmount(readAmount(dd, 22));
    if (!dd.field(23).isEmpty())
        row[DocDt].setDate(convertDate(dd, 23));
    // One of the two columns stays null depending on the form: 27EQ fills PostedTds from field 21,
    // the others GrossingUp from field 27.
    if (f27EQ)
        row[PostedTds].setAmount(readAmount(dd, 21));
    else if (!dd.field(27).isEmpty())
        row[GrossingUp].setText(dd.field(27));
    row[GrossAmt].setAmount(readAmount(dd, 14));
    row[SurAmt].setAmount(readAmount(dd, 15));
    row[EduCess].setAmount(readAmount(dd, 16));
    row[TdsAmt].setAmount(readAmount(dd, 17));
    row[TaxAllot].setAmount(readAmount(dd, 19));
    // Eight spaces count as no date, like the empty field. Another run of blanks reaches
    // convertDate and is bad input.
    const QStringView dedDate = dd.field(24);
    if (!dedDate.isEmpty() && dedDate != u"        ")
        row[DedDt].setDate(convertDate(dd, 24));
    // The word NULL in any case, written out in the file, means no value and must not be stored as
    // text.
    const QStringView bookEntry = dd.field(28);
    if (!bookEntry.isEmpty() && platform::vbTrimmed(bookEntry).compare(u"NULL", Qt::CaseInsensitive) != 0)
        row[PaidCr].setText(bookEntry);
    if (!dd.field(30).isEmpty())
        row[SplSection].setText(dd.field(30));
    row[PartyName].setText(dd.field(13));
    if (!isBlank(dd.field(10)))
        row[Pan].setText(dd.field(10));
    if (!isBlank(dd.field(12)))
        row[PanRef].setText(dd.field(12));
    // Replaces the starting false; a text other than Y sets false again.
    if (!isBlank(dd.field(31)))
        row[IsPanValid].setFlag(isYes(dd.field(31)));
    if (!isBlank(dd.field(32)))
        row[PanChangedCounter].setInteger(convertWhole32(dd, 32));

    // A text column of a given width; a blank field leaves the column empty.
    const auto optionalText = [&](Column column, int field, int width) {
        if (!isBlank(dd.field(field)))
            row[column].setText(checkedText(dd, field, width));
    };
    if (kind.year >= 2013) {
        optionalText(Section, 34, 3);
        optionalText(CertNo, 35, 20);
        if (f27Q) {
            optionalText(ItTdsRate, 36, 1);
            optionalText(NatureOfRemit, 37, 3);
            optionalText(Form15CA, 38, 15);
            optionalText(CountryOfRemit, 39, 3);
        }
    }
    if (f27Q && kind.year >= 2016) {
        optionalText(EmailIdDeductee, 40, 75);
        optionalText(ContactDeductee, 41, 15);
        optionalText(AddressDeductee, 42, 150);
        optionalText(TINDeductee, 43, 25);
    }
    // Fields 44 and 45 are flags here but amounts in the oneCrore and fourNF cases below. The
    // cases cannot meet, since those two require 26Q or 27Q.
    if (f27EQ && kind.year >= 2017) {
        optionalText(IsNRI_TCS, 44, 1);
        optionalText(IsPE_NRI_TCS, 45, 1);
    }
    const auto optionalAmount = [&](Column column, int field) {
        if (!isBlank(dd.field(field)))
            row[column].setAmount(convertAmount(dd, field));
    };
    if (oneCrore)
        optionalAmount(Excess1cr, 44);
    if (fourNF) {
        optionalAmount(Less1Crore, 45);
        optionalAmount(More1Crore, 46);
    }
}

// --- SD ---------------------------------------------------------------------------------------------------

qint32 mapSalaryDetail(const Record &sd, const StatementKind &kind, SalaryRow &row)
{
    using namespace salary;
    // Again the highest field read for the year: 81 from 2018, 66 for 2016 and 2017, 39 before.
    sd.require(kind.year >= 2018 ? 81 : kind.year >= 2016 ? 66 : 39);
    // The whole number handed back to the caller. The LineNo cell is converted separately and
    // keeps a fraction: "12.5" would return 12 but store 12.5.
    const qint32 lineNo = convertWhole32(sd, 1);
    clearRow(row);
    row[IsPanValid].setFlag(false);

    // Writes the cell even for an empty field, which gives an empty text; optionalText leaves null
    // instead.
    const auto text = [&](Column column, int field, int width) { row[column].setText(checkedText(sd, field, width)); };
    const auto optionalText = [&](Column column, int field, int width) {
        if (!isBlank(sd.field(field)))
            text(column, field, width);
    };
    // The strict reading: an empty field is bad input, so the columns filled through it are
    // mandatory.
    const auto amount = [&](Column column, int field) { row[column].setAmount(convertAmount(sd, field)); };
    // The lenient reading: a blank field is stored as 0.
    const auto number = [&](Column column, int field) { row[column].setAmount(readAmount(sd, field)); };

    row[LineNo].setNumber(convertNumber(sd, 1));
    text(RecType, 2, 2);
    row[BatchNo].setNumber(convertNumber(sd, 3));
    row[SalRecNo].setNumber(convertNumber(sd, 4));
    // Any other mode leaves the column null.
    if (sd.field(5) == u"F")
        row[Mode].setText(QStringLiteral("F"));
    optionalText(EmpPan, 7, 10);
    optionalText(PanRefNo, 8, 10);
    optionalText(EmpName, 9, 75);
    optionalText(EmpCategory, 10, 50);
    // Both dates are mandatory, as no blank test stands before them. The year is read from
    // character 5 to the end of the text.
    row[EmpFromDate].setDate(convertDate(sd, 11, true));
    row[EmpToDate].setDate(convertDate(sd, 12, true));
    amount(TolSalary, 13);
    amount(IncomeCharge, 16);
    amount(IncomeFromSalary, 17);
    amount(IncomeOther, 18);
    amount(GrossTotIncome, 19);
    amount(TotalVIA, 22);
    amount(TotTaxIncome, 23);
    amount(IncomeTax, 24);
    amount(Surcharge, 25);
    amount(EduCess, 26);
    amount(IncomeTaxRel, 27);
    amount(NetIncome, 28);
    amount(TotAmtOfTax, 29);
    amount(SortfallTax, 30);
    if (!isBlank(sd.field(31)))
        row[IsPanValid].setFlag(isYes(sd.field(31)));
    if (!isBlank(sd.field(32)))
        row[PanChangedCounter].setInteger(convertWhole32(sd, 32));
    number(taxableAmt, 35);
    number(reportedAmt, 36);
    number(TotAmtTaxDed, 37);
    number(RepAmtTaxDed, 38);
    text(TaxDedHigerRate, 39, 1);

    if (kind.year >= 2016) {
        text(SuperAnnuationName, 61, 75);
        // Tests for empty, not blank: a field of spaces goes to convertDate and is refused.
        if (!sd.field(62).isEmpty())
            row[SuperAnnuationContributionFrom].setDate(convertDate(sd, 62, true));
        if (!sd.field(63).isEmpty())
            row[SuperAnnuationContributionTo].setDate(convertDate(sd, 63, true));
        number(PrincipalAndIntfrmSuperAnnuation, 64);
        number(SuperAnnuationAverageRate, 65);
        number(SuperAnnuationAmtTaxDeducted, 66);
        // Landlords in fields 42 to 49 and lenders in 52 to 59, each a PAN followed by a name.
        for (int i = 0; i < 8; ++i) {
            // Even steps are PANs (10 characters), odd ones names (75). For i = 0 fields 42 and 52
            // give the first PANs; for i = 7 fields 49 and 59 give the fourth names.
            text(Column(LandLordPAN1 + i), 42 + i, i % 2 == 0 ? 10 : 75);
            text(Column(LenderPAN1 + i), 52 + i, i % 2 == 0 ? 10 : 75);
        }
    }
    if (kind.year >= 2018) {
        // Written as pairs because the fields do not follow the column order: OtherSplAllowance
        // comes from field 81, between 75 and 76.
        static constexpr std::pair<Column, int> breakUp[] = {
            { GrossSalaryA, 68 },
            { ValueOfPerquisitesB, 69 },
            { ProfitsInLieuOfSalaryC, 70 },
            { TravelConcession, 71 },
            { Gratuity, 72 },
            { CommutedValuePension, 73 },
            { LeaveEncashment, 74 },
            { HRA, 75 },
            { OtherSplAllowance, 81 },
            { AmtOtherExemption, 76 },
            { TotAmtOfExemption, 77 },
            { OtherIncome, 78 },
            { Rebate87, 79 },
        };
        for (const auto &[column, field] : breakUp) {
            // An empty field leaves null, a field of spaces is stored as 0.
            if (!sd.field(field).isEmpty())
                number(column, field);
        }
    }
    return lineNo;
}

// --- S16 and C6A ------------------------------------------------------------------------------------------

void applySection16(const Record &s16, SalaryRow &row)
{
    using namespace salary;
    // The section name must match exactly, case and spaces included. Another name leaves the row
    // untouched without an error, and a repeated section overwrites the earlier amount.
    const QStringView section = s16.field(6);
    Column column;
    if (section == u"16(ii)")
        column = EntnAllowance;
    else if (section == u"16(iii)")
        column = PTax16;
    else if (section == u"16(ia)")
        column = StdDed;
    else
        return;
    row[column].setAmount(convertAmount(s16, 7));
}

// Adds to a row that mapSalaryDetail has already filled, so it must run after it: that call clears
// the row. No field count is demanded up front; a record too short for its section throws at the
// missing field. An unknown section changes nothing.
void applyChapterVIA(const Record &c6a, const StatementKind &kind, SalaryRow &row)
{
    using namespace salary;
    const QStringView section = c6a.field(6);
    const bool later = kind.year >= 2018;

    // Sections whose deductible amount the column converts strictly.
    if (section == u"80CCE") {
        // The same cell as section 80C below, so the later of the two records stays.
        row[Sec80C].setAmount(convertAmount(c6a, 7));
        return;
    }
    if (section == u"OTHERS") {
        row[Other80C].setAmount(convertAmount(c6a, 7));
        if (later) {
            row[Other_Gross].setAmount(readAmount(c6a, 8));
            row[Other_Qualifying].setAmount(readAmount(c6a, 9));
        }
        return;
    }
    if (section == u"80CCF" || section == u"80CCG") {
        // Both sections share this one column, and the later record replaces the earlier.
        row[Sec80CCF].setAmount(convertAmount(c6a, 7));
        return;
    }

    // Sections read as numbers: deductible amount, from 2018 the gross and, for some, the qualifying amount.
    struct Section
    {
        const char16_t *name;
        // Count, which is no column, marks a section without a qualifying amount. It must never be
        // used as an index.
        Column amount, gross, qualifying;
    };
    static constexpr Section sections[] = {
        { u"80C", Sec80C, Sec80C_Gross, Count },
        { u"80CCC", Sec80CCC, Sec80CCC_Gross, Count },
        { u"80CCD(1)", Sec80CCD1, Sec80CCD1_Gross, Count },
        { u"80CCD(1B)", Sec80CCD1B, Sec80CCD1B_Gross, Count },
        { u"80CCD(2)", Sec80CCD2, Sec80CCD2_Gross, Count },
        { u"80D", Sec80D, Sec80D_Gross, Count },
        { u"80E", Sec80E, Sec80E_Gross, Count },
        { u"80G", Sec80G, Sec80G_Gross, Sec80G_Qualifying },
        { u"80TTA", Sec80TTA, Sec80TTA_Gross, Sec80TTA_Qualifying },
    };
    for (const Section &s : sections) {
        // The view makes this a comparison of the characters, not of pointers.
        if (section != QStringView(s.name))
            continue;
        // Blank amounts become 0 here, where the sections above refuse a blank field 7. From 2018
        // an 80G record needs nine fields (amount, gross, qualifying), an 80C record eight; before
        // that seven are enough for both.
        row[s.amount].setAmount(readAmount(c6a, 7));
        if (later) {
            row[s.gross].setAmount(readAmount(c6a, 8));
            if (s.qualifying != Count)
                row[s.qualifying].setAmount(readAmount(c6a, 9));
        }
        return;
    }
}

// --- BH ---------------------------------------------------------------------------------------------------

BatchHeaderValues mapBatchHeader(const Record &bh, const StatementKind &kind, ParameterRow &row)
{
    using namespace parameter;
    // A newer header of 61 or 62 fields is accepted without the alternate contacts. From 63 on it
    // must have all 69: one of 65 fields is refused, not read in part. The older layout needs 48.
    const bool alternates = kind.newFvuFormat && bh.count() >= 63;
    bh.require(alternates ? 69 : kind.newFvuFormat ? 61 : 48);
    clearRow(row);
    BatchHeaderValues values;

    // The financial year "202324": start year in characters 1-4, the end year's last two digits in 5-6.
    const QStringView year = bh.field(17);
    const QStringView start = year.left(4);
    const QStringView endDigits = year.mid(4, 2);
    // Six ASCII digits are required at the start; characters after them are ignored. The
    // conversions below may run on bad text, since toInt then gives 0 and nothing is stored before
    // the check.
    bool ok = start.size() == 4 && endDigits.size() == 2;
    for (QChar c : start.toString() + endDigits.toString())
        ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // "202324" gives 1 April 2023 here and 31 March 2024 below.
    const QDate opening(start.toInt(), 4, 1);
    const QDate closing(2000 + endDigits.toInt(), 3, 31);
    if (!ok || !opening.isValid() || !closing.isValid())
        throw BadInput(QStringLiteral("the financial year \"%1\" gives no dates").arg(year), 0, 17);
    row[cocode].setText(start.toString());
    // The end year is counted from the start year, not taken from the two end digits: "202324"
    // gives "2023-2024".
    row[Year].setText(start.toString() + QLatin1Char('-') + QString::number(start.toInt() + 1));
    row[adddt].setDate(closing);
    row[opdt].setDate(opening);
    row[cldt].setDate(closing);
    row[Tan].setText(bh.field(13).toString());
    row[coname].setText(bh.field(19).toString());

    // The flag tells an absent serial from a serial of 0. The same goes for the salary record
    // count below.
    if (kind.consolidated && !isBlank(bh.field(14))) {
        values.hasMinChallanSerial = true;
        values.minChallanSerial = convertWhole32(bh, 14);
    }
    if (kind.consolidated && !isBlank(bh.field(43))) {
        values.hasSalaryRecCount = true;
        values.salaryRecCount = convertWhole32(bh, 43);
    }

    // A blank field leaves null. Width 0 sets no limit; otherwise a longer text is bad input, not
    // cut.
    const auto optionalText = [&](Column column, int field, int width = 0) {
        if (!isBlank(bh.field(field)))
            row[column].setText(convertText(bh, field, width));
    };
    optionalText(branch, 20);
    for (int i = 0; i < 5; ++i)
        optionalText(Column(add1 + i), 21 + i);
    optionalText(state, 26);
    optionalText(pin, 27);
    optionalText(Coemailid, 28);
    optionalText(Costdcode, 29);
    optionalText(Cotelno, 30);
    // Stored without a blank test, so an empty field gives an empty text and not null; person
    // below is treated the same way.
    row[Status].setText(bh.field(32).toString());
    optionalText(pan, 15);
    row[person].setText(bh.field(33).toString());
    optionalText(desig, 34);
    for (int i = 0; i < 5; ++i)
        optionalText(Column(padd1 + i), 35 + i);
    optionalText(pstate, 40);
    optionalText(ppin, 41);
    optionalText(pemailid, 42);
    optionalText(PMobileNo, 48, 10);
    optionalText(pstdcode, 44);
    optionalText(ptelno, 45);
    // Field 59 is passed over here: it is read with the alternate contacts, and a header of 61
    // fields leaves TANRegNo null.
    if (kind.newFvuFormat) {
        optionalText(StateGovt, 54);
        optionalText(PAOCode, 55);
        optionalText(DDOCode, 56);
        optionalText(Ministry, 57);
        optionalText(OtherMinistry, 58);
        optionalText(PAORegNo, 60);
        optionalText(DDORegNo, 61);
    }
    if (alternates) {
        optionalText(TANRegNo, 59, 12);
        optionalText(DedSTDNoAlt, 63, 10);
        optionalText(DedTelNoAlt, 64, 10);
        optionalText(DedEmailAlt, 65, 75);
        optionalText(ResPerSTDNoAlt, 66, 10);
        optionalText(ResPerTelNoAlt, 67, 10);
        optionalText(ResPerEmailAlt, 68, 75);
        optionalText(AINNo, 69, 10);
    }
    // Both receipt numbers travel in the returned values; the row has no column for them.
    values.prn = bh.field(8).toString();
    values.prevPrn = bh.field(9).toString();
    return values;
}

// Reads the count as an exact amount: a blank field gives 0, a header of fewer than nine fields
// throws.
Currency fileHeaderBatchCount(const Record &fh)
{
    return readAmount(fh, 9);
}

qint32 announcedCount(const Record &r, int field)
{
    // A record too short to have the field is treated like a blank one: -1 says no count was
    // announced, which 0 could not.
    const QStringView text = r.fieldOrEmpty(field);
    if (isBlank(text))
        return -1;
    const QStringView digits = platform::vbTrimmed(text);
    // Nine digits at most, so the largest value, 999999999, fits 32 bits and toInt cannot fail.
    // Signs, points and exponents are refused, though the number conversions would take them: "12"
    // passes, "12.0" and "+12" do not.
    bool ok = digits.size() <= 9 && std::all_of(digits.begin(), digits.end(), [](QChar c) {
                  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
              });
    // Names the field but not the line, which is unknown here; the caller can add it with atLine.
    if (!ok)
        throw BadInput(QStringLiteral("\"%1\" is not a count of records").arg(text), 0, field);
    return digits.toInt();
}

} // namespace amendara::loader
