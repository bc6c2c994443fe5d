/*
 * Checks the text layer that turns typed or stored text into amounts, numbers, dates,
 * caret-separated fields and lines, and back again. The data-driven tests pair a _data() function,
 * which lists inputs with their exact results, with a function of the same name that runs once per
 * row. Amounts are compared by their raw integer, so an error of one ten-thousandth shows. Several
 * rows sit right at a limit or a rounding tie, and their digits matter: a small change to one can
 * make it test something else.
 */
#include "platform/text.h"
#include "testmain.h"

#include <QTemporaryDir>

#include <cmath>

using platform::Currency;

class TextTest : public QObject
{
    Q_OBJECT
private slots:
    // The raw value counts ten-thousandths, so "1234.50" is 12345000. A fifth decimal rounds the
    // fourth, away from zero: 0.00005 gives 1 and -0.00005 gives -1. Empty text counts as zero,
    // but a sign or a point without digits is an error, as is anything left over after the number.
    void currencyParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("raw");
        QTest::newRow("two decimals") << "1234.50" << true << qint64(12345000);
        QTest::newRow("negative whole") << "-7" << true << qint64(-70000);
        QTest::newRow("plus sign") << "+3.1" << true << qint64(31000);
        QTest::newRow("empty is zero") << "" << true << qint64(0);
        QTest::newRow("blanks around") << "  12 " << true << qint64(120000);
        QTest::newRow("leading point") << ".5" << true << qint64(5000);
        QTest::newRow("trailing point") << "5." << true << qint64(50000);
        QTest::newRow("fifth decimal rounds up") << "0.00005" << true << qint64(1);
        QTest::newRow("fifth decimal rounds down") << "0.00004" << true << qint64(0);
        QTest::newRow("negative rounds away") << "-0.00005" << true << qint64(-1);
        // Times 10000 this is 9223372036854760000, just under the 64-bit limit of
        // 9223372036854775807.
        QTest::newRow("largest") << "922337203685476" << true << qint64(9223372036854760000);
        QTest::newRow("too large") << "9999999999999999" << false << qint64(0);
        QTest::newRow("letters") << "12a" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("point only") << "." << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("inner blank") << "1 2" << false << qint64(0);
    }
    void currencyParse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, raw);
        // Starts as the opposite of the expected answer, so a call that never sets the flag fails
        // the test. The later tests with an ok flag do the same.
        bool parsedOk = !ok;
        const Currency c = Currency::parse(text, &parsedOk);
        QCOMPARE(parsedOk, ok);
        QCOMPARE(c.raw(), raw);
    }

    // One raw amount is written three ways: to two decimals with ties going away from zero, to two
    // decimals with ties going to the even digit, and to a whole number with ties going away from
    // zero. At two decimals, 100 raw units make one step in the last digit.
    void currencyRounding_data()
    {
        QTest::addColumn<qint64>("raw");
        QTest::addColumn<QString>("awayFromZero");
        QTest::addColumn<QString>("halfEven");
        QTest::addColumn<QString>("whole");
        QTest::newRow("exact") << qint64(12345000) << "1234.50"
                               << "1234.50"
                               << "1235";
        QTest::newRow("half, even below") << qint64(125) << "0.01"
                                          << "0.01"
                                          << "0";
        // 150 is 1.5 hundredths, a real tie. Both ways give 0.02, because the even neighbour is
        // also the one farther from zero.
        QTest::newRow("half, odd below") << qint64(150) << "0.02"
                                         << "0.02"
                                         << "0";
        // 250 is 2.5 hundredths, where the two ways part: 3 lies away from zero and 2 is even.
        QTest::newRow("half to even down") << qint64(250) << "0.03"
                                           << "0.02"
                                           << "0";
        QTest::newRow("negative half") << qint64(-250) << "-0.03"
                                       << "-0.02"
                                       << "0";
        QTest::newRow("negative") << qint64(-70000) << "-7.00"
                                  << "-7.00"
                                  << "-7";
        QTest::newRow("half rupee") << qint64(25000) << "2.50"
                                    << "2.50"
                                    << "3";
        QTest::newRow("zero") << qint64(0) << "0.00"
                              << "0.00"
                              << "0";
        // An amount that rounds to zero loses its minus sign, so "-0.00" is never expected here.
        QTest::newRow("tiny negative rounds to zero") << qint64(-49) << "0.00"
                                                      << "0.00"
                                                      << "0";
        // The amount is 8999999999999.9995. Rounding its last hundredth up carries through all the
        // nines, so the whole part changes as well.
        QTest::newRow("large, carried") << qint64(89999999999999995) << "9000000000000.00"
                                        << "9000000000000.00"
                                        << "9000000000000";
    }
    void currencyRounding()
    {
        QFETCH(qint64, raw);
        QFETCH(QString, awayFromZero);
        QFETCH(QString, halfEven);
        QFETCH(QString, whole);
        const Currency c = Currency::fromRaw(raw);
        QCOMPARE(c.toString(), awayFromZero);
        QCOMPARE(c.formatHalfEven(2), halfEven);
        QCOMPARE(c.formatWhole(), whole);
        // After rounding to no decimals, the raw value must be an exact multiple of the scale,
        // with no fraction hidden behind the formatted text.
        QCOMPARE(c.roundHalfEven(0).raw() % Currency::Scale, qint64(0));
        // Appended to a record's text as it is formatted.
        QString record = QStringLiteral("DD^");
        // appendTo rounds ties away from zero, as toString does, and keeps what the record already
        // holds.
        c.appendTo(record, 2);
        QCOMPARE(record, QStringLiteral("DD^") + awayFromZero);
    }

    // Ties at the whole number: 2.5 goes down to 2 and 3.5 up to 4, both even, while rounding away
    // from zero takes 2.5 to 3.
    void currencyHalfEvenWhole()
    {
        QCOMPARE(Currency::fromRaw(25000).formatHalfEven(0), QStringLiteral("2"));
        QCOMPARE(Currency::fromRaw(35000).formatHalfEven(0), QStringLiteral("4"));
        QCOMPARE(Currency::fromRaw(25000).roundHalfAwayFromZero(0).raw(), qint64(30000));
    }

    // Unlike Currency::parse, these functions read the number the text starts with and ignore the
    // rest, so "12abc" is 12 and text without a number is 0. Blanks and line feeds between digits
    // are skipped: "1 2 3" is 123, where parse refuses "1 2". A comma ends the number, so
    // "1,250.00" is 1.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("currencyRaw");
        QTest::newRow("leading number") << "12abc" << 12.0 << qint64(120000);
        QTest::newRow("blanks and sign") << "  -3.5x" << -3.5 << qint64(-35000);
        QTest::newRow("none") << "abc" << 0.0 << qint64(0);
        QTest::newRow("empty") << "" << 0.0 << qint64(0);
        QTest::newRow("inner blanks") << "1 2 3" << 123.0 << qint64(1230000);
        QTest::newRow("second point stops") << "1.2.3" << 1.2 << qint64(12000);
        QTest::newRow("exponent") << "1e3" << 1000.0 << qint64(10000000);
        QTest::newRow("exponent with a fraction") << "1.5E3" << 1500.0 << qint64(15000000);
        QTest::newRow("exponent D") << "2D2" << 200.0 << qint64(2000000);
        QTest::newRow("negative exponent") << "-125e-2" << -1.25 << qint64(-12500);
        // The double keeps 0.0000005, but in ten-thousandths that is 0.005, which rounds to a raw
        // 0.
        QTest::newRow("an exponent past an amount's decimals") << "5e-7" << 5e-7 << qint64(0);
        QTest::newRow("many decimals") << "12.345abc" << 12.345 << qint64(123450);
        QTest::newRow("thousands separator stops") << "1,250.00" << 1.0 << qint64(10000);
        QTest::newRow("line feed inside") << "12\n34" << 1234.0 << qint64(12340000);
        // After &H or &O in either case the digits are read in base 16 or 8: 1f is 31 and 17 is
        // 15. The first character that is no digit of that base ends the number, so &O18 is 1.
        QTest::newRow("hexadecimal") << " &H1f" << 31.0 << qint64(310000);
        QTest::newRow("octal") << "&o17z" << 15.0 << qint64(150000);
        QTest::newRow("octal stops at 8") << "&O18" << 1.0 << qint64(10000);
        QTest::newRow("ampersand alone") << "&X1" << 0.0 << qint64(0);
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(qint64, currencyRaw);
        QCOMPARE(platform::vbVal(text), value);
        QCOMPARE(platform::vbValCurrency(text).raw(), currencyRaw);
    }

    // A leading number beyond what an amount holds is said to be so, not read as 0 without a word.
    void valBeyondAnAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("held");
        QTest::newRow("15 digits") << "922337203685476.5" << true;
        // 1000000000000000 times 10000 is 10^19, more than a signed 64-bit integer holds.
        QTest::newRow("16 digits") << "1000000000000000" << false;
        QTest::newRow("1e15") << "1e15" << false;
        QTest::newRow("1e308") << "1E+308" << false;
        QTest::newRow("an exponent of many digits") << "1e99999" << false;
        // Size is judged by value, not by the look of the text: zero stays zero under any
        // exponent, and the twenty digits of the next row are just 12.
        QTest::newRow("zero with a large exponent") << "0e999" << true;
        QTest::newRow("leading zeros") << "00000000000000000012" << true;
        QTest::newRow("no number") << "abc" << true;
    }
    void valBeyondAnAmount()
    {
        QFETCH(QString, text);
        QFETCH(bool, held);
        bool ok = !held;
        const Currency value = platform::vbValCurrency(text, &ok);
        QCOMPARE(ok, held);
        if (!held)
            QCOMPARE(value.raw(), qint64(0));
    }

    // The edges of a plain number (sign, point, blanks around it, a fifth decimal, the largest amount) and of
    // what ends one, each read to the same double and amount whichever way the text is taken apart.
    void valEdges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("currencyRaw");
        QTest::addColumn<bool>("held");
        // The text serves as both input and row name, so a failure shows which text was misread.
        // held is true unless a row says otherwise.
        const auto row = [](const char *text, double value, qint64 raw, bool held = true) {
            QTest::newRow(text) << QString::fromLatin1(text) << value << raw << held;
        };
        row("5.", 5.0, 50000);
        row(".5", 0.5, 5000);
        row("-.5", -0.5, -5000);
        row("-0", -0.0, 0);
        row("-0.00", -0.0, 0);
        row("+7", 7.0, 70000);
        row("12 ", 12.0, 120000);
        row(" \t12", 12.0, 120000);
        row("12\t", 12.0, 120000);
        row("- 5", -5.0, -50000);
        row("007.50", 7.5, 75000);
        row("0.1", 0.1, 1000);
        row("123456.789", 123456.789, 1234567890);
        row("0.12345", 0.12345, 1235); // the fifth decimal rounds the fourth
        row("0.12344999", 0.12344999, 1234); // only the fifth counts
        row("-0.00005", -0.00005, -1);
        // Rounding carries into the whole part: 19999.5 ten-thousandths become 20000, which is 2.
        row("1.99995", 1.99995, 20000);
        row("-12.34567", -12.34567, -123457);
        row("0.000000000000001", 0.000000000000001, 0);
        row("922337203685476.9999", 922337203685476.9999, 9223372036854769999);
        // The fifth decimal lifts the raw value from 9223372036854769999 to 9223372036854770000,
        // still below the 64-bit limit.
        row("922337203685476.99995", 922337203685476.99995, 9223372036854770000);
        // The limit applies to the whole part as written: 922337203685477 is not held, although
        // the row above reaches the same raw total by rounding up.
        row("922337203685477", 922337203685477.0, 0, false);
        // No double holds this odd number exactly, so the reader must round it to the same
        // neighbour as the compiler does for the literal.
        row("9007199254740993", 9007199254740993.0, 0, false);
        // An exponent letter without digits after it, even with a sign, is ignored and the number
        // before it stands.
        row("12e", 12.0, 120000);
        row("12d+", 12.0, 120000);
        row("1.5E", 1.5, 15000);
        row("1e-2x", 0.01, 100);
        row("3-", 3.0, 30000);
        row("12.5.6", 12.5, 125000);
        row("1,000", 1.0, 10000);
        // An ampersand opens a hexadecimal number only at the start; after digits it ends the
        // number.
        row("12&H1", 12.0, 120000);
        row(".", 0.0, 0);
        row("-", 0.0, 0);
        row("+.", 0.0, 0);
        row("&", 0.0, 0);
    }
    void valEdges()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(qint64, currencyRaw);
        QFETCH(bool, held);
        // -0.0 == 0.0 is true, so the sign needs its own check for rows such as "-0.00".
        const double read = platform::vbVal(text);
        // Exactly, the sign of a zero included.
        QCOMPARE(std::signbit(read), std::signbit(value));
        // QCOMPARE accepts doubles that are nearly equal, so this uses ==. Seventeen significant
        // digits are enough to tell any two doubles apart in the failure message.
        QVERIFY2(read == value, qPrintable(QString::number(read, 'g', 17)));
        bool ok = !held;
        QCOMPARE(platform::vbValCurrency(text, &ok).raw(), currencyRaw);
        QCOMPARE(ok, held);
    }

    // Conversion to 32 and 16 bits rounds first, ties to even, and checks the range afterwards. A
    // value out of range gives 0 with ok false, and so does NaN.
    void wholeNumbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("longOk");
        QTest::addColumn<int>("asLong");
        QTest::addColumn<bool>("intOk");
        QTest::addColumn<int>("asInt");
        QTest::newRow("half to even down") << 2.5 << true << 2 << true << 2;
        QTest::newRow("half to even up") << 3.5 << true << 4 << true << 4;
        QTest::newRow("negative half") << -2.5 << true << -2 << true << -2;
        QTest::newRow("below half") << 7.49 << true << 7 << true << 7;
        QTest::newRow("16-bit top") << 32767.0 << true << 32767 << true << 32767;
        // The tie between 32767 and 32768 goes to the even 32768, which is one too many for 16
        // bits but fits in 32.
        QTest::newRow("16-bit overflow") << 32767.5 << true << 32768 << false << 0;
        QTest::newRow("16-bit bottom") << -32768.0 << true << -32768 << true << -32768;
        QTest::newRow("32-bit top") << 2147483647.0 << true << 2147483647 << false << 0;
        // Rounds to 2147483648, one past the 32-bit top. Without the half, the row above still
        // fits.
        QTest::newRow("32-bit overflow") << 2147483647.5 << false << 0 << false << 0;
        QTest::newRow("no number") << std::nan("") << false << 0 << false << 0;
    }
    void wholeNumbers()
    {
        QFETCH(double, value);
        QFETCH(bool, longOk);
        QFETCH(int, asLong);
        QFETCH(bool, intOk);
        QFETCH(int, asInt);
        bool ok = !longOk;
        QCOMPARE(platform::vbCLng(value, &ok), asLong);
        QCOMPARE(ok, longOk);
        ok = !intOk;
        QCOMPARE(int(platform::vbCInt(value, &ok)), asInt);
        QCOMPARE(ok, intOk);
    }

    // A row gives the same day in three layouts, which must agree on whether it exists. An
    // impossible day is invalid and is not moved to a neighbour: 29/02/2023 does not become 1
    // March.
    void dates_data()
    {
        QTest::addColumn<QString>("dayFirst");
        QTest::addColumn<QString>("ddmmyyyy");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ordinary") << "31/03/2024"
                                  << "31032024"
                                  << "2024-03-31" << true;
        QTest::newRow("leap day") << "29/02/2024"
                                  << "29022024"
                                  << "2024-02-29" << true;
        QTest::newRow("no leap day") << "29/02/2023"
                                     << "29022023"
                                     << "2023-02-29" << false;
        QTest::newRow("month 13") << "01/13/2024"
                                  << "01132024"
                                  << "2024-13-01" << false;
        QTest::newRow("empty") << ""
                               << ""
                               << "" << false;
        // Separators with blanks between them, as an unfilled input mask gives, count as no date.
        QTest::newRow("masked empty") << "  /  /    "
                                      << "        "
                                      << "    -  -  " << false;
    }
    void dates()
    {
        QFETCH(QString, dayFirst);
        QFETCH(QString, ddmmyyyy);
        QFETCH(QString, iso);
        QFETCH(bool, valid);
        const QDate a = platform::parseDayFirst(dayFirst);
        const QDate b = platform::parseDdmmyyyy(ddmmyyyy);
        const QDate c = platform::parseIsoDate(iso);
        QCOMPARE(a.isValid(), valid);
        QCOMPARE(b.isValid(), valid);
        QCOMPARE(c.isValid(), valid);
        if (valid) {
            QCOMPARE(a, b);
            QCOMPARE(a, c);
            QCOMPARE(platform::toDayFirst(a), dayFirst);
            QCOMPARE(platform::toDdmmyyyy(a), ddmmyyyy);
            QCOMPARE(platform::toIsoDate(a), iso);
        } else {
            // An invalid date is written as empty text, so no made-up day gets into a record.
            QCOMPARE(platform::toDayFirst(a), QString());
            QCOMPARE(platform::toDdmmyyyy(a), QString());
        }
    }

    // Years of every width are written with four digits, as the general date formatting writes them; years it
    // alone can write are left to it.
    void datesOfEveryYear()
    {
        for (const int year : { 1, 5, 99, 999, 1000, 2024, 9999, 10000, -5 }) {
            const QDate d(year, 2, 3);
            // The expected text comes from QDate itself: 3 February of year 5 is 03020005, with
            // the year padded to four digits. Years 10000 and -5 do not fit in four.
            QCOMPARE(platform::toDdmmyyyy(d), d.toString(QStringLiteral("ddMMyyyy")));
            QString record = QStringLiteral("DD^");
            platform::appendDdmmyyyy(record, d);
            QCOMPARE(record, QStringLiteral("DD^") + d.toString(QStringLiteral("ddMMyyyy")));
            QCOMPARE(platform::toDayFirst(d), d.toString(QStringLiteral("dd/MM/yyyy")));
            QCOMPARE(platform::toIsoDate(d), d.toString(QStringLiteral("yyyy-MM-dd")));
        }
    }

    void isoDateTime()
    {
        // A time may follow the date after a blank and is ignored, but another character straight
        // after the day makes the text invalid. Day-first text may leave out leading zeros, as the
        // last check shows.
        QCOMPARE(platform::parseIsoDate(u"2024-03-31 17:05:00"), QDate(2024, 3, 31));
        QVERIFY(!platform::parseIsoDate(u"2024-03-31x").isValid());
        QCOMPARE(platform::parseDayFirst(u"1/4/2023"), QDate(2023, 4, 1));
    }

    void caretFields()
    {
        // Five carets make six fields: empty ones in the middle and at the end are kept, so later
        // fields keep their positions. field() counts from 1 and gives empty text for 0 or for a
        // number past the end.
        const QStringList f = platform::splitCaret(QStringLiteral("1^FH^NS1^^x^"));
        QCOMPARE(f.size(), 6);
        QCOMPARE(platform::field(f, 1), QStringLiteral("1"));
        QCOMPARE(platform::field(f, 2), QStringLiteral("FH"));
        QCOMPARE(platform::field(f, 4), QString());
        QCOMPARE(platform::field(f, 6), QString());
        QCOMPARE(platform::field(f, 7), QString());
        QCOMPARE(platform::field(f, 0), QString());
        // Even empty text has one field, an empty one.
        QCOMPARE(platform::splitCaret(QString()).size(), 1);
    }

    void latin1RoundTrip()
    {
        // Every byte value except the line breaks survives reading and writing unchanged.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            if (b != '\n' && b != '\r')
                all.append(char(b));
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in.txt"));
        {
            // The block closes the file, and so flushes it, before the reader opens it.
            QFile f(in);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The three lines end in three ways: CR LF, a bare LF, and a lone CR at the end of the
            // file.
            f.write(all + "\r\n" + "second\n" + "third\r");
        }
        platform::Latin1LineReader reader(in);
        QVERIFY(reader.open());
        QStringList lines;
        QString line;
        while (reader.readLine(line))
            lines << line;
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).toLatin1(), all);
        QCOMPARE(lines.at(1), QStringLiteral("second"));
        QCOMPARE(lines.at(2), QStringLiteral("third"));
        // The count includes line endings, so it reaches the file size once the last line is read.
        QCOMPARE(reader.bytesRead(), reader.size());

        const QString out = dir.filePath(QStringLiteral("out.txt"));
        QFile f(out);
        QVERIFY(f.open(QIODevice::WriteOnly));
        platform::Latin1LineWriter writer(&f);
        for (const QString &l : lines)
            QVERIFY(writer.writeLine(l));
        f.close();
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The writer ends a line with CR LF whatever ended it in the source, so only the endings
        // of the second and third lines change.
        QCOMPARE(f.readAll(), all + "\r\nsecond\r\nthird\r\n");
    }

    void lineReaderEndings()
    {
        QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("x.txt"));
        // Writes the bytes to one reused file and reads them back as lines. Truncating matters, as
        // a shorter input would otherwise keep the tail of an earlier one.
        auto linesOf = [&](const QByteArray &bytes) {
            QFile f(p);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
            f.close();
            platform::Latin1LineReader r(p);
            r.open();
            QStringList out;
            QString l;
            while (r.readLine(l))
                out << l;
            return out;
        };
        QCOMPARE(linesOf("a\r\nb\r\n"), QStringList({ "a", "b" }));
        QCOMPARE(linesOf("a\r\nb"), QStringList({ "a", "b" }));
        // A break ends a line and does not start a new one: two breaks after "a" give "a" and one
        // empty line, not two. An empty file has no lines at all.
        QCOMPARE(linesOf("a\r\n\r\n"), QStringList({ "a", "" }));
        QCOMPARE(linesOf(""), QStringList());
    }
};

AMENDARA_TEST(TextTest)
#include "tst_text.moc"
