#include "main/statementdb.h"

#include "main/correction.h"
#include "main/loaderidentity.h"
#include "main/routines.h"
#include "main/settings.h"
#include "main/statementkind.h"
#include "main/storagefailure.h"
#include "main/submittedtran.h"
#include "platform/clock.h"
#include "platform/programfolder.h"
#include "platform/text.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <span>
#include <sqlite3.h>
#include <unistd.h>

namespace amendara {

using platform::db::Database;
using platform::db::Error;
using platform::db::Statement;
using platform::db::Transaction;
namespace ui = platform::ui;

namespace {

// A transaction of our own unless the caller already runs one (the new-database step sets up everything in
// one go).
class StepTransaction
{
public:
    explicit StepTransaction(Database &db)
    {
        if (!db.inTransaction())
            m_own.emplace(db);
    }
    void commit()
    {
        if (m_own)
            m_own->commit();
    }

private:
    std::optional<Transaction> m_own;
};

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// --- Column types as stored (see resources/schema) ---------------------------------------------------------

constexpr const char *Text = "TEXT";
constexpr const char *Amount = "INTEGER"; // currency: ten-thousandths
constexpr const char *Whole = "INTEGER"; // Long, Integer and whole numbers
constexpr const char *YesNo = "INTEGER NOT NULL DEFAULT 0";
constexpr const char *When = "TEXT"; // date or date and time, ISO

struct Column
{
    const char *table;
    const char *name;
    const char *type;
};
using Columns = std::span<const Column>;

// Adds each column that its table lacks. Tables that do not exist are left alone.
void addColumns(Database &db, Columns columns)
{
    for (const Column &c : columns) {
        const QString table = QString::fromLatin1(c.table);
        const QString name = QString::fromLatin1(c.name);
        if (db.tableExists(table) && !db.columnExists(table, name))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(quoted(table), quoted(name), QString::fromLatin1(c.type)));
    }
}

// --- Column groups of the upgrade lists, in the order the lists add them ------------------------------------

const Column kTVoucher[] = { { "Challan", "TVoucher", Text }, { "RChallan", "TVoucher", Text } };

const Column kAllocationAndMatching[] = {
    { "RChallan", "IntAllot", Amount },
    { "RChallan", "OthsAllot", Amount },
    { "Challan", "ChallanMatchingIndicator", Text },
    { "Challan", "ExpectedDedLineNumber", Whole },
    { "Parameter", "PMobileNo", Text },
    { "RParameter", "PMobileNo", Text },
};

const Column kVersionInfo[] = {
    { "VersionInfo", "OrgRRRNo", Text },        { "VersionInfo", "PrevRRRNo", Text },
    { "VersionInfo", "DateCreation", Text },    { "VersionInfo", "CorrectionsMadeDate", When },
    { "VersionInfo", "FileCreatedDate", When },
};

const Column kAlternateContacts[] = {
    { "Parameter", "TANRegNo", Text },        { "Parameter", "AINNo", Text },
    { "Parameter", "DedSTDNoAlt", Text },     { "Parameter", "DedTelNoAlt", Text },
    { "Parameter", "DedEmailAlt", Text },     { "Parameter", "ResPerSTDNoAlt", Text },
    { "Parameter", "ResPerTelNoAlt", Text },  { "Parameter", "ResPerEmailAlt", Text },
    { "RParameter", "TANRegNo", Text },       { "RParameter", "AINNo", Text },
    { "RParameter", "DedSTDNoAlt", Text },    { "RParameter", "DedTelNoAlt", Text },
    { "RParameter", "DedEmailAlt", Text },    { "RParameter", "ResPerSTDNoAlt", Text },
    { "RParameter", "ResPerTelNoAlt", Text }, { "RParameter", "ResPerEmailAlt", Text },
};

const Column kFeesAndMinorHead[] = {
    { "Challan", "Fees", Amount },
    { "Challan", "MinorHead", Text },
    { "RChallan", "Fees", Amount },
    { "RChallan", "MinorHead", Text },
};

const Column kRevisedCertificateAndSection[] = { { "RTran", "RCertNo", Text }, { "RTran", "RSection", Text } };

const Column kRemittance27Q[] = {
    { "RTran", "RItTdsRate", Text }, { "RTran", "RNatureOfRemit", Text },
    { "RTran", "R15CA", Text },      { "RTran", "RCountryOfRemit", Text },
    { "Tran", "ItTdsRate", Text },   { "Tran", "NatureOfRemit", Text },
    { "Tran", "15CA", Text },        { "Tran", "CountryOfRemit", Text },
};

const Column kDeducteeContacts[] = {
    { "RTran", "REmailIdDeductee", Text }, { "RTran", "RContactDeductee", Text }, { "RTran", "RAddressDeductee", Text },
    { "RTran", "RTINDeductee", Text },     { "Tran", "EmailIdDeductee", Text },   { "Tran", "ContactDeductee", Text },
    { "Tran", "AddressDeductee", Text },   { "Tran", "TINDeductee", Text },
};

const Column kIs115BAC[] = { { "Tran", "Is115BAC", Text } };
const Column kGstn[] = { { "Parameter", "GSTN", Text }, { "RParameter", "GSTN", Text } };

const Column kNonResidentTcs[] = {
    { "RTran", "IsRNRI_TCS", Text },
    { "RTran", "IsRPE_NRI_TCS", Text },
    { "Tran", "IsNRI_TCS", Text },
    { "Tran", "IsPE_NRI_TCS", Text },
};

const Column kOneCrore[] = {
    { "Tran", "Excess1cr", Amount },  { "RTran", "RExcess1cr", Amount },  { "Tran", "Less1Crore", Amount },
    { "Tran", "More1Crore", Amount }, { "RTran", "RLess1Crore", Amount }, { "RTran", "RMore1Crore", Amount },
};

const Column kLiability27EQ[] = {
    { "Tran", "LiableToTDS", Text },   { "Tran", "CHLNSrNo", Text },   { "Tran", "ChallanPymtDate", When },
    { "RTran", "RLiableToTDS", Text }, { "RTran", "RCHLNSrNo", Text }, { "RTran", "RChallanPymtDate", When },
};

const Column kNewTaxRegime[] = { { "Salary", "NewTaxRegime", Text } };

const Column kChallanBalanceAndPanState[] = {
    { "Challan", "TVoucher", Text },         { "RChallan", "TVoucher", Text },
    { "Challan", "PendingBalance", Amount }, { "Challan", "DeducteeAnnexAmt", Amount },
    { "Tran", "IsPanValid", YesNo },         { "Tran", "PanChangedCounter", Whole },
};

const Column kCertNo[] = { { "Tran", "CertNo", Text } };

const Column kCertificateSectionAnd115BAC[] = {
    { "Tran", "CertNo", Text },
    { "Tran", "Is115BAC", Text },
    { "Tran", "Section", Text },
};

bool hasTextAffinity(const QString &declaredType)
{
    const QString t = declaredType.toUpper();
    return !t.contains(QLatin1String("INT"))
        && (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB"))
            || t.contains(QLatin1String("TEXT")));
}

// Rebuilds `table` with `column` declared as `type`, keeping the rows, the other columns (type, NOT NULL,
// default) and the indexes. The engine cannot change a column's type in place. Table constraints other
// than those are not carried over: meant for Tran, which has none.
void changeColumnType(Database &db, const QString &table, const QString &column, const QString &type)
{
    // The copy of corrected rows refers to Tran's rowids and its triggers to both tables: it goes first and is
    // made again by the load.
    if (table.compare(QLatin1String("Tran"), Qt::CaseInsensitive) == 0
        || table.compare(QLatin1String("RTran"), Qt::CaseInsensitive) == 0)
        dropSubmittedTran(db);
    QStringList definitions, names;
    {
        Statement info = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
        while (info.next()) {
            const QString name = info.text(1);
            QString definition = quoted(name) + QLatin1Char(' ')
                + (name.compare(column, Qt::CaseInsensitive) == 0 ? type : info.text(2));
            if (info.int64(3) != 0)
                definition += QStringLiteral(" NOT NULL");
            if (!info.isNull(4))
                definition += QStringLiteral(" DEFAULT ") + info.text(4);
            definitions << definition;
            names << quoted(name);
        }
    }
    QStringList indexes;
    {
        Statement st = db.prepare(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? AND sql IS NOT NULL"));
        st.bind(1, table);
        while (st.next())
            indexes << st.text(0);
    }
    const QString rebuilt = quoted(table + QStringLiteral("_rebuilt"));
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(rebuilt, definitions.join(QStringLiteral(", "))));
    db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid")
                .arg(rebuilt, names.join(QStringLiteral(", ")), quoted(table)));
    db.exec(QStringLiteral("DROP TABLE %1").arg(quoted(table)));
    db.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(rebuilt, quoted(table)));
    for (const QString &sql : indexes)
        db.exec(sql);
}

// Declared type of a column; a null QString when the table has no such column.
QString columnType(Database &db, const QString &table, const QString &column)
{
    Statement info = db.prepare(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)));
    while (info.next())
        if (info.text(1).compare(column, Qt::CaseInsensitive) == 0)
            return info.text(2).isNull() ? QStringLiteral("") : info.text(2);
    return QString();
}

// Tran.CertNo must be a text column. A missing one is added; one of another type is rebuilt as text, keeping
// its values.
void ensureTextCertNo(Database &db)
{
    const QString tran = QStringLiteral("Tran");
    const QString certNo = QStringLiteral("CertNo");
    if (!db.tableExists(tran))
        return;
    const QString type = columnType(db, tran, certNo);
    if (type.isNull())
        addColumns(db, kCertNo);
    else if (!hasTextAffinity(type))
        changeColumnType(db, tran, certNo, QString::fromLatin1(Text));
}

// A VersionInfo of the older layout (Version, Dated, Detail beside the five current columns) is rebuilt with
// the five columns in their order. Rows that hold a receipt number or a date are carried over, so a newer
// download of the statement is still recognised and the history of corrections kept.
void rebuildVersionInfo(Database &db)
{
    const QString table = QStringLiteral("VersionInfo");
    if (!db.tableExists(table) || db.columns(table).size() <= 5)
        return;
    db.exec(QStringLiteral("CREATE TABLE VersionInfo_rebuilt (OrgRRRNo TEXT, PrevRRRNo TEXT, DateCreation TEXT, "
                           "CorrectionsMadeDate TEXT, FileCreatedDate TEXT)"));
    db.exec(QStringLiteral(
        "INSERT INTO VersionInfo_rebuilt SELECT OrgRRRNo, PrevRRRNo, DateCreation, CorrectionsMadeDate, "
        "FileCreatedDate FROM VersionInfo WHERE COALESCE(OrgRRRNo, PrevRRRNo, DateCreation, CorrectionsMadeDate, "
        "FileCreatedDate) IS NOT NULL ORDER BY rowid"));
    db.exec(QStringLiteral("DROP TABLE VersionInfo"));
    db.exec(QStringLiteral("ALTER TABLE VersionInfo_rebuilt RENAME TO VersionInfo"));
}

// The indexes that keep the main window's counts, the correction file's look-ups, the deductee check's questions
// about added rows and the number of an added deductee from reading whole tables, each as the template holds it.
// A statement database made before one of them existed, or with an older form of it, gets it when it is loaded
// again; one already in this form is left alone.
struct CountIndex
{
    const char *table, *name, *definition; // %1 stands for the Form 26A mode letter, %2 for the added one
    std::initializer_list<const char *> columns;
};
const CountIndex kCountIndexes[] = {
    { "RTran", "RTran_Mode", "CREATE INDEX RTran_Mode ON RTran (Mode, SplSection)", { "Mode", "SplSection" } },
    { "RTran",
      "RTran_Added",
      "CREATE INDEX RTran_Added ON RTran (Period, DDSrNo) WHERE Mode = %2",
      { "Period", "DDSrNo", "Mode" } },
    { "Tran",
      "Tran_UpdModeF",
      "CREATE INDEX Tran_UpdModeF ON Tran (Period, DDSrNo, UpdMode) WHERE UpdMode = %1",
      { "Period", "DDSrNo", "UpdMode" } },
    { "Tran",
      "Tran_InvalidPan",
      "CREATE INDEX Tran_InvalidPan ON Tran (IsPanValid, PartyRef, DocNo) WHERE IsPanValid = 0",
      { "IsPanValid", "PartyRef", "DocNo" } },
    { "Tran", "Tran_DocNoNumber", "CREATE INDEX Tran_DocNoNumber ON Tran (CAST(DocNo AS INTEGER))", { "DocNo" } },
    { "Salary", "Salary_Mode", "CREATE INDEX Salary_Mode ON Salary (Mode)", { "Mode" } },
    { "Salary",
      "Salary_NewPan",
      "CREATE INDEX Salary_NewPan ON Salary (NewPAN) WHERE NewPAN IS NOT NULL",
      { "NewPAN" } },
};

void indexForCounts(Database &db)
{
    db.exec(QStringLiteral("DROP INDEX IF EXISTS Tran_UnknownPan")); // became Tran_InvalidPan
    Statement current = db.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"));
    for (const CountIndex &index : kCountIndexes) {
        const QString table = QString::fromLatin1(index.table);
        if (!db.tableExists(table))
            continue;
        bool complete = true;
        for (const char *column : index.columns)
            complete = complete && db.columnExists(table, QString::fromLatin1(column));
        if (!complete)
            continue;
        const QString name = QString::fromLatin1(index.name);
        const QString definition = QString::fromLatin1(index.definition)
                                       .replace(QLatin1String("%1"), modeSql(CorrectionMode::Reported26A))
                                       .replace(QLatin1String("%2"), modeSql(CorrectionMode::Added));
        current.bind(1, name);
        const bool same = current.next() && current.text(0) == definition;
        current.reset(); // no statement may be running while the index is dropped
        if (same)
            continue;
        db.exec(QStringLiteral("DROP INDEX IF EXISTS ") + name);
        db.exec(definition);
    }
}

// --- Salary ------------------------------------------------------------------------------------------------

const Column kSalaryCreated[] = {
    { "Salary", "LineNo", Whole },
    { "Salary", "RecType", Text },
    { "Salary", "BatchNo", Whole },
    { "Salary", "SalRecNo", Whole },
    { "Salary", "Mode", Text },
    { "Salary", "EmpPan", Text },
    { "Salary", "PanRefNo", Text },
    { "Salary", "EmpName", Text },
    { "Salary", "EmpCategory", Text },
    { "Salary", "EmpFromDate", When },
    { "Salary", "EmpToDate", When },
    { "Salary", "TolSalary", Amount },
    { "Salary", "EntnAllowance", Amount },
    { "Salary", "PTax16", Amount },
    { "Salary", "IncomeCharge", Amount },
    { "Salary", "IncomeFromSalary", Amount },
    { "Salary", "IncomeOther", Amount },
    { "Salary", "GrossTotIncome", Amount },
    { "Salary", "80C", Amount },
    { "Salary", "Other80C", Amount },
    { "Salary", "TotalVIA", Amount },
    { "Salary", "TotTaxIncome", Amount },
    { "Salary", "IncomeTax", Amount },
    { "Salary", "Surcharge", Amount },
    { "Salary", "EduCess", Amount },
    { "Salary", "IncomeTaxRel", Amount },
    { "Salary", "NetIncome", Amount },
    { "Salary", "TotAmtOfTax", Amount },
    { "Salary", "SortfallTax", Amount },
    { "Salary", "NewPAN", Text },
};

const Column kSalaryAlways[] = {
    { "Salary", "80CCF", Amount },
    { "Salary", "IsPanValid", YesNo },
    { "Salary", "PanChangedCounter", Whole },
    { "Salary", "taxableAmt", Amount },
    { "Salary", "reportedAmt", Amount },
    { "Salary", "TotAmtTaxDed", Amount },
    { "Salary", "RepAmtTaxDed", Amount },
    { "Salary", "TaxDedHigerRate", Text },
};

const Column kSalary2013[] = {
    { "Salary", "SuperAnnuationName", Text },           { "Salary", "SuperAnnuationContributionFrom", When },
    { "Salary", "SuperAnnuationContributionTo", When }, { "Salary", "PrincipalAndIntfrmSuperAnnuation", Amount },
    { "Salary", "SuperAnnuationAverageRate", Amount },  { "Salary", "SuperAnnuationAmtTaxDeducted", Amount },
};

const Column kSalary2016[] = {
    { "Salary", "LandLordPAN1", Text },  { "Salary", "LandLordPAN2", Text },  { "Salary", "LandLordPAN3", Text },
    { "Salary", "LandLordPAN4", Text },  { "Salary", "LandLordName1", Text }, { "Salary", "LandLordName2", Text },
    { "Salary", "LandLordName3", Text }, { "Salary", "LandLordName4", Text }, { "Salary", "LenderPAN1", Text },
    { "Salary", "LenderPAN2", Text },    { "Salary", "LenderPAN3", Text },    { "Salary", "LenderPAN4", Text },
    { "Salary", "LenderName1", Text },   { "Salary", "LenderName2", Text },   { "Salary", "LenderName3", Text },
    { "Salary", "LenderName4", Text },
};

const Column kSalary2018[] = {
    { "Salary", "GrossSalaryA", Amount },
    { "Salary", "ValueOfPerquisitesB", Amount },
    { "Salary", "ProfitsInLieuOfSalaryC", Amount },
    { "Salary", "StdDed", Amount },
    { "Salary", "TravelConcession", Amount },
    { "Salary", "Gratuity", Amount },
    { "Salary", "CommutedValuePension", Amount },
    { "Salary", "LeaveEncashment", Amount },
    { "Salary", "HRA", Amount },
    { "Salary", "AmtOtherExemption", Amount },
    { "Salary", "80CCC", Amount },
    { "Salary", "80CCD1", Amount },
    { "Salary", "80CCD1B", Amount },
    { "Salary", "80CCD2", Amount },
    { "Salary", "80D", Amount },
    { "Salary", "80E", Amount },
    { "Salary", "80G", Amount },
    { "Salary", "80TTA", Amount },
    { "Salary", "TotAmtOfExemption", Amount },
    { "Salary", "OtherIncome", Amount },
    { "Salary", "Rebate87", Amount },
    { "Salary", "Other_Gross", Amount },
    { "Salary", "Other_Qualifying", Amount },
    { "Salary", "80C_Gross", Amount },
    { "Salary", "80CCC_Gross", Amount },
    { "Salary", "80CCD1_Gross", Amount },
    { "Salary", "80CCD1B_Gross", Amount },
    { "Salary", "80CCD2_Gross", Amount },
    { "Salary", "80D_Gross", Amount },
    { "Salary", "80E_Gross", Amount },
    { "Salary", "80G_Gross", Amount },
    { "Salary", "80G_Qualifying", Amount },
    { "Salary", "80TTA_Gross", Amount },
    { "Salary", "80TTA_Qualifying", Amount },
};

const Column kSalary2023[] = { { "Salary", "OtherSplAllowance", Amount } };
const Column kRevised115BAC[] = { { "RTran", "Is115BAC", Text } };

// --- Reference tables --------------------------------------------------------------------------------------

// Definitions as in the template (resources/schema), for copies into a database that lacks the table.
struct ReferenceTable
{
    const char *name;
    const char *definition;
    const char *columns;
};
const ReferenceTable kRemittNature { "RemittNature", "(Code TEXT, Nature TEXT)", "Code, Nature" };
const ReferenceTable kRemittNatureNew { "RemittNatureNew", "(Code TEXT NOT NULL UNIQUE, Nature TEXT)", "Code, Nature" };
const ReferenceTable kRemittCountry { "RemittCountry", "(Code TEXT NOT NULL UNIQUE, Country TEXT)", "Code, Country" };

const QString kTemplateAlias = QStringLiteral("template_db");

void copyRows(Database &db, const ReferenceTable &t)
{
    db.exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM %3.%1")
                .arg(QString::fromLatin1(t.name), QString::fromLatin1(t.columns), kTemplateAlias));
}

void copyTable(Database &db, const ReferenceTable &t)
{
    db.exec(
        QStringLiteral("CREATE TABLE main.%1 %2").arg(QString::fromLatin1(t.name), QString::fromLatin1(t.definition)));
    copyRows(db, t);
}

// The codes every statement database gains, with the wording the program gives them.
struct RemittanceCode
{
    const char *code;
    const char *nature;
};
const RemittanceCode kAddedRemittanceCodes[] = {
    { "066", "Long Term Capital Gain u/s 115E in case of Non Resident Indian Citizen" },
    { "067", "Long Term Capital Gain u/s 112(1)(c)(iii)" },
    { "068", "Long Term Capital Gain u/s 112" },
    { "069", "Long Term Capital Gain u/s 112A" },
    { "070", "SHORT TERM CAPITAL GAINS U/S 111A" },
};

bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && name != QLatin1String(".") && name != QLatin1String("..");
}

// The partly built statement databases of this instance carry this mark in their name; one that a killed
// instance left behind is removed at the next start.
const QString kBuildingMark = QStringLiteral(".building-");

void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : { "", "-journal", "-wal", "-shm" })
        QFile::remove(path + QLatin1String(suffix));
}

// Re-keys the database at `path` from `oldKey` to `newKey`: the engine exports it whole into a new file
// keyed with `newKey` beside it, which reaches the disk before it takes the database's name in one rename.
// Until then the database is untouched; a failure removes the copy.
void rekeyFile(const QString &path, const QString &oldKey, const QString &newKey)
{
    Database old;
    old.open(path, oldKey);
    QString copyPath;
    {
        QTemporaryFile copy(path + kBuildingMark + QStringLiteral("XXXXXX")); // created 0600, empty
        copy.setAutoRemove(false);
        if (!copy.open())
            throw Error(SQLITE_PERM, QStringLiteral("Cannot create a file beside %1").arg(path));
        copyPath = copy.fileName();
    }
    struct RemoveCopy
    {
        QString path;
        ~RemoveCopy()
        {
            if (!path.isEmpty())
                removeDatabaseFiles(path);
        }
    } removeCopy { copyPath };
    const QString alias = QStringLiteral("rekeyed");
    old.attach(copyPath, alias, newKey);
    try {
        old.exec(QStringLiteral("SELECT sqlcipher_export('rekeyed')"));
    } catch (const Error &e) {
        // The export reports the copy's write failure as a plain error: it is the disk's.
        throw Error((e.code() & 0xff) == SQLITE_ERROR ? SQLITE_IOERR : e.code(), e.message());
    }
    const qint64 version = old.scalar(QStringLiteral("PRAGMA main.user_version")).toLongLong();
    old.exec(QStringLiteral("PRAGMA rekeyed.user_version = %1").arg(version));
    old.detach(alias);
    old.close();
    QFile written(copyPath);
    if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0)
        throw Error(SQLITE_IOERR, QStringLiteral("Cannot write %1").arg(copyPath));
    written.close();
    if (std::rename(QFile::encodeName(copyPath).constData(), QFile::encodeName(path).constData()) != 0)
        throw Error(errno == EACCES || errno == EPERM || errno == EROFS ? SQLITE_PERM : SQLITE_IOERR,
                    QStringLiteral("Cannot replace %1").arg(path));
    removeCopy.path.clear();
}

// Copies the template to `target` through a temporary file, replacing what was there.
bool copyTemplate(const QString &templatePath, const QString &target)
{
    const QString temporary = copyTemplateForBuild(templatePath, target);
    return !temporary.isEmpty() && putBuiltDatabaseInPlace(temporary, target);
}

DatabaseStep reopenExisting(const QString &fileName, Database *reopened)
{
    ui::msgBox(QStringLiteral("Corrections already made for this FVU File"), ui::OkOnly, ui::Exclamation);
    Database db;
    if (!OpenStatementDatabase(db, fileName))
        return DatabaseStep::Stopped;
    // Corrections are written into the reopened database: one that cannot be written is not taken on.
    try {
        db.checkWritable();
    } catch (...) {
        if (!ShowCurrentStorageFailure(false, platform::ProgramFolder::file(fileName)))
            ShowError();
        return DatabaseStep::Stopped;
    }
    const QString templatePath = platform::ProgramFolder::file(templateFileName());
    try {
        CreateRangeDD(db);
        EnsureRemittanceTables(db, templatePath);
        InsertRemittanceCodes(db);
    } catch (const Error &e) {
        // A damaged statement database is not taken on for corrections; any other failure of the refresh
        // leaves the statement database usable as it was. The statement database took a write already: a
        // failure of rights is the template's.
        if (platform::db::isDamaged(e.code())) {
            ui::msgBox(e.message(), ui::OkOnly, ui::Critical);
            return DatabaseStep::Stopped;
        }
        if (!ShowCurrentStorageFailure(false, templatePath))
            ShowError();
    } catch (...) {
        ShowError();
    }
    if (reopened)
        *reopened = std::move(db);
    return DatabaseStep::Reopened;
}

DatabaseStep createFromTemplate(const QString &fileName)
{
    const QString templatePath = platform::ProgramFolder::file(templateFileName());
    if (!QFileInfo::exists(templatePath)) {
        ui::msgBox(QStringLiteral("System file is missing"), ui::OkOnly, ui::Critical);
        return DatabaseStep::Stopped;
    }
    const QString target = platform::ProgramFolder::file(fileName);
    gDb.close();
    if (!copyTemplate(templatePath, target))
        return DatabaseStep::Stopped;
    try {
        gDb.open(target, platform::ProgramFolder::databasePassword());
        prepareNewDatabase(gDb, gFinYearCode, gFormNo, gQuarter, gParamYear);
    } catch (...) {
        if (!ShowCurrentStorageFailure(true))
            ShowError();
        gDb.close();
        QFile::remove(target);
        return DatabaseStep::Stopped;
    }
    return DatabaseStep::Created;
}

} // namespace

void openKeyed(Database &db, const QString &path)
{
    const QString key = platform::ProgramFolder::databasePassword();
    try {
        db.open(path, key);
        return;
    } catch (const Error &e) {
        if ((e.code() & 0xff) != SQLITE_NOTADB)
            throw;
        for (const QString &earlier : platform::ProgramFolder::earlierDatabasePasswords()) {
            try {
                rekeyFile(path, earlier, key);
            } catch (const Error &again) {
                if ((again.code() & 0xff) == SQLITE_NOTADB)
                    continue;
                throw;
            }
            db.open(path, key);
            return;
        }
        // Not keyed with an earlier password either: the first failure says what is wrong.
        throw;
    }
}

void keyTemplate(const QString &templatePath)
{
    using Installed = platform::ProgramFolder::InstalledState;
    const QString key = platform::ProgramFolder::databasePassword();
    const Installed installed = platform::ProgramFolder::installedState(templatePath);
    if (key == platform::ProgramFolder::shippedDatabasePassword() && installed == Installed::AsBundled)
        return;
    // The template checked last, by its name, size, time and the password it was checked for.
    static QString checked;
    const auto stamp = [&] {
        const QFileInfo info(templatePath);
        return info.absoluteFilePath() + u'\n' + QString::number(info.size()) + u'\n'
            + QString::number(info.lastModified().toMSecsSinceEpoch()) + u'\n' + key;
    };
    if (checked == stamp())
        return;
    Database db;
    try {
        openKeyed(db, templatePath);
    } catch (const Error &e) {
        // The template as installed and re-keyed with a password of the user's own that is no longer set holds
        // nothing of the user's: the bundled one takes its place, to be keyed with the password in force.
        if ((e.code() & 0xff) != SQLITE_NOTADB || installed != Installed::Changed
            || !platform::ProgramFolder::reinstall(templatePath))
            throw;
        openKeyed(db, templatePath);
    }
    db.close();
    // A template as installed stays so once re-keyed: the next start keeps it rather than copying in the bundled
    // one again, for this to re-key once more.
    if (installed != Installed::Other)
        platform::ProgramFolder::rememberAsInstalled(templatePath);
    checked = stamp();
}

void keyUnkeyedDatabase(const QString &path)
{
    rekeyFile(path, QString(), platform::ProgramFolder::databasePassword());
}

void addOwnTextColumns(Database &db, std::span<const OwnColumn> columns)
{
    StepTransaction step(db);
    for (const OwnColumn &c : columns) {
        if (!db.columnExists(QLatin1String(c.table), QLatin1String(c.column)))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT")
                        .arg(QLatin1String(c.table), QLatin1String(c.column)));
    }
    step.commit();
}

bool OpenStatementDatabase(Database &db, const QString &fileName)
{
    try {
        openKeyed(db, platform::ProgramFolder::file(fileName));
        return true;
    } catch (const Error &e) {
        // The file itself may be what cannot be opened or replaced (another account's, immutable): it is named
        // with what to do. Else a full disk or a folder without rights (also met while re-keying) is told as such;
        // a file that is missing or is no statement database of this password is named by the error itself.
        StorageFailure failure = storageFailureOf(e);
        if (failure == StorageFailure::Rights && ShowFileRightsFailure(platform::ProgramFolder::file(fileName)))
            return false;
        if ((e.code() & 0xff) == SQLITE_CANTOPEN)
            failure = StorageFailure::None;
        if (ShowStorageFailure(failure))
            return false;
        // The engine cannot tell a key of another password from a damaged first page or a file that is no
        // database; a user who removed or changed the password line meets the first, and can undo it.
        if ((e.code() & 0xff) == SQLITE_NOTADB)
            ui::msgBox(QStringLiteral("The statement database %1 does not open with the database password in force. "
                                      "It was keyed with another password: set that password back in amendara.conf, "
                                      "on the line password= under [database], and it opens again. Or its first "
                                      "page is damaged, or it is no database at all: the database engine cannot "
                                      "tell these apart from another password.")
                           .arg(QDir::toNativeSeparators(platform::ProgramFolder::file(fileName))),
                       ui::OkOnly, ui::Critical);
        else
            ui::msgBox(e.message(), ui::OkOnly, ui::Critical);
        return false;
    }
}

QString copyTemplateForBuild(const QString &templatePath, const QString &target)
{
    try {
        keyTemplate(templatePath);
    } catch (...) {
        if (!ShowCurrentStorageFailure(true, templatePath))
            ShowError();
        return QString();
    }
    QFile source(templatePath);
    if (!source.open(QIODevice::ReadOnly)) {
        if (!ShowFileRightsFailure(templatePath, FileUse::Read))
            ShowStorageFailure(StorageFailure::Template);
        return QString();
    }
    // A name no other build shares; created 0600.
    QTemporaryFile copy(target + kBuildingMark + QStringLiteral("XXXXXX"));
    copy.setAutoRemove(false);
    if (!copy.open()) {
        ShowStorageFailure(storageFailureOf(QFileDevice::OpenError));
        return QString();
    }
    const QString path = copy.fileName();
    QFileDevice::FileError error = QFileDevice::NoError;
    QByteArray chunk;
    while (error == QFileDevice::NoError && !(chunk = source.read(1 << 20)).isEmpty()) {
        if (copy.write(chunk) != chunk.size())
            error = QFileDevice::WriteError;
    }
    if (source.error() != QFileDevice::NoError) {
        copy.remove();
        ShowStorageFailure(StorageFailure::Template);
        return QString();
    }
    if (error == QFileDevice::NoError && !copy.flush())
        error = QFileDevice::WriteError;
    copy.close();
    if (error != QFileDevice::NoError || copy.error() != QFileDevice::NoError) {
        QFile::remove(path);
        ShowStorageFailure(StorageFailure::Disk);
        return QString();
    }
    return path;
}

bool putBuiltDatabaseInPlace(const QString &building, const QString &target)
{
    if (std::rename(QFile::encodeName(building).constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    const bool rights = errno == EACCES || errno == EPERM || errno == EROFS;
    removeDatabaseFiles(building);
    // The statement database standing under the name may be what cannot be replaced (immutable).
    ShowFileFailure(rights ? StorageFailure::Rights : StorageFailure::Disk, target, FileUse::Replace);
    return false;
}

namespace {

bool isAbandonedBuildName(const QString &name)
{
    // The databases the program builds or re-keys under a temporary name: a statement database (a TAN the loader
    // accepts, a form and a quarter, of the current naming scheme or the older one without the year), the
    // template, and the wizard's template and working database; the six characters are the temporary name's own;
    // the engine's files of such a copy go with it. Any other name is the user's, whatever it holds.
    static const QRegularExpression pattern(QStringLiteral("^(?:") + loader::statementNameStartPattern()
                                            + QStringLiteral("(?:-[0-9]{4})?(?:-C)?\\.data|base\\.sys|Form1?\\.sys)")
                                            + QRegularExpression::escape(kBuildingMark)
                                            + QStringLiteral("[A-Za-z0-9]{6}(?:-journal|-wal|-shm)?$"));
    return pattern.match(name).hasMatch();
}

} // namespace

void removeAbandonedBuilds(const QString &folder)
{
    const QStringList names = QDir(folder).entryList({ QStringLiteral("*") + kBuildingMark + QStringLiteral("*") },
                                                     QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        if (isAbandonedBuildName(name))
            QFile::remove(QDir(folder).filePath(name));
    }
}

QString twinDataFileName(const QString &dataFileName)
{
    if (dataFileName.endsWith(QLatin1String("-C.data")))
        return dataFileName.left(dataFileName.size() - 7) + QStringLiteral(".data");
    return dataFileName.left(dataFileName.size() - 5) + QStringLiteral("-C.data");
}

DatabaseStep PrepareStatementDatabase(bool resetting, Database *reopened)
{
    const QString fileName = gDataFileName;
    if (!isPlainFileName(fileName)) {
        ShowError(AppError::invalidArgument());
        return DatabaseStep::Stopped;
    }
    if (!resetting) {
        if (QFileInfo::exists(platform::ProgramFolder::file(fileName))
            && QFileInfo::exists(platform::ProgramFolder::file(twinDataFileName(fileName))))
            ui::msgBox(QStringLiteral("For this statement both original FVU & consolidated FVU files are present. "
                                      "Please be careful in file selection."),
                       ui::OkOnly, ui::Exclamation);
        if (QFileInfo::exists(platform::ProgramFolder::file(fileName)))
            return reopenExisting(fileName, reopened);
    }
    return createFromTemplate(fileName);
}

void CreateRangeDD(Database &db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS RangeDD (SrlNo INTEGER, frmLng INTEGER, toLng INTEGER)"));
}

void EnsureRemittanceTables(Database &db, const QString &templatePath)
{
    if (!QFileInfo::exists(templatePath))
        return;
    keyTemplate(templatePath);
    db.attach(templatePath, kTemplateAlias, platform::ProgramFolder::databasePassword());
    try {
        Transaction tx(db);
        const QString nature = QString::fromLatin1(kRemittNature.name);
        const QString natureNew = QString::fromLatin1(kRemittNatureNew.name);
        if (!db.tableExists(nature)) {
            copyTable(db, kRemittNature);
            // RemittCountry comes only with RemittNature, as it always has.
            if (!db.tableExists(QString::fromLatin1(kRemittCountry.name)))
                copyTable(db, kRemittCountry);
        }
        if (!db.tableExists(natureNew)) {
            copyTable(db, kRemittNatureNew);
        } else {
            const qint64 rows = db.scalar(QStringLiteral("SELECT count(*) FROM RemittNatureNew")).toLongLong();
            if (rows != 0 && rows != 8) {
                db.exec(QStringLiteral("DELETE FROM RemittNatureNew"));
                copyRows(db, kRemittNatureNew);
            }
        }
        tx.commit();
    } catch (...) {
        db.detach(kTemplateAlias);
        throw;
    }
    db.detach(kTemplateAlias);
}

void InsertRemittanceCodes(Database &db)
{
    if (!db.tableExists(QStringLiteral("RemittNatureNew")))
        return;
    StepTransaction tx(db);
    Statement insert = db.prepare(QStringLiteral("INSERT INTO RemittNatureNew (Code, Nature) SELECT ?1, ?2 "
                                                 "WHERE NOT EXISTS (SELECT 1 FROM RemittNatureNew WHERE Code = ?1)"));
    for (const RemittanceCode &c : kAddedRemittanceCodes)
        insert.run(QString::fromLatin1(c.code), QString::fromLatin1(c.nature));
    tx.commit();
}

void applyUpgradeList(Database &db, UpgradeList list, const QString &finYearCode, const QString &formNo,
                      const QString &quarter)
{
    const StatementKind kind = StatementKind::fromCodes(formNo, finYearCode, quarter);
    const int year = kind.year;
    const int q = kind.quarter;
    StepTransaction tx(db);
    switch (list) {
    case UpgradeList::NewDatabase:
        if (year >= 2013) {
            ensureTextCertNo(db);
            addColumns(db, kRemittance27Q);
        }
        addColumns(db, kDeducteeContacts);
        addColumns(db, kIs115BAC);
        addColumns(db, kGstn);
        addColumns(db, kNonResidentTcs);
        if ((formNo == QLatin1String("26Q") || formNo == QLatin1String("27Q")) && year >= 2019 && q >= 1)
            addColumns(db, kOneCrore);
        if (formNo == QLatin1String("27EQ") && q >= 1)
            addColumns(db, kLiability27EQ);
        if (formNo == QLatin1String("24Q") && year >= 2020 && q >= 1)
            addColumns(db, kNewTaxRegime);
        addColumns(db, kChallanBalanceAndPanState);
        indexForCounts(db);
        break;
    case UpgradeList::Load:
        addColumns(db, kTVoucher);
        addColumns(db, kAllocationAndMatching);
        addColumns(db, kVersionInfo);
        addColumns(db, kAlternateContacts);
        addColumns(db, kFeesAndMinorHead);
        if (year >= 2013) {
            addColumns(db, kRevisedCertificateAndSection);
            addColumns(db, kRemittance27Q);
        }
        addColumns(db, kCertificateSectionAnd115BAC);
        rebuildVersionInfo(db);
        addColumns(db, kDeducteeContacts);
        addColumns(db, kGstn);
        addColumns(db, kNonResidentTcs);
        if (formNo == QLatin1String("24Q") && year >= 2020 && q >= 1)
            addColumns(db, kNewTaxRegime);
        indexForCounts(db);
        keepSubmittedTran(db);
        break;
    case UpgradeList::Reset:
        addColumns(db, kTVoucher);
        addColumns(db, kAlternateContacts);
        addColumns(db, kFeesAndMinorHead);
        if (year >= 2013) {
            addColumns(db, kRevisedCertificateAndSection);
            addColumns(db, kRemittance27Q);
        }
        addColumns(db, kDeducteeContacts);
        addColumns(db, kNonResidentTcs);
        addColumns(db, kIs115BAC);
        break;
    }
    tx.commit();
}

bool UpgradeSchema(UpgradeList list)
{
    try {
        applyUpgradeList(gDb, list, gFinYearCode, gFormNo, gQuarter);
        return true;
    } catch (...) {
        ShowError();
        return false;
    }
}

void prepareNewDatabase(Database &db, const QString &finYearCode, const QString &formNo, const QString &quarter,
                        QString &paramYear)
{
    Transaction tx(db);
    CreateRangeDD(db);
    InsertRemittanceCodes(db);
    createSalaryTable(db, finYearCode, paramYear);
    applyUpgradeList(db, UpgradeList::NewDatabase, finYearCode, formNo, quarter);
    tx.commit();
}

void createSalaryTable(Database &db, const QString &finYearCode, QString &paramYear)
{
    const int year = StatementKind::fromCodes(QString(), finYearCode, QString()).year;
    StepTransaction tx(db);
    if (!db.tableExists(QStringLiteral("Salary"))) {
        QStringList columns;
        for (const Column &c : kSalaryCreated)
            columns << quoted(QString::fromLatin1(c.name)) + QLatin1Char(' ') + QString::fromLatin1(c.type);
        db.exec(QStringLiteral("CREATE TABLE Salary (%1)").arg(columns.join(QStringLiteral(", "))));
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Salary_SalRecNo ON Salary (SalRecNo)"));
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Salary_LineNo ON Salary (LineNo)"));
    }
    addColumns(db, kSalaryAlways);
    if (year >= 2013)
        addColumns(db, kSalary2013);
    if (year >= 2016)
        addColumns(db, kSalary2016);
    if (year >= 2018)
        addColumns(db, kSalary2018);

    if (db.tableExists(QStringLiteral("Parameter"))
        && db.columnExists(QStringLiteral("Parameter"), QStringLiteral("Year"))) {
        Statement st = db.prepare(QStringLiteral("SELECT Year FROM Parameter LIMIT 1"));
        if (st.next() && !st.isNull(0))
            paramYear = st.text(0);
    }
    // Compared as text: every year from 2023 on passes ("2023-2024" and "2023" alike), every earlier one fails.
    if (paramYear >= QLatin1String("2023-2024") || paramYear >= QLatin1String("2023"))
        addColumns(db, kRevised115BAC);
    if (year >= 2023)
        addColumns(db, kSalary2023);
    tx.commit();
}

bool CreateSalaryTable()
{
    try {
        createSalaryTable(gDb, gFinYearCode, gParamYear);
        return true;
    } catch (...) {
        ShowError();
        return false;
    }
}

void stampCorrectionsMade(Database &db, const QDateTime &when)
{
    StepTransaction tx(db);
    if (db.scalar(QStringLiteral("SELECT 1 FROM VersionInfo LIMIT 1")).isNull())
        db.prepare(QStringLiteral("INSERT INTO VersionInfo (CorrectionsMadeDate) VALUES (?)")).run(when);
    else
        db.prepare(QStringLiteral("UPDATE VersionInfo SET CorrectionsMadeDate = ?")).run(when);
    tx.commit();
}

void CloseStatementDatabase()
{
    if (!gDb.isOpen())
        return;
    try {
        stampCorrectionsMade(gDb, platform::clock::now());
    } catch (...) {
        ShowError();
    }
    gDb.close();
}

} // namespace amendara
