/*
 * Builds small statement databases for the writer tests, runs the correction writer on them and
 * checks the lines it produces. The StatementDb methods lay a test's overrides over a complete
 * default row and pass the result to insert, so a test states only what matters to it. A test then
 * makes a context, calls writeFile to collect the lines in memory, and hands them to
 * checkInvariants or compareGolden. Both of these return an empty string on success and otherwise
 * a description of the first difference found.
 */
#include "writerfixture.h"
#include "statementfixture.h"

#include "platform/text.h"
#include "testpaths.h"

#include <QFile>
#include <QTest>

using namespace amendara::writer;

namespace writertest {

Row with(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    Row row;
    for (const auto &[key, value] : values)
        row.insert(QString::fromLatin1(key), value);
    return row;
}

// Gives the raw number of the parsed Currency, the form in which the rows below hold their
// amounts. The assertion catches a mistyped amount in a test, where assertions are compiled in.
QVariant amt(const char *text)
{
    bool ok = false;
    const Currency c = Currency::parse(QString::fromLatin1(text), &ok);
    Q_ASSERT(ok);
    return QVariant(c.raw());
}

// Dates go into the rows as ISO text. The text is not parsed here, so it reaches the database
// exactly as the test wrote it.
QVariant day(const char *isoDate)
{
    return QVariant(QString::fromLatin1(isoDate));
}

StatementDb::StatementDb()
{
    amendara::test::createSchemaDatabase(m_db, m_dir.filePath(QStringLiteral("statement.data")),
                                         QStringLiteral("test-key"));
}

// Builds the statement from the row's own keys: a row with only Period becomes INSERT INTO Challan
// ("Period") VALUES (?). Columns left out take the table's default. The row needs at least one
// entry, since an empty column list is not valid SQL.
void StatementDb::insert(const QString &table, const Row &row)
{
    QStringList columns, marks;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        columns << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
    }
    // The form of arg with several strings fills all places in one pass, so a percent sign in a
    // name is not taken for another place.
    platform::db::Statement st
        = m_db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
    // Parameters count from 1. This loop walks the unchanged row in the same order as the one that
    // listed the columns, which is what puts each value under its own name.
    int i = 1;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        st.bind(i++, it.value());
    st.exec();
}

// Several defaults are untidy, such as the padded lower-case TAN and the telephone code with a
// space in it, so tests built on this row run the writer on values that are not in their final
// form.
void StatementDb::deductor(const QString &table, const QString &status, const Row &overrides)
{
    Row row {
        { QStringLiteral("Tan"), QStringLiteral(" mumt12345a ") },
        { QStringLiteral("coname"), QStringLiteral("A/B (India) Ltd.") },
        { QStringLiteral("branch"), QStringLiteral(" Head Office ") },
        { QStringLiteral("add1"), QStringLiteral(" 1 Marine Drive") },
        { QStringLiteral("add2"), QStringLiteral("Fort ") },
        { QStringLiteral("state"), QStringLiteral("9") },
        { QStringLiteral("pin"), QStringLiteral("40001") },
        { QStringLiteral("Coemailid"), QStringLiteral("tax@ab.example") },
        { QStringLiteral("Costdcode"), QStringLiteral("0 22") },
        { QStringLiteral("Cotelno"), QStringLiteral("12 3456 7890") },
        { QStringLiteral("Status"), status },
        { QStringLiteral("pan"), QStringLiteral("aabca1234f") },
        { QStringLiteral("person"), QStringLiteral("s. (k) rao") },
        { QStringLiteral("desig"), QStringLiteral("Manager") },
        { QStringLiteral("padd1"), QStringLiteral("2 Hill Road") },
        { QStringLiteral("pstate"), QStringLiteral("27") },
        { QStringLiteral("ppin"), QStringLiteral("40001") },
        { QStringLiteral("pemailid"), QStringLiteral("rao@ab.example") },
        { QStringLiteral("pstdcode"), QStringLiteral("0 22") },
        { QStringLiteral("ptelno"), QStringLiteral("12 3456 7890") },
        { QStringLiteral("PMobileNo"), QStringLiteral("9876543210") },
        { QStringLiteral("StateGovt"), QStringLiteral("MAHARASHTRA") },
        { QStringLiteral("PAOCode"), QStringLiteral("PAO1") },
        { QStringLiteral("DDOCode"), QStringLiteral("DDO1") },
        { QStringLiteral("Ministry"), QStringLiteral("12") },
        { QStringLiteral("PAORegNo"), QStringLiteral("PR1") },
        { QStringLiteral("DDORegNo"), QStringLiteral("DR1") },
        { QStringLiteral("TANRegNo"), QStringLiteral(" ABCPR1234K ") },
        { QStringLiteral("AINNo"), QStringLiteral("AIN123") },
        { QStringLiteral("DedSTDNoAlt"), QStringLiteral("020") },
        { QStringLiteral("DedTelNoAlt"), QStringLiteral("2345678") },
        { QStringLiteral("DedEmailAlt"), QStringLiteral("alt@ab.example") },
        { QStringLiteral("ResPerSTDNoAlt"), QStringLiteral("011") },
        { QStringLiteral("ResPerTelNoAlt"), QStringLiteral("3456789") },
        { QStringLiteral("ResPerEmailAlt"), QStringLiteral("ralt@ab.example") },
        { QStringLiteral("GSTN"), QStringLiteral("27AABCA1234F1Z5") },
    };
    // An override replaces the default of the same name. Unlike in merged, an invalid QVariant
    // stays in the row as a value and does not take the column out.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        row.insert(it.key(), it.value());
    insert(table, row);
}

namespace {
// Lays overrides over a copy of the defaults. A valid value replaces or adds a column; an invalid
// QVariant removes it, so that the INSERT does not name it and the table's default applies.
Row merged(Row row, const Row &overrides)
{
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it) {
        if (it.value().isValid())
            row.insert(it.key(), it.value());
        else
            row.remove(it.key());
    }
    return row;
}
} // namespace

// Serves both Challan and RChallan with the same defaults. They hold no zEzaMode, so a caller that
// writes a correction to RChallan has to supply it.
void StatementDb::challan(const QString &table, const QString &period, const Row &overrides)
{
    insert(table,
           merged({ { QStringLiteral("Period"), period },
                    { QStringLiteral("TdsCd"), QStringLiteral("94C") },
                    { QStringLiteral("TdsAmt"), amt("1000") },
                    { QStringLiteral("TdsSur"), amt("0") },
                    { QStringLiteral("EduCess"), amt("30") },
                    { QStringLiteral("TdsInt"), amt("5.5") },
                    { QStringLiteral("TdsOth"), amt("0") },
                    { QStringLiteral("Fees"), amt("200") },
                    { QStringLiteral("Challan"), QStringLiteral("123") },
                    { QStringLiteral("ChlnDt"), day("2023-05-07") },
                    { QStringLiteral("BSRCode"), QStringLiteral("0510002") },
                    { QStringLiteral("ChqNo"), 456 },
                    { QStringLiteral("NilChln"), QStringLiteral("N") },
                    { QStringLiteral("PaidBy"), QStringLiteral("N") },
                    { QStringLiteral("IntAllot"), amt("5.5") },
                    { QStringLiteral("OthsAllot"), amt("0") },
                    { QStringLiteral("MinorHead"), QStringLiteral("200") } },
                  overrides));
}

void StatementDb::deductee(const QString &table, const QString &period, const QString &docNo, int ddSrNo,
                           const Row &overrides)
{
    // IsPanValid and Section are added for Tran alone. The inner merge puts the overrides over
    // these two first, so a test can still change them, and the outer one lays the result over the
    // columns that both tables share. A row for RTran gets no Mode unless the caller passes one.
    insert(table,
           merged({ { QStringLiteral("Period"), period },
                    { QStringLiteral("DocNo"), docNo },
                    { QStringLiteral("DDSrNo"), ddSrNo },
                    { QStringLiteral("Status"), 2 },
                    { QStringLiteral("Pan"), QStringLiteral("ABCPE1234F") },
                    { QStringLiteral("PartyName"), QStringLiteral("Ravi Kumar") },
                    { QStringLiteral("TdsRate"), 10.0 },
                    { QStringLiteral("GrossAmt"), amt("1000") },
                    { QStringLiteral("SurAmt"), amt("0") },
                    { QStringLiteral("EduCess"), amt("0") },
                    { QStringLiteral("TdsAmt"), amt("1000") },
                    { QStringLiteral("TaxAllot"), amt("1000") },
                    { QStringLiteral("DocAmt"), amt("10000") },
                    { QStringLiteral("DocDt"), day("2023-05-01") },
                    { QStringLiteral("DedDt"), day("2023-05-02") } },
                  table == QLatin1String("Tran") ? merged(
                      { { QStringLiteral("IsPanValid"), 1 }, { QStringLiteral("Section"), QStringLiteral("94C") } },
                      overrides)
                                                 : overrides));
}

// The default figures agree with each other: 850000 less 150000 gives the taxable 700000, and
// 52500 plus 2100 gives 54600. Nothing is recalculated, so a test that overrides one of them must
// override those that depend on it if they are still to agree.
void StatementDb::salary(int lineNo, int salRecNo, const Row &overrides)
{
    insert(QStringLiteral("Salary"),
           merged({ { QStringLiteral("LineNo"), lineNo },
                    { QStringLiteral("SalRecNo"), salRecNo },
                    { QStringLiteral("EmpPan"), QStringLiteral("BBBPE1234F") },
                    { QStringLiteral("EmpName"), QStringLiteral("Asha Rao") },
                    { QStringLiteral("EmpCategory"), QStringLiteral("W") },
                    { QStringLiteral("EmpFromDate"), day("2023-04-01") },
                    { QStringLiteral("EmpToDate"), day("2024-03-31") },
                    { QStringLiteral("TolSalary"), amt("900000") },
                    { QStringLiteral("IncomeFromSalary"), amt("850000") },
                    { QStringLiteral("IncomeOther"), amt("0") },
                    { QStringLiteral("GrossTotIncome"), amt("850000") },
                    { QStringLiteral("TotalVIA"), amt("150000") },
                    { QStringLiteral("TotTaxIncome"), amt("700000") },
                    { QStringLiteral("IncomeTax"), amt("52500") },
                    { QStringLiteral("EduCess"), amt("2100") },
                    { QStringLiteral("NetIncome"), amt("54600") },
                    { QStringLiteral("TotAmtOfTax"), amt("54600") },
                    { QStringLiteral("SortfallTax"), amt("0") },
                    { QStringLiteral("IsPanValid"), 1 } },
                  overrides));
}

// Fills the database with what one kind of batch needs. The deductor comes first for every kind;
// then C9 takes a path of its own, and the others start from a submitted challan and add the
// correction that belongs to them.
void challanBatchStatement(StatementDb &s, const QString &batch, const QString &status, const Row &submitted,
                           const Row &revised, const QString &deducteeMode)
{
    s.deductor(QStringLiteral("Parameter"), status);
    if (batch == QLatin1String("C9")) {
        // An added challan has a row in both tables, but the submitted one carries only its
        // Period. The details come from revised, and the arguments submitted and deducteeMode play
        // no part here.
        s.insert(QStringLiteral("Challan"), { { QStringLiteral("Period"), QStringLiteral("1") } });
        Row r = revised;
        r.insert(QStringLiteral("zEzaMode"), QStringLiteral("A"));
        s.challan(QStringLiteral("RChallan"), QStringLiteral("1"), r);
        return;
    }
    s.challan(QStringLiteral("Challan"), QStringLiteral("1"), submitted);
    // C2 gets a corrected challan even when revised is empty, made of the defaults alone. For the
    // other kinds an empty revised leaves RChallan without a row. The mode is inserted last, so it
    // wins over one given in revised.
    if (batch == QLatin1String("C2") || !revised.isEmpty()) {
        Row r = revised;
        r.insert(QStringLiteral("zEzaMode"), QStringLiteral("M"));
        s.challan(QStringLiteral("RChallan"), QStringLiteral("1"), r);
    }
    if (batch == QLatin1String("C3")) {
        // Both rows carry the same Period, DocNo and DDSrNo, so the second is a correction of the
        // first and not another deductee.
        s.deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("11"), 1);
        s.deductee(QStringLiteral("RTran"), QStringLiteral("1"), QStringLiteral("11"), 1,
                   { { QStringLiteral("Mode"), deducteeMode } });
    }
    // Only PartyRef is set; Pan keeps its default ABCPE1234F, so the row holds two different PANs.
    if (batch == QLatin1String("C5"))
        s.deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("11"), 1,
                   { { QStringLiteral("PartyRef"), QStringLiteral("ABCPE9999Q") } });
}

// Derives the year codes from the first year of the financial year: 2023 gives 202324, 202425 and
// 2023-2024. The last two digits are padded with a zero, so 2008 gives 200809.
StatementContext context(const QString &form, int year, int quarter)
{
    StatementContext ctx;
    ctx.formNo = form;
    ctx.quarter = QStringLiteral("Q%1").arg(quarter);
    ctx.finYearCode = QStringLiteral("%1%2").arg(year).arg((year + 1) % 100, 2, 10, QLatin1Char('0'));
    ctx.assessYearCode = QStringLiteral("%1%2").arg(year + 1).arg((year + 2) % 100, 2, 10, QLatin1Char('0'));
    ctx.paramYear = QStringLiteral("%1-%2").arg(year).arg(year + 1);
    ctx.prnNo = QStringLiteral("123456789012345");
    ctx.fhField15 = QStringLiteral("FH15");
    // A date fixed by the year, not today's, keeps the output the same on whatever day the tests
    // run.
    ctx.fileCreationDate = QDate(year + 1, 1, 1);
    return ctx;
}

Written writeFile(platform::db::Database &db, const StatementContext &ctx)
{
    Written out;
    // The writer hands over each line as a view, which is copied into a string because the list
    // outlives the call. The callback holds a reference to out, so out must exist as long as the
    // writer is used.
    CorrectionWriter writer(db, ctx, readDeductorRow(db, ctx.cancelStatement),
                            [&out](QStringView line) { out.lines << line.toString(); });
    writer.write(planBatches(db, ctx));
    // Summary and CSI flag are read only after write has gone through all the batches.
    out.summary = writer.summary();
    out.csiRequired = writer.csiRequired();
    return out;
}

// Positions count from 1, as in the record layouts: in "1^FH^" field 1 is the line number and
// field 2 the record type.
QString fieldOf(const QString &line, int oneBased)
{
    return platform::field(platform::splitCaret(line), oneBased);
}

// Counts separators, not fields. The two numbers are equal only when the last field is also closed
// by a caret; otherwise there is one field more.
int caretCount(const QString &line)
{
    return int(line.count(QLatin1Char('^')));
}

QStringList recordsOf(const QStringList &lines, const QString &type)
{
    QStringList out;
    for (const QString &line : lines) {
        if (fieldOf(line, 2) == type)
            out << line;
    }
    return out;
}

namespace {
// The number of fields of a deductee record where the layout fixes it; 0 where it depends on the amounts.
int expectedDeducteeFields(const StatementContext &ctx, const QString &batch)
{
    const int year = ctx.year();
    // The older layout is settled first, because its count holds for every form and batch.
    if (ctx.olderLayout())
        return 47;
    const bool c5 = batch == QLatin1String("C5");
    const bool oneCrore = year >= 2019 && ctx.quarterNumber() >= 2;
    if (year < 2013 || ctx.formNo == QLatin1String("24Q") || ctx.formNo == QLatin1String("27EQ"))
        return 53;
    // For 26Q only C5 can differ. Outside the older layout, C5 for the fourth quarter of 2018 has
    // 59 fields, and for the same quarter of 2023 it has 53, since oneCrore is then true.
    if (ctx.formNo == QLatin1String("26Q"))
        return c5 && !oneCrore ? 59 : 53;
    if (year < 2016)
        return c5 ? 59 : 63;
    // The 0 tells checkInvariants to leave the count of such a record unchecked.
    if (oneCrore)
        return c5 ? 53 : 0;
    return c5 ? 59 : 53;
}
} // namespace

// Walks the file once and stops at the first broken rule. Checks common to all records come before
// those of a single type, and the batch total comes last, when all the headers have been counted.
QString checkInvariants(const QStringList &lines, const StatementContext &ctx)
{
    // The test for an empty list has to come first, as first() may not be called on one.
    if (lines.isEmpty() || fieldOf(lines.first(), 2) != QLatin1String("FH"))
        return QStringLiteral("the file does not begin with its file header");
    if (caretCount(lines.first()) != 17)
        return QStringLiteral("the file header ends in caret %1").arg(caretCount(lines.first()));
    int batches = 0;
    QString batchType;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QString where = QStringLiteral("line %1 (%2): ").arg(i + 1).arg(line.left(40));
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
            return where + QStringLiteral("holds a line break");
        // Compared as text, so a number with leading zeros or spaces does not pass.
        if (fieldOf(line, 1) != QString::number(i + 1))
            return where + QStringLiteral("line number %1").arg(fieldOf(line, 1));
        const QString type = fieldOf(line, 2);
        // The file header has been checked above and belongs to no batch. A second one further
        // down gets past this line and is rejected.
        if (i == 0)
            continue;
        if (type == QLatin1String("BH")) {
            // Counted before the batch number is compared below, so the header must already carry
            // the number of the batch it opens. The type kept here decides the lengths expected of
            // the deductee and salary records that follow.
            ++batches;
            batchType = fieldOf(line, 6);
            if (caretCount(line) != 71)
                return where + QStringLiteral("batch header ending in caret %1").arg(caretCount(line));
        }
        if (fieldOf(line, 3) != QString::number(batches))
            return where + QStringLiteral("batch number %1, expected %2").arg(fieldOf(line, 3)).arg(batches);
        // Records that announce how many records of a kind follow them.
        auto following = [&](const QString &kind) {
            // Counts the unbroken run of one kind after the current line. Section 16 records stand
            // before those of chapter VI-A, so they are stepped over when C6A is counted. After a
            // salary record followed by S16, S16, C6A, C6A, C6A and another SD, the counts are 2
            // and 3.
            int n = 0;
            for (int j = i + 1; j < lines.size(); ++j) {
                const QString t = fieldOf(lines.at(j), 2);
                if (t == kind)
                    ++n;
                else if (!(kind == QLatin1String("C6A") && t == QLatin1String("S16")))
                    break;
            }
            return n;
        };
        if (type == QLatin1String("CD")) {
            if (caretCount(line) != 40)
                return where + QStringLiteral("challan record ending in caret %1").arg(caretCount(line));
            const int dd = following(QStringLiteral("DD"));
            // A challan without deductees may leave the field empty; a number in it must match the
            // records that follow directly.
            if (fieldOf(line, 5).isEmpty() ? dd != 0 : fieldOf(line, 5).toInt() != dd)
                return where + QStringLiteral("announces %1 deductee records, %2 follow").arg(fieldOf(line, 5)).arg(dd);
        } else if (type == QLatin1String("DD")) {
            const int expected = expectedDeducteeFields(ctx, batchType);
            if (expected && caretCount(line) != expected)
                return where
                    + QStringLiteral("deductee record ending in caret %1, expected %2")
                          .arg(caretCount(line))
                          .arg(expected);
        } else if (type == QLatin1String("SD")) {
            const bool c4 = batchType == QLatin1String("C4");
            // In the older layout C4 has one caret more than the other batches, 79 against 78.
            // After that the count is 87, except for C4 before 2013, which keeps 79.
            const int expected = ctx.olderLayout() ? (c4 ? 79 : 78) : (c4 && ctx.year() < 2013 ? 79 : 87);
            if (caretCount(line) != expected)
                return where
                    + QStringLiteral("salary record ending in caret %1, expected %2")
                          .arg(caretCount(line))
                          .arg(expected);
            // Salary records marked D, and those of other batches, are not checked for these
            // counts. An empty field reads as 0 and so agrees with no records following.
            if (c4 && fieldOf(line, 5) != QLatin1String("D")) {
                if (fieldOf(line, 15).toInt() != following(QStringLiteral("S16")))
                    return where + QStringLiteral("section 16 count does not match");
                if (fieldOf(line, 21).toInt() != following(QStringLiteral("C6A")))
                    return where + QStringLiteral("chapter VI-A count does not match");
            }
        } else if (type == QLatin1String("S16")) {
            if (caretCount(line) != 7)
                return where + QStringLiteral("section 16 record ending in caret %1").arg(caretCount(line));
        } else if (type == QLatin1String("C6A")) {
            if (caretCount(line) != 9)
                return where + QStringLiteral("chapter VI-A record ending in caret %1").arg(caretCount(line));
        } else if (type != QLatin1String("BH")) {
            // BH is let through because its length was checked above; any other type is an error.
            return where + QStringLiteral("unknown record type");
        }
    }
    if (fieldOf(lines.first(), 9) != QString::number(batches))
        return QStringLiteral("the file header counts %1 batches, %2 were written")
            .arg(fieldOf(lines.first(), 9))
            .arg(batches);
    return QString();
}

// Compares the lines with the stored file of that name. Set AMENDARA_UPDATE_GOLDEN to 1 to write
// the file anew from the current output.
QString compareGolden(const QString &name, const QStringList &lines)
{
    const QString path
        = QStringLiteral(AMENDARA_TEST_SOURCE_DIR "/tests/writer/golden/") + name + QStringLiteral(".txt");
    const QString utility = preparingUtility();
    QStringList normalised;
    for (const QString &line : lines) {
        QString l = line;
        // The name of the preparing utility gives way to a fixed mark, so a change to it does not
        // touch the stored files. This comes before both writing and comparing, which must see the
        // same text.
        normalised << l.replace(utility, QStringLiteral("@UTILITY@"));
    }
    // In this mode nothing is compared and a successful write counts as a pass, so the changed
    // files have to be read before they are kept.
    if (qEnvironmentVariableIntValue("AMENDARA_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + path;
        out.write(normalised.join(QLatin1Char('\n')).toLatin1() + '\n');
        return QString();
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("no golden file ") + path;
    QStringList expected = QString::fromLatin1(in.readAll()).split(QLatin1Char('\n'));
    // The file ends in a line feed, so splitting "a\nb\n" gives a third, empty piece. Only that
    // one is dropped.
    if (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    // Runs to the end of the longer list. value() gives an empty string past the end of the
    // shorter one, so a missing or extra record shows up as a difference.
    for (int i = 0; i < qMax(expected.size(), normalised.size()); ++i) {
        const QString want = expected.value(i), got = normalised.value(i);
        // Both texts go in by one call of arg, so a percent sign followed by a digit in the
        // expected line is not replaced by the actual one.
        if (want != got)
            return QStringLiteral("line %1 differs\n expected: %2\n actual:   %3").arg(i + 1).arg(want, got);
    }
    return QString();
}

} // namespace writertest
