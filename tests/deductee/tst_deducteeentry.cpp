// The rules of the correction boxes by table: the decimal point, the length lock, the amount check, the total
// tax worked out from the corrected amounts, reason captions, the additional-details layouts, the section
// rows, the country positions and the PAN that opens the corrections.

#include "deductee/check/recordsnapshot.h"
#include "deductee/screen/deducteeentry.h"
#include "main/correction.h"
#include "testmain.h"

#include <QtTest>

using namespace amendara;
using namespace amendara::deductee;

// Puts the rules behind the correction boxes to the test as free functions on plain strings and
// numbers, so no window or database is needed. Most checks come in pairs: a slot ending in _data
// declares typed columns and named rows, and Qt Test runs the slot of the same name once for each
// row, where QFETCH reads the columns back by name and type. A column renamed or retyped in one
// slot must therefore change in the other. Rows share no state, so their order doesn't matter and
// a failing row doesn't keep the next from running.
class TestDeducteeEntry : public QObject
{
    Q_OBJECT

private slots:
    // Each text is put to two separate rules: whether one more decimal point may be typed into it,
    // and what is said on leaving the box. The 12 and 13 digit rows fix the limit for both: 12
    // whole digits still take a point and give no message, 13 do neither.
    void amountBoxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("pointRefused");
        QTest::addColumn<QString>("message"); // on leaving the box
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("whole") << "123" << false << "";
        // Decimals are optional until a point is typed: "123" passes, while "123." asks for them.
        QTest::newRow("has a point") << "123." << true << "Please enter decimal places";
        QTest::newRow("two decimals") << "500.12" << true << "";
        QTest::newRow("three decimals") << "500.125" << true << "Only 2 decimal places are allowed";
        QTest::newRow("12 digits") << "123456789012" << false << "";
        QTest::newRow("13 digits") << "1234567890123" << true << "Please enter maximum 12 digits before decimal places";
        QTest::newRow("two points, pasted") << "1.2.3" << true << "";
    }
    void amountBoxes()
    {
        QFETCH(QString, text);
        QFETCH(bool, pointRefused);
        QFETCH(QString, message);
        QCOMPARE(refusesDecimalPoint(text), pointRefused);
        QCOMPARE(amountCheckMessage(text), message);
    }

    void amountLengthLock()
    {
        // The digit count alone doesn't decide the lock. This text and "1234567890.12" both hold
        // 12 digits, yet only the one with the point and two decimals is locked.
        QVERIFY(!amountLengthLocked(QStringLiteral("123456789012"))); // 12 digits: what typing can reach
        QVERIFY(!amountLengthLocked(QStringLiteral("12345678.12")));
        QVERIFY(amountLengthLocked(QStringLiteral("1234567890.12"))); // 10 whole digits and 2 decimals
        QVERIFY(!amountLengthLocked(QString()));
    }

    void totalTax_data()
    {
        // The six boxes travel as one string cut at the bars. split() keeps empty parts, so
        // "|||1000|10|5" gives three empty corrections followed by the submitted amounts. A row
        // needs at least five bars, or the at() calls in the test would read past the end of the
        // list.
        QTest::addColumn<QStringList>("boxes"); // corrected TDS, surcharge, cess | submitted TDS, surcharge, cess
        QTest::addColumn<QString>("total");
        QTest::newRow("nothing corrected") << QString("|||1000|10|5").split(u'|') << "1015";
        // An empty correction falls back to the submitted amount, box by box: the surcharge is the
        // submitted 10, so the total is 100.46 + 10 + 4.00 = 114.46.
        QTest::newRow("rounded corrections") << QString("100.456||4.004|1000|10|5").split(u'|') << "114.46";
        // A typed 0 is a correction and not an empty box: 0 + 10 + 5 = 15. Taken as empty, it
        // would bring back the submitted 1000 and give 1015.
        QTest::newRow("corrected to 0") << QString("0|||1000|10|5").split(u'|') << "15";
        // A submitted amount keeps its third decimal, and the submitted boxes left empty add
        // nothing.
        QTest::newRow("submitted as it stands") << QString("|||1000.125||").split(u'|') << "1000.125";
        QTest::newRow("all corrected") << QString("900|0|36||||").split(u'|') << "936";
    }
    void totalTax()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, total);
        // The fields are filled by position, so the three corrected amounts must stay ahead of the
        // three submitted ones. The compiler wouldn't notice two of them swapped.
        const TaxBoxes b { boxes.at(0), boxes.at(1), boxes.at(2), boxes.at(3), boxes.at(4), boxes.at(5) };
        QCOMPARE(displayText(QVariant::fromValue(calcTotalTax(b))), total);
    }

    void reasonCaptions_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("caption"); // "-": the caption stays
        QTest::newRow("none") << "26Q" << 2023 << " none "
                              << "Reason for Non-Ded will be removed";
        // A blank reason has a caption of its own, which is not the same as leaving the old
        // caption standing.
        QTest::newRow("blank") << "26Q" << 2023 << ""
                               << "Reason for Non-Ded will not change";
        QTest::newRow("C") << "27Q" << 2015 << "c"
                           << "Penal Rate";
        QTest::newRow("M 2019") << "26Q" << 2019 << "M"
                                << "-";
        // Together with the row before, this fixes 2020 as the first year in which M changes the
        // caption on 26Q.
        QTest::newRow("M 2020") << "26Q" << 2020 << "M"
                                << "Reason for deduction 4NF";
        QTest::newRow("D on 27Q") << "27Q" << 2023 << "D"
                                  << "-";
        QTest::newRow("O on 26Q") << "26Q" << 2021 << "O"
                                  << "Reason for deduction BA1 or BA2";
        QTest::newRow("O on 27Q") << "27Q" << 2021 << "O"
                                  << "Reason for deduction BA1 or BA2 or BA3";
        QTest::newRow("S") << "27Q" << 2013 << "S"
                           << "Software Vendor Transaction";
        QTest::newRow("Z") << "26Q" << 2023 << "Z"
                           << "-";
    }
    void reasonCaptions()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(QString, reason);
        QFETCH(QString, caption);
        // An empty optional means the caption is left alone. It becomes "-" here so that the table
        // can hold that case in a plain string column.
        const std::optional<QString> shown = reasonCaption(reason, StatementKind { form, year, 2 });
        QCOMPARE(shown.value_or(QStringLiteral("-")), caption);
    }

    // The layout depends on form, year and reason together: reason C brings one from 2016 on 27Q
    // and from 2017 on 27EQ, and none on 26Q. The reason "c " shows that case and outer spaces
    // don't count.
    void additionalLayouts_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("reason");
        // The enum is carried as int, so the column works without making the enum known to Qt's
        // meta-type system.
        QTest::addColumn<int>("layout");
        QTest::newRow("27Q 2015") << "27Q" << 2015 << "C" << int(AdditionalDetails::None);
        QTest::newRow("27Q 2016") << "27Q" << 2016 << "c " << int(AdditionalDetails::Contacts27Q);
        QTest::newRow("27Q other reason") << "27Q" << 2023 << "A" << int(AdditionalDetails::None);
        QTest::newRow("27EQ 2016") << "27EQ" << 2016 << "C" << int(AdditionalDetails::None);
        QTest::newRow("27EQ 2017") << "27EQ" << 2017 << "C" << int(AdditionalDetails::NonResident27EQ);
        QTest::newRow("26Q") << "26Q" << 2023 << "C" << int(AdditionalDetails::None);
    }
    void additionalLayouts()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(QString, reason);
        QFETCH(int, layout);
        QCOMPARE(int(additionalDetailsFor(reason, StatementKind { form, year, 1 })), layout);
    }

    void sectionMatrix_data()
    {
        QTest::addColumn<QString>("submitted");
        QTest::addColumn<QString>("corrected");
        // Shown: submitted, corrected, label for 94N, 4NF and 6CO-6CR, as a string of 0 and 1.
        QTest::addColumn<QString>("rows");
        QTest::newRow("none") << "94A"
                              << ""
                              << "000 000 000";
        QTest::newRow("94N both") << "94N"
                                  << "94N"
                                  << "111 000 000";
        QTest::newRow("94N corrected") << "94A"
                                       << "94N"
                                       << "011 000 000";
        QTest::newRow("4NF corrected") << "94A"
                                       << "4NF"
                                       << "000 011 000";
        QTest::newRow("4NF submitted") << "4NF"
                                       << "94C"
                                       << "000 101 000";
        QTest::newRow("6CR submitted decides") << "6CR"
                                               << "94C"
                                               << "000 000 101";
        // With no submitted code, the corrected one is enough to show the label of the 6CO-6CR
        // group.
        QTest::newRow("no submitted code") << ""
                                           << "6CO"
                                           << "000 000 011";
        // Here the label stays hidden because another code was submitted. The 94N and 4NF groups
        // differ: 94A corrected to 94N gives 011, label included, while 94C corrected to 6CO gives
        // 010.
        QTest::newRow("submitted other") << "94C"
                                         << "6CO"
                                         << "000 000 010";
        QTest::newRow("6CQ both") << "6CQ"
                                  << "6CP"
                                  << "000 000 111";
    }
    void sectionMatrix()
    {
        QFETCH(QString, submitted);
        QFETCH(QString, corrected);
        QFETCH(QString, rows);
        const SectionRows r = sectionRows(submitted, corrected);
        const auto bits = [](bool a, bool b, bool c) {
            return QString::number(int(a)) + QString::number(int(b)) + QString::number(int(c));
        };
        // All nine flags are compared as one string, so a failure prints the whole pattern and not
        // just the first flag that differs.
        QCOMPARE(bits(r.submitted94N, r.corrected94N, r.label94N) + u' '
                     + bits(r.submitted4NF, r.corrected4NF, r.label4NF) + u' '
                     + bits(r.submittedTcs, r.correctedTcs, r.labelTcs),
                 rows);
    }

    // Positions count from 0 and leading zeros are ignored. Codes 1 and 098 sit at the code less
    // 1, but 100 and 286 at the code less 2, because 99 has no place in the list. An empty code
    // gives -1.
    void countryPositions()
    {
        QCOMPARE(countryPosition(QStringLiteral("1")), 0);
        QCOMPARE(countryPosition(QStringLiteral("098")), 97);
        QCOMPARE(countryPosition(QStringLiteral("100")), 98);
        QCOMPARE(countryPosition(QStringLiteral("286")), 284);
        QCOMPARE(countryPosition(QString()), -1);
    }

    // Three things must hold together: a PAN typed as the correction, PANNOTAVBL or PANINVALID as
    // the submitted one, and reason C. The rows that expect false each change just one of them
    // from the first row, so a failure points to the condition that broke.
    void panOpening_data()
    {
        QTest::addColumn<QString>("corrected");
        QTest::addColumn<QString>("submitted");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("opens");
        QTest::newRow("valid PAN for PANNOTAVBL") << "ABCPE1234F"
                                                  << "PANNOTAVBL"
                                                  << "C" << true;
        QTest::newRow("for PANINVALID, reason c ") << " ABCPE1234F "
                                                   << "PANINVALID"
                                                   << "c " << true;
        QTest::newRow("placeholder typed") << "pannotavbl"
                                           << "PANNOTAVBL"
                                           << "C" << false;
        QTest::newRow("submitted PANAPPLIED") << "ABCPE1234F"
                                              << "PANAPPLIED"
                                              << "C" << false;
        QTest::newRow("other reason") << "ABCPE1234F"
                                      << "PANNOTAVBL"
                                      << "A" << false;
        QTest::newRow("nothing typed") << "  "
                                       << "PANNOTAVBL"
                                       << "C" << false;
    }
    void panOpening()
    {
        QFETCH(QString, corrected);
        QFETCH(QString, submitted);
        QFETCH(QString, reason);
        QFETCH(bool, opens);
        QCOMPARE(panOpensCorrections(corrected, submitted, reason), opens);
    }
};

// The class is declared in a .cpp file and has Q_OBJECT, so the .moc file must be included after
// it for its meta-object code to be built.
AMENDARA_TEST(TestDeducteeEntry)
#include "tst_deducteeentry.moc"
