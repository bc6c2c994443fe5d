// Deductee detail records: the mode matrix of every form, the fields that the rows' values decide, and the
// tails that depend on form, year, quarter and the amounts a row holds.

#include "main/statementstore.h"
#include "main/submittedtran.h"
#include "testmain.h"
#include "writerfixture.h"

#include <sqlite3.h>

using namespace writertest;
using amendara::writer::StatementContext;

namespace {
// Tran holds the rows as submitted, RTran the corrections to them. A pair belongs together by the
// challan's serial and the DocNo, so the tests give both rows the same values there.
const QString kTran = QStringLiteral("Tran");
const QString kRTran = QStringLiteral("RTran");

// Challan 1 with a PAN update (C5), a corrected, a deleted and an added deductee (C3), the corrected one
// reported in Form 26A; challan 2 added with one added deductee (C9). Form 27Q rows carry remittance details.
void modeMatrix(StatementDb &s, const QString &form)
{
    s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
    s.challan(QStringLiteral("Challan"), QStringLiteral("1"));
    // The form decides which extra columns the rows carry; 24Q and 26Q get an empty Row and keep
    // the fixture's own values.
    const bool f27Q = form == QLatin1String("27Q"), f27EQ = form == QLatin1String("27EQ");
    const Row remittance = f27Q ? with({ { "ItTdsRate", QStringLiteral("A") },
                                         { "NatureOfRemit", QStringLiteral("016") },
                                         { "15CA", QStringLiteral("ACK15CA") },
                                         { "CountryOfRemit", QStringLiteral("1") },
                                         { "EmailIdDeductee", QStringLiteral("d@x.example") },
                                         { "ContactDeductee", QStringLiteral("0") },
                                         { "AddressDeductee", QStringLiteral("1 Abroad St") },
                                         { "TINDeductee", QStringLiteral("TIN9") } })
        : f27EQ                 ? with({ { "LiableToTDS", QStringLiteral("Y") },
                                         { "CHLNSrNo", QStringLiteral("77") },
                                         { "ChallanPymtDate", day("2023-06-30") },
                                         { "IsNRI_TCS", QStringLiteral("N") },
                                         { "IsPE_NRI_TCS", QStringLiteral("N") },
                                         { "Section", QStringLiteral("6CE") },
                                         { "PostedTds", amt("50000") } })
                                : Row();
    s.deductee(kTran, QStringLiteral("1"), QStringLiteral("11"), 1, remittance);
    // UpdMode 'F' later outranks the correction's Mode "U" in field 6. The old name differs from
    // the corrected one, so the output shows which of the two was written.
    s.exec(QStringLiteral("UPDATE Tran SET UpdMode = 'F', PartyName = 'Old Name' WHERE DocNo = '11'"));
    s.deductee(kTran, QStringLiteral("1"), QStringLiteral("12"), 2, remittance);
    // Row 13 gets neither a correction nor a PAN update and must not give a record, which is why
    // modeFields counts five records from the six rows in Tran.
    s.deductee(kTran, QStringLiteral("1"), QStringLiteral("13"), 3, remittance);
    s.deductee(kTran, QStringLiteral("1"), QStringLiteral("14"), 4, remittance);
    // A PAN update is stored in the submitted row itself: row 14 has no partner in RTran, and its
    // PartyRef becomes field 10 of the C5 record.
    s.exec(QStringLiteral("UPDATE Tran SET PartyRef = 'ABCPE7777Z', Is115BAC = 'Y' WHERE DocNo = '14'"));
    s.deductee(kTran, QStringLiteral("1"), QStringLiteral("15"), 5); // stub of the added row
    // The stub gives the correction in RTran a row to pair with. Its name is also the one that
    // replaces the too short "Ab" further down.
    s.exec(QStringLiteral("UPDATE Tran SET UpdMode = 'O' WHERE DocNo = '15'"));

    // The codes differ in form from the submitted ones, "091" against "1" and "y" against "Y", so
    // the goldens see both forms pass through the writer.
    const Row corrected = f27Q
        ? with({ { "RNatureOfRemit", QStringLiteral("016") }, { "RCountryOfRemit", QStringLiteral("091") } })
        : f27EQ ? with({ { "RLiableToTDS", QStringLiteral("y") },
                         { "IsRNRI_TCS", QStringLiteral("Y") },
                         { "IsRPE_NRI_TCS", QStringLiteral("N") } })
                : Row();
    Row u = corrected;
    u.insert(QStringLiteral("Mode"), QStringLiteral("U"));
    // The line break must not reach the file, where it would split one record into two lines;
    // field 13 has to read "New Name".
    u.insert(QStringLiteral("PartyName"), QStringLiteral("New Name\r\n"));
    u.insert(QStringLiteral("GrossAmt"), amt("1500"));
    // With the blanks taken off this is "none", which counts as no reason and leaves field 30
    // empty.
    u.insert(QStringLiteral("SplSection"), QStringLiteral(" none "));
    s.deductee(kRTran, QStringLiteral("1"), QStringLiteral("11"), 1, u);
    // A deletion sets the new amounts to zero, so the previous amounts and the other details have
    // to come from submitted row 12.
    Row d;
    d.insert(QStringLiteral("Mode"), QStringLiteral("D"));
    for (const char *c : { "GrossAmt", "SurAmt", "EduCess", "TdsAmt", "TaxAllot", "DocAmt" })
        d.insert(QString::fromLatin1(c), amt("0"));
    s.deductee(kRTran, QStringLiteral("1"), QStringLiteral("12"), 2, d);
    Row a = corrected;
    a.insert(QStringLiteral("Mode"), QStringLiteral("A"));
    // The added row has no PAN, and its name on the next line is too short to be used: the name in
    // Tran is written instead.
    a.insert(QStringLiteral("Pan"), QStringLiteral("PANNOTAVBL"));
    a.insert(QStringLiteral("PartyName"), QStringLiteral("Ab"));
    a.insert(QStringLiteral("RSection"), f27EQ ? QStringLiteral("6CE") : QStringLiteral("94C"));
    s.deductee(kRTran, QStringLiteral("1"), QStringLiteral("15"), 5, a);

    // An added challan has a stub in Challan too, here with nothing but its serial; its values
    // stand in RChallan under mode "A".
    s.insert(QStringLiteral("Challan"), { { QStringLiteral("Period"), QStringLiteral("2") } });
    s.challan(QStringLiteral("RChallan"), QStringLiteral("2"), { { QStringLiteral("zEzaMode"), QStringLiteral("A") } });
    s.deductee(kTran, QStringLiteral("2"), QStringLiteral("21"), 1);
    // Copied from corrected and not from a, so this row keeps the fixture's PAN and name.
    Row a2 = corrected;
    a2.insert(QStringLiteral("Mode"), QStringLiteral("A"));
    s.deductee(kRTran, QStringLiteral("2"), QStringLiteral("21"), 1, a2);
}

// One corrected row of challan 1 (and its submitted row) for the field checks below.
void oneCorrection(StatementDb &s, const Row &submitted, const Row &corrected)
{
    s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
    s.challan(QStringLiteral("Challan"), QStringLiteral("1"));
    s.deductee(kTran, QStringLiteral("1"), QStringLiteral("11"), 1, submitted);
    Row row = corrected;
    // The mode is filled in only when the caller gives none, which lets rows such as "27Q added
    // row with a PAN" pass "A".
    if (!row.contains(QStringLiteral("Mode")))
        row.insert(QStringLiteral("Mode"), QStringLiteral("U"));
    s.deductee(kRTran, QStringLiteral("1"), QStringLiteral("11"), 1, row);
}

// Writes the file and returns its last DD record, or an empty string if there is none. A broken
// invariant is only logged, because the check macros of Qt Test return without a value and cannot
// be used in a function that returns a string.
QString onlyDeductee(StatementDb &s, const StatementContext &ctx)
{
    const QStringList lines = writeFile(s.db(), ctx).lines;
    const QString broken = checkInvariants(lines, ctx);
    if (!broken.isEmpty())
        qWarning("%s", qPrintable(broken));
    // The corrected row's record: the last one (a PAN update of the same row comes first, in C5).
    const QStringList dd = recordsOf(lines, QStringLiteral("DD"));
    return dd.isEmpty() ? QString() : dd.last();
}

// What follows field `after` of a record (its caret included).
QString tailAfter(const QString &line, int after)
{
    // Each pass moves to the next caret, so `after` passes end on the caret that closes that
    // field. For "a^b^c" and 2, pos goes from -1 to 1 to 3 and the result is "^c". The record must
    // hold at least that many carets: indexOf gives -1 when they run out, and the next pass would
    // start again from the front.
    int pos = -1;
    for (int i = 0; i < after; ++i)
        pos = int(line.indexOf(QLatin1Char('^'), pos + 1));
    return line.mid(pos);
}
} // namespace

// The class has no fields: each test fills a StatementDb of its own, has the file written from it,
// and reads the result back as whole lines, as single fields by number, or as the summary's
// totals. Expected values that no test sets, such as "Ravi Kumar" or a tax of 1000.00, come from
// the fixture's default rows.
class DeducteeRecordsTest : public QObject
{
    Q_OBJECT

private slots:
    void modeMatrixGoldens_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("quarter");
        // Four forms in two years each give eight rows; the four rows after the loop add years and
        // quarters in between.
        for (const char *form : { "24Q", "26Q", "27Q", "27EQ" }) {
            QTest::addRow("%s 2023 Q3", form) << QString::fromLatin1(form) << 2023 << 3;
            QTest::addRow("%s 2012 Q1", form) << QString::fromLatin1(form) << 2012 << 1;
        }
        QTest::newRow("27Q 2015 Q3") << "27Q" << 2015 << 3;
        QTest::newRow("27Q 2017 Q1") << "27Q" << 2017 << 1;
        // These two quarters lie on either side of a layout change: in oneCroreTails, 26Q of 2019
        // has no cash-withdrawal amounts in Q1 and has them in fields 43 to 45 in Q2.
        QTest::newRow("26Q 2019 Q1") << "26Q" << 2019 << 1;
        QTest::newRow("26Q 2019 Q2") << "26Q" << 2019 << 2;
    }
    void modeMatrixGoldens()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(int, quarter);
        StatementDb s;
        amendara::keepSubmittedTran(s.db()); // kept by its triggers while the rows go in, as in a loaded statement
        modeMatrix(s, form);
        const StatementContext ctx = context(form, year, quarter);
        // Guards the last comparison of this test: with an unusable copy, both writes could read
        // Tran and agree without proving anything about the copy.
        QVERIFY(amendara::submittedTranUsable(s.db()));
        const QStringList lines = writeFile(s.db(), ctx).lines;
        const QString broken = checkInvariants(lines, ctx);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        // The golden's name is put together from the row's data: 27EQ, 2012 and quarter 1 give
        // dd_27eq_2012q1. An empty result means that the lines agree.
        const QString differs
            = compareGolden(QStringLiteral("dd_%1_%2q%3").arg(form.toLower()).arg(year).arg(quarter), lines);
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
        // Without the copy the submitted rows are read from Tran itself, to the same file.
        amendara::dropSubmittedTran(s.db());
        QCOMPARE(writeFile(s.db(), ctx).lines, lines);
    }

    // The fields the mode matrix decides, read off the 26Q file of 2023-24.
    void modeFields()
    {
        StatementDb s;
        modeMatrix(s, QStringLiteral("26Q"));
        const QStringList dd
            = recordsOf(writeFile(s.db(), context(QStringLiteral("26Q"), 2023, 3)).lines, QStringLiteral("DD"));
        QCOMPARE(dd.size(), 5);
        // The names rely on the order in the file: batch C5 with row 14, then C3 with rows 11, 12
        // and 15, then C9 with row 21. A change in that order would make the checks below look at
        // the wrong record.
        const QString &c5 = dd.at(0), &u = dd.at(1), &d = dd.at(2), &a = dd.at(3), &c9 = dd.at(4);
        // PAN update: the new PAN and the submitted tax, nothing else of the row
        QCOMPARE(fieldOf(c5, 10), QStringLiteral("ABCPE7777Z"));
        QCOMPARE(fieldOf(c5, 18), QStringLiteral("1000.00"));
        QCOMPARE(fieldOf(c5, 20), QStringLiteral("1000.00"));
        // The number of the field serves as the failure text. Numbers left out of the list, such
        // as 27 and 29, are not checked here.
        for (int f : { 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 19, 21, 22, 23, 24, 25, 26, 28, 30, 33, 34 })
            QVERIFY2(fieldOf(c5, f).isEmpty(), qPrintable(QString::number(f)));
        // reported in Form 26A: "F" whatever the mode; the name loses its line break, "none" no reason
        QCOMPARE(fieldOf(u, 6), QStringLiteral("F"));
        QCOMPARE(fieldOf(u, 13), QStringLiteral("New Name"));
        // Field 17 takes the correction's GrossAmt. The submitted amount belongs in field 18, as
        // the deleted row below shows with 0.00 in the one and 1000.00 in the other.
        QCOMPARE(fieldOf(u, 17), QStringLiteral("1500.00"));
        QCOMPARE(fieldOf(u, 30), QString());
        // deleted: written as "U", with the submitted details
        QCOMPARE(fieldOf(d, 6), QStringLiteral("U"));
        QCOMPARE(fieldOf(d, 17), QStringLiteral("0.00"));
        // With its amounts at zero the row has no tax deducted, and then no deduction date is
        // written either.
        QCOMPARE(fieldOf(d, 24), QString());
        QCOMPARE(fieldOf(d, 18), QStringLiteral("1000.00"));
        // added: no previous values; a name of two characters gives way to the submitted name
        QCOMPARE(fieldOf(a, 6), QStringLiteral("A"));
        // Tran does hold a row 15, but it is only a stub and must not supply the previous values
        // in fields 9, 11, 18 and 20.
        QCOMPARE(fieldOf(a, 9), QString());
        QCOMPARE(fieldOf(a, 11), QString());
        QCOMPARE(fieldOf(a, 13), QStringLiteral("Ravi Kumar"));
        QCOMPARE(fieldOf(a, 18), QString());
        QCOMPARE(fieldOf(a, 20), QString());
        // Mode "A" alone does not settle field 6: the added row of an existing challan is written
        // as "A" in C3, while one under an added challan becomes "O" in C9.
        QCOMPARE(fieldOf(c9, 6), QStringLiteral("O"));
        QCOMPARE(fieldOf(c9, 18), QString());
    }

    void fieldRules_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("quarter");
        // Both Row columns hold only what differs from the fixture's default row, so an empty
        // Row() means the default row unchanged. The corrected row gets mode "U" from
        // oneCorrection.
        QTest::addColumn<Row>("submitted");
        QTest::addColumn<Row>("corrected");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("expected");
        const QString f26 = QStringLiteral("26Q"), f27 = QStringLiteral("27Q"), f27e = QStringLiteral("27EQ");
        // A PartyRef of ten characters takes the place of the PAN in Tran; the next row's is one
        // character shorter and the fixture's PAN stays.
        QTest::newRow("PAN corrected on the PAN screen is the last PAN")
            << f26 << 2023 << 1 << with({ { "PartyRef", QStringLiteral("ABCPE1111A") } }) << Row() << 9 << "ABCPE1111A";
        QTest::newRow("a PAN reference of nine characters is ignored")
            << f26 << 2023 << 1 << with({ { "PartyRef", QStringLiteral("ABCPE1111") } }) << Row() << 9 << "ABCPE1234F";
        QTest::newRow("name of blanks gives way to the submitted name")
            << f26 << 2023 << 1 << Row() << with({ { "PartyName", QStringLiteral("   ") } }) << 13 << "Ravi Kumar";
        QTest::newRow("a caret in a name is dropped")
            << f26 << 2023 << 1 << Row() << with({ { "PartyName", QStringLiteral("Ravi^Kumar") } }) << 13
            << "RaviKumar";
        // The submitted reason cannot simply be copied to field 30: L is held back here, while B
        // in the next row goes through.
        QTest::newRow("submitted reason L is not written")
            << f26 << 2023 << 1 << with({ { "SplSection", QStringLiteral("L") } }) << Row() << 30 << "";
        QTest::newRow("submitted reason B is written")
            << f26 << 2023 << 1 << with({ { "SplSection", QStringLiteral("B") } }) << Row() << 30 << "B";
        QTest::newRow("corrected certificate number")
            << f26 << 2023 << 1 << Row() << with({ { "RCertNo", QStringLiteral("CERT1") } }) << 34 << "CERT1";
        // The submitted certificate belongs to the submitted reason. Once the correction states a
        // reason of its own, the old number must not be carried over, even though the correction
        // brings no new one.
        QTest::newRow("a corrected reason drops the submitted certificate")
            << f26 << 2023 << 1 << with({ { "CertNo", QStringLiteral("OLD") } })
            << with({ { "SplSection", QStringLiteral("B") } }) << 34 << "";
        // Zero and NULL count alike: one amount is zero and two are missing, and the row still has
        // no tax and so no date.
        QTest::newRow("no tax deducted: no deduction date")
            << f26 << 2023 << 1 << Row()
            << with({ { "GrossAmt", amt("0") }, { "SurAmt", QVariant() }, { "EduCess", QVariant() } }) << 24 << "";
        // The corrected date, 6 June, is given but must not be used. The expected text is the
        // submitted date, 2 May 2023, written as day, month and year without separators.
        QTest::newRow("27Q without PAN keeps the submitted deduction date")
            << f27 << 2023 << 1 << Row()
            << with({ { "GrossAmt", amt("0") },
                      { "Pan", QStringLiteral("PANNOTAVBL") },
                      { "DedDt", day("2023-06-06") } })
            << 24 << "02052023";
        // The corrected code loses its leading zeros, 016 to 16, while the submitted code in the
        // next row keeps them. Treating both alike would break one of the two rows.
        QTest::newRow("corrected nature code without leading zeros")
            << f27 << 2023 << 1 << Row() << with({ { "RNatureOfRemit", QStringLiteral("016") } }) << 36 << "16";
        QTest::newRow("submitted nature code as stored")
            << f27 << 2023 << 1 << with({ { "NatureOfRemit", QStringLiteral("016") } }) << Row() << 36 << "016";
        // Country codes are filled up to two digits: a missing one gives 00 and, in the next row,
        // 1 gives 01.
        QTest::newRow("no country code") << f27 << 2023 << 1 << Row() << Row() << 38 << "00";
        QTest::newRow("country code 1") << f27 << 2023 << 1 << with({ { "CountryOfRemit", QStringLiteral("1") } })
                                        << Row() << 38 << "01";
        // A stored zero means that there is no number, so it must not be written as "0".
        QTest::newRow("contact number 0 is left empty")
            << f27 << 2023 << 1 << Row() << with({ { "RContactDeductee", QStringLiteral("0") } }) << 40 << "";
        QTest::newRow("115BAC flag absent is N") << f27 << 2023 << 1 << Row() << Row() << 49 << "N";
        QTest::newRow("115BAC flag Y") << f27 << 2023 << 1 << with({ { "Is115BAC", QStringLiteral("Y") } }) << Row()
                                       << 49 << "Y";
        // The corrected Y wins over the submitted S. One quarter earlier, in the next row, a
        // corrected Y is not written at all.
        QTest::newRow("grossing-up in the third quarter from 2013-14")
            << f27 << 2014 << 3 << with({ { "GrossingUp", QStringLiteral("S") } })
            << with({ { "GrossingUp", QStringLiteral("Y") } }) << 27 << "Y";
        QTest::newRow("no grossing-up in other quarters from 2013-14")
            << f27 << 2014 << 2 << Row() << with({ { "GrossingUp", QStringLiteral("Y") } }) << 27 << "";
        // The comparison is case-sensitive: "y" leaves field 36 empty, while "Y" in the next row
        // lets the serial 77 through.
        QTest::newRow("27EQ collectee liable in lower case has no challan serial")
            << f27e << 2023 << 1 << with({ { "CHLNSrNo", QStringLiteral("77") } })
            << with({ { "RLiableToTDS", QStringLiteral("y") } }) << 36 << "";
        QTest::newRow("27EQ collectee liable gives the challan serial")
            << f27e << 2023 << 1 << with({ { "CHLNSrNo", QStringLiteral("77") } })
            << with({ { "RLiableToTDS", QStringLiteral("Y") } }) << 36 << "77";
        // Of a section with three characters only the last is written, so 6CE gives E.
        QTest::newRow("27EQ section of three characters")
            << f27e << 2017 << 1 << Row() << with({ { "RSection", QStringLiteral("6CE") } }) << 33 << "E";
        QTest::newRow("27EQ non-resident flag")
            << f27e << 2017 << 1 << Row() << with({ { "IsRNRI_TCS", QStringLiteral("Y") } }) << 31 << "Y";
        QTest::newRow("27EQ of 2023-24 writes N for 115BAC") << f27e << 2023 << 1 << Row() << Row() << 49 << "N";
        QTest::newRow("2012-13 has no section") << f26 << 2012 << 1 << Row() << Row() << 33 << "";
    }
    void fieldRules()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(int, quarter);
        QFETCH(Row, submitted);
        QFETCH(Row, corrected);
        QFETCH(int, field);
        QFETCH(QString, expected);
        StatementDb s;
        oneCorrection(s, submitted, corrected);
        // Only the one field is compared, and as exact text: "00", "0" and an empty field are
        // three different results.
        QCOMPARE(fieldOf(onlyDeductee(s, context(form, year, quarter)), field), expected);
    }

    // A reason taken away on the PAN and reason screen puts the submitted reason back in force, and with it
    // the submitted certificate: the record must not pair reason "A" with an empty certificate.
    void reasonTakenAwayOnThePanScreen()
    {
        StatementDb s;
        // The correction starts with reason B and no certificate, a state that by itself leaves
        // field 34 empty, as the certificate rule in fieldRules_data shows.
        oneCorrection(s, with({ { "SplSection", QStringLiteral("A") }, { "CertNo", QStringLiteral("AOCERT1") } }),
                      with({ { "SplSection", QStringLiteral("B") } }));
        amendara::StatementStore store(s.db(), amendara::StatementKind { QStringLiteral("26Q"), 2023, 1 });
        // The entry passed to the store names the submitted row by its rowid in Tran, so that has
        // to be looked up from the DocNo first.
        const qint64 rowId = s.db().scalar(QStringLiteral("SELECT rowid FROM Tran WHERE DocNo = '11'")).toLongLong();
        // The entry's last two values are empty, which takes the reason away. The change goes
        // through the store and not through an UPDATE of the test's own, so the test covers the
        // store and the writer together.
        store.savePartyCorrections(amendara::PartyCorrection::Reason, { { rowId, QStringLiteral("11"), {}, {} } });
        const QString dd = onlyDeductee(s, context(QStringLiteral("26Q"), 2023, 1));
        QCOMPARE(fieldOf(dd, 30), QStringLiteral("A"));
        QCOMPARE(fieldOf(dd, 34), QStringLiteral("AOCERT1"));
    }

    // The cash-withdrawal amounts and the closing runs, whose positions follow the amounts a row holds.
    void oneCroreTails_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<Row>("corrected");
        // The caret after field `after` opens the next field: in the worked example it opens field
        // 43, and the eleventh caret opens field 53, where the amount stands. The tail runs to the
        // end of the record, so a closing caret too many or too few fails as well.
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("tail");
        const QString f26 = QStringLiteral("26Q"), f27 = QStringLiteral("27Q");
        // the worked example: eleven carets after field 42, the excess amount, one caret each from the
        // below- and above-one-crore steps
        QTest::newRow("worked example") << f27 << 2020 << 3 << with({ { "RExcess1cr", amt("2500000") } }) << 42
                                        << "^^^^^^^^^^^2500000.00^^";
        QTest::newRow("27Q all amounts absent") << f27 << 2020 << 2 << Row() << 48 << "^^^^^^";
        QTest::newRow("27Q 4NF below one crore of 0")
            << f27 << 2020 << 2 << with({ { "RSection", QStringLiteral("4NF") }, { "RLess1Crore", amt("0") } }) << 48
            << "^^^^^^^^^0.00^";
        // Outside section 4NF a zero is not written, where the row above has 0.00. It still
        // differs from an absent amount: the run of carets is longer than the six of "27Q all
        // amounts absent".
        QTest::newRow("27Q other section below one crore of 0")
            << f27 << 2020 << 2 << with({ { "RSection", QStringLiteral("94N") }, { "RLess1Crore", amt("0") } }) << 48
            << "^^^^^^^^^^";
        // Here the amounts go out without being filled up to two decimals, 1200.5 and not 1200.50,
        // 300 and not 300.00.
        QTest::newRow("27Q other section amounts in short form") << f27 << 2020 << 2
                                                                 << with({ { "RSection", QStringLiteral("94N") },
                                                                           { "RLess1Crore", amt("1200.5") },
                                                                           { "RMore1Crore", amt("300") } })
                                                                 << 48 << "^^^^^^^^^1200.5^300";
        // Turning the correction into an added row does not change the tail, and the next row
        // shows that a missing PAN does not either.
        QTest::newRow("27Q added row with a PAN")
            << f27 << 2020 << 2 << with({ { "Mode", QStringLiteral("A") } }) << 48 << "^^^^^^";
        QTest::newRow("27Q added row without PAN")
            << f27 << 2020 << 2 << with({ { "Mode", QStringLiteral("A") }, { "Pan", QStringLiteral("PANNOTAVBL") } })
            << 48 << "^^^^^^";
        // The excess amount is given but must leave no trace, as this quarter's record holds
        // nothing but carets after field 38.
        QTest::newRow("26Q 2019 Q1 has no amounts")
            << f26 << 2019 << 1 << with({ { "RExcess1cr", amt("5") } }) << 38 << "^^^^^^^^^^^^^^^^";
        // Counted from the caret after field 38, the fifth caret opens field 43 with 5.00. Field
        // 44 is empty because no RLess1Crore is given, and 7.25 follows in field 45.
        QTest::newRow("26Q 2019 Q2 amounts in fields 43 to 45")
            << f26 << 2019 << 2 << with({ { "RExcess1cr", amt("5") }, { "RMore1Crore", amt("7.25") } }) << 38
            << "^^^^^5.00^^7.25^^^^^^^^^";
    }
    void oneCroreTails()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(int, quarter);
        QFETCH(Row, corrected);
        QFETCH(int, after);
        QFETCH(QString, tail);
        StatementDb s;
        oneCorrection(s, Row(), corrected);
        StatementContext ctx = context(form, year, quarter);
        // Held at one value for every row, those of 2019 included, so the differences between the
        // tails come from form, year, quarter and the row's own values.
        ctx.paramYear = QStringLiteral("2020-2021");
        QCOMPARE(tailAfter(onlyDeductee(s, ctx), after), tail);
    }

    // A challan serial stored with leading zeros names the same challan as the corrections that use the number.
    void serialsMatchAsNumbers()
    {
        StatementDb s;
        s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
        // The serial is "03" in Challan and Tran but "3" in RTran and RChallan. Compared as text
        // the rows would not match, and the file would miss the correction.
        s.challan(QStringLiteral("Challan"), QStringLiteral("03"));
        s.deductee(kTran, QStringLiteral("03"), QStringLiteral("31"), 1);
        s.deductee(kRTran, QStringLiteral("3"), QStringLiteral("31"), 1,
                   with({ { "Mode", QStringLiteral("U") }, { "TaxAllot", amt("1100") } }));
        s.challan(QStringLiteral("RChallan"), QStringLiteral("3"),
                  with({ { "zEzaMode", QStringLiteral("M") }, { "TdsAmt", amt("1100") } }));
        const StatementContext ctx = context(QStringLiteral("26Q"), 2023, 1);
        const QStringList lines = writeFile(s.db(), ctx).lines;
        // Unlike in modeMatrixGoldens, the copy is made after the rows are in, so it has to take
        // in rows that already exist.
        amendara::keepSubmittedTran(s.db()); // the copy matches the serials alike
        QCOMPARE(writeFile(s.db(), ctx).lines, lines);
        QVERIFY(checkInvariants(lines, ctx).isEmpty());
        // value(0) gives an empty string when there is no CD record, so the checks below fail
        // instead of reading past the end of the list.
        const QString cd = recordsOf(lines, QStringLiteral("CD")).value(0);
        // Matching by number must not change the output: the serial is written as Challan stores
        // it, with its leading zero.
        QCOMPARE(fieldOf(cd, 4), QStringLiteral("03"));
        QCOMPARE(fieldOf(cd, 5), QStringLiteral("1"));
        QCOMPARE(fieldOf(cd, 7), QStringLiteral("1")); // its corrected row was found
        QCOMPARE(fieldOf(cd, 22), QStringLiteral("1100.00"));
        // 1100 as corrected less the 1000 submitted.
        QCOMPARE(fieldOf(cd, 29), QStringLiteral("100.00")); // the deductee's net change
        QCOMPARE(recordsOf(lines, QStringLiteral("DD")).size(), 1);
    }

    // The statements run for a file do not grow with its deductee rows: a few per batch and one per challan.
    void queriesDoNotGrowWithRows()
    {
        // Fills three challans with the given number of corrected rows each, writes the file, and
        // returns the number of SQL statements run together with the number of lines written.
        auto statementsRun = [](int rowsPerChallan) {
            StatementDb s;
            s.deductor(QStringLiteral("Parameter"), QStringLiteral("K"));
            // Runs on across the challans, so that no DocNo occurs twice.
            int doc = 0;
            for (int c = 1; c <= 3; ++c) {
                const QString period = QString::number(c);
                s.challan(QStringLiteral("Challan"), period);
                for (int i = 1; i <= rowsPerChallan; ++i) {
                    const QString docNo = QString::number(++doc);
                    // Rows of the first challan also carry a PAN update, so the count covers the
                    // C5 batch as well as C3; the other challans get NULL.
                    s.deductee(kTran, period, docNo, i,
                               with({ { "PartyRef", c == 1 ? QVariant(QStringLiteral("ABCPE9999Q")) : QVariant() } }));
                    s.deductee(kRTran, period, docNo, i, with({ { "Mode", QStringLiteral("U") } }));
                }
            }
            int count = 0;
            // Installed only now, after the inserts, so that the count holds the writer's
            // statements alone. SQLite takes a plain function pointer, which rules out a capturing
            // lambda; the counter is therefore passed as the context pointer.
            sqlite3_trace_v2(
                s.db().handle(), SQLITE_TRACE_STMT,
                [](unsigned, void *counter, void *, void *) {
                    ++*static_cast<int *>(counter);
                    return 0;
                },
                &count);
            const int lines = int(writeFile(s.db(), context(QStringLiteral("27EQ"), 2023, 2)).lines.size());
            // Tracing has to end before the lambda does: count is declared after s and is
            // destroyed first, so a statement run while the database closes would write to a dead
            // variable.
            sqlite3_trace_v2(s.db().handle(), 0, nullptr, nullptr);
            return std::make_pair(count, lines);
        };
        // Three challans give 6 corrected rows in the first run and 120 in the second.
        const auto few = statementsRun(2), many = statementsRun(40);
        // Makes sure that the larger run really wrote its extra rows; otherwise equal statement
        // counts would prove nothing.
        QVERIFY(many.second > few.second + 100);
        QCOMPARE(many.first, few.first);
        // A ceiling beside the equality, since a count that stays constant could still be far too
        // high for three challans.
        QVERIFY2(few.first <= 30, qPrintable(QString::number(few.first)));
    }

    void formSummaryCounts()
    {
        StatementDb s;
        modeMatrix(s, QStringLiteral("26Q"));
        const Written w = writeFile(s.db(), context(QStringLiteral("26Q"), 2023, 1));
        // C3 counts rows 11, 12 and 15, the deleted one included, C5 row 14 and C9 row 21:
        // together the five DD records of modeFields.
        QCOMPARE(w.summary.noPersonC3, 3);
        QCOMPARE(w.summary.noPersonC5, 1);
        QCOMPARE(w.summary.noPersonC9, 1);
        // tax of every C3 row, deleted ones too; amounts paid of the rows that stay
        QCOMPARE(w.summary.tdsAmtC3, platform::Currency::parse(u"2500"));
        // Rows 11 and 15 give 10000 each; the deleted row 12 adds nothing, although its submitted
        // amount is still in Tran.
        QCOMPARE(w.summary.grossAmtC3, platform::Currency::parse(u"20000"));
        QCOMPARE(w.summary.tdsAmtC9, platform::Currency::parse(u"1000"));
    }
};

AMENDARA_TEST(DeducteeRecordsTest)
#include "tst_deducteerecords.moc"
