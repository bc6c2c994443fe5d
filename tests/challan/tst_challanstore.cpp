// The challan screens' store and edit service: the amount the deductee rows account for, the next serial of an
// added challan, the save of a correction from the boxes, and each change of the edit service compared row by
// row before and after, refused and failing changes leaving nothing.

#include "challan/challanedit.h"
#include "challan/challanstore.h"
#include "challanfixture.h"
#include "main/routines.h"
#include "main/settings.h"
#include "statementfixture.h"
#include "storagefaults.h"
#include "testmain.h"

using namespace amendara;
using namespace amendara::challan;
using namespace challantest;

namespace {

// A save as the screen makes it: the boxes converted through the registry, then added or modified.
struct SaveRequest
{
    // Decides which other fields count: serial is used only for a modification, consolidated and
    // minSerial only for an addition.
    bool adding = false;
    qint32 serial = 0;
    bool consolidated = false;
    qint32 minSerial = 0;
    Boxes boxes;
    Layout layout;
};

// Returns the serial the save went to: the one that add assigns, or r.serial unchanged after a
// modification. Exceptions pass through to the caller.
qint32 saveChallan(platform::db::Database &db, const SaveRequest &r)
{
    // The boxes are converted before the edit object exists, so text that fails to convert throws
    // before add or modify is called.
    const CorrectionRecord correction = correctionFromBoxes(r.boxes, r.layout);
    ChallanEdit edit(db, r.layout);
    if (r.adding)
        return edit.add(correction, r.consolidated, r.minSerial);
    edit.modify(r.serial, correction);
    return r.serial;
}

// The tables whose rows editChangesRows compares before and after a change. A change to a table
// not listed here would go unnoticed there, so a table that the edit service starts to write
// belongs in this list.
const QStringList kTables { "Challan", "RChallan", "Tran", "RTran" };

// Rows as rowTexts gives them: "Table|Column=value|...".
void insertRows(const QStringList &rows)
{
    // Values go in as text exactly as written, so amounts must be given in stored form:
    // "TdsAmt=70000" is an amount of 7. A "|" cannot occur inside a value, as it separates the
    // columns.
    for (const QString &text : rows) {
        const QStringList parts = text.split(u'|');
        Row row;
        // The first part is the table name and is skipped. The value is everything after the first
        // "=", so "zEzaMode=" gives empty text, while a column that is not listed stays out of the
        // row.
        for (const QString &part : parts.mid(1))
            row.insert(part.section(u'=', 0, 0), part.section(u'=', 1));
        insertRow(parts.first(), row);
    }
}

} // namespace

// The tests share the global gDb, so each one opens its own statement before it adds rows. The
// functions ending in _data only fill the table of cases; Qt Test then runs the function of the
// same name once for each case.
class TestChallanStore : public QObject
{
    Q_OBJECT
    void open() { openStatement(QStringLiteral("26Q"), 2011, 1, QStringLiteral("A")); }

private slots:
    // Runs once after the last test function, as the database is shared between them.
    void cleanupTestCase() { gDb.close(); }

    // Rows of 100 (deleted), 200 (updated to 250) and an added row of 50 account for 300; the rows of another
    // challan and an update without an amount (the submitted one counts) do not disturb it.
    void allocatedPerDeducteeSums()
    {
        open();
        addChallan(QStringLiteral("1"));
        addChallan(QStringLiteral("2"));
        deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("10"), "100");
        deductee(QStringLiteral("Tran"), QStringLiteral("1"), QStringLiteral("11"), "200");
        // The correction rows are matched to the submitted ones by DocNo: "D" cancels the 100 of
        // row 10, "U" replaces the 200 of row 11 by 250, and "A" brings in row 90. That makes 0 +
        // 250 + 50 = 300, where a plain sum over both tables would give 700.
        deductee(QStringLiteral("RTran"), QStringLiteral("1"), QStringLiteral("10"), "100", QStringLiteral("D"));
        deductee(QStringLiteral("RTran"), QStringLiteral("1"), QStringLiteral("11"), "250", QStringLiteral("U"));
        deductee(QStringLiteral("RTran"), QStringLiteral("1"), QStringLiteral("90"), "50", QStringLiteral("A"));
        deductee(QStringLiteral("Tran"), QStringLiteral("2"), QStringLiteral("20"), "70");
        QCOMPARE(allocatedPerDeductee(gDb, 1), Currency::fromUnits(300));
        QCOMPARE(allocatedPerDeductee(gDb, 2), Currency::fromUnits(70));
        // An update row for DocNo 20 with no amount column: the submitted 70 must neither drop to
        // zero nor be counted twice.
        insertRow(QStringLiteral("RTran"), { { "Period", "2" }, { "DocNo", "20" }, { "Mode", "U" } });
        QCOMPARE(allocatedPerDeductee(gDb, 2), Currency::fromUnits(70));
        // There is no challan 3 and no row for it; the sum over nothing is a zero amount, not an
        // error.
        QCOMPARE(allocatedPerDeductee(gDb, 3), Currency());
    }

    void nextSerialOfAnAddedChallan_data()
    {
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<bool>("consolidated");
        QTest::addColumn<int>("minSerial");
        QTest::addColumn<int>("next");
        // The floor of 9 has no effect unless the statement is consolidated, so the result is the
        // highest serial plus one, 4 + 1 = 5.
        QTest::newRow("1 to 4") << QStringList { "1", "2", "3", "4" } << false << 9 << 5;
        // For a consolidated statement the larger of highest plus one and the floor wins: 5
        // against 9 gives 9, and in the next case 5 against 3 gives 5.
        QTest::newRow("consolidated, floor 9") << QStringList { "1", "2", "3", "4" } << true << 9 << 9;
        QTest::newRow("consolidated, floor 3") << QStringList { "1", "2", "3", "4" } << true << 3 << 5;
        // With no challans the first serial is 1, and the floor of 9 does not apply even though
        // the statement is consolidated.
        QTest::newRow("no challans") << QStringList() << true << 9 << 1;
        // Serials are stored as text, where "2" sorts after "10"; a text maximum would give 3
        // instead of 11.
        QTest::newRow("by number, not text") << QStringList { "1", "2", "10" } << false << 0 << 11;
        // 40000 is above 32767, the largest signed 16-bit number, so a narrower type anywhere in
        // the calculation would show up here.
        QTest::newRow("beyond 16 bits") << QStringList { "40000" } << false << 0 << 40001;
    }
    void nextSerialOfAnAddedChallan()
    {
        QFETCH(QStringList, serials);
        QFETCH(bool, consolidated);
        QFETCH(int, minSerial);
        open();
        for (const QString &serial : serials)
            addChallan(serial);
        QTEST(int(nextSerial(gDb, consolidated, minSerial)), "next");
    }

    void nextSerialBeyond32BitsIsRefused()
    {
        open();
        // This is the largest signed 32-bit number. The next serial, 2147483648, does not fit, and
        // an exception is expected rather than a wrapped negative serial.
        addChallan(QStringLiteral("2147483647"));
        QVERIFY_THROWS_EXCEPTION(AppError, nextSerial(gDb, false, 0));
    }

    // The first save of a correction adds a row marked "M"; a later save edits it; an added challan keeps "A"
    // and gets its stub row; empty boxes store Null, the nil-challan indicator always its text.
    void saveCorrectionsAndAddedChallans()
    {
        open();
        addChallan(QStringLiteral("1"));
        const Layout layout { Generation::Newer, QStringLiteral("26Q"), 2011, 1 };
        SaveRequest r;
        r.layout = layout;
        r.serial = 1;
        r.boxes.setText(box::cmbNilChln, QStringLiteral("N"));
        r.boxes.setText(box::txtRTdsAmt, QStringLiteral("1500.5"));
        r.boxes.setText(box::mskRPayDate, QStringLiteral("07/04/2011"));
        r.boxes.setText(box::txtTotAmt, QStringLiteral("1000"));
        r.boxes.setText(box::txtRChequeNo, QStringLiteral("123456"));
        QCOMPARE(saveChallan(gDb, r), 1);
        Row row = rowOf(QStringLiteral("RChallan"), QStringLiteral("1"));
        QCOMPARE(row.value("zezamode").toString(), QStringLiteral("M"));
        // Amounts are stored as whole numbers of ten-thousandths, so 1500.5 is held as 15005000.
        // The raw values are compared to avoid any rounding.
        QCOMPARE(row.value("tdsamt").toLongLong(), Currency::parse(u"1500.5").raw());
        QCOMPARE(row.value("chlndt").toString(), QStringLiteral("2011-04-07"));
        QCOMPARE(row.value("amtpaid").toLongLong(), Currency::fromUnits(1000).raw());
        QCOMPARE(row.value("nilchln").toString(), QStringLiteral("N"));
        QCOMPARE(row.value("chqno").toLongLong(), 123456);
        // The surcharge and challan number boxes were never filled, and their columns must be Null
        // rather than 0 or empty text.
        QVERIFY(row.value("tdssur").isNull());
        QVERIFY(row.value("challan").isNull());

        // The request keeps its other boxes from the first save. Emptying this one must clear the
        // stored 1500.5, because a save writes the whole correction and not just the boxes that
        // hold something.
        r.boxes.setText(box::txtRTdsAmt, QString());
        saveChallan(gDb, r);
        // Still a single row: the second save found the correction of challan 1 and changed it
        // instead of inserting another.
        QCOMPARE(periods(QStringLiteral("RChallan")), QStringList { "1" });
        QVERIFY(rowOf(QStringLiteral("RChallan"), QStringLiteral("1")).value("tdsamt").isNull());

        // The same request now adds. Its serial of 1 is ignored, and the new challan gets 1 + 1 =
        // 2.
        r.adding = true;
        r.boxes.setText(box::txtTotAmt, QString());
        QCOMPARE(saveChallan(gDb, r), 2);
        QCOMPARE(rowOf(QStringLiteral("RChallan"), QStringLiteral("2")).value("zezamode").toString(),
                 QStringLiteral("A"));
        QCOMPARE(rowOf(QStringLiteral("RChallan"), QStringLiteral("2")).value("amtpaid").toLongLong(), 0);
        // The request still carries the payment date 07/04/2011, yet the stub row has none: on the
        // newer screen the date goes only to the correction row.
        const Row stub = rowOf(QStringLiteral("Challan"), QStringLiteral("2"));
        QVERIFY(stub.value("tdscd").isNull() && stub.value("chlndt").isNull());

        // Modifying the added challan edits its row and keeps "A".
        r.adding = false;
        r.serial = 2;
        r.boxes.setText(box::txtRTdsAmt, QStringLiteral("10"));
        saveChallan(gDb, r);
        QCOMPARE(rowOf(QStringLiteral("RChallan"), QStringLiteral("2")).value("zezamode").toString(),
                 QStringLiteral("A"));
        // Modifying an added challan must not create a second stub row for it.
        QCOMPARE(periods(QStringLiteral("Challan")), (QStringList { "1", "2" }));
    }

    // What a save stores, column by column with its type: a new correction row with every box, one with every
    // box empty, and the first row of a challan that has one, whose mark and (on the older screen) fee and
    // minor head stay as they are. Columns not named are Null.
    void saveStoresTheRow_data()
    {
        QTest::addColumn<bool>("older");
        QTest::addColumn<Row>("existing");
        QTest::addColumn<QVariantMap>("boxes");
        QTest::addColumn<QVariantMap>("stored");
        // The values show the conversions. Leading zeros survive in the serial number and BSR
        // code, which are text, but not in the cheque number, which becomes the integer 123. A
        // surcharge of "0" stores 0, while the empty voucher box stores Null.
        const QVariantMap every { { box::cmbTdsCode1, "194C" },    { box::txtRSerialNo, "00012" },
                                  { box::txtRTVoucher, "" },       { box::txtRTdsAmt, "1500.5" },
                                  { box::txtRSurcharge, "0" },     { box::mskRPayDate, "07/04/2012" },
                                  { box::txtRBsrCode, "0510001" }, { box::txtRChequeNo, "00123" },
                                  { box::txtRBookEntry, "N" },     { box::txtRIntAsPerDed, "10" },
                                  { box::txtRFees, "2" },          { box::txtRminorHead, "200" },
                                  { box::txtTotAmt, "1000" },      { box::cmbNilChln, "N" } };
        // The expected values are written as SQLite's quote() prints them: text in single quotes,
        // numbers bare. So "'200'" is a minor head stored as text and "20000" is a fee of 2 stored
        // as an integer.
        QTest::newRow("new row, every box")
            << false << Row() << every
            << QVariantMap { { "Period", "'1'" },        { "TdsCd", "'194C'" }, { "Challan", "'00012'" },
                             { "TdsAmt", "15005000" },   { "TdsSur", "0" },     { "ChlnDt", "'2012-04-07'" },
                             { "BSRCode", "'0510001'" }, { "ChqNo", "123" },    { "PaidBy", "'N'" },
                             { "IntAllot", "100000" },   { "Fees", "20000" },   { "MinorHead", "'200'" },
                             { "AmtPaid", "10000000" },  { "NilChln", "'N'" },  { "zEzaMode", "'M'" } };
        // Two columns are not Null when their boxes are empty: the total stores 0 and the
        // nil-challan indicator stores empty text.
        QTest::newRow("new row, empty boxes")
            << false << Row() << QVariantMap()
            << QVariantMap { { "Period", "'1'" }, { "AmtPaid", "0" }, { "NilChln", "''" }, { "zEzaMode", "'M'" } };
        // The fee of 5 and the minor head survive because the older layout does not write them,
        // whereas TdsOth, whose box is empty, loses its 3. The mark stays empty text: a row that
        // already exists is not given "M".
        QTest::newRow("stored row, older screen")
            << true
            << Row { { "Period", "1" },
                     { "Fees", amt("5") },
                     { "MinorHead", "400" },
                     { "zEzaMode", "" },
                     { "TdsOth", amt("3") } }
            << QVariantMap { { box::txtRTdsAmt, "7" }, { box::cmbNilChln, "" } }
            << QVariantMap { { "Period", "'1'" }, { "TdsAmt", "70000" }, { "Fees", "50000" }, { "MinorHead", "'400'" },
                             { "AmtPaid", "0" },  { "NilChln", "''" },   { "zEzaMode", "''" } };
        // The stored amount of 1 is cleared because its box is empty, but the "A" that marks an
        // added challan must remain.
        QTest::newRow("stored row of an added challan")
            << false << Row { { "Period", "1" }, { "TdsAmt", amt("1") }, { "zEzaMode", "A" } }
            << QVariantMap { { box::cmbNilChln, "Y" } }
            << QVariantMap { { "Period", "'1'" }, { "AmtPaid", "0" }, { "NilChln", "'Y'" }, { "zEzaMode", "'A'" } };
    }
    void saveStoresTheRow()
    {
        QFETCH(bool, older);
        QFETCH(Row, existing);
        QFETCH(QVariantMap, boxes);
        QFETCH(QVariantMap, stored);
        open();
        addChallan(QStringLiteral("1"));
        // An empty row in the case table means that no correction is stored yet, so the save has
        // to insert one.
        if (!existing.isEmpty())
            insertRow(QStringLiteral("RChallan"), existing);
        SaveRequest r;
        r.layout
            = Layout { older ? Generation::Older : Generation::Newer, QStringLiteral("26Q"), older ? 2009 : 2012, 1 };
        r.serial = 1;
        for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
            r.boxes.setText(it.key(), it.value().toString());
        saveChallan(gDb, r);
        // Where a row existed, it must have been changed in place and not joined by a second one.
        QCOMPARE(rowCount(QStringLiteral("RChallan")), 1);
        // Goes through the table's own columns rather than the expected ones, so a column filled
        // by mistake fails as well. The column name is part of both compared texts, so that a
        // failure shows which column differs.
        for (const QString &column : gDb.columns(QStringLiteral("RChallan"))) {
            const QString value
                = gDb.scalar(QStringLiteral("SELECT quote(\"%1\") FROM RChallan").arg(column)).toString();
            QCOMPARE(column + u'=' + value, column + u'=' + stored.value(column, QStringLiteral("NULL")).toString());
        }
    }

    // An amount box that holds no number, or a cheque number beyond 64 bits, stores nothing at all.
    void failedSaveLeavesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::newRow("amount") << box::txtRTdsAmt << QStringLiteral("12x");
        // Twenty digits, above the signed 64-bit maximum of 9223372036854775807.
        QTest::newRow("cheque number") << box::txtRChequeNo << QStringLiteral("99999999999999999999");
    }
    void failedSaveLeavesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        open();
        addChallan(QStringLiteral("1"));
        const QString before = test::dumpDatabase(gDb);
        SaveRequest r;
        r.layout = Layout { Generation::Newer, QStringLiteral("26Q"), 2011, 1 };
        // Adding is the wider case, since it writes a stub row as well as the correction; neither
        // may remain.
        r.adding = true;
        r.boxes.setText(name, text);
        QVERIFY_THROWS_EXCEPTION(AppError, saveChallan(gDb, r));
        QCOMPARE(test::dumpDatabase(gDb), before);
        QVERIFY(!gDb.inTransaction());
    }

    void deleteRenumbers_data()
    {
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QStringList>("after");
        // Serials above the deleted one move down: 4 becomes 3 and 5 becomes 4.
        QTest::newRow("3 of 1 to 5") << QStringList { "1", "2", "3", "4", "5" } << 3
                                     << QStringList { "1", "2", "3", "4" };
        QTest::newRow("the highest") << QStringList { "1", "2", "3" } << 3 << QStringList { "1", "2" };
        // Serials end up consecutive whatever gaps there were: with 2 gone, 5 becomes 2 and 7
        // becomes 3.
        QTest::newRow("gaps close") << QStringList { "1", "2", "5", "7" } << 2 << QStringList { "1", "2", "3" };
        // New serials follow the order of the numbers, not of the rows: 4, 3 and 2 become 3, 2 and
        // 1, each in the place where it was stored.
        QTest::newRow("stored out of order")
            << QStringList { "4", "1", "3", "2" } << 1 << QStringList { "3", "2", "1" };
    }
    // Each serial's rows in Challan, RChallan, Tran and RTran move together.
    void deleteRenumbers()
    {
        QFETCH(QStringList, serials);
        QFETCH(int, deleted);
        open();
        for (const QString &serial : serials) {
            // The code carries the original serial, for example "S5", so that a row can still be
            // recognised once its Period has changed.
            addChallan(serial, { { "TdsCd", QStringLiteral("S") + serial } });
            // The challan to be deleted gets no deductee rows, because remove refuses a challan
            // that has them.
            if (serial.toInt() == deleted)
                continue;
            insertRow(QStringLiteral("RChallan"),
                      { { "Period", serial }, { "TdsCd", QStringLiteral("S") + serial }, { "zEzaMode", "M" } });
            deductee(QStringLiteral("Tran"), serial, QStringLiteral("T") + serial, "1");
            deductee(QStringLiteral("RTran"), serial, QStringLiteral("T") + serial, "1", QStringLiteral("U"));
        }
        ChallanEdit(gDb, Layout { Generation::Newer, QStringLiteral("26Q"), 2011, 1 }).remove(deleted);
        QTEST(periods(QStringLiteral("Challan")), "after");
        // Every serial's rows still belong together: the code, the correction and both deductee rows.
        auto st = gDb.prepare(QStringLiteral(
            "SELECT c.Period, c.TdsCd, r.TdsCd, t.DocNo, u.DocNo FROM Challan c LEFT JOIN RChallan r ON r.Period = "
            "c.Period LEFT JOIN Tran t ON t.Period = c.Period LEFT JOIN RTran u ON u.Period = c.Period"));
        int rows = 0;
        while (st.next()) {
            ++rows;
            // Dropping the leading "S" or "T" leaves the original serial. In the case with gaps,
            // the challan now numbered 2 must show 5 in all four tables.
            const QString code = st.text(1).mid(1);
            QCOMPARE(st.text(2).mid(1), code);
            QCOMPARE(st.text(3).mid(1), code);
            QCOMPARE(st.text(4).mid(1), code);
        }
        // Without this count an empty result would pass the loop above unchecked; it also catches
        // rows lost or doubled by the renumbering.
        QCOMPARE(rows, int(serials.size()) - 1);
    }

    // Each change of the edit service, by the rows it leaves changed: added, modified (a first correction, a
    // stored one, an added challan's), deleted with the later serials moved down, and refused changes that leave
    // every row as it was. A correction is given by registry key; a key it does not give stores Null.
    void editChangesRows_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("serial");
        QTest::addColumn<QVariantMap>("correction");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("changes");
        const QStringList two { "Challan|Period=1|TdsCd=194", "Challan|Period=2|TdsCd=194C" };
        // Values are given as typed on the screen, while the expected changes show them as stored:
        // "1500.5" becomes 15005000 and "07/04/2011" becomes 2011-04-07.
        const QVariantMap deposit { { "TdsAmt", "1500.5" }, { "ChlnDt", "07/04/2011" }, { "AmtPaid", "1500.5" },
                                    { "NilChln", "N" },     { "PaidBy", "N" },          { "ChqNo", "123" } };
        QTest::newRow("add") << "add"
                             << "A" << 2011 << two << 0 << deposit << ""
                             << QStringList { "+Challan|Period=3",
                                              "+RChallan|AmtPaid=15005000|ChlnDt=2011-04-07|ChqNo=123|NilChln=N|"
                                              "PaidBy=N|Period=3|TdsAmt=15005000|zEzaMode=A" };
        // On the older layout the section code goes to both the stub and the correction.
        QTest::newRow("add, older screen keeps the code in the stub")
            << "add older"
            << "S" << 2009 << two << 0 << QVariantMap { { "TdsCd", "194" }, { "NilChln", "Y" } } << ""
            << QStringList { "+Challan|Period=3|TdsCd=194", "+RChallan|NilChln=Y|Period=3|TdsCd=194|zEzaMode=A" };
        // The same request as in the first case, refused because of the category alone; the case
        // after it is refused because of the year alone.
        QTest::newRow("add refused to a company")
            << "add"
            << "K" << 2011 << two << 0 << deposit << kAddingClosed << QStringList();
        QTest::newRow("add refused from 2013-14")
            << "add"
            << "A" << 2013 << two << 0 << deposit << kAddingClosed << QStringList();
        // AmtPaid is not given here and stays Null. The 0 for an empty total comes from converting
        // the boxes, which this test bypasses.
        QTest::newRow("modify, first correction")
            << "modify"
            << "K" << 2011 << two << 2 << QVariantMap { { "TdsAmt", "10" } } << ""
            << QStringList { "+RChallan|NilChln=|Period=2|TdsAmt=100000|zEzaMode=M" };
        // The correction replaces the stored one as a whole: TdsAmt and TdsSur are not given and
        // become Null, and only the mark is carried over.
        QTest::newRow("modify, stored correction keeps its mark")
            << "modify"
            << "K" << 2011 << two + QStringList { "RChallan|Period=2|TdsAmt=70000|TdsSur=1|zEzaMode=M" } << 2
            << QVariantMap { { "TdsInt", "1" }, { "NilChln", "N" } } << ""
            << QStringList { "-RChallan|Period=2|TdsAmt=70000|TdsSur=1|zEzaMode=M",
                             "+RChallan|NilChln=N|Period=2|TdsInt=10000|zEzaMode=M" };
        QTest::newRow("modify an added challan")
            << "modify"
            << "K" << 2011 << two + QStringList { "RChallan|Period=2|zEzaMode=A" } << 2
            << QVariantMap { { "BSRCode", "0510308" } } << ""
            << QStringList { "-RChallan|Period=2|zEzaMode=A",
                             "+RChallan|BSRCode=0510308|NilChln=|Period=2|zEzaMode=A" };
        QTest::newRow("modify refused for no challan")
            << "modify"
            << "K" << 2011 << two << 5 << QVariantMap() << "This challan no longer exists; it was not saved."
            << QStringList();
        // Challan 2 goes with its correction, and 3 takes its number. The Challan table shows only
        // the loss of Period=3, because the renumbered row reads exactly like the deleted one. The
        // correction marked "M" replaces the one marked "A" under number 2.
        QTest::newRow("remove renumbers") << "remove"
                                          << "A" << 2011
                                          << QStringList { "Challan|Period=1",
                                                           "Challan|Period=2",
                                                           "RChallan|Period=2|zEzaMode=A",
                                                           "Challan|Period=3",
                                                           "Tran|DocNo=7|Period=3",
                                                           "RTran|DocNo=7|Mode=U|Period=3",
                                                           "RChallan|Period=3|zEzaMode=M" }
                                          << 2 << QVariantMap() << ""
                                          << QStringList { "-Challan|Period=3",
                                                           "-RChallan|Period=2|zEzaMode=A",
                                                           "-RChallan|Period=3|zEzaMode=M",
                                                           "-RTran|DocNo=7|Mode=U|Period=3",
                                                           "-Tran|DocNo=7|IsPanValid=0|Period=3",
                                                           "+RChallan|Period=2|zEzaMode=M",
                                                           "+RTran|DocNo=7|Mode=U|Period=2",
                                                           "+Tran|DocNo=7|IsPanValid=0|Period=2" };
        // One added deductee row in RTran is enough for a refusal, even with nothing in Tran.
        QTest::newRow("remove refused with deductee rows")
            << "remove"
            << "A" << 2011 << two + QStringList { "RTran|DocNo=7|Mode=A|Period=2" } << 2 << QVariantMap()
            << kHasDeductees << QStringList();
    }
    void editChangesRows()
    {
        QFETCH(QString, change);
        QFETCH(QString, category);
        QFETCH(int, year);
        QFETCH(QStringList, rows);
        QFETCH(int, serial);
        QFETCH(QVariantMap, correction);
        QFETCH(QString, refusal);
        openStatement(QStringLiteral("26Q"), year, 1, category);
        insertRows(rows);
        // Taken after the setup rows are in, so that only the change itself appears in the
        // comparison.
        const QStringList before = test::rowTexts(gDb, kTables);
        CorrectionRecord record(fields::Table::Challan);
        // The Latin-1 view points into a temporary byte array that lives only until the end of
        // this statement.
        for (auto it = correction.cbegin(); it != correction.cend(); ++it)
            record.setCorrected(QLatin1StringView(it.key().toLatin1()), it.value());
        const bool older = change.endsWith(QLatin1String("older"));
        ChallanEdit edit(gDb, Layout { older ? Generation::Older : Generation::Newer, QStringLiteral("26Q"), year, 1 });
        // Stays empty when nothing is refused, which is what the successful cases expect. Only
        // EditRefused is caught, so another kind of exception fails the test.
        QString refused;
        try {
            if (change.startsWith(QLatin1String("add")))
                QCOMPARE(edit.add(record, false, 0), 3);
            else if (change == QLatin1String("modify"))
                edit.modify(serial, record);
            else
                edit.remove(serial);
        } catch (const EditRefused &e) {
            refused = e.text();
        }
        QCOMPARE(refused, refusal);
        QTEST(test::rowChanges(before, test::rowTexts(gDb, kTables)), "changes");
        // A refusal, like a success, must not leave a transaction open on the shared database.
        QVERIFY(!gDb.inTransaction());
    }

    // A statement that fails part way through a change (the stub row after the correction, the deductee rows
    // after the challans have moved) takes back what the change had written.
    void failingStatementRollsBack_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("operation");
        QTest::newRow("add") << "add"
                             << "Challan"
                             << "INSERT";
        // Challan 1 has no correction yet, so modifying it has to insert a row, which is the
        // statement made to fail.
        QTest::newRow("modify") << "modify"
                                << "RChallan"
                                << "INSERT";
        QTest::newRow("remove") << "remove"
                                << "RTran"
                                << "UPDATE";
    }
    void failingStatementRollsBack()
    {
        QFETCH(QString, change);
        QFETCH(QString, table);
        QFETCH(QString, operation);
        openStatement(QStringLiteral("26Q"), 2011, 1, QStringLiteral("A"));
        // Challan 1 has no deductee rows, so its removal is not refused. The RTran row of challan
        // 3 gives the failing update a row to move, after the challans have already been
        // renumbered.
        insertRows({ "Challan|Period=1", "Challan|Period=2", "Challan|Period=3", "RTran|DocNo=7|Mode=U|Period=3" });
        const QString before = test::dumpDatabase(gDb);
        CorrectionRecord record(fields::Table::Challan);
        record.setCorrected(QLatin1StringView("TdsAmt"), QStringLiteral("5"));
        ChallanEdit edit(gDb, Layout { Generation::Newer, QStringLiteral("26Q"), 2011, 1 });
        {
            // Exists only inside this block, so it is gone before the database is dumped again and
            // compared with the dump taken before it was set up.
            const test::FailingStatement failing(gDb, table, operation);
            if (change == QLatin1String("add"))
                QVERIFY_THROWS_EXCEPTION(platform::db::Error, edit.add(record, false, 0));
            else if (change == QLatin1String("modify"))
                QVERIFY_THROWS_EXCEPTION(platform::db::Error, edit.modify(1, record));
            else
                QVERIFY_THROWS_EXCEPTION(platform::db::Error, edit.remove(1));
        }
        // The failed change must have ended its own transaction, not merely undone its rows.
        QVERIFY(!gDb.inTransaction());
        QCOMPARE(test::dumpDatabase(gDb), before);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in a source
// file rather than a header.
AMENDARA_TEST(TestChallanStore)
#include "tst_challanstore.moc"
