/*
 * Pins down how single values become record text: amounts, rates, dates, codes, names and the
 * record line itself. The tests call the formatting functions directly, without a database or a
 * file, so a failure here points at one conversion and not at a whole statement.
 */
#include "testmain.h"
#include "writer/recordformat.h"

using namespace amendara::writer;
using platform::Currency;

class RecordFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void amounts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half") << "1234.5"
                              << "1234.50";
        QTest::newRow("negative whole") << "-7"
                                        << "-7.00";
        // An exact half in the third decimal moves away from zero on both sides: 0.125 gives 0.13
        // and -0.125 gives -0.13.
        QTest::newRow("rounds half away from zero") << "0.125"
                                                    << "0.13";
        QTest::newRow("negative half") << "-0.125"
                                       << "-0.13";
        QTest::newRow("zero") << "0"
                              << "0.00";
        QTest::newRow("no grouping, no padding") << "123456789012.3"
                                                 << "123456789012.30";
        QTest::newRow("empty text") << ""
                                    << "0.00";
        // Leading blanks are skipped and reading stops at the first letter, so 12.345 is left and
        // rounds to 12.35. Text without a leading number counts as 0.
        QTest::newRow("leading number of a text") << " 12.345abc"
                                                  << "12.35";
        QTest::newRow("no number") << "abc"
                                   << "0.00";
    }
    void amounts()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(formatAmountText(value), expected);
    }

    void codesAndDates()
    {
        QCOMPARE(formatRate(10.0), QStringLiteral("10.0000"));
        QCOMPARE(formatRate(7.5), QStringLiteral("7.5000"));
        QCOMPARE(formatRate(Currency::parse(u"0")), QStringLiteral("0.0000"));
        QCOMPARE(formatDate(QDate(2023, 4, 1)), QStringLiteral("01042023"));
        // An invalid date gives an empty field, not zeros.
        QCOMPARE(formatDate(QDate()), QString());

        QCOMPARE(formatStateCode(QStringLiteral(" 9 ")), QStringLiteral("09"));
        QCOMPARE(formatStateCode(QStringLiteral("27")), QStringLiteral("27"));
        QCOMPARE(formatStateCode(QStringLiteral("  ")), QString());
        // A PIN made of digits is brought to six of them, by a zero in front or by cutting the
        // end; text with letters passes unchanged.
        QCOMPARE(formatPin(QStringLiteral("40001")), QStringLiteral("040001"));
        QCOMPARE(formatPin(QStringLiteral(" 4000019 ")), QStringLiteral("400001"));
        QCOMPARE(formatPin(QStringLiteral("AB12")), QStringLiteral("AB12"));

        // Country codes get at least two digits. Surplus zeros go, as in 091 to 91, but 123 is not
        // cut.
        QCOMPARE(formatCountryCode(QStringLiteral("1")), QStringLiteral("01"));
        QCOMPARE(formatCountryCode(QStringLiteral("000")), QStringLiteral("00"));
        QCOMPARE(formatCountryCode(QString()), QStringLiteral("00"));
        QCOMPARE(formatCountryCode(QStringLiteral("091")), QStringLiteral("91"));
        QCOMPARE(formatCountryCode(QStringLiteral("123")), QStringLiteral("123"));
        QCOMPARE(formatNatureCode(QStringLiteral("016")), QStringLiteral("16"));
        // A nature code that does not start with a number becomes 0.
        QCOMPARE(formatNatureCode(QStringLiteral("X1")), QStringLiteral("0"));
        QCOMPARE(shortAmountText(Currency::parse(u"1200")), QStringLiteral("1200"));
        QCOMPARE(shortAmountText(Currency::parse(u"12.5")), QStringLiteral("12.5"));
    }

    void names()
    {
        // Folder names lose blanks, slashes and brackets; person names keep their blanks and lose
        // the brackets.
        QCOMPARE(cleanFolderName(QStringLiteral("A/B (India) Ltd.")), QStringLiteral("ABIndiaLtd."));
        QCOMPARE(cleanPersonName(QStringLiteral("S. (K) RAO")), QStringLiteral("S. K RAO"));
        // A company name can neither climb out of the program folder nor smuggle in control characters.
        QCOMPARE(safeFolderName(QStringLiteral("../../etc")), QStringLiteral("etc"));
        QCOMPARE(safeFolderName(QStringLiteral("..\\Windows")), QStringLiteral("Windows"));
        QCOMPARE(safeFolderName(QStringLiteral("Acme\tCo\x01")), QStringLiteral("AcmeCo"));
        // A name of dots alone leaves nothing, so callers must expect an empty result.
        QCOMPARE(safeFolderName(QStringLiteral("...")), QString());
    }

    void recordsNeverCarryCaretsOrLineBreaks()
    {
        RecordBuilder r;
        r.start(7, QStringLiteral("DD"));
        r.add(QStringLiteral("Ravi^Kumar\r\n")).carets(2).opened(QStringLiteral("x\ny"));
        // The three carets are the one separating two fields and the two from carets(2); the field
        // added by opened is not closed by a caret.
        QCOMPARE(r.text(), QStringLiteral("7^DD^RaviKumar^^^xy"));
        QCOMPARE(cleanFieldText(QStringLiteral("a^b\rc\nd")), QStringLiteral("abcd"));
    }
};

AMENDARA_TEST(RecordFormatTest)
#include "tst_recordformat.moc"
