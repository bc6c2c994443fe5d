// Correction files of statements up to 2009-10, written in the older record layout: which batches a file
// holds, and the file header, batch header, challan, deductee and salary records of that layout.

#include "main/settings.h"
#include "platform/ui/messagebox.h"
#include "testmain.h"
#include "writer/createfile.h"
#include "writerfixture.h"

#include <QDir>
#include <QFile>

using namespace writertest;
using amendara::writer::StatementContext;
namespace ui = platform::ui;

namespace {
// Year handed to context() for the statements built here. It has to stay within the years of the
// older layout, or the field positions and golden files expected below would no longer apply.
const int OlderYear = 2008;
const QString kNullCategory = QStringLiteral("<Null>"); // a deductor row whose Status holds no value

// The quarter defaults to 1; the tests with salary rows pass form 24Q and quarter 4, because
// salary details belong to the last quarter's statement of that form.
StatementContext olderContext(const QString &form, int quarter = 1)
{
    return context(form, OlderYear, quarter);
}

// The lines of the correction file of `s`, after the checks every file has to pass.
Written writeChecked(StatementDb &s, const StatementContext &ctx)
{
    Written w = writeFile(s.db(), ctx);
    const QString broken = checkInvariants(w.lines, ctx);
    // qFail is called directly because QVERIFY contains a bare return, which does not compile in a
    // function with a result. It records the failure without leaving, so the file still goes back
    // to the caller and the caller's own comparisons run too.
    if (!broken.isEmpty())
        QTest::qFail(qPrintable(broken + QLatin1Char('\n') + w.lines.join(QLatin1Char('\n'))), __FILE__, __LINE__);
    return w;
}

// "field=value" pairs, separated by blanks (or by "|" where a value holds a blank), checked against one
// record line.
QString mismatch(const QString &line, const QString &expected)
{
    // One "|" anywhere in the text switches the separator for the whole list: "33=N.
    // IYER|41=40001" keeps the blank inside the name, while "7=1 15=AABCA1234F" is cut at the
    // blank.
    const QChar separator = expected.contains(QLatin1Char('|')) ? QLatin1Char('|') : QLatin1Char(' ');
    for (const QString &pair : expected.split(separator, Qt::SkipEmptyParts)) {
        const int field = pair.section(QLatin1Char('='), 0, 0).toInt();
        // Everything after the first "=" is the value, so "5=" demands an empty field 5. Fields
        // that the list does not name are not compared.
        const QString value = pair.section(QLatin1Char('='), 1);
        // The first differing field ends the check, and its report carries the whole record. The
        // three texts are put in by a single arg call, so a percent sign in the record is not
        // taken for a placeholder.
        if (fieldOf(line, field) != value)
            return QStringLiteral("field %1 is \"%2\", expected \"%3\"\n%4")
                .arg(field)
                .arg(fieldOf(line, field), value, line);
    }
    // A null string means that the named pairs matched; the callers test it with isEmpty.
    return QString();
}

// Gives one entry per batch header: the type from field 6 and, if field 4 is filled, a colon and
// the challan count. A count of 0 is still shown, so "C5:0" differs from "C4", whose count is
// empty.
QStringList batchTypes(const QStringList &lines)
{
    QStringList out;
    for (const QString &bh : recordsOf(lines, QStringLiteral("BH")))
        out << fieldOf(bh, 6) + (fieldOf(bh, 4).isEmpty() ? QString() : QLatin1Char(':') + fieldOf(bh, 4));
    return out;
}

// A statement whose corrections are named by words: deductor (corrected block), challan (a corrected
// challan without deductee changes), deductee (a corrected deductee), pan (a deductee's corrected PAN),
// salarypan (an employee's new PAN), salary (an added salary row), added (an added challan).
void buildCorrections(StatementDb &s, const QString &words)
{
    // The submitted deductor row is there whatever words are given. The blocks below use periods 1
    // to 4 for their challans and serials 1 and 2 for their employees, so that the words can be
    // combined without two corrections sharing a row.
    s.deductor(QStringLiteral("Parameter"), QStringLiteral("S"));
    // Splitting into words makes contains compare whole entries, so "salarypan" is taken neither
    // for "salary" nor for "pan".
    const QStringList w = words.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (w.contains(QLatin1String("deductor")))
        s.deductor(QStringLiteral("RParameter"), QStringLiteral("S"),
                   with({ { "person", QStringLiteral("N. Iyer") } }));
    // The submitted and the revised row share period 1. No deductee hangs on this challan, which
    // keeps it in a C2 batch instead of a C3 batch.
    if (w.contains(QLatin1String("challan"))) {
        s.challan(QStringLiteral("Challan"), QStringLiteral("1"));
        s.challan(QStringLiteral("RChallan"), QStringLiteral("1"),
                  with({ { "zEzaMode", QStringLiteral("M") }, { "TdsAmt", amt("1100") } }));
    }
    // The challan itself has no revised row here; the revised deductee with mode U is what brings
    // challan 2 into a C3 batch.
    if (w.contains(QLatin1String("deductee"))) {
        s.challan(QStringLiteral("Challan"), QStringLiteral("2"));
        s.deductee(QStringLiteral("Tran"), QStringLiteral("2"), QStringLiteral("21"), 1);
        s.deductee(QStringLiteral("RTran"), QStringLiteral("2"), QStringLiteral("21"), 1,
                   with({ { "Mode", QStringLiteral("U") }, { "GrossAmt", amt("1200") } }));
    }
    // A corrected PAN has no revised row: it stands in PartyRef of the submitted deductee and
    // leads to a C5 batch.
    if (w.contains(QLatin1String("pan"))) {
        s.challan(QStringLiteral("Challan"), QStringLiteral("3"));
        s.deductee(QStringLiteral("Tran"), QStringLiteral("3"), QStringLiteral("31"), 1,
                   with({ { "PartyRef", QStringLiteral("ABCPE9999Q") } }));
    }
    // NewPAN on a row without an added or deleted mode leads to a C5 batch; the next block sets
    // mode A instead and leads to a C4 batch.
    if (w.contains(QLatin1String("salarypan")))
        s.salary(1, 1, with({ { "NewPAN", QStringLiteral("BBBPE9999Q") } }));
    if (w.contains(QLatin1String("salary")))
        s.salary(2, 2, with({ { "Mode", QStringLiteral("A") }, { "PTax16", amt("2400") } }));
    // An added challan also has a row among the submitted ones, holding nothing but the period.
    // Mode A in RChallan marks it as new and sends it to a C9 batch.
    if (w.contains(QLatin1String("added"))) {
        s.insert(QStringLiteral("Challan"), { { QStringLiteral("Period"), QStringLiteral("4") } });
        s.challan(QStringLiteral("RChallan"), QStringLiteral("4"), with({ { "zEzaMode", QStringLiteral("A") } }));
    }
}

// The challan record of challanBatchStatement's statement in the older layout.
struct Challan
{
    // Empty when the file holds no challan record, since value(0) then gives an empty string. The
    // expectations name filled fields too, so such a file fails the comparison.
    QString line;
    bool csiRequired = false;
};
// Writes a fresh statement as form 26Q and keeps the first challan record, so a row of
// challanRecords describes a single challan. The mode of its deductee is U unless the caller names
// another.
Challan writeChallan(const QString &batch, const QString &status, const Row &submitted, const Row &revised,
                     const QString &deducteeMode = QStringLiteral("U"))
{
    StatementDb s;
    challanBatchStatement(s, batch, status, submitted, revised, deducteeMode);
    const Written w = writeChecked(s, olderContext(QStringLiteral("26Q")));
    return { recordsOf(w.lines, QStringLiteral("CD")).value(0), w.csiRequired };
}

// One challan of a C3 batch with an updated, an added and a deleted deductee, and an added challan (C9)
// with an added deductee, written for `form`.
Written deducteeStatement(const QString &form)
{
    // The deductees cover the modes side by side: 11 updated, 12 added and 13 deleted under
    // challan 1, and 21 added under challan 2. Challan 1 has no revised row, so its deductees
    // alone bring it into the C3 batch.
    StatementDb s;
    s.deductor(QStringLiteral("Parameter"), QStringLiteral("S"));
    s.challan(QStringLiteral("Challan"), QStringLiteral("1"));
    // Updated: a corrected name too short to stand, a remark "none", the PAN corrected on the PAN screen.
    s.deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("11"), 1,
               with({ { "PartyRef", QStringLiteral("ABCPE7777Q") },
                      { "PanRef", QStringLiteral("REF1") },
                      { "TdsRate", 7.0 },
                      { "GrossingUp", QStringLiteral("N") },
                      { "PostedTds", amt("50000") },
                      { "SplSection", QStringLiteral("L") } }));
    // PanRef, GrossingUp and PostedTds are Null here but filled in the submitted row, and TdsRate
    // is 0 against 7. The golden file thus pins, field by field, which of the two rows the record
    // takes its value from.
    s.deductee(QStringLiteral("RTran"), QStringLiteral("1"), QStringLiteral("11"), 1,
               with({ { "Mode", QStringLiteral("U") },
                      { "PartyName", QStringLiteral("AB") },
                      { "GrossAmt", amt("1200") },
                      { "TdsRate", 0.0 },
                      { "Pan", QVariant() },
                      { "PanRef", QVariant() },
                      { "GrossingUp", QVariant() },
                      { "PaidCr", QStringLiteral("Y") },
                      { "PostedTds", QVariant() },
                      { "SplSection", QStringLiteral("none ") } }));
    // Added: the deductee screens keep a stub row of the same DocNo.
    s.deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("12"), 2,
               with({ { "PartyName", QStringLiteral("stub") } }));
    // The line break at the end of the name must not reach the file, where it would split one
    // record into two lines.
    s.deductee(QStringLiteral("RTran"), QStringLiteral("1"), QStringLiteral("12"), 2,
               with({ { "Mode", QStringLiteral("A") },
                      { "PartyName", QStringLiteral("Meena Shah\n") },
                      { "Pan", QStringLiteral("ABCPS1111K") },
                      { "GrossingUp", QStringLiteral("Y") },
                      { "SplSection", QVariant() } }));
    // Deleted: a deductee without a PAN.
    s.deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("13"), 3,
               with({ { "Pan", QStringLiteral("PANNOTAVBL") }, { "PanRef", QStringLiteral("REF3") } }));
    s.deductee(QStringLiteral("RTran"), QStringLiteral("1"), QStringLiteral("13"), 3,
               with({ { "Mode", QStringLiteral("D") } }));
    // An added challan with an added deductee whose amounts are all 0.
    s.insert(QStringLiteral("Challan"), { { QStringLiteral("Period"), QStringLiteral("2") } });
    s.challan(QStringLiteral("RChallan"), QStringLiteral("2"), with({ { "zEzaMode", QStringLiteral("A") } }));
    s.deductee(QStringLiteral("Tran"), QStringLiteral("2"), QStringLiteral("21"), 1);
    // A zero amount does not drop the deductee: deducteeRecords expects one person and a tax of
    // 0.00 for the C9 batch.
    s.deductee(QStringLiteral("RTran"), QStringLiteral("2"), QStringLiteral("21"), 1,
               with({ { "Mode", QStringLiteral("A") }, { "GrossAmt", amt("0") }, { "TdsRate", QVariant() } }));
    return writeChecked(s, olderContext(form));
}
} // namespace

// The tests work on a StatementDb of their own, have it written through writeChecked and look at
// the result in one of three ways: the sequence of batch headers, single fields through mismatch,
// or the whole file through compareGolden. A slot ending in _data supplies the rows for the slot
// named without that ending.
class OlderLayoutTest : public QObject
{
    Q_OBJECT

private slots:
    void batchSequence_data()
    {
        QTest::addColumn<QString>("corrections");
        QTest::addColumn<QString>("batches"); // type[:challan count] of each batch header
        // A C1 batch appears when no C2 or C3 batch is there to carry the corrected deductor
        // block; the next two rows show the block travelling with the challan instead.
        QTest::newRow("deductor alone") << "deductor"
                                        << "C1";
        QTest::newRow("deductor with a corrected challan") << "deductor challan"
                                                           << "C2:1";
        QTest::newRow("deductor with a corrected deductee") << "deductor deductee"
                                                            << "C3:1";
        // A C9 batch does not take over the deductor block, so a C1 batch comes before it.
        QTest::newRow("deductor with an added challan") << "deductor added"
                                                        << "C1 C9:1";
        // Two corrected challans end in two batches: the one without deductee changes in C2, the
        // one with a changed deductee in C3.
        QTest::newRow("challan and deductee") << "challan deductee"
                                              << "C2:1 C3:1";
        QTest::newRow("deductee PAN") << "pan"
                                      << "C5:1";
        // The batch holds no challan, yet its header gives the count as 0 instead of leaving it
        // empty.
        QTest::newRow("employee PAN alone") << "salarypan"
                                            << "C5:0";
        // The count of 1 is the deductee's challan; the employee's PAN joins the same batch
        // without raising it.
        QTest::newRow("both PANs in one batch") << "pan salarypan"
                                                << "C5:1";
        // A salary batch leaves the challan count empty, hence no colon after the type.
        QTest::newRow("added salary row") << "salary"
                                          << "C4";
        // The batches come as C5, C2, C3, C4, C9, which is not the order in which the corrections
        // were inserted. No C1 appears, as C2 and C3 are present.
        QTest::newRow("everything") << "deductor challan deductee pan salarypan salary added"
                                    << "C5:1 C2:1 C3:1 C4 C9:1";
    }
    void batchSequence()
    {
        QFETCH(QString, corrections);
        QFETCH(QString, batches);
        StatementDb s;
        buildCorrections(s, corrections);
        const Written w = writeChecked(s, olderContext(QStringLiteral("24Q"), 4));
        // The types are joined into one text so that a failure prints the whole sequence, not just
        // the first entry that differs.
        QCOMPARE(batchTypes(w.lines).join(QLatin1Char(' ')), batches);
    }

    // The whole file of the smallest statements: a cancellation, a corrected deductor alone, a corrected
    // challan alone.
    void smallFiles_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("corrections");
        QTest::addColumn<QString>("golden");
        // A cancellation is written whatever corrections exist, from the deductor as submitted.
        QTest::newRow("cancellation") << true << "deductor challan"
                                      << "older_cancellation";
        QTest::newRow("C1 only") << false << "deductor"
                                 << "older_c1_only";
        QTest::newRow("C2 only") << false << "challan"
                                 << "older_c2_only";
    }
    void smallFiles()
    {
        QFETCH(bool, cancel);
        QFETCH(QString, corrections);
        QFETCH(QString, golden);
        StatementDb s;
        buildCorrections(s, corrections);
        StatementContext ctx = olderContext(QStringLiteral("26Q"), 2);
        ctx.cancelStatement = cancel;
        // The previous number is filled for the cancellation and left empty for the two
        // corrections, so the golden files cover both forms of the header.
        ctx.prevPrnNo = cancel ? QStringLiteral("998877665544332") : QString();
        const Written w = writeChecked(s, ctx);
        // compareGolden gives an empty text when the lines match the stored file, otherwise the
        // difference to print.
        const QString diff = compareGolden(golden, w.lines);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
    }

    void batchHeaderByCategory_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("corrected");
        // In the first row 47=1135.50 is the corrected tax of 1100.00 plus the 30.00 and 5.50 that
        // the fixture's challan carries, and 33=N. IYER is "N. (Iyer)" without its brackets and in
        // capitals.
        QTest::addColumn<QString>("expected");
        // 7 updation, 15 PAN, 20 branch, 32 category, 33 person, 47 total, 53 submitted category,
        // 54 and 61 government fields, 59 responsible PAN, 62-69 the tail
        QTest::newRow("government, corrected block")
            << "S" << true
            << "7=1|15=AABCA1234F|20=Head Office|27=040001|29=022|30=1234567890|32=S|33=N. IYER|41=40001|"
               "44=0 22|47=1135.50|53=S|54=MAHARASHTRA|61=DR1|59=ABCPR1234K|62=|68=|69=27AABCA1234F1Z5|70=|72=";
        // Outside the government categories fields 54, 58, 60 and 61 stay empty, while the
        // category itself and the responsible person's PAN in 59 are still written.
        QTest::newRow("other category, corrected block")
            << "K" << true << "7=1 15=AABCA1234F 32=K 53=K 54= 58= 59=ABCPR1234K 60= 61=";
        // An empty text and a Null are two different cases: this row fills the government fields,
        // the next one leaves them empty.
        QTest::newRow("empty category counts as government") << "" << true << "32= 54=MAHARASHTRA 60=PR1";
        QTest::newRow("no category at all (Null) is not government")
            << kNullCategory << true << "32= 54= 55= 56= 57= 58= 59=ABCPR1234K 60= 61=";
        // Without a corrected block, field 7 is 0 and the corrected values such as PAN, branch and
        // person are empty. The category in 32 and fields 59 and 69 are filled all the same.
        QTest::newRow("block not corrected")
            << "S" << false
            << "7=0|12=MUMT12345A|13=MUMT12345A|15=|19=A/B (India) Ltd.|20=|26=09|27=|32=S|33=|53=|54=|59=ABCPR1234K|"
               "69=27AABCA1234F1Z5";
    }
    void batchHeaderByCategory()
    {
        QFETCH(QString, status);
        QFETCH(bool, corrected);
        QFETCH(QString, expected);
        StatementDb s;
        // A QString column of test data cannot keep Null apart from empty reliably enough to read,
        // so a marker text stands for Null and is turned into an invalid QVariant for both
        // deductor rows.
        const bool null = status == kNullCategory;
        Row revised = with({ { "person", QStringLiteral("N. (Iyer)") } });
        if (null)
            revised.insert(QStringLiteral("Status"), QVariant());
        s.deductor(QStringLiteral("Parameter"), status, null ? with({ { "Status", QVariant() } }) : Row());
        if (corrected)
            s.deductor(QStringLiteral("RParameter"), status, revised);
        // Guards the fixture: were Null stored as empty text, the Null row would test the same
        // case as the empty category. SQLite's typeof tells the two apart.
        QCOMPARE(s.db().scalar(QStringLiteral("SELECT typeof(Status) FROM Parameter")).toString(),
                 null ? QStringLiteral("null") : QStringLiteral("text"));
        // The corrected challan gives the file a batch, and so a header, even in the row where the
        // deductor is not corrected.
        s.challan(QStringLiteral("Challan"), QStringLiteral("1"));
        s.challan(QStringLiteral("RChallan"), QStringLiteral("1"),
                  with({ { "zEzaMode", QStringLiteral("M") }, { "TdsAmt", amt("1100") }, { "TdsCd", QVariant() } }));
        const Written w = writeChecked(s, olderContext(QStringLiteral("26Q")));
        const QString bh = recordsOf(w.lines, QStringLiteral("BH")).value(0);
        // The header closes with empty fields whose carets have to be written; this looks at the
        // text itself, as mismatch compares values and not separators.
        QVERIFY(bh.endsWith(QLatin1String("^^^")));
        const QString wrong = mismatch(bh, expected);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The challan record by batch, correction, nil mark and book entry, and whether the file then needs a
    // challan status file.
    void challanRecords_data()
    {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("status");
        QTest::addColumn<Row>("submitted");
        QTest::addColumn<Row>("revised");
        QTest::addColumn<QString>("deducteeMode");
        QTest::addColumn<QString>("expected");
        // The challan status file is expected for a corrected or added challan that is neither a
        // book entry nor nil. Challans carried along without a correction of their own, in C3 or
        // C5, do not ask for it.
        QTest::addColumn<bool>("csiRequired");
        // An empty Row overrides nothing. As revised values in a C3 case it stands for a challan
        // without a correction; in the C9 case the added challan just keeps the fixture's values.
        const Row none;
        // Field 27 is the corrected total, 1500.00 + 30.00 + 5.50 = 1535.50, and 28 the submitted
        // one with 1000.00 of tax, 1035.50.
        QTest::newRow("C2 cash deposit")
            << "C2"
            << "K" << none << with({ { "TdsAmt", amt("1500") } }) << ""
            << "5= 6=N 7= 11=123 12=123 13= 14= 15=0510002 16=0510002 17=07052023 18=07052023 21=94C 22=1500.00 "
               "24=30.00 25=5.50 27=1535.50 28=1035.50 29= 33= 34=5.50 35=0.00 36=456 37=N 38= 41="
            << true;
        // Turning to a book entry empties the corrected challan number and bank code in 12 and 16
        // and puts the voucher in 14, while 11, 13 and 15 go on naming the challan as submitted.
        QTest::newRow("C2 corrected to a book entry")
            << "C2"
            << "S" << with({ { "TVoucher", QStringLiteral("TV1") } })
            << with({ { "PaidBy", QStringLiteral("Y") }, { "TVoucher", QStringLiteral("TV9") } }) << ""
            << "11=123 12= 13=TV1 14=TV9 15=0510002 16= 36= 37=Y" << false;
        // The submitted voucher TV1 stays in 13 and is not copied to 14 when the corrected one is
        // Null.
        QTest::newRow("C2 book entry without a corrected voucher")
            << "C2"
            << "A" << with({ { "TVoucher", QStringLiteral("TV1") } })
            << with({ { "PaidBy", QStringLiteral("Y") }, { "TVoucher", QVariant() } }) << ""
            << "13=TV1 14=" << false;
        QTest::newRow("C2 nil challan paid in cash")
            << "C2"
            << "K" << with({ { "NilChln", QStringLiteral("Y") }, { "TdsAmt", amt("0") } })
            << with({ { "PaidBy", QStringLiteral("N") } }) << ""
            << "6=Y 12=123 16=0510002 36=456" << false;
        // With a Null tax the record shows 1000.00, not 0.00, while the Null surcharge becomes
        // 0.00. The total follows: 1000.00 + 0.00 + 30.00 + 5.50 = 1035.50.
        QTest::newRow("C2 corrected amount left empty")
            << "C2"
            << "K" << none << with({ { "TdsAmt", QVariant() }, { "TdsSur", QVariant() } }) << ""
            << "22=1000.00 23=0.00 27=1035.50" << true;
        // Field 7 is 0 and the single amounts stay empty, but the totals in 27 and 28 are both
        // written and the challan number is repeated in 12.
        QTest::newRow("C3 without a corrected challan")
            << "C3"
            << "K" << none << none << "U"
            << "5=1 7=0 11=123 12=123 16=0510002 18=07052023 21= 22= 26= 27=1035.50 28=1035.50 29=0.00 33=0.00 "
               "34=5.50 35=0.00 36= 37=N"
            << false;
        // Unlike a book entry in C2 or C9, this one keeps the number and bank code in 12 and 16,
        // because the challan is not corrected.
        QTest::newRow("C3 book entry without a corrected challan")
            << "C3"
            << "K" << with({ { "PaidBy", QStringLiteral("Y") } }) << none << "U"
            << "12=123 16=0510002 37=Y" << false;
        QTest::newRow("C3 corrected challan")
            << "C3"
            << "K" << none << with({ { "Challan", QStringLiteral("321") }, { "TdsAmt", amt("900") } }) << "U"
            << "7=1 12=321 21=94C 22=900.00 27=935.50 28=1035.50" << true;
        // Fields 29 to 33 carry the change in the deductees' tax: the update above leaves it at
        // 0.00, and removing a deductee with 1000.00 gives -1000.00.
        QTest::newRow("C3 deleted deductee") << "C3"
                                             << "K" << none << none << "D"
                                             << "29=-1000.00 30=-1000.00 31=0.00 32=0.00 33=-1000.00" << false;
        // A PAN batch identifies the challan by its submitted values and total; corrected values
        // and amounts stay empty.
        QTest::newRow("C5 challan")
            << "C5"
            << "S" << with({ { "TVoucher", QStringLiteral("TV1") } }) << none << ""
            << "5=1 6=N 7= 11=123 12= 13=TV1 14= 15=0510002 16= 17=07052023 18= 21= 22= 27= 28=1035.50 29= 34= "
               "35= 36= 37="
            << false;
        // The mirror image of the C5 case: with nothing submitted, 11, 15, 17 and 28 are empty and
        // the new values stand in 12, 16, 18 and 27.
        QTest::newRow("C9 added challan")
            << "C9"
            << "K" << none << none << ""
            << "5=0 11= 12=123 13= 14= 15= 16=0510002 17= 18=07052023 21=94C 22=1000.00 27=1035.50 28= 29=0.00 "
               "33=0.00 34=5.50 36=456 37=N"
            << true;
        QTest::newRow("C9 nil challan") << "C9"
                                        << "K" << none
                                        << with({ { "NilChln", QStringLiteral("Y") }, { "TdsAmt", amt("0") } }) << ""
                                        << "6=Y 12=123 37=N" << false;
        QTest::newRow("C9 book entry without a date") << "C9"
                                                      << "S" << none
                                                      << with({ { "PaidBy", QStringLiteral("Y") },
                                                                { "ChlnDt", QVariant() },
                                                                { "TVoucher", QStringLiteral("TV5") } })
                                                      << ""
                                                      << "12= 13= 14=TV5 16= 18= 36= 37=Y" << false;
    }
    void challanRecords()
    {
        QFETCH(QString, batch);
        QFETCH(QString, status);
        QFETCH(Row, submitted);
        QFETCH(Row, revised);
        QFETCH(QString, deducteeMode);
        QFETCH(QString, expected);
        QFETCH(bool, csiRequired);
        const Challan c = writeChallan(batch, status, submitted, revised, deducteeMode);
        // The record is checked before the flag, so a wrong field is reported by its number first.
        const QString wrong = mismatch(c.line, expected);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QCOMPARE(c.csiRequired, csiRequired);
    }

    // Deductee records of modes A, U and D in a C3 batch and of an added challan, for every form.
    void deducteeRecords_data()
    {
        QTest::addColumn<QString>("form");
        for (const char *form : { "24Q", "26Q", "27Q", "27EQ" })
            QTest::newRow(form) << QString::fromLatin1(form);
    }
    void deducteeRecords()
    {
        QFETCH(QString, form);
        const Written w = deducteeStatement(form);
        // One golden file per form, for example older_dd_27eq, because the deductee record differs
        // between forms.
        const QString diff = compareGolden(QStringLiteral("older_dd_") + form.toLower(), w.lines);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // Deleted rows count in the tax total but not in the amount paid; the added challan's row is 0.
        QCOMPARE(w.summary.noPersonC3, 3);
        QCOMPARE(w.summary.noPersonC9, 1);
        // 1200.00 of the updated row plus 1000.00 each of the added and the deleted one make
        // 3200.00. The paid amount below leaves out the deleted row: 10000.00 twice.
        QCOMPARE(w.summary.tdsAmtC3.format(2), QStringLiteral("3200.00"));
        QCOMPARE(w.summary.grossAmtC3.format(2), QStringLiteral("20000.00"));
        QCOMPARE(w.summary.tdsAmtC9.format(2), QStringLiteral("0.00"));
    }

    // A C5 batch: the deductees' new PANs after their challan, then the employees' new PANs.
    void panUpdates()
    {
        StatementDb s;
        buildCorrections(s, QStringLiteral("pan salarypan"));
        // This employee has a new PAN and mode A as well. Together with the deductee and employee
        // 1 that makes three candidates, of which the summary counts two.
        s.salary(3, 3, with({ { "NewPAN", QStringLiteral("BBBPE8888Q") }, { "Mode", QStringLiteral("A") } }));
        const Written w = writeChecked(s, olderContext(QStringLiteral("24Q"), 4));
        const QString diff = compareGolden(QStringLiteral("older_c5_mixed"), w.lines);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        QCOMPARE(w.summary.noPersonC5, 2);
    }

    // A C4 batch: an added row with its section 16 and chapter VI-A records, and a deleted row.
    void salaryRecords()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        // 80CCF is no section of this layout; a negative 80C gives no record either.
        s.salary(1, 11,
                 with({ { "Mode", QStringLiteral("A") },
                        { "EntnAllowance", amt("5000") },
                        { "PTax16", amt("2500") },
                        { "80C", amt("-10") },
                        { "Other80C", amt("15000") },
                        { "80CCF", amt("20000") },
                        { "IncomeTaxRel", QVariant() },
                        { "PanRefNo", QStringLiteral("PR9") } }));
        s.salary(2, 12, with({ { "Mode", QStringLiteral("D") }, { "GrossTotIncome", amt("400000") } }));
        // A positive 80C is the counterpart of the negative one in the first row.
        s.salary(3, 13, with({ { "Mode", QStringLiteral("A") }, { "80C", amt("70000") } }));
        const Written w = writeChecked(s, olderContext(QStringLiteral("24Q"), 4));
        const QString diff = compareGolden(QStringLiteral("older_sd_c4"), w.lines);
        QVERIFY2(diff.isEmpty(), qPrintable(diff));
        // The deleted employee counts like the two added ones.
        QCOMPARE(w.summary.noPersonC4, 3);
    }
};

// The class is declared in a .cpp file, so its meta-object code comes from the .moc included
// below, which has to follow the class.
AMENDARA_TEST(OlderLayoutTest)
#include "tst_olderlayout.moc"
