/*
 * Builds the choices of the deductee screen's combo boxes and translates between reference codes
 * and their texts. The fixed lists are computed from form, year and quarter and keep no state. The
 * two database tables go through one shared reader into a ReferenceList, where textFor() turns a
 * stored code into the text to show and codeFor() turns a chosen text back into the code to save.
 * Entry order matters, because the screen picks some entries by position.
 */
#include "deducteecodes.h"

#include "platform/db/database.h"

namespace amendara::deductee {

namespace {

const QString kBlank = QStringLiteral("");

// Codes that join a list from a year on (the threshold year included).
struct YearGroup
{
    int fromYear;
    QStringList codes;
};

// Appends the codes of each group whose starting year has been reached, in the order written, so
// later years keep the earlier groups. With groups at 2017, 2019 and 2021, the year 2019 takes the
// first two.
QStringList withYearGroups(QStringList list, int year, std::initializer_list<YearGroup> groups)
{
    for (const YearGroup &group : groups) {
        if (year >= group.fromYear)
            list += group.codes;
    }
    return list;
}

} // namespace

QStringList submittedDeducteeCodes(const QString &formNo)
{
    if (formNo == QLatin1String("24Q"))
        return { QStringLiteral("0") };
    return { QStringLiteral("1"), QStringLiteral("2") };
}

QStringList correctedDeducteeCodes(const QString &formNo)
{
    if (formNo == QLatin1String("27Q") || formNo == QLatin1String("27EQ")) {
        QStringList codes;
        for (int code = 1; code <= 10; ++code)
            codes << QString::number(code);
        codes << kBlank;
        return codes;
    }
    return { QStringLiteral("1"), QStringLiteral("2") };
}

QStringList remarkCodes(const QString &formNo, int year)
{
    QStringList codes;
    if (formNo == QLatin1String("26Q")) {
        codes = withYearGroups({ "A", "B", "C", "T", "Y" }, year,
                               { { 2012, { "S" } },
                                 { 2013, { "Z" } },
                                 { 2019, { "N" } },
                                 { 2020, { "D", "M", "O", "E" } },
                                 { 2021, { "U" } } });
    } else if (formNo == QLatin1String("27Q")) {
        codes = withYearGroups({ "A", "B", "C", "S" }, year,
                               { { 2019, { "N" } }, { 2020, { "G", "M", "O" } }, { 2021, { "J" } } });
    } else if (formNo == QLatin1String("27EQ")) {
        codes = withYearGroups({ "A", "B" }, year,
                               { { 2017, { "C" } }, { 2019, { "D", "E", "F", "G", "H" } }, { 2021, { "I" } } });
    } else if (formNo == QLatin1String("24Q")) {
        codes = { "A", "B", "C" };
    }
    // Added after the branches, so a form that matches none of them still offers these two
    // entries. For "27EQ" in 2018 the result is blank, "A", "B", "C", "NONE".
    codes.prepend(kBlank);
    codes.append(QStringLiteral("NONE"));
    return codes;
}

QStringList olderCorrectedDeducteeCodes()
{
    return { QStringLiteral("1"), QStringLiteral("2"), kBlank };
}

QStringList olderSubmittedRemarkCodes()
{
    return { kBlank, QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("T"), QStringLiteral("L") };
}

QStringList olderCorrectedRemarkCodes(const QString &formNo, int year, int quarter)
{
    QStringList codes { kBlank, QStringLiteral("A"), QStringLiteral("B") };
    // Transporters came in with the second half of 2009-10.
    if (formNo == QLatin1String("26Q") && year >= 2009 && quarter > 2)
        codes << QStringLiteral("T");
    return codes << QStringLiteral("NONE");
}

QStringList submittedGrossingUpCodes()
{
    return { QStringLiteral("Y"), QStringLiteral("N") };
}

QStringList correctedGrossingUpCodes()
{
    return { QStringLiteral("Y"), QStringLiteral("N"), kBlank };
}

QStringList bookEntryCodes()
{
    return { QStringLiteral("Y"), QStringLiteral("N") };
}

QStringList itTdsRateCodes()
{
    return { kBlank, QStringLiteral("A"), QStringLiteral("B") };
}

QStringList nonResidentCodes()
{
    return { kBlank, QStringLiteral("Y"), QStringLiteral("N") };
}

QString referenceCode(const QString &code)
{
    // An empty code counts as not numeric and comes back unchanged instead of becoming "000". The
    // limit of 128 keeps to ASCII digits, as isDigit() also accepts those of other scripts.
    bool digitsOnly = !code.isEmpty();
    for (const QChar c : code)
        digitsOnly = digitsOnly && c.isDigit() && c.unicode() < 128;
    if (!digitsOnly)
        return code;
    // The value, written with at least three digits: "7" -> "007", "0066" -> "066".
    QString digits = code;
    while (digits.size() > 3 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    return digits.rightJustified(3, u'0');
}

QString ReferenceList::textFor(const QString &code) const
{
    // The key is padded here but not when the table is read, so only rows stored with the padded
    // code are found.
    return textOfCode.value(referenceCode(code));
}

std::optional<QString> ReferenceList::codeFor(const QString &text) const
{
    const auto found = codeOfText.constFind(text);
    // No row and a row with a Null code are different answers: the screen keeps its previous code
    // for the first and takes an empty one for the second.
    if (found == codeOfText.cend())
        return std::nullopt;
    return *found;
}

namespace {

ReferenceList readReferenceList(platform::db::Database &db, const QString &sql)
{
    ReferenceList list;
    platform::db::Statement st = db.prepare(sql);
    while (st.next()) {
        const QString text = st.isNull(1) ? QString(QLatin1String("")) : st.text(1);
        // Every row adds its text, repeated or not, so positions in texts match the rows read. The
        // two maps keep the first row met for a key.
        list.texts << text;
        if (!st.isNull(0) && !list.textOfCode.contains(st.text(0)))
            list.textOfCode.insert(st.text(0), text);
        if (!list.codeOfText.contains(text))
            list.codeOfText.insert(text, st.isNull(0) ? QString(QLatin1String("")) : st.text(0));
    }
    return list;
}

} // namespace

ReferenceList readNatureList(platform::db::Database &db)
{
    return readReferenceList(db, QStringLiteral("SELECT Code, Nature FROM RemittNatureNew ORDER BY rowid"));
}

// The row order carries meaning: the screen selects a corrected country by the index that
// countryPosition() works out from the code.
ReferenceList readCountryList(platform::db::Database &db)
{
    return readReferenceList(db, QStringLiteral("SELECT Code, Country FROM RemittCountry ORDER BY rowid"));
}

} // namespace amendara::deductee
