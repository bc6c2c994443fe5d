#pragma once
// The code lists of the deductee screen: deductee codes, reasons for non-deduction, grossing-up, book entry,
// IT / DTAA rate, non-resident flags and section codes, by form, year and quarter; and the nature-of-
// remittance and country tables of Form 27Q read from the statement database (the section codes, which the
// workbook imports read too, are in deductee/check/sectioncodes.h). Plain data, so each rule can
// be tested by table; the screen only copies the lists into its combo boxes.

#include "deductee/check/sectioncodes.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform::db {
class Database;
}

namespace amendara::deductee {

// Submitted deductee code (`cmbCode`): "0" on Form 24Q, else "1", "2".
QStringList submittedDeducteeCodes(const QString &formNo);
// Corrected deductee code (`cmbRCode`): "1" to "10" and a blank entry last on 27Q and 27EQ, else "1", "2".
QStringList correctedDeducteeCodes(const QString &formNo);
// Reasons for non-deduction (`cmbSpl`, `cmbRSpl`): a blank entry, the codes of the form up to the year, "NONE".
QStringList remarkCodes(const QString &formNo, int year);
// The lists of the screen of statements up to 2009-10: corrected deductee codes "1", "2" and a blank entry;
// submitted reasons blank, "A", "B", "T", "L"; corrected reasons blank, "A", "B", then "T" on Form 26Q from
// the third quarter of 2009-10, then "NONE".
QStringList olderCorrectedDeducteeCodes();
QStringList olderSubmittedRemarkCodes();
QStringList olderCorrectedRemarkCodes(const QString &formNo, int year, int quarter);
QStringList submittedGrossingUpCodes(); // "Y", "N"
QStringList correctedGrossingUpCodes(); // "Y", "N", blank
QStringList bookEntryCodes(); // "Y", "N"
QStringList itTdsRateCodes(); // blank, "A", "B"
QStringList nonResidentCodes(); // blank, "Y", "N": selected by position (0 blank, 1 "Y", 2 "N")

// A nature or country code as the reference tables key it: a code of digits padded with zeros to three
// ("66" -> "066"); any other text unchanged, so it finds no row.
QString referenceCode(const QString &code);

// One reference table of Form 27Q: its texts in stored order and the text of each code.
struct ReferenceList
{
    QStringList texts; // in the order the table holds them
    QHash<QString, QString> textOfCode; // code as stored -> text
    QHash<QString, QString> codeOfText; // text -> the code of its first row (empty for a Null code)

    // The text of a code after referenceCode(); the empty text when the table has no such code.
    QString textFor(const QString &code) const;
    // The code of the first row with this text; nothing when no row has it.
    std::optional<QString> codeFor(const QString &text) const;
};

// RemittNatureNew (Code, Nature) and RemittCountry (Code, Country), each read in one query.
ReferenceList readNatureList(platform::db::Database &db);
ReferenceList readCountryList(platform::db::Database &db);

} // namespace amendara::deductee
