-- Tables of a statement database. The template base.sys is built from these files, so it holds every table
-- and every column that any statement year uses; the upgrade lists then only bring older databases up to date.
--
-- Storage of values:
--   amounts (currency)       INTEGER, in ten-thousandths of a rupee
--   dates and date-times     TEXT, ISO "yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"; NULL when empty
--   truth values (YesNo)     INTEGER 0/1, NOT NULL DEFAULT 0 (a new row reads as No)
--   rates                    REAL
--   counters and serials     INTEGER
--   everything else          TEXT
-- Column names are the program's own; names that begin with a digit are quoted.

-- The deductor and responsible-person block as submitted (one row) and as corrected (RParameter).
CREATE TABLE Parameter (
    cocode TEXT, Year TEXT,
    opdt TEXT, adddt TEXT, cldt TEXT,  -- dates
    Tan TEXT, coname TEXT, branch TEXT,
    add1 TEXT, add2 TEXT, add3 TEXT, add4 TEXT, add5 TEXT, state TEXT, pin TEXT,
    Coemailid TEXT, Costdcode TEXT, Cotelno TEXT,
    Status TEXT, pan TEXT, person TEXT, desig TEXT,
    padd1 TEXT, padd2 TEXT, padd3 TEXT, padd4 TEXT, padd5 TEXT, pstate TEXT, ppin TEXT,
    pemailid TEXT, pstdcode TEXT, ptelno TEXT, PMobileNo TEXT,
    StateGovt TEXT, PAOCode TEXT, DDOCode TEXT, Ministry TEXT, OtherMinistry TEXT, PAORegNo TEXT, DDORegNo TEXT,
    TANRegNo TEXT, AINNo TEXT,
    DedSTDNoAlt TEXT, DedTelNoAlt TEXT, DedEmailAlt TEXT,
    ResPerSTDNoAlt TEXT, ResPerTelNoAlt TEXT, ResPerEmailAlt TEXT,
    GSTN TEXT
);

-- The corrected block has the same columns.
CREATE TABLE RParameter AS SELECT * FROM Parameter WHERE 0;

-- Challans as submitted, keyed by Period (the challan's serial in the statement).
CREATE TABLE Challan (
    Period TEXT, TdsCd TEXT,
    TdsAmt INTEGER, TdsSur INTEGER, EduCess INTEGER, TdsInt INTEGER, TdsOth INTEGER, AmtPaid INTEGER,  -- currency
    Challan TEXT, TVoucher TEXT,
    ChlnDt TEXT,  -- date
    BSRCode TEXT, ChqNo INTEGER, NilChln TEXT, PaidBy TEXT,
    IntAllot INTEGER, OthsAllot INTEGER, Fees INTEGER,  -- currency
    MinorHead TEXT,
    ChallanMatchingIndicator TEXT, ExpectedDedLineNumber INTEGER,
    PendingBalance INTEGER, DeducteeAnnexAmt INTEGER  -- currency
);
CREATE INDEX Challan_Period ON Challan (Period);

-- Corrected ("M") and added ("A") challans.
CREATE TABLE RChallan (
    Period TEXT, TdsCd TEXT,
    TdsAmt INTEGER, TdsSur INTEGER, EduCess INTEGER, TdsInt INTEGER, TdsOth INTEGER, AmtPaid INTEGER,  -- currency
    Challan TEXT, TVoucher TEXT,
    ChlnDt TEXT,  -- date
    BSRCode TEXT, ChqNo INTEGER, NilChln TEXT, PaidBy TEXT,
    IntAllot INTEGER, OthsAllot INTEGER, Fees INTEGER,  -- currency
    MinorHead TEXT,
    zEzaMode TEXT
);
CREATE INDEX RChallan_Period ON RChallan (Period);

-- Deductee rows as submitted, keyed by DocNo; Period links a row to its challan.
CREATE TABLE Tran (
    Glcd INTEGER, Period TEXT, DocNo TEXT, DDSrNo INTEGER,
    Status INTEGER, Pan TEXT, PanRef TEXT, PartyName TEXT,
    TdsRate REAL,
    GrossAmt INTEGER, SurAmt INTEGER, EduCess INTEGER, TdsAmt INTEGER, TaxAllot INTEGER, PostedTds INTEGER,
    DocAmt INTEGER,  -- currency
    DocDt TEXT, DedDt TEXT,  -- dates
    GrossingUp TEXT, PaidCr TEXT, SplSection TEXT,
    UpdMode TEXT, PartyRef TEXT,
    IsPanValid INTEGER NOT NULL DEFAULT 0, PanChangedCounter INTEGER,
    Section TEXT, CertNo TEXT,
    ItTdsRate TEXT, NatureOfRemit TEXT, "15CA" TEXT, CountryOfRemit TEXT,
    EmailIdDeductee TEXT, ContactDeductee TEXT, AddressDeductee TEXT, TINDeductee TEXT,
    IsNRI_TCS TEXT, IsPE_NRI_TCS TEXT,
    Excess1cr INTEGER, Less1Crore INTEGER, More1Crore INTEGER,  -- currency
    LiableToTDS TEXT, CHLNSrNo TEXT,
    ChallanPymtDate TEXT,  -- date
    Is115BAC TEXT
);
CREATE INDEX Tran_DocNo ON Tran (DocNo);
-- An added deductee takes the largest DocNo read as a number, plus 1: read from the end of this index.
CREATE INDEX Tran_DocNoNumber ON Tran (CAST(DocNo AS INTEGER));
CREATE INDEX Tran_Period ON Tran (Period, DDSrNo);
-- The challan screens sum a challan's deposited tax on every challan shown: read from the index alone.
CREATE INDEX Tran_PeriodTax ON Tran (Period, TaxAllot);
-- The few rows with a corrected PAN or reported in Form 26A, found without reading the whole table.
-- Each holds the columns its queries test, so that they are answered from the index without a row read.
CREATE INDEX Tran_PartyRef ON Tran (Period) WHERE PartyRef IS NOT NULL;
CREATE INDEX Tran_UpdModeF ON Tran (Period, DDSrNo, UpdMode) WHERE UpdMode = 'F';
CREATE INDEX Tran_InvalidPan ON Tran (IsPanValid, PartyRef, DocNo) WHERE IsPanValid = 0;
-- The PAN and reason screen lists each name and PAN once and reads the rows of one of them.
CREATE INDEX Tran_Party ON Tran (PartyName, Pan);

-- Deductee corrections: Mode "A" added, "U" updated, "D" deleted; DocNo names the Tran row corrected.
CREATE TABLE RTran (
    Glcd INTEGER, Period TEXT, DocNo TEXT, DDSrNo INTEGER,
    Mode TEXT,
    Status INTEGER, Pan TEXT, PanRef TEXT, PartyName TEXT,
    TdsRate REAL,
    GrossAmt INTEGER, SurAmt INTEGER, EduCess INTEGER, TdsAmt INTEGER, TaxAllot INTEGER, PostedTds INTEGER,
    DocAmt INTEGER,  -- currency
    DocDt TEXT, DedDt TEXT,  -- dates
    GrossingUp TEXT, PaidCr TEXT, SplSection TEXT,
    RSection TEXT, RCertNo TEXT,
    RItTdsRate TEXT, RNatureOfRemit TEXT, R15CA TEXT, RCountryOfRemit TEXT,
    REmailIdDeductee TEXT, RContactDeductee TEXT, RAddressDeductee TEXT, RTINDeductee TEXT,
    IsRNRI_TCS TEXT, IsRPE_NRI_TCS TEXT,
    RExcess1cr INTEGER, RLess1Crore INTEGER, RMore1Crore INTEGER,  -- currency
    RLiableToTDS TEXT, RCHLNSrNo TEXT,
    RChallanPymtDate TEXT,  -- date
    Is115BAC TEXT
);
CREATE INDEX RTran_DocNo ON RTran (DocNo);
CREATE INDEX RTran_Period ON RTran (Period, DDSrNo);
-- The main window counts the corrections of each mode at every refresh: read from the index alone.
CREATE INDEX RTran_Mode ON RTran (Mode, SplSection);
-- The deductee check asks on every save whether the challan, or the serial, has an added deductee: answered
-- from the few added rows, not by reading every correction of the challan.
CREATE INDEX RTran_Added ON RTran (Period, DDSrNo) WHERE Mode = 'A';

-- Salary details (Annexure II of Form 24Q), marked in place by Mode. The columns of every statement year.
CREATE TABLE Salary (
    LineNo INTEGER, RecType TEXT, BatchNo INTEGER, SalRecNo INTEGER, Mode TEXT,
    EmpPan TEXT, PanRefNo TEXT, EmpName TEXT, EmpCategory TEXT,
    EmpFromDate TEXT, EmpToDate TEXT,  -- dates
    -- currency from here to SortfallTax
    TolSalary INTEGER, EntnAllowance INTEGER, PTax16 INTEGER, IncomeCharge INTEGER, IncomeFromSalary INTEGER,
    IncomeOther INTEGER, GrossTotIncome INTEGER, "80C" INTEGER, Other80C INTEGER, TotalVIA INTEGER,
    TotTaxIncome INTEGER, IncomeTax INTEGER, Surcharge INTEGER, EduCess INTEGER, IncomeTaxRel INTEGER,
    NetIncome INTEGER, TotAmtOfTax INTEGER, SortfallTax INTEGER,
    NewPAN TEXT,
    "80CCF" INTEGER,  -- currency
    IsPanValid INTEGER NOT NULL DEFAULT 0, PanChangedCounter INTEGER,
    taxableAmt INTEGER, reportedAmt INTEGER, TotAmtTaxDed INTEGER, RepAmtTaxDed INTEGER,  -- currency
    TaxDedHigerRate TEXT,
    -- from 2013-14
    SuperAnnuationName TEXT,
    SuperAnnuationContributionFrom TEXT, SuperAnnuationContributionTo TEXT,  -- dates
    PrincipalAndIntfrmSuperAnnuation INTEGER, SuperAnnuationAverageRate INTEGER,
    SuperAnnuationAmtTaxDeducted INTEGER,  -- currency
    -- from 2016-17
    LandLordPAN1 TEXT, LandLordPAN2 TEXT, LandLordPAN3 TEXT, LandLordPAN4 TEXT,
    LandLordName1 TEXT, LandLordName2 TEXT, LandLordName3 TEXT, LandLordName4 TEXT,
    LenderPAN1 TEXT, LenderPAN2 TEXT, LenderPAN3 TEXT, LenderPAN4 TEXT,
    LenderName1 TEXT, LenderName2 TEXT, LenderName3 TEXT, LenderName4 TEXT,
    -- from 2018-19, all currency
    GrossSalaryA INTEGER, ValueOfPerquisitesB INTEGER, ProfitsInLieuOfSalaryC INTEGER, StdDed INTEGER,
    TravelConcession INTEGER, Gratuity INTEGER, CommutedValuePension INTEGER, LeaveEncashment INTEGER, HRA INTEGER,
    AmtOtherExemption INTEGER,
    "80CCC" INTEGER, "80CCD1" INTEGER, "80CCD1B" INTEGER, "80CCD2" INTEGER, "80D" INTEGER, "80E" INTEGER,
    "80G" INTEGER, "80TTA" INTEGER,
    TotAmtOfExemption INTEGER, OtherIncome INTEGER, Rebate87 INTEGER, Other_Gross INTEGER, Other_Qualifying INTEGER,
    "80C_Gross" INTEGER, "80CCC_Gross" INTEGER, "80CCD1_Gross" INTEGER, "80CCD1B_Gross" INTEGER,
    "80CCD2_Gross" INTEGER, "80D_Gross" INTEGER, "80E_Gross" INTEGER, "80G_Gross" INTEGER,
    "80G_Qualifying" INTEGER, "80TTA_Gross" INTEGER, "80TTA_Qualifying" INTEGER,
    -- from 2023-24
    OtherSplAllowance INTEGER,  -- currency
    -- Form 24Q from 2020-21
    NewTaxRegime TEXT
);
CREATE INDEX Salary_SalRecNo ON Salary (SalRecNo);
CREATE INDEX Salary_LineNo ON Salary (LineNo);
-- The main window counts the added and deleted records and the new PANs at every refresh.
CREATE INDEX Salary_Mode ON Salary (Mode);
CREATE INDEX Salary_NewPan ON Salary (NewPAN) WHERE NewPAN IS NOT NULL;

-- One row: the receipt numbers and file date of the loaded statement and the dates of its corrections.
-- Column order matters: rows are added by position.
CREATE TABLE VersionInfo (
    OrgRRRNo TEXT, PrevRRRNo TEXT, DateCreation TEXT,
    CorrectionsMadeDate TEXT, FileCreatedDate TEXT  -- date-times
);

-- Pages of the deductee list of a large challan; frmLng and toLng are currency columns (ten-thousandths).
CREATE TABLE RangeDD (SrlNo INTEGER, frmLng INTEGER, toLng INTEGER);

-- Reference code lists of Form 27Q. The rows are in 20-reference.sql.
CREATE TABLE RemittNature (Code TEXT, Nature TEXT);
CREATE TABLE RemittNatureNew (Code TEXT NOT NULL UNIQUE, Nature TEXT);
CREATE TABLE RemittCountry (Code TEXT NOT NULL UNIQUE, Country TEXT);

-- The payee list used by the payee routines; empty in the template.
CREATE TABLE Payee (glcd TEXT, acname TEXT, pan1 TEXT, pan2 TEXT, SrNo INTEGER);

-- The numbering floors of a consolidated statement, from its batch header (one row, written by the loader and
-- read back on every reopen): a challan added to the statement gets at least MinChallanSerial as its serial, a
-- salary record added to it at least SalaryRecCount as its number.
CREATE TABLE NumberingFloor (MinChallanSerial INTEGER, SalaryRecCount INTEGER);
