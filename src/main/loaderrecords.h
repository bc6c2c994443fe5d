#pragma once
// The record mappings of the statement loader: each record of a consolidated statement file becomes
// column values of one row (CD -> Challan, DD -> Tran, SD -> Salary, BH -> Parameter); S16 and C6A records
// complete the Salary row of the SD record before them. Plain functions from fields to cells, so every rule
// can be tested by table without a database.

#include "main/loaderfields.h"
#include "main/statementkind.h"

#include <QString>
#include <array>
#include <span>

namespace amendara::loader {

// What the mappings need to know of the statement: its form, year and quarter, and the two flags of the
// file header.
using StatementKind = amendara::StatementKind;

// A table's columns in the order of its cells; a row is an array of cells indexed by the column enums below.
struct TableLayout
{
    const char *table;
    std::span<const char *const> columns;
};

// --- Challan (CD records) ---------------------------------------------------------------------------------

namespace challan {
enum Column {
    Period,
    IntAllot,
    OthsAllot,
    NilChln,
    TdsCd,
    TdsAmt,
    TdsSur,
    EduCess,
    TdsInt,
    TdsOth,
    AmtPaid,
    Challan,
    TVoucher,
    ChlnDt,
    BSRCode,
    ChqNo,
    PaidBy,
    ExpectedDedLineNumber,
    ChallanMatchingIndicator,
    PendingBalance,
    DeducteeAnnexAmt,
    Fees,
    MinorHead,
    Count
};
}
using ChallanRow = std::array<Cell, challan::Count>;
extern const TableLayout ChallanLayout;
void mapChallan(const Record &cd, const StatementKind &kind, ChallanRow &row);

// --- Tran (DD records) ------------------------------------------------------------------------------------

namespace tran {
enum Column {
    TdsRate,
    Glcd,
    Period,
    DocNo,
    DDSrNo,
    Status,
    UpdMode,
    DocAmt,
    DocDt,
    PostedTds,
    GrossingUp,
    GrossAmt,
    SurAmt,
    EduCess,
    TdsAmt,
    TaxAllot,
    DedDt,
    PaidCr,
    SplSection,
    PartyName,
    Pan,
    PanRef,
    IsPanValid,
    PanChangedCounter,
    Section,
    CertNo,
    ItTdsRate,
    NatureOfRemit,
    Form15CA,
    CountryOfRemit,
    EmailIdDeductee,
    ContactDeductee,
    AddressDeductee,
    TINDeductee,
    IsNRI_TCS,
    IsPE_NRI_TCS,
    Excess1cr,
    Less1Crore,
    More1Crore,
    Count
};
}
using TranRow = std::array<Cell, tran::Count>;
extern const TableLayout TranLayout;
void mapDeductee(const Record &dd, const StatementKind &kind, TranRow &row);

// --- Salary (SD, S16 and C6A records) ---------------------------------------------------------------------

namespace salary {
enum Column {
    LineNo,
    RecType,
    BatchNo,
    SalRecNo,
    Mode,
    EmpPan,
    PanRefNo,
    EmpName,
    EmpCategory,
    EmpFromDate,
    EmpToDate,
    TolSalary,
    IncomeCharge,
    IncomeFromSalary,
    IncomeOther,
    GrossTotIncome,
    TotalVIA,
    TotTaxIncome,
    IncomeTax,
    Surcharge,
    EduCess,
    IncomeTaxRel,
    NetIncome,
    TotAmtOfTax,
    SortfallTax,
    IsPanValid,
    PanChangedCounter,
    taxableAmt,
    reportedAmt,
    TotAmtTaxDed,
    RepAmtTaxDed,
    TaxDedHigerRate,
    SuperAnnuationName,
    SuperAnnuationContributionFrom,
    SuperAnnuationContributionTo,
    PrincipalAndIntfrmSuperAnnuation,
    SuperAnnuationAverageRate,
    SuperAnnuationAmtTaxDeducted,
    LandLordPAN1,
    LandLordName1,
    LandLordPAN2,
    LandLordName2,
    LandLordPAN3,
    LandLordName3,
    LandLordPAN4,
    LandLordName4,
    LenderPAN1,
    LenderName1,
    LenderPAN2,
    LenderName2,
    LenderPAN3,
    LenderName3,
    LenderPAN4,
    LenderName4,
    GrossSalaryA,
    ValueOfPerquisitesB,
    ProfitsInLieuOfSalaryC,
    TravelConcession,
    Gratuity,
    CommutedValuePension,
    LeaveEncashment,
    HRA,
    OtherSplAllowance,
    AmtOtherExemption,
    TotAmtOfExemption,
    OtherIncome,
    Rebate87,
    // filled by the S16 and C6A records
    EntnAllowance,
    PTax16,
    StdDed,
    Sec80C,
    Other80C,
    Other_Gross,
    Other_Qualifying,
    Sec80CCF,
    Sec80C_Gross,
    Sec80CCC,
    Sec80CCC_Gross,
    Sec80CCD1,
    Sec80CCD1_Gross,
    Sec80CCD1B,
    Sec80CCD1B_Gross,
    Sec80CCD2,
    Sec80CCD2_Gross,
    Sec80D,
    Sec80D_Gross,
    Sec80E,
    Sec80E_Gross,
    Sec80G,
    Sec80G_Gross,
    Sec80G_Qualifying,
    Sec80TTA,
    Sec80TTA_Gross,
    Sec80TTA_Qualifying,
    Count
};
}
using SalaryRow = std::array<Cell, salary::Count>;
extern const TableLayout SalaryLayout;
// Returns the SD record's line number as a whole number (the row the S16 and C6A records that follow attach to).
qint32 mapSalaryDetail(const Record &sd, const StatementKind &kind, SalaryRow &row);
// S16 and C6A: the section in field 6 fills its columns of the row; an unknown section fills nothing.
void applySection16(const Record &s16, SalaryRow &row);
void applyChapterVIA(const Record &c6a, const StatementKind &kind, SalaryRow &row);

// --- Parameter (BH records) -------------------------------------------------------------------------------

namespace parameter {
enum Column {
    cocode,
    Year,
    adddt,
    opdt,
    cldt,
    Tan,
    coname,
    branch,
    add1,
    add2,
    add3,
    add4,
    add5,
    state,
    pin,
    Coemailid,
    Costdcode,
    Cotelno,
    Status,
    pan,
    person,
    desig,
    padd1,
    padd2,
    padd3,
    padd4,
    padd5,
    pstate,
    ppin,
    pemailid,
    PMobileNo,
    pstdcode,
    ptelno,
    StateGovt,
    PAOCode,
    DDOCode,
    Ministry,
    OtherMinistry,
    PAORegNo,
    DDORegNo,
    TANRegNo,
    DedSTDNoAlt,
    DedTelNoAlt,
    DedEmailAlt,
    ResPerSTDNoAlt,
    ResPerTelNoAlt,
    ResPerEmailAlt,
    AINNo,
    Count
};
}
using ParameterRow = std::array<Cell, parameter::Count>;
extern const TableLayout ParameterLayout;

// What a batch header gives besides its Parameter row.
struct BatchHeaderValues
{
    QString prn; // field 8
    QString prevPrn; // field 9
    bool hasMinChallanSerial = false; // field 14, when not blank in a consolidated file
    qint32 minChallanSerial = 0;
    bool hasSalaryRecCount = false; // field 43, likewise
    qint32 salaryRecCount = 0;
};
BatchHeaderValues mapBatchHeader(const Record &bh, const StatementKind &kind, ParameterRow &row);

// The batch count a file header announces (field 9, read as a number).
platform::Currency fileHeaderBatchCount(const Record &fh);

// --- Counts -----------------------------------------------------------------------------------------------

// Where headers count the records that follow them: a batch header its challans and its salary records, a
// challan its deductees. The loader holds the file to them, so a file cut short or damaged is refused.
constexpr int BatchChallanCountField = 4;
constexpr int BatchSalaryCountField = 49;
constexpr int ChallanDeducteeCountField = 5;
// The count a header gives in a field: -1 when the field is empty, blank or beyond the record's end (the header
// does not count those records). A field that holds anything but a whole number of records is bad input naming it.
qint32 announcedCount(const Record &r, int field);

// Sets every cell of a row to the value a new row of its table receives: empty, or no for a yes/no column.
template<size_t N> void clearRow(std::array<Cell, N> &row)
{
    for (Cell &c : row)
        c.clear();
}

} // namespace amendara::loader
