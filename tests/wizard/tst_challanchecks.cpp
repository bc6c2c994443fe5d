// The challan step's checks, cell by cell and row by row: serials, sections per form, amounts with blanks or
// paise, codes of limited length, dates (a future one against a set day), the total, the NIL indicator and the
// correction mode, and the error rows they leave.

#include "testmain.h"
#include "wizard/challanchecks.h"
#include "wizardfixture.h"

using namespace amendara::wizard;

namespace {

// The day handed to each checker as today, so the date tests don't depend on the clock: 20/03/2006
// passes and 21/03/2006 is a "Future Date".
const QDate kToday(2006, 3, 20);

// A challan row that passes as serial 1 on form 26. The tests below change single cells of it, so
// an error they see comes from the changed cell. Its amounts add up to its total of 1000, all of
// it in column 2; the sums worked out below rest on that.
QStringList goodRow(int serial)
{
    return wizardfixture::challanRow(serial);
}

// Builds a checker for form 26 and kind C unless told otherwise. `stored` answers whether a
// challan period is already in the database. Most tests leave it empty, and calling an empty
// std::function throws, so the checker has to manage without it.
ChallanChecker checker(const QString &form = QStringLiteral("26"), const QString &kind = QStringLiteral("C"),
                       std::function<bool(const QString &)> stored = {})
{
    return ChallanChecker({ form, kind, kToday }, std::move(stored));
}

// Puts `text` into one cell of the row with serial 5, which is why the error row in
// sectionErrorRow carries a 5. The row is first padded to the grid's width, because writing to an
// index past the end of a QStringList is not allowed and the tests reach up to column 20.
QStringList cellsWith(int column, const QString &text)
{
    QStringList cells = goodRow(5);
    while (cells.size() < kChallanGridColumns)
        cells << QString();
    cells[column] = text;
    return cells;
}

} // namespace

// QtTest runs each private slot as a test, and a slot whose name ends in _data fills the table for
// its namesake, which then runs once per table row. cells() calls a single column check on a fresh
// checker, while rows() takes the whole path, gridRow and then validateRow. The other tests pin
// what a checker keeps from row to row (the serial it expects, the batch total, the errors and
// their counts) and the exact text of error rows and listings.
class TestChallanChecks : public QObject
{
    Q_OBJECT

private slots:
    // One cell judged alone: whether it fails, whether the row is then kept out, and the error's text.
    void cells_data()
    {
        // `check` names the column check that cells() calls. The values of each row below must
        // follow the order and types of these columns, or QtTest stops the run.
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("kind"); // the deductor kind
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("rejects");
        QTest::addColumn<QString>("error");
        const QString c = QStringLiteral("C");
        const QString o = QStringLiteral("O");
        const QString wrongAmt = QStringLiteral("Wrong Amt");
        // The reference return type has to be spelled out: without it the lambda would return a
        // QTestData by value, which can't be copied.
        auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };
        row("section 194 for 26") << "section"
                                  << "26" << c << 1 << "194" << false << false << "";
        // The section is compared with its blanks, unlike an amount, where trailing blanks are let
        // through.
        row("section 194 with a blank") << "section"
                                        << "26" << c << 1 << "194 " << true << true << "Invalid Section";
        row("section 195 for 26") << "section"
                                  << "26" << c << 1 << "195" << true << true << "Invalid Section";
        // The same 195 that form 26 refuses: the list of sections depends on the form.
        row("section 195 for 27") << "section"
                                  << "27" << c << 1 << "195" << false << false << "";
        row("section B for 27E") << "section"
                                 << "27E" << c << 1 << "B" << false << false << "";
        // Form 24 takes any text here; gridRow fills in the section for that form, as
        // salaryFormSectionAndTotal shows.
        row("any section for 24") << "section"
                                  << "24" << c << 1 << "XYZ" << false << false << "";
        row("amount 1500") << "amtopt"
                           << "26" << c << 3 << "1500" << false << false << "";
        row("amount 1500.") << "amtopt"
                            << "26" << c << 3 << "1500." << false << false << "";
        row("amount 1500.00") << "amtopt"
                              << "26" << c << 3 << "1500.00" << false << false << "";
        // Only a fraction other than zero is refused: 1500. and 1500.00 pass as whole amounts.
        row("amount with paise") << "amtopt"
                                 << "26" << c << 3 << "1500.50" << true << true << wrongAmt;
        row("amount -1") << "amtopt"
                         << "26" << c << 3 << "-1" << true << true << wrongAmt;
        row("amount with a blank inside") << "amtopt"
                                          << "26" << c << 3 << "15 00" << true << true << wrongAmt;
        row("amount with a leading blank") << "amtopt"
                                           << "26" << c << 3 << " 1500" << true << true << wrongAmt;
        row("amount with trailing blanks") << "amtopt"
                                           << "26" << c << 3 << "1500  " << false << false << "";
        row("amount with a separator") << "amtopt"
                                       << "26" << c << 14 << "1,500" << false << false << "";
        // Indian grouping has three digits in the last group and two in those before it. 1,25,000
        // fits, while 1,5,00 ends in a group of two and is refused.
        row("amount grouped the Indian way") << "amtopt"
                                             << "26" << c << 2 << "1,25,000" << false << false << "";
        row("amount with commas out of place") << "amtopt"
                                               << "26" << c << 2 << "1,5,00" << true << true << wrongAmt;
        // 1.5E2 is 150, a whole amount, so the exponent form itself is no error.
        row("amount with an exponent") << "amtopt"
                                       << "26" << c << 2 << "1.5E2" << false << false << "";
        row("total grouped") << "amt"
                             << "26" << c << 7 << "12,34,567" << false << false << "";
        row("total with commas out of place") << "amt"
                                              << "26" << c << 7 << "12,34" << true << true << wrongAmt;
        row("BSR grouped out of place") << "max"
                                        << "26" << c << 9 << "51,0308" << true << true << "Wrong BSR Code";
        // An amount past what an amount holds, as the sheet shows a number cell or as a text: wrong, never 0.
        row("amount beyond an amount") << "amtopt"
                                       << "26" << c << 2 << "1000000000000000" << true << true << wrongAmt;
        // The same value as in the row above, 10 to the 15th, this time written with an exponent.
        row("allocation beyond an amount") << "amtopt"
                                           << "26" << c << 14 << "1e15" << true << true << wrongAmt;
        row("total beyond an amount") << "amt"
                                      << "26" << c << 7 << "1000000000000000" << true << true << wrongAmt;
        row("amount of letters") << "amtopt"
                                 << "26" << c << 15 << "12abc" << true << true << wrongAmt;
        // A total of 0 has to pass this check, since a nil challan carries one; whether 0 fits the
        // NIL indicator is judged with the whole row. The last total in column 20 may not be 0.
        row("total 0") << "amt"
                       << "26" << c << 7 << "0" << false << false << "";
        row("total -5") << "amt"
                        << "26" << c << 7 << "-5" << true << true << wrongAmt;
        row("last total 0") << "amt"
                            << "26" << c << 20 << "0" << true << true << wrongAmt;
        row("BSR of 7 digits") << "max"
                               << "26" << c << 9 << "0510308" << false << false << "";
        row("BSR of 8 digits") << "max"
                               << "26" << c << 9 << "05103081" << true << true << "Wrong BSR Code";
        row("BSR negative") << "max"
                            << "26" << c << 9 << "-1" << true << true << "Wrong BSR Code";
        row("BSR 1.5") << "max"
                       << "26" << c << 9 << "1.5" << false << false << "";
        // The longest challan number depends on the deductor kind: six digits are too many for O
        // but fit for C.
        row("challan no of 6 for O") << "max"
                                     << "26" << o << 11 << "123456" << true << true << "Wrong Chln/TransferNo";
        row("challan no of 6 for C") << "max"
                                     << "26" << c << 11 << "123456" << false << false << "";
        row("cheque of 16 digits") << "max"
                                   << "26" << c << 8 << "1234567890123456" << true << true << "Wrong ChqNo. / DD No.";
        row("date 31/12/2005") << "date"
                               << "26" << c << 10 << "31/12/2005" << false << false << "";
        row("date of today") << "date"
                             << "26" << c << 10 << "20/03/2006" << false << false << "";
        // From here on a date that is misshapen or not in the calendar fails without rejecting:
        // the row is flagged but kept. Only an empty date and a future one keep the row out.
        row("day 32") << "date"
                      << "26" << c << 10 << "32/01/2006" << true << false << "Invalid Date";
        row("month 13") << "date"
                        << "26" << c << 10 << "01/13/2006" << true << false << "Invalid Date";
        row("1/1/2006") << "date"
                        << "26" << c << 10 << "1/1/2006" << true << false << "Invalid Date";
        row("01-01-2006") << "date"
                          << "26" << c << 10 << "01-01-2006" << true << false << "Invalid Date";
        row("01/01/06") << "date"
                        << "26" << c << 10 << "01/01/06" << true << false << "Invalid Date";
        // Well formed, but February has no day 31. Column 19 is the last challan's date, which
        // goes through the same check.
        row("31/02/2006") << "date"
                          << "26" << c << 19 << "31/02/2006" << true << false << "Invalid Date";
        row("empty date") << "date"
                          << "26" << c << 10 << "" << true << true << "Invalid Date";
        row("tomorrow") << "date"
                        << "26" << c << 10 << "21/03/2006" << true << true << "Future Date";
    }
    void cells()
    {
        QFETCH(QString, check);
        QFETCH(QString, form);
        QFETCH(QString, kind);
        QFETCH(int, column);
        QFETCH(QString, text);
        ChallanChecker k = checker(form, kind);
        const QStringList cells = cellsWith(column, text);
        k.startRow();
        // Any name not listed here falls through to the date check. For "max" the longest length
        // goes with the column: 15 for the cheque number in column 8, 7 for the BSR code in column
        // 9, and otherwise challanNoLength(), which follows the deductor kind.
        if (check == QLatin1String("section"))
            k.columnSection(cells);
        else if (check == QLatin1String("amtopt"))
            k.columnAmtOpt(cells, column);
        else if (check == QLatin1String("amt"))
            k.columnAmt(cells, column);
        else if (check == QLatin1String("max"))
            k.columnAmtMax(cells, column, column == 8 ? 15 : column == 9 ? 7 : k.challanNoLength());
        else
            k.columnDate(cells, column);
        QTEST(k.verdict().hasError, "fails");
        QTEST(k.verdict().rejected, "rejects");
        QFETCH(QString, error);
        // Without an error this compares a null QString with the table's empty one, and Qt treats
        // the two as equal.
        QCOMPARE(k.errors().isEmpty() ? QString() : k.errors().at(0).description, error);
        // The column is marked exactly when an error is expected, also for a date that leaves the
        // row in.
        QCOMPARE(k.verdict().markedColumns.contains(column), !error.isEmpty());
    }

    // Pins the tab-separated form of an error row: sheet, serial, column name, the value as typed,
    // description. The error is also counted under its kind.
    void sectionErrorRow()
    {
        ChallanChecker k = checker();
        k.columnSection(cellsWith(1, QStringLiteral("94Z")));
        QCOMPARE(k.errors().at(0).line(), QStringLiteral("Challan\t5\tSection Code\t94Z\tInvalid Section"));
        QCOMPARE(k.counts()[size_t(ErrorKind::Section)], 1);
    }

    // Serials run 1, 2, 3 in sheet order; a stored one is a duplicate.
    void serials()
    {
        // Captured by reference below, so a period added between two rows is seen by the checker's
        // next lookup. It is declared before the checker and so outlives it.
        QStringList stored;
        ChallanChecker k = checker(QStringLiteral("26"), QStringLiteral("C"),
                                   [&stored](const QString &period) { return stored.contains(period); });
        QStringList first = goodRow(2);
        k.validateRow(first); // read serial 1
        // The blank at the end belongs to the text, here and in the duplicate message.
        QCOMPARE(k.errors().at(0).description, QStringLiteral("Wrong Challan Serial No. "));
        QStringList second = goodRow(3);
        // The expected serial moves on even after a rejected row: this is the second row, so 2 is
        // expected and 3 is wrong.
        QVERIFY(k.validateRow(second).rejected); // still off by one
        stored << QStringLiteral("000003");
        // As the third row, serial 3 is in its place, so the only thing left to object to is the
        // stored period 000003.
        QStringList third = goodRow(3);
        QCOMPARE(k.validateRow(third).rejected, true);
        QCOMPARE(k.errors().last().description, QStringLiteral("Duplicate Challan Serial No. "));
        // Two serials out of order and one duplicate share a single count.
        QCOMPARE(k.counts()[size_t(ErrorKind::SerialNo)], 3);
        for (const char *bad : { "0", "-1", "x" }) {
            // A new checker for each value, so that each is judged as a first row, where 1 would
            // be right.
            ChallanChecker fresh = checker();
            QStringList cells = goodRow(1);
            cells[0] = QLatin1String(bad);
            QVERIFY2(fresh.validateRow(cells).rejected, bad);
        }
        // The period is the serial padded with zeros to six digits, the form in which the lookup
        // above is asked for it.
        QCOMPARE(challanPeriod(QStringLiteral("12")), QStringLiteral("000012"));
    }

    // Each row is judged as the first of its sheet, so all of them carry serial 1. `descriptions`
    // lists every error expected, in the order the checker reports them.
    void rows_data()
    {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<bool>("hasError");
        QTest::addColumn<bool>("rejected");
        QTest::addColumn<QStringList>("descriptions");
        // 1000 and 100 make 1100, not 1200. A wrong sum flags the row but doesn't keep it out.
        QStringList mismatch = goodRow(1);
        mismatch[2] = "1000";
        mismatch[3] = "100";
        mismatch[7] = "1200";
        QTest::newRow("correct") << goodRow(1) << false << false << QStringList();
        QTest::newRow("total mismatch: stored, flagged")
            << mismatch << true << false << QStringList { "Total Amt Mismatch" };
        // 1,25,000 + 2,500 = 1,27,500: the commas must be dropped before adding.
        QStringList grouped = goodRow(1);
        grouped[2] = "1,25,000";
        grouped[3] = "2,500";
        grouped[7] = "1,27,500";
        QTest::newRow("amounts grouped the Indian way add up") << grouped << false << false << QStringList();
        // The amounts and the total agree at 0, so the NIL indicator is the only thing wrong: a
        // total of 0 needs Y.
        QStringList nilN = goodRow(1);
        nilN[2] = "0";
        nilN[7] = "0";
        QTest::newRow("total 0 and NIL N") << nilN << true << true << QStringList { "Wrong NIL Indicator" };
        QStringList nilEmpty = nilN;
        nilEmpty[16] = "";
        QTest::newRow("total 0 and NIL empty") << nilEmpty << true << true << QStringList { "Wrong NIL Indicator" };
        // The blank amount counts as 0 against a total of 100, which gives the mismatch, and a Y
        // with a total other than 0 gives the second error. The bad BSR code yields none, because
        // Y, in either case, turns the code checks off.
        QStringList nilWithAmount = goodRow(1);
        nilWithAmount[2] = "";
        nilWithAmount[7] = "100";
        nilWithAmount[9] = "BAD BSR";
        nilWithAmount[16] = "y";
        QTest::newRow("NIL y with total 100: no code tested")
            << nilWithAmount << true << true << QStringList { "Total Amt Mismatch", "Wrong NIL Indicator" };
        // Blanks around the Y are ignored, and a blank amount agrees with the total of 0.
        QStringList nil = goodRow(1);
        nil[2] = "";
        nil[7] = "0";
        nil[16] = " Y ";
        QTest::newRow("a nil challan") << nil << false << false << QStringList();
        // Mode U, in either case, brings in columns 17 to 20, the last challan's details. Only the
        // code in column 18 is wrong, with eight digits where seven are allowed.
        QStringList modeU = goodRow(1);
        modeU[13] = "u";
        modeU[17] = "123";
        modeU[18] = "12345678";
        modeU[19] = "10/06/2005";
        modeU[20] = "900";
        QTest::newRow("mode u: the last challan is tested")
            << modeU << true << true << QStringList { "Wrong Last BSR Code" };
        QStringList modeX = goodRow(1);
        modeX[13] = "X";
        QTest::newRow("mode X") << modeX << true << true << QStringList { "Wrong Correction Mode" };
        // Copied from modeU with the code cut to seven digits, which leaves the dashes in the date
        // as the only error; as in cells_data, such a date doesn't reject the row.
        QStringList lastDate = modeU;
        lastDate[18] = "0510308";
        lastDate[19] = "10-06-2005";
        QTest::newRow("mode U with a misshapen last date")
            << lastDate << true << false << QStringList { "Invalid Date" };
    }
    void rows()
    {
        QFETCH(QStringList, row);
        ChallanChecker k = checker();
        // gridRow turns the sheet's row into the grid's cells, and validateRow may change those
        // cells, so they are kept in a variable and looked at again below.
        QStringList cells = k.gridRow(row);
        const RowVerdict v = k.validateRow(cells);
        QTEST(v.hasError, "hasError");
        QTEST(v.rejected, "rejected");
        QStringList descriptions;
        for (const ErrorRow &e : k.errors())
            descriptions << e.description;
        QTEST(descriptions, "descriptions");
        // The indicator is read from the row as given, trimmed and upper-cased, so "y" and " Y "
        // count too. For such a row the cheque number, BSR code, date and challan number must end
        // up empty, even where "BAD BSR" was typed.
        if (upperTrim(row.at(16)) == QLatin1String("Y")) {
            for (int c = 8; c <= 11; ++c)
                QVERIFY(cells.at(c).isEmpty());
        }
    }

    // The row's own 1000 plus 100 makes 1100 against a total of 1200. The error names the total's
    // column and value, and only column 7 is marked, not the amounts that were added.
    void mismatchErrorRow()
    {
        ChallanChecker k = checker();
        QStringList cells = goodRow(1);
        cells[3] = "100";
        cells[7] = "1200";
        k.validateRow(cells);
        QCOMPARE(k.errors().at(0),
                 (ErrorRow { "Challan", "1", "Total Tax Deposited as per Challan", "1200", "Total Amt Mismatch" }));
        QCOMPARE(k.verdict().markedColumns, QList<int> { 7 });
    }

    // On form 24 gridRow replaces the section typed in the sheet: 194C becomes 92A for kind C and
    // 92B for kind O. It also brings the row to the grid's full width.
    void salaryFormSectionAndTotal()
    {
        ChallanChecker govt = checker(QStringLiteral("24"), QStringLiteral("C"));
        ChallanChecker others = checker(QStringLiteral("24"), QStringLiteral("O"));
        QStringList row = goodRow(1);
        row[1] = "194C";
        QCOMPARE(govt.gridRow(row).at(1), QStringLiteral("92A"));
        QStringList cells = others.gridRow(row);
        QCOMPARE(cells.at(1), QStringLiteral("92B"));
        QCOMPARE(cells.size(), kChallanGridColumns);
        others.validateRow(cells);
        QStringList second = others.gridRow(goodRow(2));
        second[2] = "1,250";
        second[7] = "1,250";
        others.validateRow(second);
        // 1000 from the first row and 1,250 from the second: the total builds up over the rows
        // validated by one checker.
        QCOMPARE(others.batchTotal(), platform::Currency::fromUnits(2250));
        QCOMPARE(others.readSerial(), 2);
    }

    // The listing is a heading line, a blank line, one line per error and two blank lines at the
    // end.
    void errorListing()
    {
        const QStringList lines
            = errorListingLines({ ErrorRow { "Challan", "5", "Section Code", "94Z", "Invalid Section" } });
        QCOMPARE(lines,
                 (QStringList { "Sheet Name\tRow No.\tColumn Name\tError Value\tError Description", "",
                                "Challan\t5\tSection Code\t94Z\tInvalid Section", "", "" }));
    }

private:
    static QString upperTrim(const QString &s) { return s.trimmed().toUpper(); }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code in the same file.
AMENDARA_TEST(TestChallanChecks)
#include "tst_challanchecks.moc"
