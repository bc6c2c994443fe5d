// The columns of a saved deductee row by table: what an addition and a correction write from the edit frame's
// boxes, by form, year, quarter and section.

#include "deductee/edit/deducteesave.h"
#include "testmain.h"

#include <QtTest>

using namespace amendara;
using namespace amendara::deductee;

namespace {

// The value of a column as the table states it: "NULL" for Null, "-" for a column the save leaves alone.
QString written(const CorrectionRecord &record, const QString &key)
{
    // The view passed to corrected() only points at these bytes, so the array has to stay alive
    // until the call returns.
    const QByteArray k = key.toLatin1();
    // The key is looked up before its value, because a column left alone and a column written as
    // Null must not read the same.
    if (!record.correctedKeys().contains(key))
        return QStringLiteral("-");
    const QVariant value = record.corrected(QLatin1StringView(k));
    return value.isNull() ? QStringLiteral("NULL") : displayText(value);
}

} // namespace

// Each row of the table describes the edit frame as text, which columns() turns into a SavedBoxes.
// setSavedColumns then fills an empty record from it, so neither a screen nor a database takes
// part.
class TestDeducteeSave : public QObject
{
    Q_OBJECT

private slots:
    void columns_data()
    {
        QTest::addColumn<QString>("kind"); // form year quarter
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("boxes"); // name=text;... ("!book": book entry closed; "grossing": shown)
        QTest::addColumn<QString>("expected"); // key=value;...

        // In a correction, Null marks a value that is not corrected. The total box holds 100 here,
        // yet TdsAmt stays Null because no amount box of the edit side is filled.
        QTest::newRow("correction of the name only")
            << "26Q 2023 2" << false << "!book;txtRCoName=New Name;txtTax=100;txtTot=100"
            << "PartyName=New Name;Pan=NULL;PanRef=NULL;Status=NULL;DocAmt=NULL;DocDt=NULL;GrossAmt=NULL;"
               "SurAmt=NULL;EduCess=NULL;TdsAmt=NULL;TaxAllot=NULL;DedDt=NULL;TdsRate=NULL;SplSection=NULL;"
               "PaidCr=-;GrossingUp=-;Section=NULL;CertNo=NULL;EmailIdDeductee=NULL";
        // A surcharge of 15 makes the total of 115 count as corrected too, while the untouched
        // gross amount stays Null.
        QTest::newRow("correction of the surcharge: the total goes with it")
            << "26Q 2023 2" << false << "txtRSurcharge=15;txtTot=115"
            << "SurAmt=15;GrossAmt=NULL;TdsAmt=115";
        QTest::newRow("correction: PAN in capitals, dates, rate, code, book entry open")
            << "26Q 2012 2" << false
            << "txtRPan=abcpe1234f;mskRPayDate=10/07/2012;mskRDEDDate=11/07/2012;txtRRate=7.5;cmbRCode=2;"
               "cmbRBookEntry=Y;cmbTdsCode_1=94C"
            << "Pan=ABCPE1234F;DocDt=10/07/2012;DedDt=11/07/2012;TdsRate=7.5;Status=2;PaidCr=Y;Section=-;CertNo=-";
        // In an addition an empty amount becomes 0 and an empty text an empty string, while an
        // empty date or code becomes Null.
        QTest::newRow("addition: empty boxes are written")
            << "26Q 2023 2" << true << "!book;txtRCoName=Added;txtRTds=10;txtTot=10"
            << "PartyName=Added;GrossAmt=10;SurAmt=0;EduCess=0;TdsAmt=10;TaxAllot=0;SplSection=;Pan=;DocDt=NULL;"
               "Status=NULL;PaidCr=N;Section=NULL;EmailIdDeductee=";
        QTest::newRow("addition, book entry open and unchosen") << "26Q 2012 2" << true << ""
                                                                << "PaidCr=";
        // The nature is saved as its code, 016, and not as the text DIVIDEND. An empty country
        // writes Null even though a country code is still held.
        QTest::newRow("27Q: codes of the nature and country, the grossing-up while shown")
            << "27Q 2023 2" << false
            << "grossing;cmbrNatureOfRemit=DIVIDEND;cmbrCountryOfRemit=;cmbRGrossingUp=Y;cmbrItTdsRate=A;txtr15CA=X1"
            << "NatureOfRemit=016;CountryOfRemit=NULL;GrossingUp=Y;ItTdsRate=A;15CA=X1";
        // In the first quarter of 2019 the column is left alone even with 5 in the box. From the
        // second quarter it is written, and an empty box then gives Null.
        QTest::newRow("94N in the first quarter") << "26Q 2019 1" << false << "txtRExcess1cr=5"
                                                  << "Excess1cr=-";
        QTest::newRow("94N from the second") << "26Q 2019 2" << true << "txtRExcess1cr="
                                             << "Excess1cr=NULL";
        // Under 4NF an empty amount is saved as 0. Under another section the same empty box gives
        // Null.
        QTest::newRow("4NF asks for its amounts") << "26Q 2020 2" << false << "cmbTdsCode_1=4NF;txtMore1CroreR=7"
                                                  << "Less1Crore=0;More1Crore=7";
        QTest::newRow("another section does not") << "26Q 2020 2" << false << "cmbTdsCode_1=94A"
                                                  << "Less1Crore=NULL;More1Crore=NULL";
        // The same boxes differ by mode: an addition leaves LiableToTDS alone, a correction writes
        // the N. In both, the challan number 12 is dropped because the tax is not liable.
        QTest::newRow("27EQ 6CO not liable, added")
            << "27EQ 2020 3" << true << "cmbTdsCode_1=6CO;txtRLiableToTDS=N;txtRCHLNSrNo=12"
            << "LiableToTDS=-;CHLNSrNo=-;ChallanPymtDate=-";
        QTest::newRow("27EQ 6CO not liable, corrected")
            << "27EQ 2020 3" << false << "cmbTdsCode_1=6CO;txtRLiableToTDS=N;txtRCHLNSrNo=12"
            << "LiableToTDS=N;CHLNSrNo=-;ChallanPymtDate=-";
        // When liable, the challan details are written, and the number box left empty becomes 0.
        QTest::newRow("27EQ 6CR liable")
            << "27EQ 2020 3" << false
            << "cmbTdsCode_1=6CR;txtRLiableToTDS=Y;MskdtRChallanPymtDate=07/11/2020;cmbRTCS_NRI=Y;cmbRTCS_NRI_PE="
            << "LiableToTDS=Y;CHLNSrNo=0;ChallanPymtDate=07/11/2020;IsNRI_TCS=Y;IsPE_NRI_TCS=NULL";
        // An empty liable box is left alone under 6CA but written as 0 under 6CP, so the section
        // decides and not the box.
        QTest::newRow("27EQ liable box empty, another section") << "27EQ 2020 3" << false << "cmbTdsCode_1=6CA"
                                                                << "LiableToTDS=-";
        QTest::newRow("27EQ empty liable box of 6CP") << "27EQ 2020 3" << false << "cmbTdsCode_1=6CP"
                                                      << "LiableToTDS=0";
        // The boxes are filled on purpose: the year 2012 alone keeps both columns out, even in its
        // last quarter.
        QTest::newRow("2012-13 writes no section or certificate")
            << "26Q 2012 4" << false << "cmbTdsCode_1=94C;txtRCertNo=G1"
            << "Section=-;CertNo=-";
    }
    void columns()
    {
        QFETCH(QString, kind);
        QFETCH(bool, adding);
        QFETCH(QString, boxes);
        QFETCH(QString, expected);
        const QStringList k = kind.split(u' ');
        // The kind "26Q 2019 1" splits into form 26Q, year 2019 and quarter 1. The other two parts
        // must be numbers, as toInt() would turn anything else into 0.
        const StatementKind statement { k.at(0), k.at(1).toInt(), k.at(2).toInt() };
        SavedBoxes saved;
        // Skipping empty parts lets a row with no boxes at all leave the texts empty.
        // "cmbrCountryOfRemit=" still enters its box with an empty text.
        for (const QString &item : boxes.split(u';', Qt::SkipEmptyParts)) {
            if (item == QLatin1String("!book"))
                saved.bookEntryEnabled = false;
            else if (item == QLatin1String("grossing"))
                saved.grossingUpShown = true;
            else
                saved.texts.insert(item.section(u'=', 0, 0), item.section(u'=', 1));
        }
        // Both codes are set for every row, so rows that expect no code also show that a held code
        // does not leak into the record.
        saved.natureCode = QStringLiteral("016");
        saved.countryCode = QStringLiteral("100"); // kept from an earlier choice; the empty list writes Null
        CorrectionRecord record(fields::Table::Deductee);
        setSavedColumns(record, saved, statement, adding);
        // Only the keys a row names are compared, so a row can state just the columns its rule
        // touches.
        for (const QString &item : expected.split(u';')) {
            const QString key = item.section(u'=', 0, 0);
            // The key is part of both sides, so a failed comparison prints which column differs.
            QCOMPARE(key + u'=' + written(record, key), item);
        }
        // Keys and the mode are the caller's.
        for (const char *key : { "Period", "DDSrNo", "DocNo", "Glcd", "Mode", "Is115BAC" })
            QCOMPARE(written(record, QLatin1String(key)), QStringLiteral("-"));
    }
};

AMENDARA_TEST(TestDeducteeSave)
#include "tst_deducteesave.moc"
