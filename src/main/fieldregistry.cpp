/*
 * Maps each value of the deductor, challan, deductee and salary tables to its columns and screen
 * boxes, and says for which forms, years and quarters each mapping holds. Four constant arrays are
 * the source, and the lookups hand out pointers into them. On first use a key table per array
 * numbers the distinct keys and hashes them; CorrectionRecord stores its values by these numbers.
 * A lookup goes from the key's text to its number, then to the rows sharing that key, and
 * appliesTo() picks the one for the statement. The list of tables and the key tables are both
 * indexed by the Table value, so their order must agree with it.
 */
#include "main/fieldregistry.h"

#include "platform/ui/widgets.h"

#include <QVariant>
#include <QWidget>

#include <array>
#include <cstring>
#include <vector>

namespace amendara::fields {

namespace {

// Shorthand for the rows below. The type also steers limitTextBoxes(), which passes over rows that
// are not Text: TdsAmt of a challan is Currency with width 13, and its box gets no text limit
// there.
constexpr Type T = Type::Text;
constexpr Type C = Type::Currency;
constexpr Type D = Type::Date;
constexpr Type R = Type::Rate;
constexpr Type I = Type::Integer;
// The open ends of a row's year range. appliesTo() includes both ends, and a year is the one in
// which the financial year starts, so 2013 means 2013-14 and a row that ends at 2017 still holds
// for 2017-18.
constexpr int Always = 0;
constexpr int Last = 9999;

// The deductor screen shows the row in force, one box per column; Parameter and RParameter share the names.
const Field deductorFields[] = {
    { "coname", "coname", "coname", T, 75, nullptr, "txtCoName" },
    { "branch", "branch", "branch", T, 75, nullptr, "txtBranch" },
    { "add1", "add1", "add1", T, 25, nullptr, "txtAdd1" },
    { "add2", "add2", "add2", T, 25, nullptr, "txtAdd2" },
    { "add3", "add3", "add3", T, 25, nullptr, "txtAdd3" },
    { "add4", "add4", "add4", T, 25, nullptr, "txtAdd4" },
    { "add5", "add5", "add5", T, 25, nullptr, "txtAdd5" },
    { "state", "state", "state", T, 0, nullptr, "cmbState" },
    { "pin", "pin", "pin", T, 6, nullptr, "txtPIN" },
    { "Coemailid", "Coemailid", "Coemailid", T, 50, nullptr, "txtFax" },
    { "Costdcode", "Costdcode", "Costdcode", T, 5, nullptr, "txtStdCd" },
    { "Cotelno", "Cotelno", "Cotelno", T, 10, nullptr, "txtPhone" },
    { "PMobileNo", "PMobileNo", "PMobileNo", T, 10, nullptr, "txtPMobileNo" },
    { "Status", "Status", "Status", T, 0, nullptr, "cmbStatus" },
    { "Ministry", "Ministry", "Ministry", T, 0, nullptr, "cmbMinistry" },
    { "pan", "pan", "pan", T, 10, nullptr, "txtPan" },
    { "person", "person", "person", T, 75, nullptr, "txtPerson" },
    { "desig", "desig", "desig", T, 20, nullptr, "txtDesig" },
    { "padd1", "padd1", "padd1", T, 25, nullptr, "txtAddress_0" },
    { "padd2", "padd2", "padd2", T, 25, nullptr, "txtAddress_1" },
    { "padd3", "padd3", "padd3", T, 25, nullptr, "txtAddress_2" },
    { "padd4", "padd4", "padd4", T, 25, nullptr, "txtAddress_3" },
    { "padd5", "padd5", "padd5", T, 25, nullptr, "txtAddress_4" },
    { "pstate", "pstate", "pstate", T, 0, nullptr, "cmbState2" },
    { "ppin", "ppin", "ppin", T, 6, nullptr, "txtPinEmployee" },
    { "pemailid", "pemailid", "pemailid", T, 50, nullptr, "txtFax1" },
    { "pstdcode", "pstdcode", "pstdcode", T, 5, nullptr, "txtStdCd1" },
    { "ptelno", "ptelno", "ptelno", T, 10, nullptr, "txtPhone1" },
    { "StateGovt", "StateGovt", "StateGovt", T, 0, nullptr, "cmbStateGovt" },
    { "PAOCode", "PAOCode", "PAOCode", T, 20, nullptr, "txtPAOCode" },
    { "DDOCode", "DDOCode", "DDOCode", T, 20, nullptr, "txtDDOCode" },
    { "OtherMinistry", "OtherMinistry", "OtherMinistry", T, 150, nullptr, "txtOtherMinistry" },
    { "PAORegNo", "PAORegNo", "PAORegNo", T, 7, nullptr, "txtPAORegNo" },
    { "DDORegNo", "DDORegNo", "DDORegNo", T, 10, nullptr, "txtDDORegNo" },
    { "DedSTDNoAlt", "DedSTDNoAlt", "DedSTDNoAlt", T, 5, nullptr, "txtDedSTDAlt", 2013 },
    { "DedTelNoAlt", "DedTelNoAlt", "DedTelNoAlt", T, 10, nullptr, "txtDedTelNoAlt", 2013 },
    { "DedEmailAlt", "DedEmailAlt", "DedEmailAlt", T, 75, nullptr, "txtDedEmailAlt", 2013 },
    { "ResPerSTDNoAlt", "ResPerSTDNoAlt", "ResPerSTDNoAlt", T, 5, nullptr, "txtResSTDAlt", 2013 },
    { "ResPerTelNoAlt", "ResPerTelNoAlt", "ResPerTelNoAlt", T, 10, nullptr, "txtResTelAlt", 2013 },
    { "ResPerEmailAlt", "ResPerEmailAlt", "ResPerEmailAlt", T, 75, nullptr, "txtResEmailAlt", 2013 },
    { "TANRegNo", "TANRegNo", "TANRegNo", T, 10, nullptr, "txtResponsiblePersonPAN" },
    { "AINNo", "AINNo", "AINNo", T, 7, nullptr, "txtAINNo", 2013, Last, F24Q | F26Q },
    { "GSTN", "GSTN", "GSTN", T, 15, nullptr, "txtGSTN" },
    // Kept with the row, shown on no box of the screen.
    { "Tan", "Tan", "Tan", T },
    { "cocode", "cocode", "cocode", T },
    { "Year", "Year", "Year", T },
};

// The challan screen of statements from 2010-11, top to bottom; then the columns it does not show.
const Field challanFields[] = {
    { "PaidBy", "PaidBy", "PaidBy", T, 1, "txtBookEntry", "txtRBookEntry", 2010 },
    { "Challan", "Challan", "Challan", T, 5, "txtChallanNo", "txtRSerialNo", 2010 },
    { "TVoucher", "TVoucher", "TVoucher", T, 9, "txtTVoucher", "txtRTVoucher", 2010 },
    { "BSRCode", "BSRCode", "BSRCode", T, 7, "txtBsrCode", "txtRBsrCode", 2010 },
    { "ChlnDt", "ChlnDt", "ChlnDt", D, 0, "mskDepo", "mskRPayDate", 2010 },
    { "TdsCd", "TdsCd", "TdsCd", T, 0, "cmbTdsCode_0", "cmbTdsCode_1", 2010 },
    { "TdsAmt", "TdsAmt", "TdsAmt", C, 13, "txtTds", "txtRTdsAmt", 2010 },
    { "TdsSur", "TdsSur", "TdsSur", C, 13, "txtSurcharge", "txtRSurcharge", 2010 },
    { "EduCess", "EduCess", "EduCess", C, 13, "txtEduCess", "txtREduCess", 2010 },
    { "TdsInt", "TdsInt", "TdsInt", C, 13, "txtInterest", "txtRInterest", 2010 },
    { "Fees", "Fees", "Fees", C, 13, "txtFees", "txtRFees", 2010 },
    { "TdsOth", "TdsOth", "TdsOth", C, 13, "txtOthers", "txtROthers", 2010 },
    { "ChqNo", "ChqNo", "ChqNo", I, 15, "txtchequeNo", "txtRChequeNo", 2010 },
    { "NilChln", "NilChln", "NilChln", T, 0, nullptr, "cmbNilChln", 2010 },
    { "IntAllot", "IntAllot", "IntAllot", C, 13, "txtIntAsPerDed", "txtRIntAsPerDed", 2010 },
    { "OthsAllot", "OthsAllot", "OthsAllot", C, 13, "txtOthAsPerDed", "txtROthAsPerDed", 2010 },
    { "MinorHead", "MinorHead", "MinorHead", T, 3, "txtMinorHead", "txtRminorHead", 2010 },
    // The older screen (up to 2009-10) and the writers read the same columns under other boxes.
    { "AmtPaid", "AmtPaid", "AmtPaid", C },
    { "Period", "Period", "Period", T },
    { "zEzaMode", nullptr, "zEzaMode", T },
    { "ChallanMatchingIndicator", "ChallanMatchingIndicator", nullptr, T },
    { "ExpectedDedLineNumber", "ExpectedDedLineNumber", nullptr, I },
    { "PendingBalance", "PendingBalance", nullptr, C },
    { "DeducteeAnnexAmt", "DeducteeAnnexAmt", nullptr, C },
};

// A row with this mask applies to 26Q and 27Q alike, because appliesTo() asks only for one bit in
// common with the statement's form.
constexpr unsigned F26Or27 = F26Q | F27Q;

// The deductee screen of statements from 2010-11 (edit frame, then its additional-details frame); then the
// columns it does not show. The key is the Tran column.
const Field deducteeFields[] = {
    { "Pan", "Pan", "Pan", T, 10, "txtPan", "txtRPan" },
    { "PanRef", "PanRef", "PanRef", T, 10, "txtPanRef", "txtRPanRef" },
    { "Status", "Status", "Status", I, 0, "cmbCode", "cmbRCode" },
    { "PartyName", "PartyName", "PartyName", T, 75, "txtCoName", "txtRCoName" },
    { "DocDt", "DocDt", "DocDt", D, 0, "mskPaidDate", "mskRPayDate" },
    { "DocAmt", "DocAmt", "DocAmt", C, 12, "txtGross", "txtRGross" },
    { "PaidCr", "PaidCr", "PaidCr", T, 0, "cmbBookEntry", "cmbRBookEntry" },
    { "GrossAmt", "GrossAmt", "GrossAmt", C, 15, "txtTax", "txtRTds" },
    { "SurAmt", "SurAmt", "SurAmt", C, 15, "txtSur", "txtRSurcharge" },
    { "EduCess", "EduCess", "EduCess", C, 15, "txtEdu", "txtREduCess" },
    // One box shows the submitted total and, while editing, the total worked out from the corrections.
    { "TdsAmt", "TdsAmt", "TdsAmt", C, 16, "txtTot", nullptr },
    { "TaxAllot", "TaxAllot", "TaxAllot", C, 15, "txtPaid", "txtRPaid" },
    { "DedDt", "DedDt", "DedDt", D, 0, "mskDeductDate", "mskRDEDDate" },
    { "TdsRate", "TdsRate", "TdsRate", R, 7, "txtRate", "txtRRate" },
    { "SplSection", "SplSection", "SplSection", T, 0, "cmbSpl", "cmbRSpl" },
    { "GrossingUp", "GrossingUp", "GrossingUp", T, 0, "cmbGrossingUp", "cmbRGrossingUp", Always, Last, F27Q },
    { "PostedTds", "PostedTds", "PostedTds", C, 15, "txtPurchase", "txtRPurchase", Always, Last, F27EQ },
    { "Section", "Section", "RSection", T, 0, "cmbTdsCode_0", "cmbTdsCode_1", 2013 },
    // The correction box takes 10 characters from 2013-14, when the row is first shown.
    { "CertNo", "CertNo", "RCertNo", T, 10, "txtCertNo", "txtRCertNo", 2013 },
    { "ItTdsRate", "ItTdsRate", "RItTdsRate", T, 0, "cmbItTdsRate", "cmbrItTdsRate", 2013, Last, F27Q },
    { "NatureOfRemit", "NatureOfRemit", "RNatureOfRemit", T, 0, "cmbNatureOfRemit", "cmbrNatureOfRemit", 2013, Last,
      F27Q },
    { "15CA", "15CA", "R15CA", T, 15, "txt15CA", "txtr15CA", 2013, Last, F27Q },
    { "CountryOfRemit", "CountryOfRemit", "RCountryOfRemit", T, 0, "cmbCountryOfRemit", "cmbrCountryOfRemit", 2013,
      Last, F27Q },
    { "Excess1cr", "Excess1cr", "RExcess1cr", C, 0, "txtExcess1cr", "txtRExcess1cr", 2019, Last, F26Or27, 2 },
    { "Less1Crore", "Less1Crore", "RLess1Crore", C, 0, "txtLess1Crore", "txtLess1CroreR", 2020, Last, F26Or27, 2 },
    { "More1Crore", "More1Crore", "RMore1Crore", C, 0, "txtMore1Crore", "txtMore1CroreR", 2020, Last, F26Or27, 2 },
    { "LiableToTDS", "LiableToTDS", "RLiableToTDS", T, 0, "txtLiableToTDS", "txtRLiableToTDS", 2019, Last, F27EQ, 2 },
    { "CHLNSrNo", "CHLNSrNo", "RCHLNSrNo", T, 0, "txtCHLNSrNo", "txtRCHLNSrNo", 2019, Last, F27EQ, 2 },
    { "ChallanPymtDate", "ChallanPymtDate", "RChallanPymtDate", D, 0, "MskdtChallanPymtDate", "MskdtRChallanPymtDate",
      2019, Last, F27EQ, 2 },
    { "EmailIdDeductee", "EmailIdDeductee", "REmailIdDeductee", T, 75, "txtEmailId", "txtREmailId", 2013 },
    { "ContactDeductee", "ContactDeductee", "RContactDeductee", T, 15, "txtContact", "txtRContact", 2013 },
    { "AddressDeductee", "AddressDeductee", "RAddressDeductee", T, 150, "txtAddress", "txtRAddress", 2013 },
    { "TINDeductee", "TINDeductee", "RTINDeductee", T, 25, "txtTIN", "txtRTIN", 2013 },
    { "IsNRI_TCS", "IsNRI_TCS", "IsRNRI_TCS", T, 0, "cmbTCS_NRI", "cmbRTCS_NRI", 2017, Last, F27EQ },
    { "IsPE_NRI_TCS", "IsPE_NRI_TCS", "IsRPE_NRI_TCS", T, 0, "cmbTCS_NRI_PE", "cmbRTCS_NRI_PE", 2017, Last, F27EQ },
    // One combo for the flag of the submitted row (or an added row's own Tran row), which the writer reports.
    { "Is115BAC", "Is115BAC", nullptr, T, 0, "cmbIs115BAC", nullptr, 2023, Last, F27Q | F27EQ },
    // Keys and marks.
    { "Period", "Period", "Period", T },
    { "DDSrNo", "DDSrNo", "DDSrNo", I },
    { "DocNo", "DocNo", "DocNo", T },
    { "Glcd", "Glcd", "Glcd", I },
    { "Mode", nullptr, "Mode", T },
    { "UpdMode", "UpdMode", nullptr, T },
    { "PartyRef", "PartyRef", nullptr, T },
    { "IsPanValid", "IsPanValid", nullptr, I },
};

// Salary records are marked in place: the submitted and the corrected column are the same, and the key is the
// column's name. The box names are those of frmSalary1819 for the years it serves, else of frmSalary1314 and
// frmSalary; the year ranges follow the layouts (to 2012-13, 2013-14 to 2017-18, from 2018-19) where a box
// lies elsewhere or is missing in one. In the order the record display fills the boxes: each box runs the
// computations that follow it, so a derived amount comes after the amounts it is formed from.
constexpr Field salary(const char *column, Type type, int width, const char *control, int fromYear, int toYear,
                       Panel panel, Storage storage = Storage::Plain, unsigned forms = AllForms, int fromQuarter = 0)
{
    // The column name fills the key, the submitted column and the corrected column, as both sides
    // live in the same Salary row. The submitted box stays null: the salary screen has one box per
    // value, and it is registered as the corrected one, where limitTextBoxes() looks for it.
    return Field { column,   column, column, type,        width, nullptr, control,
                   fromYear, toYear, forms,  fromQuarter, panel, storage };
}
constexpr Panel Details = Panel::Details, TaxDetails = Panel::TaxDetails, Exemptions = Panel::Exemptions,
                ChapterVIA = Panel::ChapterVIA, Additional = Panel::Additional;
// How a value is stored when it is not simply written as it stands. Rows that name none of these
// get Storage::Plain from the default of salary().
constexpr Storage TextOrNull = Storage::TextOrNull, HigherRate = Storage::HigherRate, Regime = Storage::Regime;

// 80C, 80CCF and Other80C have two rows each, one on Details up to 2017 and one on ChapterVIA from
// 2018. Their year ranges must not overlap: findField() returns the first row that applies, and
// fieldsFor() would list the column twice. The rows of a repeated key share one number, so a
// record holds one value for them.
const Field salaryFields[] = {
    salary("EmpPan", T, 10, "txtEmpPan", Always, Last, Details),
    salary("PanRefNo", T, 10, "txtPanRef", Always, Last, Details, TextOrNull),
    salary("EmpName", T, 75, "txtEmpName", Always, Last, Details),
    salary("EmpCategory", T, 50, "cmbCategory", Always, Last, Details),
    salary("EmpFromDate", D, 0, "mskFromDate", Always, Last, Details),
    salary("EmpToDate", D, 0, "mskToDate", Always, Last, Details),
    salary("TolSalary", C, 0, "txtTotSal", Always, Last, Details),
    salary("EntnAllowance", C, 0, "txtEntAllowance", Always, Last, Details),
    salary("PTax16", C, 0, "txtPtax", Always, Last, Details),
    salary("StdDed", C, 0, "txtStdDed", 2018, Last, Details),
    salary("Rebate87", C, 0, "txtRebate", 2018, Last, Details),
    salary("OtherIncome", C, 0, "txtOtherThenHPSource", 2018, Last, Details),
    salary("IncomeFromSalary", C, 0, "txtIncomeChargable", Always, Last, Details),
    salary("IncomeOther", C, 0, "txtOtherSource", Always, Last, Details),
    salary("GrossTotIncome", C, 0, "txtGrossTotIn", Always, Last, Details),
    salary("80C", C, 0, "txt80c", Always, 2017, Details),
    salary("80CCF", C, 0, "txt80ccf", Always, 2017, Details),
    salary("Other80C", C, 0, "txtOtherAmt", Always, 2017, Details),
    salary("TotalVIA", C, 0, "txtGrossTotAmt", Always, Last, Details),
    salary("TotTaxIncome", C, 0, "txtTotTaxIncome", Always, Last, Details),
    salary("IncomeTax", C, 0, "txtIncomeTax", Always, Last, Details),
    salary("Surcharge", C, 0, "txtSurcharge", Always, Last, Details),
    salary("EduCess", C, 0, "txtEduCess", Always, Last, Details),
    salary("IncomeTaxRel", C, 0, "txtRelief", Always, Last, Details),
    salary("NetIncome", C, 0, "txtNetIncome", Always, Last, Details),
    salary("TotAmtOfTax", C, 0, "txtTotTaxDed", Always, Last, Details),
    salary("SortfallTax", C, 0, "txtShorfall", Always, Last, Details),
    salary("taxableAmt", C, 0, "txtTaxableAmt", 2013, Last, Details),
    salary("reportedAmt", C, 0, "txtReportedAmt", 2013, Last, Details),
    salary("TotAmtTaxDed", C, 0, "txtDedSource", 2013, Last, Details),
    salary("RepAmtTaxDed", C, 0, "txtReportedTaxSrc", 2013, Last, Details),
    salary("TaxDedHigerRate", T, 1, "cmbYNHigerRate", 2013, Last, Details, HigherRate),
    salary("NewTaxRegime", T, 1, "cmbNewTaxRegime", 2020, Last, Details, Regime, F24Q, 1),
    salary("SuperAnnuationName", T, 75, "txtSuperAnnuation", 2013, Last, Additional),
    salary("SuperAnnuationContributionFrom", D, 0, "mskFrom", 2013, Last, Additional),
    salary("SuperAnnuationContributionTo", D, 0, "mskTo", 2013, Last, Additional),
    salary("PrincipalAndIntfrmSuperAnnuation", C, 14, "txtPrincipalAndIntfrmSuperAnnuation", 2013, Last, Additional),
    salary("SuperAnnuationAverageRate", C, 0, "txtAverageRate", 2013, Last, Additional),
    salary("SuperAnnuationAmtTaxDeducted", C, 0, "txtAmtTaxDeducted", 2013, Last, Additional),
    salary("LandLordPAN1", T, 10, "txtLandLordPAN1", 2016, Last, Additional),
    salary("LandLordPAN2", T, 10, "txtLandLordPAN2", 2016, Last, Additional),
    salary("LandLordPAN3", T, 10, "txtLandLordPAN3", 2016, Last, Additional),
    salary("LandLordPAN4", T, 10, "txtLandLordPAN4", 2016, Last, Additional),
    salary("LandLordName1", T, 0, "txtLandLordName1", 2016, Last, Additional),
    salary("LandLordName2", T, 0, "txtLandLordName2", 2016, Last, Additional),
    salary("LandLordName3", T, 0, "txtLandLordName3", 2016, Last, Additional),
    salary("LandLordName4", T, 0, "txtLandLordName4", 2016, Last, Additional),
    salary("LenderPAN1", T, 10, "txtLenderPAN1", 2016, Last, Additional),
    salary("LenderPAN2", T, 10, "txtLenderPAN2", 2016, Last, Additional),
    salary("LenderPAN3", T, 10, "txtLenderPAN3", 2016, Last, Additional),
    salary("LenderPAN4", T, 10, "txtLenderPAN4", 2016, Last, Additional),
    salary("LenderName1", T, 0, "txtLenderName1", 2016, Last, Additional),
    salary("LenderName2", T, 0, "txtLenderName2", 2016, Last, Additional),
    salary("LenderName3", T, 0, "txtLenderName3", 2016, Last, Additional),
    salary("LenderName4", T, 0, "txtLenderName4", 2016, Last, Additional),
    salary("GrossSalaryA", C, 0, "txtGrossSalA", 2018, Last, TaxDetails),
    salary("ValueOfPerquisitesB", C, 0, "txtPerquisitesB", 2018, Last, TaxDetails),
    salary("ProfitsInLieuOfSalaryC", C, 0, "txtProfitsInLieuC", 2018, Last, TaxDetails),
    salary("80CCF", C, 0, "txt80ccg", 2018, Last, ChapterVIA),
    salary("Other80C", C, 0, "txtOtherAmt", 2018, Last, ChapterVIA),
    salary("80C", C, 0, "txt80c", 2018, Last, ChapterVIA),
    salary("80CCC", C, 0, "txt80ccc", 2018, Last, ChapterVIA),
    salary("80CCD1", C, 0, "txt80cccd1", 2018, Last, ChapterVIA),
    salary("80CCD1B", C, 0, "txt80ccd1b", 2018, Last, ChapterVIA),
    salary("80CCD2", C, 0, "txt80ccd2", 2018, Last, ChapterVIA),
    salary("80D", C, 0, "txt80d", 2018, Last, ChapterVIA),
    salary("80E", C, 0, "txt80e", 2018, Last, ChapterVIA),
    salary("80G", C, 0, "txt80g", 2018, Last, ChapterVIA),
    salary("80TTA", C, 0, "txt80tta", 2018, Last, ChapterVIA),
    salary("Other_Gross", C, 0, "txtOther_Gross", 2018, Last, ChapterVIA),
    salary("Other_Qualifying", C, 0, "txtOther_Qual", 2018, Last, ChapterVIA),
    salary("80C_Gross", C, 0, "txt80C_Gross", 2018, Last, ChapterVIA),
    salary("80CCC_Gross", C, 0, "txt80CCC_Gross", 2018, Last, ChapterVIA),
    salary("80CCD1_Gross", C, 0, "txt80cccd1_Gross", 2018, Last, ChapterVIA),
    salary("80CCD1B_Gross", C, 0, "txt80ccd1b_Gross", 2018, Last, ChapterVIA),
    salary("80CCD2_Gross", C, 0, "txt80ccd2_Gross", 2018, Last, ChapterVIA),
    salary("80D_Gross", C, 0, "txt80d_Gross", 2018, Last, ChapterVIA),
    salary("80E_Gross", C, 0, "txt80e_Gross", 2018, Last, ChapterVIA),
    salary("80G_Gross", C, 0, "txt80g_Gross", 2018, Last, ChapterVIA),
    salary("80G_Qualifying", C, 0, "txt80g_Qualifying", 2018, Last, ChapterVIA),
    salary("80TTA_Gross", C, 0, "txt80tta_Gross", 2018, Last, ChapterVIA),
    salary("80TTA_Qualifying", C, 0, "txt80tta_Qualifying", 2018, Last, ChapterVIA),
    salary("TravelConcession", C, 0, "txtTravel", 2018, Last, Exemptions),
    salary("Gratuity", C, 0, "txtGratuity", 2018, Last, Exemptions),
    salary("CommutedValuePension", C, 0, "txtPension", 2018, Last, Exemptions),
    salary("LeaveEncashment", C, 0, "txtLeaveEncash", 2018, Last, Exemptions),
    salary("HRA", C, 0, "txtHRA", 2018, Last, Exemptions),
    salary("AmtOtherExemption", C, 0, "txtOtherSec", 2018, Last, Exemptions),
    salary("OtherSplAllowance", C, 0, "txtOtherSplAllowance", 2023, Last, Exemptions),
    // Computed at save; keys and marks, shown by the list only.
    { "IncomeCharge", "IncomeCharge", "IncomeCharge", C },
    // The total exemption under section 10 as a workbook import gives it; the screen shows its own sum.
    { "TotAmtOfExemption", "TotAmtOfExemption", "TotAmtOfExemption", C, 0, nullptr, nullptr, 2018 },
    { "LineNo", "LineNo", "LineNo", I },
    { "SalRecNo", "SalRecNo", "SalRecNo", I },
    { "Mode", "Mode", "Mode", T },
    { "NewPAN", "NewPAN", "NewPAN", T },
    { "RecType", "RecType", "RecType", T },
    { "BatchNo", "BatchNo", "BatchNo", I },
};

// tableInfo() uses the Table value as the index, so the entries must stand in the order of the
// enumerators. The deductor has no mode column, and Salary names the same table on both sides
// because its rows are marked in place.
const std::array<TableInfo, 4> tables { {
    { Table::Deductor, "Parameter", "RParameter", nullptr, deductorFields },
    { Table::Challan, "Challan", "RChallan", "zEzaMode", challanFields },
    { Table::Deductee, "Tran", "RTran", "Mode", deducteeFields },
    { Table::Salary, "Salary", "Salary", "Mode", salaryFields },
} };

// The keys of one table by number, and a small hash table that finds a key's number from its characters.
struct KeyTable
{
    // The four vectors run in parallel: one key number indexes them all, and the constructor must
    // append to each of them together. The pointers lead into the field arrays, which therefore
    // have to outlive this table.
    std::vector<const Field *> first; // by number: the first field with the key
    std::vector<std::vector<const Field *>> all; // by number: every field with the key, in registry order
    std::vector<QString> texts; // by number
    std::vector<qsizetype> lengths; // by number
    static constexpr quint32 Buckets = 512; // a power of two, well above twice MaxKeys
    // Holds key numbers, not keys, so a hit must still be checked against the key's text. At least
    // half of the buckets stay empty, which keeps the probe runs short and lets find() end on an
    // unknown key.
    std::array<qint16, Buckets> numbers; // open addressing; -1: empty

    // The same key must hash alike from Latin-1 bytes and from UTF-16 units, or one of the two
    // keyNumber() forms would miss it. Byte input therefore has to come as uchar: a signed char
    // above 127 would be widened to a different number. Overflow just wraps, as the arithmetic is
    // unsigned.
    template<typename Char> static quint32 hash(const Char *chars, qsizetype size)
    {
        quint32 h = quint32(size);
        for (qsizetype i = 0; i < size; ++i)
            h = h * 31 + quint32(chars[i]);
        // The callers keep only the low 9 bits, so the higher bits are folded into them first. For
        // "Pan", h runs 3, 173, 5460, 169370; 169370 >> 9 is 330, and the XOR leaves 208 in the
        // low 9 bits, which is the bucket where the search starts.
        return h ^ (h >> 9);
    }

    // Returns the key's number, or -1 when the table does not have it. The comparison is exact, so
    // case counts: the deductee table knows "Pan" and the deductor table knows "pan".
    template<typename Char> int find(const Char *chars, qsizetype size) const
    {
        // Linear probing that wraps from bucket 511 to 0. It has no counter to stop it and ends
        // only on a match or an empty bucket, so the table must not be allowed to fill up.
        for (quint32 b = hash(chars, size) & (Buckets - 1);; b = (b + 1) & (Buckets - 1)) {
            const int number = numbers[b];
            // The constructor puts a key into the first free bucket from its hash and nothing is
            // removed later, so an empty bucket proves that the key is not further on.
            if (number < 0)
                return -1;
            // Besides being cheap, this test keeps the comparisons below within the stored key,
            // since they read as many characters as the caller passed.
            if (lengths[size_t(number)] != size)
                continue;
            const char *key = first[size_t(number)]->key;
            if constexpr (sizeof(Char) == 1) {
                if (std::memcmp(chars, key, size_t(size)) == 0)
                    return number;
            } else {
                qsizetype i = 0;
                // The stored byte is read as uchar so that a character above 127 would compare by
                // its Latin-1 code. A UTF-16 unit above 255 matches no byte, so such a text is
                // simply not found.
                while (i < size && quint32(chars[i]) == quint32(uchar(key[i])))
                    ++i;
                if (i == size)
                    return number;
            }
        }
    }

    // Numbers the keys from 0 in the order in which they first appear. In the salary table EmpPan
    // is 0, PanRefNo is 1 and 80C is 15. Adding or moving a row shifts the numbers after it, so a
    // number is good only within one run of the program and should not be stored.
    explicit KeyTable(std::span<const Field> fields)
    {
        // Must come before the first find(): zeroed buckets would read as key number 0 while the
        // vectors are still empty.
        numbers.fill(-1);
        for (const Field &f : fields) {
            const auto *chars = reinterpret_cast<const uchar *>(f.key);
            const qsizetype size = qsizetype(std::strlen(f.key));
            const int known = find(chars, size);
            // A repeated key joins the rows of its first occurrence and takes no new number. The
            // second 80C row is added to the list under number 15, and the next new key continues
            // the count without a gap.
            if (known >= 0) {
                all[size_t(known)].push_back(&f);
                continue;
            }
            // Taken before the vectors grow, so it equals the index at which the four appends
            // below place the key.
            const int number = int(first.size());
            Q_ASSERT(number < MaxKeys);
            first.push_back(&f);
            all.push_back({ &f });
            // Made once here, so that keyText() can hand out a shared text instead of building one
            // for each value visited.
            texts.push_back(QString::fromLatin1(f.key));
            lengths.push_back(size);
            // Follows the same path as find(): same hash, same step, same wrap. If either changes
            // alone, keys that were moved on by a collision can no longer be found.
            quint32 b = hash(chars, size) & (Buckets - 1);
            while (numbers[b] >= 0)
                b = (b + 1) & (Buckets - 1);
            numbers[b] = qint16(number);
        }
    }
};

// The order must match the Table values, because keyTable() indexes the result with them, just as
// tableInfo() does with its own array. Kept out of line so that the building code does not swell
// the small lookup that calls it.
Q_NEVER_INLINE std::array<KeyTable, 4> makeKeyTables()
{
    return { KeyTable(deductorFields), KeyTable(challanFields), KeyTable(deducteeFields), KeyTable(salaryFields) };
}

inline const KeyTable &keyTable(Table table)
{
    // Built at the first lookup, for all four tables together. The language guarantees that
    // threads arriving at the same time wait for one of them to finish; afterwards the tables are
    // only read, so no lock is needed.
    static const std::array<KeyTable, 4> keys = makeKeyTables();
    return keys[std::size_t(table)];
}

// Counts rows, not distinct keys, so it is slightly stricter than needed: the three repeated
// salary keys count twice. A CorrectionRecord marks the given keys in a bit set of MaxKeys bits,
// and a number beyond it would write outside that set. The limit also keeps the hash table sparse.
static_assert(std::size(deductorFields) <= MaxKeys && std::size(challanFields) <= MaxKeys
              && std::size(deducteeFields) <= MaxKeys && std::size(salaryFields) <= MaxKeys);

} // namespace

// Distinct keys, not rows: for Salary this is three less than the length of its array. Valid
// numbers run from 0 to one below this count.
int keyCount(Table table)
{
    return int(keyTable(table).first.size());
}

// The number does not depend on the statement: a key is found even when none of its rows apply to
// the form or year at hand. An unknown key gives -1, which must be checked before the number is
// used with keyText() or firstField().
int keyNumber(Table table, QLatin1StringView key)
{
    return keyTable(table).find(reinterpret_cast<const uchar *>(key.data()), key.size());
}

// The same search over UTF-16 text, without a conversion to Latin-1 first. Both forms give the
// same number for the same key.
int keyNumber(Table table, QStringView key)
{
    return keyTable(table).find(key.utf16(), key.size());
}

// The reference stays valid for the rest of the run, as the key tables are not changed once built.
// The number is not checked: -1 would turn into a huge index.
const QString &keyText(Table table, int number)
{
    return keyTable(table).texts[size_t(number)];
}

// Takes no account of the statement. For 80C this is the Details row that ends in 2017, even when
// a statement of 2020 is open, so its box, panel and years may be the wrong ones there;
// findField() gives the row for a given statement. The columns are the same in both rows.
const Field &firstField(Table table, int number)
{
    return *keyTable(table).first[size_t(number)];
}

// The text must match exactly; another spelling, or the empty text, gives 0. appliesTo() and
// fieldsFor() treat 0 as a form of its own.
unsigned formBit(const QString &formNo)
{
    if (formNo == QLatin1String("24Q"))
        return F24Q;
    if (formNo == QLatin1String("26Q"))
        return F26Q;
    if (formNo == QLatin1String("27Q"))
        return F27Q;
    if (formNo == QLatin1String("27EQ"))
        return F27EQ;
    return 0;
}

// All conditions must hold together. LiableToTDS, for example, needs form 27EQ, a year from 2019
// and a quarter from 2, so the first quarter of 2019 does not have it and the second does.
bool Field::appliesTo(const StatementKind &kind) const
{
    const unsigned form = formBit(kind.formNo);
    // A form that formBit() does not know has no bit to test, so it gets only the rows open to all
    // forms. Rows limited to certain forms stay hidden for it.
    const bool formHasIt = form != 0 ? (forms & form) != 0 : forms == AllForms;
    return formHasIt && kind.year >= fromYear && kind.year <= toYear && kind.quarter >= fromQuarter;
}

const TableInfo &tableInfo(Table table)
{
    return tables[std::size_t(table)];
}

// The fields of one table that the statement has, in registry order. Callers may rely on that
// order: for Salary it is the order in which the boxes are filled, with derived amounts after
// those they are formed from.
QList<const Field *> fieldsFor(Table table, const StatementKind &kind)
{
    // What a field's presence depends on: the form's bit, the year and the quarter. Each thread keeps the lists
    // it made (a handful: one per table and kind of statement opened).
    struct Made
    {
        Table table;
        unsigned form;
        int year;
        int quarter;
        QList<const Field *> fields;
    };
    // One store per thread, so the search and the insertion below need no lock.
    thread_local std::vector<Made> made;
    // The bit and not the form's text identifies a list. All unknown forms share bit 0, which is
    // right because appliesTo() cannot tell them apart either.
    const unsigned form = formBit(kind.formNo);
    for (const Made &m : made) {
        if (m.table == table && m.form == form && m.year == kind.year && m.quarter == kind.quarter)
            return m.fields;
    }
    QList<const Field *> out;
    for (const Field &f : tableInfo(table).fields) {
        if (f.appliesTo(kind))
            out << &f;
    }
    // Keeps the store from growing without end when many kinds of statement are opened. Lists
    // already returned are not affected: each caller holds its own QList, and the fields it points
    // to lie in the constant arrays.
    if (made.size() >= 64)
        made.clear();
    made.push_back({ table, form, kind.year, kind.quarter, out });
    return out;
}

// Returns nullptr in two cases: the table does not have the key, or it has it but not for this
// statement. AINNo, for example, is null for 2012 and for form 27Q. keyNumber() tells the two
// cases apart.
const Field *findField(Table table, QLatin1StringView key, const StatementKind &kind)
{
    const int number = keyNumber(table, key);
    if (number < 0)
        return nullptr;
    // Goes through the few rows that share the key and not through the whole table. For 80C, year
    // 2017 ends at the Details row, while 2018 passes over it and takes the ChapterVIA row.
    for (const Field *f : keyTable(table).all[size_t(number)]) {
        if (f->appliesTo(kind))
            return f;
    }
    return nullptr;
}

// Limits only the boxes that take corrections; the box of the submitted value is left alone.
// Fields that the statement's form, year or quarter lacks are not visited, so their boxes get no
// limit from this call.
void limitTextBoxes(QWidget *form, Table table, const StatementKind &kind)
{
    for (const Field *f : fieldsFor(table, kind)) {
        if (f->type != Type::Text || !f->correctedControl)
            continue;
        // Once per box: a form shown again keeps the limits it was given.
        auto *box = form->findChild<QWidget *>(QLatin1String(f->correctedControl));
        // The box may be missing, since a form need not show every field of its table. A box not
        // yet handled has no such property, and the invalid QVariant it returns reads as false.
        if (!box || box->property("fileTextLimited").toBool())
            continue;
        // The mark sits on the box itself, so it lasts as long as the box does and a newly made
        // form starts without it. A later call for another kind of statement also finds it and
        // leaves the first limit in place.
        box->setProperty("fileTextLimited", true);
        platform::ui::limitTextBox(box, f->width, platform::ui::latin1KeyRule(u'^'));
    }
}

} // namespace amendara::fields
