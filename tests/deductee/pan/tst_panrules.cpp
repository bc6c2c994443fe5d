// The rules of the PAN and reason screen by table: the PAN test, the reason test, what a keystroke in a reason
// or certificate cell does, and the checks of a save.

#include "deductee/pan/panmodels.h"
#include "deductee/pan/panrules.h"
#include "platform/text.h"
#include "platform/ui/messagebox.h"
#include "testmain.h"

using namespace amendara;
using namespace amendara::pan;

// Lets QFETCH and the data columns carry these types through QVariant; the macro has to stand
// outside any namespace, hence the full names.
Q_DECLARE_METATYPE(amendara::PartyCorrection)
Q_DECLARE_METATYPE(amendara::pan::CellEntry::Outcome)

namespace {

// The year is the one in which the financial year starts, so 2012 means 2012-13. The third member
// is the same for every case here.
StatementKind kind(const char *form, int year)
{
    return StatementKind { QLatin1String(form), year, 2 };
}

// One correction field serves both uses: a new PAN in the PAN modes and a reason in the reason
// mode. The fixed amount turns up again in the refusal text for reason S. Section, revised mode
// and loaded correction stay at their defaults until a test sets them.
GridRow row(const QString &correction, const QString &certificate = QString())
{
    GridRow r;
    r.source.amount = QVariant::fromValue(platform::Currency::parse(QStringLiteral("1500.50")));
    r.correction = correction;
    r.certificate = certificate;
    return r;
}

} // namespace

// Calls the rule functions directly, without a screen or a database. A slot ending in _data fills
// the table that Qt Test feeds, row by row, to the slot of the same name without the suffix, so
// the column names in both must agree.
class TestPanRules : public QObject
{
    Q_OBJECT

private slots:
    // Covers all four flag pairs: the second flag matters only while the first is false.
    void modeFromFlags()
    {
        QCOMPARE(pan::modeFromFlags(false, false), PartyCorrection::DeducteePan);
        QCOMPARE(pan::modeFromFlags(false, true), PartyCorrection::Reason);
        QCOMPARE(pan::modeFromFlags(true, false), PartyCorrection::EmployeePan);
        // Both flags: the employee records, under the captions of the same mode.
        QCOMPARE(pan::modeFromFlags(true, true), PartyCorrection::EmployeePan);
    }

    void panTest_data()
    {
        QTest::addColumn<QString>("pan");
        QTest::addColumn<QString>("form");
        QTest::addColumn<PartyCorrection>("mode");
        QTest::addColumn<bool>("valid");
        const auto d = PartyCorrection::DeducteePan, e = PartyCorrection::EmployeePan;
        // An empty PAN passes, so a row the user left alone does not hold up a save.
        QTest::newRow("empty") << ""
                               << "26Q" << d << true;
        QTest::newRow("person") << "ABCPE1234F"
                                << "26Q" << d << true;
        QTest::newRow("person 24Q") << "ABCPE1234F"
                                    << "24Q" << d << true;
        QTest::newRow("person employee") << "ABCPE1234F"
                                         << "26Q" << e << true;
        // The next four rows differ in form and mode only. A fourth letter H passes for a deductee
        // on 26Q and 27EQ, but fails on 24Q, and fails in the employee mode even on 27Q.
        QTest::newRow("HUF 26Q") << "ABCHE1234F"
                                 << "26Q" << d << true;
        QTest::newRow("HUF 27EQ") << "ABCHE1234F"
                                  << "27EQ" << d << true;
        QTest::newRow("HUF 24Q") << "ABCHE1234F"
                                 << "24Q" << d << false;
        QTest::newRow("HUF employee") << "ABCHE1234F"
                                      << "27Q" << e << false;
        QTest::newRow("category D") << "ABCDE1234F"
                                    << "26Q" << d << false;
        // The test itself is case-sensitive; checkSave accepts the same text because it
        // upper-cases the PAN before testing it.
        QTest::newRow("small letters") << "abcpe1234f"
                                       << "26Q" << d << false;
        QTest::newRow("small category letter") << "ABCpE1234F"
                                               << "26Q" << d << false;
        QTest::newRow("short") << "ABCPE1234"
                               << "26Q" << d << false;
        // Ten good characters and a trailing blank make eleven: the PAN is not trimmed first.
        QTest::newRow("blank inside length") << "ABCPE1234F "
                                             << "26Q" << d << false;
        QTest::newRow("letter for digit") << "ABCPE12O4F"
                                          << "26Q" << d << false;
        QTest::newRow("digit at the end") << "ABCPE12345"
                                          << "26Q" << d << false;
        // This and the next two are ten characters long like a real PAN, but have letters where
        // the four digits belong, so none of them can be entered as a new PAN.
        QTest::newRow("not available") << "PANNOTAVBL"
                                       << "26Q" << d << false;
        QTest::newRow("applied") << "PANAPPLIED"
                                 << "26Q" << d << false;
        QTest::newRow("invalid") << "PANINVALID"
                                 << "26Q" << d << false;
    }
    void panTest()
    {
        QFETCH(QString, pan);
        QFETCH(QString, form);
        QFETCH(PartyCorrection, mode);
        // The year is fixed at 2023, as no row of the table varies it.
        QTEST(IsValidPan(pan, kind(qPrintable(form), 2023), mode), "valid");
    }

    void reasonTest_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("valid");
        QTest::newRow("empty") << ""
                               << "27EQ" << 2010 << true;
        // These letters pass on 27EQ in 2010, the earliest year in the table.
        for (const char *letter : { "A", "B", "C", "T", "Y" })
            QTest::newRow(letter) << letter << "27EQ" << 2010 << true;
        QTest::newRow("small a") << "a"
                                 << "26Q" << 2023 << false;
        // S begins with year 2012 on 26Q and is accepted on 27Q in that year too, while 27EQ
        // refuses it even in 2023. The pair 2011 and 2012 pins the boundary.
        QTest::newRow("S 26Q 2011") << "S"
                                    << "26Q" << 2011 << false;
        QTest::newRow("S 26Q 2012") << "S"
                                    << "26Q" << 2012 << true;
        QTest::newRow("S 27Q 2012") << "S"
                                    << "27Q" << 2012 << true;
        QTest::newRow("S 27EQ 2023") << "S"
                                     << "27EQ" << 2023 << false;
        // R begins with year 2018 on 26Q; 27Q refuses it even in 2023.
        QTest::newRow("R 26Q 2017") << "R"
                                    << "26Q" << 2017 << false;
        QTest::newRow("R 26Q 2018") << "R"
                                    << "26Q" << 2018 << true;
        QTest::newRow("R 27Q 2023") << "R"
                                    << "27Q" << 2023 << false;
        QTest::newRow("NONE") << "NONE"
                              << "27EQ" << 2010 << true;
        QTest::newRow("None") << "None"
                              << "26Q" << 2023 << false;
        // A beginning of NONE is no reason in itself, although the cell accepts it while it is
        // being typed.
        QTest::newRow("NO") << "NO"
                            << "26Q" << 2023 << false;
        QTest::newRow("AB") << "AB"
                            << "26Q" << 2023 << false;
    }
    void reasonTest()
    {
        QFETCH(QString, reason);
        QFETCH(QString, form);
        QFETCH(int, year);
        QTEST(IsValidReason(reason, kind(qPrintable(form), year)), "valid");
    }

    // What typing into the box does to the cell below it.
    void cellEntry_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("panValid");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<CellEntry::Outcome>("outcome");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("message");
        // Copy puts the text into the cell, Ignore leaves the cell alone without a word, and
        // Refuse comes with a message.
        const auto copy = CellEntry::Copy, ignore = CellEntry::Ignore, refuse = CellEntry::Refuse;
        const QString bad = QStringLiteral("Not a valid reason");
        // A reason is trimmed and upper-cased, so " a " becomes "A". A certificate number is only
        // upper-cased: "g12 " further down keeps its blank and becomes "G12 ".
        QTest::newRow("26Q a") << "26Q" << 2023 << true << 4 << " a " << copy << "A"
                               << "";
        // IsValidReason refuses R on 26Q in 2017, yet R is copied here for 2015: typing is not
        // held to the year limit of R.
        QTest::newRow("26Q R") << "26Q" << 2015 << true << 4 << "R" << copy << "R"
                               << "";
        // 26Q drops this text silently, while 27EQ refuses the same text with a message.
        QTest::newRow("26Q AX") << "26Q" << 2023 << true << 4 << "AX" << ignore << ""
                                << "";
        // C goes with a PAN that is not valid, as the "no PAN" rows show. Beside a valid one it is
        // ignored on 26Q and refused on 27EQ.
        QTest::newRow("26Q C, valid PAN") << "26Q" << 2023 << true << 4 << "C" << ignore << ""
                                          << "";
        QTest::newRow("27EQ AX") << "27EQ" << 2023 << true << 4 << "AX" << refuse << "" << bad;
        QTest::newRow("27EQ C, valid PAN") << "27EQ" << 2023 << true << 4 << "C" << refuse << "" << bad;
        QTest::newRow("27EQ S") << "27EQ" << 2023 << true << 4 << "S" << refuse << "" << bad;
        // 26Q does not drop every bad reason silently: S before 2012 brings the message.
        QTest::newRow("26Q 2011 S") << "26Q" << 2011 << true << 4 << "S" << refuse << "" << bad;
        // NONE is typed letter by letter, so N and NO have to reach the cell although neither is a
        // finished reason. XO is copied as well, so a two-letter text need not be a beginning of
        // NONE.
        QTest::newRow("N") << "27EQ" << 2023 << true << 4 << "n" << copy << "N"
                           << "";
        QTest::newRow("NO") << "27EQ" << 2023 << true << 4 << "NO" << copy << "NO"
                            << "";
        QTest::newRow("XO") << "27EQ" << 2023 << true << 4 << "XO" << copy << "XO"
                            << "";
        QTest::newRow("NONE") << "27EQ" << 2023 << true << 4 << "NONE" << copy << "NONE"
                              << "";
        QTest::newRow("NONEX") << "27EQ" << 2023 << true << 4 << "NONEX" << refuse << "" << bad;
        // Emptying the box has to empty the cell too, so empty text is copied rather than ignored.
        QTest::newRow("empty") << "26Q" << 2023 << true << 4 << "" << copy << ""
                               << "";
        // Without a valid PAN the choice narrows: C is copied, while A and N, both fine beside a
        // valid PAN, are refused.
        QTest::newRow("no PAN: C") << "26Q" << 2023 << false << 4 << "c" << copy << "C"
                                   << "";
        QTest::newRow("no PAN: A") << "26Q" << 2023 << false << 4 << "A" << refuse << "" << bad;
        QTest::newRow("no PAN: N") << "26Q" << 2023 << false << 4 << "N" << refuse << "" << bad;
        QTest::newRow("certificate") << "26Q" << 2023 << true << 5 << "g12 " << copy << "G12 "
                                     << "";
        // The state of the PAN does not matter in the certificate column.
        QTest::newRow("certificate, no PAN") << "26Q" << 2023 << false << 5 << "h1" << copy << "H1"
                                             << "";
        // Twenty-one characters are too many for a certificate number, and the message differs
        // from the one for reasons.
        QTest::newRow("certificate of 21") << "26Q" << 2023 << true << 5 << QString(21, u'1') << refuse << ""
                                           << "Not a valid CertificateNo";
        // Column 4 holds the reason and column 5 the certificate; typing over column 3 does
        // nothing.
        QTest::newRow("other column") << "26Q" << 2023 << true << 3 << "A" << ignore << ""
                                      << "";
    }
    void cellEntry()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(bool, panValid);
        QFETCH(int, column);
        QFETCH(QString, typed);
        const CellEntry entry = reasonCellEntry(typed, column, panValid, kind(qPrintable(form), year));
        QTEST(entry.outcome, "outcome");
        // The cell text means something only when it is copied. The message is compared for each
        // outcome, so a Copy or Ignore that brings one fails as well.
        if (entry.outcome == CellEntry::Copy)
            QTEST(entry.cellText, "cell");
        QTEST(entry.message, "message");
    }

    // The first failing row and rule wins; the PAN modes upper-case every new PAN up to the one refused.
    // The party list's texts: each read back as written, also around and across the pool's blocks, empty ones
    // between, and texts longer than a block, whether they start at a block's start or within one.
    void textPool()
    {
        const qsizetype block = qsizetype(TextPool::BlockSize);
        // The first five lengths add up to exactly one block: 0 + 1 + 10 + 1000 + (block - 1011).
        // The next text, a full block long, therefore meets the boundary. A BlockSize under 1011
        // would make the fifth length negative.
        const QList<qsizetype> sizes { 0, 1,         10, 1000,      block - 1011, block, 0,         block + 1,
                                       3, 3 * block, 7,  block - 7, 2 * block,    0,     block - 1, 1,
                                       1, 200000,    0,  12,        block };
        TextPool pool;
        // The second round reuses the same pool, which shows that clear leaves no old texts behind
        // and that numbering starts at 0 again.
        for (int round = 0; round < 2; ++round) {
            pool.clear();
            QList<QByteArray> written;
            // Three passes over the 21 lengths give 63 texts, so the same lengths also follow on
            // from whatever the previous pass left.
            for (int i = 0; i < 3; ++i) {
                for (const qsizetype size : sizes) {
                    QByteArray text(size, Qt::Uninitialized);
                    // The first letter depends on the text's index: text 0 starts with a, text 1
                    // with b, text 27 with b again. Reading a neighbour's bytes, or starting one
                    // byte off, therefore shows up as a mismatch.
                    for (qsizetype j = 0; j < size; ++j)
                        text[j] = char('a' + (written.size() + j) % 26);
                    pool.append(text.constData(), text.size());
                    written << text;
                }
            }
            // Empty texts count as entries too; dropping one would shift the index of each text
            // after it.
            QCOMPARE(pool.size(), std::size_t(written.size()));
            // Reading starts only after the last append, so a text damaged by later growth of the
            // pool would be caught.
            for (int i = 0; i < written.size(); ++i)
                QVERIFY2(pool.at(std::size_t(i)) == written.at(i), qPrintable(QString::number(i)));
        }
    }

    // checkSave takes the rows by reference and may change them. It returns an empty optional when
    // the save may go ahead, otherwise the first refusal with its zero-based row.
    void saveChecks()
    {
        const StatementKind k2023 = kind("26Q", 2023), k2012 = kind("26Q", 2012);
        // These stand in for the question whether a row's PAN was reported in Form 26A, answered
        // the same for each row.
        const auto never = [](const GridRow &) { return false; };
        const auto always = [](const GridRow &) { return true; };

        // Row 0 passes once upper-cased, row 1 passes as empty, row 2 is refused, and row 3 is
        // there to show that checking stops.
        std::vector<GridRow> pans { row(QStringLiteral("abcpe1234f")), row(QString()), row(QStringLiteral("bad")),
                                    row(QStringLiteral("zzz")) };
        std::optional<SaveRefusal> refusal = checkSave(pans, PartyCorrection::DeducteePan, k2023, never);
        QVERIFY(refusal);
        QCOMPARE(refusal->row, 2);
        QCOMPARE(refusal->text, QStringLiteral("Invalid Pan"));
        QCOMPARE(refusal->icon, int(platform::ui::Exclamation));
        QVERIFY(refusal->toCell);
        // The rows stay changed even though the save is refused: the refused PAN is upper-cased
        // too, while "zzz" was never reached.
        QCOMPARE(pans[0].correction, QStringLiteral("ABCPE1234F"));
        QCOMPARE(pans[2].correction, QStringLiteral("BAD"));
        QCOMPARE(pans[3].correction, QStringLiteral("zzz"));

        // Form 26A: a new PAN is refused, an empty one passes.
        std::vector<GridRow> reported { row(QString()), row(QStringLiteral("ABCPE1234F")) };
        refusal = checkSave(reported, PartyCorrection::DeducteePan, k2023, always);
        QVERIFY(refusal);
        QCOMPARE(refusal->row, 1);
        QCOMPARE(refusal->text,
                 QStringLiteral("Update in 'PAN of Employee' is not allowed as 26A has been submitted for this PAN"));
        QCOMPARE(refusal->title, QStringLiteral("Amendara"));
        QVERIFY(refusal->toCell); // the user sees which row is refused
        // With the filled row gone only the empty one is left, and it passes although the
        // predicate still says reported.
        reported.pop_back();
        QVERIFY(!checkSave(reported, PartyCorrection::DeducteePan, k2023, always));

        // An added deductee's stub row takes no PAN update (its PAN is part of its own correction); in the reason
        // mode it takes a reason like any other row.
        std::vector<GridRow> added { row(QString()), row(QStringLiteral("ABCPE1234F")) };
        for (GridRow &r : added)
            r.source.revisedMode = CorrectionMode::Added;
        refusal = checkSave(added, PartyCorrection::DeducteePan, k2023, never);
        QVERIFY(refusal);
        QCOMPARE(refusal->row, 1);
        QVERIFY(refusal->text.startsWith(QStringLiteral("This deductee was added")));
        QVERIFY(refusal->toCell);
        // Assigning a new row replaces its source as well, so the Added mark has to be set again.
        added[1] = row(QStringLiteral("B"));
        added[1].source.revisedMode = CorrectionMode::Added;
        QVERIFY(!checkSave(added, PartyCorrection::Reason, k2023, never));

        // Reasons: "S" needs section 195 or 94J (a Null section passes); "A" and a certificate go together.
        std::vector<GridRow> reasons { row(QStringLiteral("S")), row(QStringLiteral("S")) };
        // Year 2012 is the first in which S is valid on 26Q, so only the section decides: row 0
        // passes with 195 and row 1 fails with 194A.
        reasons[0].source.section = QStringLiteral("195");
        reasons[1].source.section = QStringLiteral("194A");
        refusal = checkSave(reasons, PartyCorrection::Reason, k2012, never);
        QVERIFY(refusal);
        QCOMPARE(refusal->row, 1);
        // The message identifies the row by its amount, where 1500.50 appears without its trailing
        // zero.
        QCOMPARE(refusal->text, QStringLiteral("Flag 'S' is not applicable for 1500.5"));
        QCOMPARE(refusal->icon, int(platform::ui::NoIcon));
        reasons[1].source.section = QVariant();
        QVERIFY(!checkSave(reasons, PartyCorrection::Reason, k2012, never));

        // Row 0 has both the flag and the number and passes; row 1 has the flag alone.
        std::vector<GridRow> certificates { row(QStringLiteral("A"), QStringLiteral("G1")), row(QStringLiteral("A")) };
        refusal = checkSave(certificates, PartyCorrection::Reason, k2023, never);
        QVERIFY(refusal);
        QCOMPARE(refusal->row, 1);
        QCOMPARE(refusal->text, QStringLiteral("Certificate No. cannot be blank!"));
        // The opposite case: a number beside a flag other than A is refused as well.
        certificates[1] = row(QStringLiteral("B"), QStringLiteral(" G2"));
        refusal = checkSave(certificates, PartyCorrection::Reason, k2023, never);
        QVERIFY(refusal);
        QCOMPARE(refusal->text, QStringLiteral("Flag A is mandatory for AO certificate No."));
        // Before 2013-14 there is no certificate column and nothing to check.
        certificates[1] = row(QStringLiteral("A"));
        // This is the same A without a number that was refused for 2023 above; only the year
        // differs.
        QVERIFY(!checkSave(certificates, PartyCorrection::Reason, k2012, never));

        // A row reported in Form 26A keeps its reason: a change is refused, the reason it had passes.
        std::vector<GridRow> reported26A { row(QStringLiteral("B")) };
        // The check compares the reason with the loaded one, so the loaded value must be set here
        // for B to count as unchanged.
        reported26A[0].loadedCorrection = QStringLiteral("B");
        QVERIFY(!checkSave(reported26A, PartyCorrection::Reason, k2023, always));
        // T is a valid reason in itself, so the refusal comes from the change alone.
        reported26A[0].correction = QStringLiteral("T");
        QVERIFY(checkSave(reported26A, PartyCorrection::Reason, k2023, always));
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file
// rather than a header.
AMENDARA_TEST(TestPanRules)
#include "tst_panrules.moc"
