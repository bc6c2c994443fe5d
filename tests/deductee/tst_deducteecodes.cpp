// The code lists of the deductee screen by form, year and quarter, and the three-digit reference codes.

#include "deductee/screen/deducteecodes.h"
#include "deductee/screen/deducteerow.h"
#include "testmain.h"

using namespace amendara::deductee;

namespace {
// Checks the lists and codes that the deductee screen's functions return against literal expected
// values, including their order. The expected lists are written as one spaced string, which this
// helper turns into a QStringList, so nearly all the tables pass through it. Cases come from _data
// slots, one row per form, year or quarter, and the slot of the same name without the suffix
// compares them with the real call. The tests share no state and can run in any order.
QStringList codes(const char *spaced)
{
    // "_" stands for the blank entry.
    QStringList list = QString::fromLatin1(spaced).split(u' ', Qt::SkipEmptyParts);
    // The loop takes references so that clearing a code changes the list itself. A literal blank
    // could not be written in the string, because SkipEmptyParts would drop it: "_ A B" gives
    // three entries, the first empty.
    for (QString &code : list) {
        if (code == QLatin1String("_"))
            code.clear();
    }
    return list;
}
} // namespace

// Qt Test runs a slot named x_data first and then calls x once per row. QFETCH looks a column up
// by the variable's name and type, so renaming or retyping a column means changing both slots.
// Q_OBJECT in a .cpp file also needs the .moc include at the end.
class TestDeducteeCodes : public QObject
{
    Q_OBJECT
private slots:
    void remarkCodes_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("expected");
        // QCOMPARE on lists is sensitive to order, so these rows fix positions as well as
        // contents: the blank comes first and NONE last, and codes that a later year brings stand
        // just before NONE.
        QTest::newRow("26Q 2011") << "26Q" << 2011 << codes("_ A B C T Y NONE");
        QTest::newRow("26Q 2018") << "26Q" << 2018 << codes("_ A B C T Y S Z NONE");
        QTest::newRow("26Q 2021") << "26Q" << 2021 << codes("_ A B C T Y S Z N D M O E U NONE");
        QTest::newRow("27Q 2020") << "27Q" << 2020 << codes("_ A B C S N G M O NONE");
        QTest::newRow("27Q 2021") << "27Q" << 2021 << codes("_ A B C S N G M O J NONE");
        QTest::newRow("27EQ 2016") << "27EQ" << 2016 << codes("_ A B NONE");
        QTest::newRow("27EQ 2019") << "27EQ" << 2019 << codes("_ A B C D E F G H NONE");
        QTest::newRow("27EQ 2021") << "27EQ" << 2021 << codes("_ A B C D E F G H I NONE");
        QTest::newRow("24Q 2023") << "24Q" << 2023 << codes("_ A B C NONE");
        // "26" is not "26Q": a form outside the known ones gets only the blank and NONE.
        QTest::newRow("other form") << "26" << 2023 << codes("_ NONE");
        // Year 0 must still give a usable list, the same one as 26Q in 2011.
        QTest::newRow("no year") << "26Q" << 0 << codes("_ A B C T Y NONE");
    }
    void remarkCodes()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(QStringList, expected);
        // The qualified name is needed because this slot has the same name as the function under
        // test and would hide it inside the class.
        QCOMPARE(amendara::deductee::remarkCodes(form, year), expected);
    }

    void deducteeCodes_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("submitted");
        QTest::addColumn<QStringList>("corrected");
        // 24Q is the one form here whose submitted list is "0" alone, while its corrections offer
        // 1 and 2.
        QTest::newRow("24Q") << "24Q" << codes("0") << codes("1 2");
        QTest::newRow("26Q") << "26Q" << codes("1 2") << codes("1 2");
        // The blank comes after 10 here, not first as in the remark lists.
        QTest::newRow("27Q") << "27Q" << codes("1 2") << codes("1 2 3 4 5 6 7 8 9 10 _");
        QTest::newRow("27EQ") << "27EQ" << codes("1 2") << codes("1 2 3 4 5 6 7 8 9 10 _");
        QTest::newRow("other form") << "X" << codes("1 2") << codes("1 2");
    }
    void deducteeCodes()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, submitted);
        QFETCH(QStringList, corrected);
        QCOMPARE(submittedDeducteeCodes(form), submitted);
        QCOMPARE(correctedDeducteeCodes(form), corrected);
    }

    void fixedLists()
    {
        // The place of the blank differs by list: last for the corrected grossing-up codes, first
        // for the rate and non-resident codes, and absent from the other two.
        QCOMPARE(submittedGrossingUpCodes(), codes("Y N"));
        QCOMPARE(correctedGrossingUpCodes(), codes("Y N _"));
        QCOMPARE(bookEntryCodes(), codes("Y N"));
        QCOMPARE(itTdsRateCodes(), codes("_ A B"));
        QCOMPARE(nonResidentCodes(), codes("_ Y N"));
    }

    void sectionCodes_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<QStringList>("expected");
        // The string is two adjacent literals joined by the compiler. Without the space after 2AA,
        // the codes 2AA and LBB would merge into one entry. The count of 38 includes the blank.
        const QStringList all26 = codes("_ 193 194 94A 94B 4BB 94C 94D 4EE 94F 94G 94H 94I 94J 94L 4IA 4IB 4DA 4BA 2AA "
                                        "LBB 9IA LBC 4IC 94N 94K 4JA 4JB BA1 BA2 4NF 94Q 94R 94S 4BP 4RP 4SP 94O");
        QTest::newRow("26Q 2022 Q4: 38 entries") << "26Q" << 2022 << 4 << all26;
        // Removing from a copy leaves all26 intact and keeps the remaining 36 entries in their
        // order.
        QStringList first21 = all26;
        first21.removeAll(QStringLiteral("4NF"));
        first21.removeAll(QStringLiteral("94O"));
        QTest::newRow("26Q 2021 Q1: no 4NF, no 94O") << "26Q" << 2021 << 1 << first21;
        // This row and the next differ only in the quarter, which pins the change inside one year:
        // from Q3, 4DA and 4BA appear between 4IB and 2AA, not at the end.
        QTest::newRow("26Q 2014 Q2: no 4DA, 4BA")
            << "26Q" << 2014 << 2
            << codes("_ 193 194 94A 94B 4BB 94C 94D 4EE 94F 94G 94H 94I 94J 94L 4IA 4IB 2AA LBB 9IA 94R 94S 4BP 4RP "
                     "4SP");
        QTest::newRow("26Q 2014 Q3: 4DA, 4BA")
            << "26Q" << 2014 << 3
            << codes("_ 193 194 94A 94B 4BB 94C 94D 4EE 94F 94G 94H 94I 94J 94L 4IA 4IB 4DA 4BA 2AA LBB 9IA 94R 94S "
                     "4BP 4RP 4SP");
        QTest::newRow("27Q 2022 Q4: 20 entries")
            << "27Q" << 2022 << 4
            << codes("_ 94E 195 96A 96B 96C 96D 4LB 4LC 4LD 4BA 2AA LBB LBC 94N BA1 BA2 BA3 4NF 6DA");
        QTest::newRow("27Q 2014 Q2") << "27Q" << 2014 << 2 << codes("_ 94E 195 96A 96B 96C 96D 4LB 4LC 4LD 2AA LBB");
        QTest::newRow("27Q 2014 Q4") << "27Q" << 2014 << 4
                                     << codes("_ 94E 195 96A 96B 96C 96D 4LB 4LC 4LD 4BA 2AA LBB");
        QTest::newRow("27Q 2020 Q1: no 4NF")
            << "27Q" << 2020 << 1 << codes("_ 94E 195 96A 96B 96C 96D 4LB 4LC 4LD 4BA 2AA LBB LBC 94N BA1 BA2 BA3");
        // The expected list has no entries at all, not even the blank that codes("_") would give.
        QTest::newRow("27EQ 2018: nothing") << "27EQ" << 2018 << 4 << QStringList();
        const QStringList tcs = codes("_ 6CA 6CB 6CC 6CD 6CE 6CF 6CG 6CH 6CI 6CJ 6CK 6CL 6CM 6CN 6CO 6CP 6CQ 6CR");
        QTest::newRow("27EQ 2019 Q1") << "27EQ" << 2019 << 1 << tcs;
        QTest::newRow("27EQ 2023 Q3") << "27EQ" << 2023 << 3 << tcs;
        QTest::newRow("24Q 2013") << "24Q" << 2013 << 1 << codes("_ 92A 92B");
        QTest::newRow("24Q 2023") << "24Q" << 2023 << 4 << codes("_ 92A 92B");
        QTest::newRow("other 2012 Q1") << "X" << 2012 << 1 << codes("_ A B C D E F G H I");
        QTest::newRow("other 2012 Q2") << "X" << 2012 << 2 << codes("_ A B C D E F G H I J K");
        QTest::newRow("other 2016") << "X" << 2016 << 1 << codes("_ A B C D E F G H I J K L M N");
    }
    void sectionCodes()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(int, quarter);
        QFETCH(QStringList, expected);
        QCOMPARE(amendara::deductee::sectionCodes(form, year, quarter), expected);
    }

    // The positions a deductee row carries its values at: the readers find each value at its position for the
    // statement, and DocNo is always at 16.
    void rowPositions_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<QStringList>("after18"); // the columns from position 19 on
        const QStringList contacts = codes("EmailIdDeductee ContactDeductee AddressDeductee TINDeductee");
        // The ":text" suffix is part of the expected column entry, and codes() leaves it as it is.
        const QStringList remit = codes("Section CertNo ItTdsRate NatureOfRemit:text 15CA CountryOfRemit:text");
        QTest::newRow("26Q 2012") << "26Q" << 2012 << 4 << QStringList();
        QTest::newRow("24Q 2013") << "24Q" << 2013 << 4 << codes("Section CertNo") + contacts;
        QTest::newRow("26Q 2019") << "26Q" << 2019 << 1 << codes("Section CertNo") + contacts + codes("Excess1cr");
        QTest::newRow("26Q 2020") << "26Q" << 2020 << 2
                                  << codes("Section CertNo") + contacts + codes("Excess1cr Less1Crore More1Crore");
        // Positions count from 1. The 18 common columns and the six of remit put the first contact
        // at 25. On 27Q the crore amounts stand before the contacts and push them on, by one to 26
        // or by three to 28, whereas on 26Q they follow the contacts, which stay at 21.
        QTest::newRow("27Q 2018: contacts at 25") << "27Q" << 2018 << 2 << remit + contacts;
        QTest::newRow("27Q 2019: contacts at 26") << "27Q" << 2019 << 2 << remit + codes("Excess1cr") + contacts;
        QTest::newRow("27Q 2020: contacts at 28")
            << "27Q" << 2020 << 1 << remit + codes("Excess1cr Less1Crore More1Crore") + contacts;
        QTest::newRow("27EQ 2016") << "27EQ" << 2016 << 2 << codes("Section CertNo") + contacts;
        QTest::newRow("27EQ 2021 Q1") << "27EQ" << 2021 << 1
                                      << codes("Section CertNo") + contacts + codes("IsNRI_TCS IsPE_NRI_TCS");
        QTest::newRow("27EQ 2021 Q2") << "27EQ" << 2021 << 2
                                      << codes("Section CertNo") + contacts
                + codes("IsNRI_TCS IsPE_NRI_TCS LiableToTDS CHLNSrNo ChallanPymtDate");
    }
    void rowPositions()
    {
        QFETCH(QString, form);
        QFETCH(int, year);
        QFETCH(int, quarter);
        QFETCH(QStringList, after18);
        const QStringList columns = deducteeRowColumns(form, year, quarter);
        QCOMPARE(columns.mid(0, 18),
                 codes("PartyName DedDt Pan DocAmt TdsAmt PanRef Status DocDt GrossAmt SurAmt EduCess TdsRate PaidCr "
                       "SplSection TaxAllot DocNo GrossingUp PostedTds"));
        // mid(18) starts at position 19, as list indexes count from 0. A row of just 18 columns
        // gives an empty list, which the 26Q 2012 case expects.
        QCOMPARE(columns.mid(18), after18);
        // The constant counts from 1, hence the minus one. A list too short for at() has already
        // failed the comparisons above, which leave the slot on a mismatch.
        QCOMPARE(columns.at(kDocNoPosition - 1), QStringLiteral("DocNo"));
    }

    void referenceCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padded") << "66"
                                << "066";
        QTest::newRow("one digit") << "7"
                                   << "007";
        QTest::newRow("three digits") << "099"
                                      << "099";
        // Surplus leading zeros are dropped down to three digits, so "0066" and "66" give the same
        // code.
        QTest::newRow("extra zeros") << "0066"
                                     << "066";
        // Four significant digits are kept whole, not cut to three.
        QTest::newRow("four digits") << "1234"
                                     << "1234";
        // An empty code stays empty and is not padded to "000".
        QTest::newRow("empty") << ""
                               << "";
        // Padding applies to numbers only, so "6A" does not become "06A".
        QTest::newRow("text") << "6A"
                              << "6A";
    }
    void referenceCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QCOMPARE(referenceCode(code), expected);
    }
};

AMENDARA_TEST(TestDeducteeCodes)
#include "tst_deducteecodes.moc"
