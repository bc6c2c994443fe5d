/*
 * Fixes which Tran column stands at each position of a deductee row, and the captions above them.
 * The screen builds its page model from deducteeRowColumns() and later finds a value by looking
 * its column name up in the same list, so columns and values stay in step. The first 18 positions
 * are common to all statements; later ones are appended by year and form. Inserting a column among
 * the first 18 would move DocNo away from kDocNoPosition or change the columns the list shows.
 */
#include "deducteerow.h"

namespace amendara::deductee {

QStringList deducteeRowColumns(const QString &formNo, int year, int quarter)
{
    QStringList columns { QStringLiteral("PartyName"), QStringLiteral("DedDt"),      QStringLiteral("Pan"),
                          QStringLiteral("DocAmt"),    QStringLiteral("TdsAmt"),     QStringLiteral("PanRef"),
                          QStringLiteral("Status"),    QStringLiteral("DocDt"),      QStringLiteral("GrossAmt"),
                          QStringLiteral("SurAmt"),    QStringLiteral("EduCess"),    QStringLiteral("TdsRate"),
                          QStringLiteral("PaidCr"),    QStringLiteral("SplSection"), QStringLiteral("TaxAllot"),
                          QStringLiteral("DocNo"),     QStringLiteral("GrossingUp"), QStringLiteral("PostedTds") };
    if (year < 2013)
        return columns;
    // These take positions 19 and 20 on every form, so the form's own columns start at 21.
    columns << QStringLiteral("Section") << QStringLiteral("CertNo");
    const QStringList contacts { QStringLiteral("EmailIdDeductee"), QStringLiteral("ContactDeductee"),
                                 QStringLiteral("AddressDeductee"), QStringLiteral("TINDeductee") };
    const QStringList oneCrore { QStringLiteral("Less1Crore"), QStringLiteral("More1Crore") };
    if (formNo == QLatin1String("27Q")) {
        // Positions 21 to 24. The marks stand in for the real column names, which the screen puts
        // back when it builds the query columns; it then shows the looked-up text for the stored
        // code.
        columns << QStringLiteral("ItTdsRate") << natureTextColumn() << QStringLiteral("15CA") << countryTextColumn();
        if (year >= 2019)
            columns << QStringLiteral("Excess1cr");
        if (year >= 2020)
            columns << oneCrore;
        // Form 27Q has its contacts last, so their place moves with the year: 25 to 28 in 2018, 26
        // to 29 in 2019 and 28 to 31 from 2020.
        return columns << contacts;
    }
    // On the other forms the contacts stay at 21 to 24 and the columns that depend on the year
    // follow them, from 25.
    columns << contacts;
    if (formNo == QLatin1String("26Q")) {
        if (year >= 2019)
            columns << QStringLiteral("Excess1cr");
        if (year >= 2020)
            columns << oneCrore;
    } else if (formNo == QLatin1String("27EQ")) {
        if (year >= 2017)
            columns << QStringLiteral("IsNRI_TCS") << QStringLiteral("IsPE_NRI_TCS");
        if (year >= 2021 && quarter >= 2)
            columns << QStringLiteral("LiableToTDS") << QStringLiteral("CHLNSrNo") << QStringLiteral("ChallanPymtDate");
    }
    return columns;
}

// The screen skips these columns when it fills the submitted boxes and shows them only for Form
// 27Q from 2016. A contact column missing here would be filled on other forms too.
bool isContactColumn(QStringView column)
{
    return column == QLatin1String("EmailIdDeductee") || column == QLatin1String("ContactDeductee")
        || column == QLatin1String("AddressDeductee") || column == QLatin1String("TINDeductee");
}

// These flags are also skipped in the general fill, and their corrected boxes are set by position,
// not by text.
bool isNonResidentColumn(QStringView column)
{
    return column == QLatin1String("IsNRI_TCS") || column == QLatin1String("IsPE_NRI_TCS");
}

QStringList deducteeHeaders(const QString &formNo, int year)
{
    // The first entry heads the row text, so an index here equals a position. The list need not be
    // as long as deducteeRowColumns(): the screen gives a position past its end an empty caption,
    // and hides the columns from position 6 on.
    QStringList headers { QStringLiteral("Sr No"),      QStringLiteral("Name of the Party"),
                          QStringLiteral("Date"),       QStringLiteral("PAN"),
                          QStringLiteral("Amount"),     QStringLiteral("T.D.S"),
                          QStringLiteral("PANRef"),     QStringLiteral("DedCode"),
                          QStringLiteral("Name"),       QStringLiteral("PayDate"),
                          QStringLiteral("Tds"),        QStringLiteral("Surcharge"),
                          QStringLiteral("EduCess"),    QStringLiteral("Rate"),
                          QStringLiteral("BE"),         QStringLiteral("SplSec"),
                          QStringLiteral("GrossingUp"), QStringLiteral("Purchase"),
                          QStringLiteral("Section"),    QStringLiteral("CertNo") };
    if (formNo == QLatin1String("27Q") && year >= 2013)
        headers << QStringLiteral("ItTdsRate") << QStringLiteral("NatureOfRemit") << QStringLiteral("15CA")
                << QStringLiteral("CountryOfRemit");
    return headers;
}

} // namespace amendara::deductee
