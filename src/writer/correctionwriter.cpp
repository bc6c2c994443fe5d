/*
 * Decides which batches a correction file needs, picks the deductor row in force, and writes the
 * file header and the batch headers around the detail records. The plan from planBatches and the
 * row from readDeductorRow are made first; the writer is built with that row, and write() then
 * follows the plan in order. m_lineNo and m_batchNo are shared by the record methods, and a header
 * prints them as they stand, so they must be raised before it is written. Finished lines leave
 * through putLine.
 */
#include "writer/correctionwriter.h"

#include "main/appversion.h"
#include "writer/batchsql.h"
#include "writer/recordformat.h"
#include "writer/rowreader.h"

namespace amendara::writer {

using platform::db::Database;
using platform::db::Statement;

// The switch has no default, so a compiler can warn when a new batch type lacks a name. The text
// goes into field 6 of the batch header.
QString batchTypeName(BatchType type)
{
    switch (type) {
    case BatchType::Y:
        return QStringLiteral("Y");
    case BatchType::C1:
        return QStringLiteral("C1");
    case BatchType::C5:
        return QStringLiteral("C5");
    case BatchType::C2:
        return QStringLiteral("C2");
    case BatchType::C3:
        return QStringLiteral("C3");
    case BatchType::C4:
        return QStringLiteral("C4");
    case BatchType::C9:
        return QStringLiteral("C9");
    }
    return QString();
}

// The version parts are joined without separators: 2, 5 and 1 give the ending "251".
QString preparingUtility()
{
    return QStringLiteral("Zentiq-Amendara") + QString::number(kVersionMajor) + QString::number(kVersionMinor)
        + QString::number(kVersionRevision);
}

namespace {
// Steps the query once, so the engine need not produce more than the first match.
bool hasRow(Database &db, const QString &sql)
{
    Statement st = db.prepare(sql);
    return st.next();
}
} // namespace

// Batches are appended in the order in which they will be written, so moving a test also moves its
// batch in the file.
BatchPlan planBatches(Database &db, const StatementContext &ctx)
{
    BatchPlan plan;
    if (ctx.cancelStatement) {
        plan.batches = { BatchType::Y };
        return plan;
    }
    // The Salary table may be absent. Each salary query is guarded by this flag, since preparing a
    // query on a missing table would fail.
    const bool salary = db.tableExists(QStringLiteral("Salary"));

    // C1 only when nothing else touches the submitted challans or their deductees: the deductor block then
    // travels alone (with C2 or C3 it rides in their batch headers instead).
    const bool deductorCorrected = hasRow(db, QStringLiteral("SELECT 1 FROM RParameter"));
    // Added challans and their deductees do not count here. A corrected deductor with nothing but
    // added challans therefore gives C1 followed by C9, because the C9 header carries no deductor
    // block.
    const bool otherChallanCorrections
        = hasRow(db, QStringLiteral("SELECT 1 FROM RChallan WHERE zEzaMode <> %1").arg(modeSql(CorrectionMode::Added)))
        || hasRow(db,
                  QStringLiteral("SELECT 1 FROM RTran WHERE ") + sql::serialOf(QStringLiteral("Period"))
                      + QStringLiteral(" NOT IN (") + sql::addedChallanSerials() + QLatin1Char(')'));
    if (deductorCorrected && !otherChallanCorrections)
        plan.batches << BatchType::C1;

    // Both kinds of PAN update share one C5 entry, so the batch count rises by one even when both
    // are present. The two flags tell write() which parts to produce.
    plan.c5ChallanPart
        = hasRow(db, QStringLiteral("SELECT 1 FROM Challan WHERE ") + sql::challanCondition(BatchType::C5));
    plan.c5SalaryPart
        = salary && hasRow(db, QStringLiteral("SELECT 1 FROM Salary WHERE NewPAN IS NOT NULL AND Mode IS NULL"));
    if (plan.c5ChallanPart || plan.c5SalaryPart)
        plan.batches << BatchType::C5;
    // A modified challan that also has deductee corrections is left out here, so that it is not
    // written in C2 as well as in C3.
    if (hasRow(db,
               QStringLiteral("SELECT 1 FROM RChallan WHERE zEzaMode = %1 AND ").arg(modeSql(CorrectionMode::Modified))
                   + sql::serialOf(QStringLiteral("Period")) + QStringLiteral(" NOT IN (")
                   + sql::correctedDeducteeSerials() + QLatin1Char(')')))
        plan.batches << BatchType::C2;
    if (hasRow(db, QStringLiteral("SELECT 1 FROM Challan WHERE ") + sql::challanCondition(BatchType::C3)))
        plan.batches << BatchType::C3;
    if (salary && hasRow(db, QStringLiteral("SELECT 1 FROM Salary WHERE ") + sql::salaryAddedOrDeleted()))
        plan.batches << BatchType::C4;
    if (hasRow(db, QStringLiteral("SELECT 1 FROM RChallan WHERE ") + sql::challanCondition(BatchType::C9)))
        plan.batches << BatchType::C9;
    return plan;
}

// Keys are stored in lower case, so callers may spell a column in any case. A missing column gives
// a null text, which writeBatchHeader tells apart from an empty one in the older layout.
QString DeductorRow::value(const char *column) const
{
    return values.value(QString::fromLatin1(column).toLower());
}

// Only the first row of the table is read. If RParameter has no row, nothing has been stored yet
// and Parameter fills the values; if that is empty too, every value() is empty and corrected stays
// false.
DeductorRow readDeductorRow(Database &db, bool cancellation)
{
    DeductorRow row;
    auto read = [&](const QString &table) {
        Statement st = db.prepare(QStringLiteral("SELECT * FROM ") + table);
        if (!st.next())
            return false;
        for (int i = 0; i < st.columnCount(); ++i) {
            const QString name = st.columnName(i).toLower();
            if (!row.values.contains(name))
                row.values.insert(name, valueText(st, i));
        }
        return true;
    };
    // A cancellation is written from the deductor as submitted.
    if (!cancellation && read(QStringLiteral("RParameter"))) {
        row.corrected = true;
        return row;
    }
    read(QStringLiteral("Parameter"));
    return row;
}

// The settings and the deductor row are copied, so later changes to the caller's objects have no
// effect. The database is held by reference and must outlive the writer.
CorrectionWriter::CorrectionWriter(Database &db, const StatementContext &ctx, const DeductorRow &deductor,
                                   LineSink sink)
    : m_db(db)
    , m_ctx(ctx)
    , m_deductor(deductor)
    , m_sink(std::move(sink))
    , m_year(ctx.year())
    , m_quarter(ctx.quarterNumber())
    , m_older(ctx.olderLayout())
    , m_deductorStatus(deductor.value("Status"))
{
}

CorrectionWriter::~CorrectionWriter() = default;

void CorrectionWriter::putLine(QStringView line)
{
    m_sink(line);
}

// The answer is looked up once and kept, so a Salary table created after the first call is not
// noticed by this writer.
bool CorrectionWriter::salaryTableExists()
{
    if (m_salaryTable < 0)
        m_salaryTable = m_db.tableExists(QStringLiteral("Salary")) ? 1 : 0;
    return m_salaryTable == 1;
}

void CorrectionWriter::write(const BatchPlan &plan)
{
    m_lineNo = 1;
    m_batchNo = 0;
    writeFileHeader(plan.count());
    for (BatchType type : plan.batches) {
        switch (type) {
        case BatchType::Y:
        case BatchType::C1:
            ++m_batchNo;
            ++m_lineNo;
            writeBatchHeader(type, 0, false);
            break;
        // With both parts present, the salary updates follow the challan part under the same batch
        // header. With the salary part alone, the header is written here and shows 0 challans.
        case BatchType::C5:
            if (plan.c5ChallanPart)
                writeChallanBatch(BatchType::C5);
            if (plan.c5SalaryPart) {
                if (!plan.c5ChallanPart) {
                    ++m_batchNo;
                    ++m_lineNo;
                    writeBatchHeader(BatchType::C5, 0, true);
                }
                writeSalaryPanUpdates();
            }
            break;
        // The counters are not raised here for challan batches, unlike for the batches whose
        // header is written directly in this switch.
        case BatchType::C2:
        case BatchType::C3:
        case BatchType::C9:
            writeChallanBatch(type);
            break;
        case BatchType::C4:
            ++m_batchNo;
            ++m_lineNo;
            writeBatchHeader(BatchType::C4, 0, false);
            writeSalaryDetails();
            break;
        }
    }
}

void CorrectionWriter::writeFileHeader(int batchCount)
{
    // The default covers 26Q and 27Q; only 24Q and 27EQ have a file type of their own.
    QString fileType = QStringLiteral("NS1");
    if (m_ctx.formNo == QLatin1String("24Q"))
        fileType = QStringLiteral("SL1");
    else if (m_ctx.formNo == QLatin1String("27EQ"))
        fileType = QStringLiteral("TC1");

    RecordBuilder r;
    r.start(m_lineNo, QStringLiteral("FH"));
    r.add(fileType).add("C").date(m_ctx.fileCreationDate).add("1").add("D");
    r.add(platform::vbTrim(m_deductor.value("Tan")).toUpper());
    r.add(batchCount);
    r.add(preparingUtility());
    r.carets(7);
    r.opened(m_ctx.fhField15);
    putLine(r.text());
}

// Needs m_lineNo and m_batchNo already raised and, for C2, C3 and C9, m_batchChallanTotal already
// set. Values outside the deductor block are added as empty texts, so that every field keeps its
// position.
void CorrectionWriter::writeBatchHeader(BatchType type, int challanCount, bool c5SalaryPart)
{
    const DeductorRow &d = m_deductor;
    const bool challanBatch
        = type == BatchType::C2 || type == BatchType::C3 || type == BatchType::C5 || type == BatchType::C9;
    // The deductor block: always in C1, in C2 and C3 when the deductor was corrected, never elsewhere.
    const bool block = type == BatchType::C1 || ((type == BatchType::C2 || type == BatchType::C3) && d.corrected);
    const QString status = d.value("Status");
    // An empty category is found in the letters, so it counts as a government one; in the older layout a
    // category that holds no value at all (Null) does not.
    const bool government = QStringLiteral("ASDEGHLN").contains(status) && !(m_older && status.isNull());
    const bool from2013 = m_year >= 2013;
    auto blockValue = [&](const QString &value) { return block ? value : QString(); };
    auto trimmed = [&](const char *column) { return blockValue(platform::vbTrim(d.value(column))); };
    // Government fields need both the deductor block and a government category. A corrected
    // deductor of category "O" therefore gets them empty even if the row still holds such values.
    auto governmentValue
        = [&](const char *column) { return block && government ? platform::vbTrim(d.value(column)) : QString(); };
    auto from2013Value = [&](const char *column) { return from2013 ? trimmed(column) : QString(); };
    const QString tan = platform::vbTrim(d.value("Tan")).toUpper();
    const bool is24Q = m_ctx.formNo == QLatin1String("24Q");

    RecordBuilder r;
    r.start(m_lineNo, QStringLiteral("BH"));
    r.add(m_batchNo);
    r.add(challanBatch ? (c5SalaryPart ? QStringLiteral("0") : QString::number(challanCount)) : QString()); // 4
    r.add(m_ctx.formNo).add(batchTypeName(type)); // 5, 6
    // Uses the same test as the deductor block, so in C2 and C3 a "1" here goes with a filled
    // block and a "0" with an empty one.
    r.add(type == BatchType::C2 || type == BatchType::C3 ? QString(d.corrected ? "1" : "0") : QString()); // 7
    // Where there is no previous number, the current one is written twice.
    r.add(m_ctx.prnNo).add(m_ctx.prevPrnNo.isEmpty() ? m_ctx.prnNo : m_ctx.prevPrnNo); // 8, 9
    r.carets(2); // 10, 11
    r.add(tan).add(type == BatchType::C5 ? QString() : tan); // 12, 13
    r.carets(1); // 14
    r.add(blockValue(platform::vbTrim(d.value("pan")).toUpper())); // 15
    r.add(m_ctx.assessYearCode).add(m_ctx.finYearCode).add(m_ctx.quarter); // 16-18
    // The name, like the state, category, TAN registration number and GSTN below, is written in
    // every batch type, whether or not the block is filled.
    r.add(d.value("coname")); // 19
    r.add(trimmed("branch")); // 20
    for (const char *column : { "add1", "add2", "add3", "add4", "add5" }) // 21-25
        r.add(trimmed(column));
    r.add(formatStateCode(d.value("state"))); // 26
    r.add(blockValue(formatPin(d.value("pin")))); // 27
    r.add(trimmed("Coemailid")); // 28
    r.add(blockValue(removeBlanks(d.value("Costdcode")))).add(blockValue(removeBlanks(d.value("Cotelno")))); // 29, 30
    r.add(blockValue(QStringLiteral("N"))); // 31
    r.add(status); // 32
    r.add(blockValue(cleanPersonName(platform::vbTrim(d.value("person")).toUpper()))); // 33
    r.add(trimmed("desig")); // 34
    for (const char *column : { "padd1", "padd2", "padd3", "padd4", "padd5" }) // 35-39
        r.add(trimmed(column));
    r.add(blockValue(formatStateCode(d.value("pstate")))); // 40
    for (const char *column : { "ppin", "pemailid", "PMobileNo", "pstdcode", "ptelno" }) // 41-45
        r.add(trimmed(column));
    r.add(blockValue(QStringLiteral("N"))); // 46
    r.add(type == BatchType::C2 || type == BatchType::C3 || type == BatchType::C9 ? formatAmount(m_batchChallanTotal)
                                                                                  : QString()); // 47
    r.carets(1); // 48

    QString salaryCount; // 49
    QString grossTotal; // 50
    // Both queries use the condition by which planBatches chose C4, so the header describes the
    // rows that called for the batch. The count is for 24Q only, the income total for any form.
    if (type == BatchType::C4 && salaryTableExists()) {
        if (is24Q)
            salaryCount = QString::number(
                m_db.scalar(QStringLiteral("SELECT count(LineNo) FROM Salary WHERE ") + sql::salaryAddedOrDeleted())
                    .toLongLong());
        Statement st = m_db.prepare(QStringLiteral("SELECT sum(GrossTotIncome) FROM Salary WHERE ")
                                    + sql::salaryAddedOrDeleted());
        grossTotal = formatAmount(st.next() ? st.currency(0) : Currency());
    } else if (type == BatchType::C5 && is24Q) {
        // SQL count(EmpPan) skips rows where that column is Null. A 24Q C5 batch without employee
        // updates, or without a Salary table, shows 0 rather than an empty field.
        const qint64 n = salaryTableExists()
            ? m_db.scalar(QStringLiteral("SELECT count(EmpPan) FROM Salary WHERE NewPAN IS NOT NULL AND Mode IS NULL"))
                  .toLongLong()
            : 0;
        salaryCount = QString::number(n > 0 ? n : 0);
    }
    r.add(salaryCount).add(grossTotal);
    r.add("N").carets(1); // 51, 52
    // The category is read again from Parameter because m_deductor may be the revised row. If it
    // was corrected from "O" to "C", field 32 holds "C" and this one "O".
    QString submittedStatus;
    if (block) {
        Statement st = m_db.prepare(QStringLiteral("SELECT Status FROM Parameter"));
        if (st.next())
            submittedStatus = st.text(0);
    }
    r.add(submittedStatus); // 53
    for (const char *column : { "StateGovt", "PAOCode", "DDOCode", "Ministry", "OtherMinistry" }) // 54-58
        r.add(governmentValue(column));
    r.add(platform::vbTrim(d.value("TANRegNo"))); // 59
    r.add(governmentValue("PAORegNo")).add(governmentValue("DDORegNo")); // 60, 61
    for (const char *column :
         { "DedSTDNoAlt", "DedTelNoAlt", "DedEmailAlt", "ResPerSTDNoAlt", "ResPerTelNoAlt", "ResPerEmailAlt" })
        r.add(from2013Value(column)); // 62-67
    r.add(from2013 ? governmentValue("AINNo") : QString()); // 68
    r.add(d.value("GSTN")); // 69
    const int quarter = m_ctx.quarterNumber();
    // Two separators make three fields, as the last one has none after it. Only a fourth-quarter
    // 24Q C5 batch puts a 0 in the first of them.
    if (m_older)
        r.literal("^^"); // 70-72
    else if (quarter >= 1 && quarter <= 4 && m_ctx.quarter.size() == 2)
        r.literal(is24Q && type == BatchType::C5 && quarter == 4 ? "0^^" : "^^"); // 70-72
    putLine(r.text());
}

// Adds up the deposits of all challans of a C2, C3 or C9 batch in one query. Any type other than
// C2 and C9 is selected by the C3 condition.
Currency CorrectionWriter::challanTotal(BatchType type)
{
    // Each deposit column takes the corrected value where the challan was corrected; a column without any
    // value counts 0 rather than wiping out the whole total.
    QString sum;
    QStringList columns = { QStringLiteral("TdsAmt"), QStringLiteral("TdsSur"), QStringLiteral("EduCess"),
                            QStringLiteral("TdsInt"), QStringLiteral("TdsOth") };
    // Fees join the total only for statements from 2012 on.
    if (m_year >= 2012)
        columns << QStringLiteral("Fees");
    for (const QString &c : columns) {
        if (!sum.isEmpty())
            sum += QLatin1String(" + ");
        // The inner COALESCE chooses row by row, the outer one covers a sum over no values.
        // Submitted taxes of 1000 and 500, with the first corrected to 1200, give 1700. A
        // correction to 0 counts as 0, since only Null falls back to the submitted amount.
        sum += QStringLiteral("COALESCE(SUM(COALESCE(b.%1, a.%1)), 0)").arg(c);
    }
    // The joined table is read as a copy that carries each row's serial, kept from being merged into the join
    // (LIMIT -1 OFFSET 0): the engine then indexes the copy by serial, and each challan finds its match there
    // instead of reading the whole table again.
    const auto bySerial = [](const QString &table) {
        // The cast lets period texts that hold the same number, such as "7" and "07", meet in the
        // join. The copied table must have one row per serial: a second match would count the
        // other side's amounts twice.
        return QStringLiteral("(SELECT CAST(Period AS INTEGER) AS Serial, * FROM %1 LIMIT -1 OFFSET 0)").arg(table);
    };
    QString from;
    // RChallan keeps the alias b in both branches, because the sum above prefers b to a.
    if (type == BatchType::C9) {
        // Added challans carry their amounts in their revised rows; the submitted stub adds nothing.
        from = QStringLiteral(" FROM RChallan b LEFT JOIN ") + bySerial(QStringLiteral("Challan"))
            + QStringLiteral(" a ON a.Serial = ") + sql::serialOf(QStringLiteral("b.Period"))
            + QStringLiteral(" WHERE b.zEzaMode = ") + modeSql(CorrectionMode::Added);
    } else {
        // The closing bracket at the end is shared: C2 leaves its IN list open for it, while C3
        // closes the list itself and leaves the NilChln test open.
        from = QStringLiteral(" FROM Challan a LEFT JOIN ") + bySerial(QStringLiteral("RChallan"))
            + QStringLiteral(" b ON b.Serial = ") + sql::serialOf(QStringLiteral("a.Period"))
            + QStringLiteral(" WHERE ");
        // C3 counts the submitted challans with deductee corrections; the stubs of added challans have no
        // nil-challan mark and drop out.
        from += sql::serialOf(QStringLiteral("a.Period")) + QStringLiteral(" IN (")
            + (type == BatchType::C2 ? sql::batchSerials(BatchType::C2)
                                     : sql::correctedDeducteeSerials() + QStringLiteral(") AND (a.NilChln IS NOT NULL"))
            + QLatin1Char(')');
    }
    // An aggregate without grouping gives one row even when no challan matches, and the total is
    // then 0.
    Statement st = m_db.prepare(QStringLiteral("SELECT ") + sum + from);
    return st.next() ? st.currency(0) : Currency();
}

} // namespace amendara::writer
