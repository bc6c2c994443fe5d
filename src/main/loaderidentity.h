#pragma once
// First phase of the statement loader: the structure check of a consolidated statement file and the
// statement's identity, taken from its first two lines (the file header and the first batch header).
//
// Everything here works on local values: nothing is put into the statement settings or the main window
// until the caller has accepted the file, so a refused file leaves the previous statement as it was.

#include "main/loaderfields.h"

#include <QString>

namespace amendara::loader {

// The validation utility that matches a statement, by the starting year of its financial year.
struct ValidationUtility
{
    QString jarName; // "\valid2183.Jar" or "\Valid87.Jar"
    QString version; // "2.1873" or "8.7"
    bool newFvuFormat = false; // the statement follows the newer record layout
};
// `versionText` is the validation utility version the file header names (field 12 from its fourth character).
ValidationUtility chooseValidationUtility(int startYear, const QString &versionText);

struct StatementIdentity
{
    // File header (line 1)
    QString fhField15; // handed on to the correction statement's file header
    QString fvuVersionText; // version of the validation utility that checked the file
    QString fileDate; // file creation date, ddmmyyyy text as the file gives it

    // Batch header (line 2)
    QString formNo; // "24Q", "26Q", "27Q", "27EQ"
    QString prn; // receipt number of the original statement
    QString prevPrn; // receipt number of the previous statement
    QString tan;
    QString finYear; // as the year box shows it: "2023-2024"
    QString quarter; // "Q1".."Q4"
    QString coName;
    int startYear = 0; // 2023 for a year field of 202324

    ValidationUtility utility;
    QString dataFileName; // statement database, a plain file name in the program folder

    // "202324": the first four characters of the year box followed by its last two.
    QString finYearCode() const;
    // The characters after the "Q", read as a number.
    int quarterNumber() const;
};

enum class HeaderOutcome {
    Accepted,
    StructureChanged, // line 2 is a BH record of neither 69 nor 71 fields
    NoReceiptNumber, // field 8 of line 2 is empty
};

struct HeaderCheck
{
    HeaderOutcome outcome = HeaderOutcome::Accepted;
    StatementIdentity identity; // complete only when accepted
};

// Checks the first two lines of a consolidated statement file and derives the statement's identity.
// Throws BadInput for a header the loader cannot read (too few fields, a starting year that is not a number,
// a TAN that is not four capital letters, five digits and a capital letter, a form other than 24Q, 26Q, 27Q
// and 27EQ, a quarter other than Q1 to Q4).
HeaderCheck checkHeaderLines(const QString &line1, const QString &line2);

// Reads the first two lines of the file and checks them. Throws BadInput when the file cannot be read or
// has fewer than two lines.
HeaderCheck checkConsolidatedFile(const QString &path);

// The statement database's file name: TAN, form, quarter, "-", the two-digit start and end years, "-C.data".
// Throws BadInput when the name would not be a plain file name.
QString statementDatabaseName(const QString &tan, const QString &formNo, const QString &quarter,
                              const QString &finYear);

// The start of every name statementDatabaseName gives, as a regular expression without anchors: a TAN the loader
// accepts (captured first), a form and a quarter; the year and the ending follow it.
QString statementNameStartPattern();

// Lines longer than this are no statement records; the reader stops on them instead of buffering a binary file.
constexpr qsizetype MaxLineLength = 1 << 16;

} // namespace amendara::loader
