#pragma once
// What kind of statement is open: its form, the start year of its financial year, its quarter and its record
// layout. Every rule that branches on form x year x quarter asks one StatementKind instead of reading the year
// and quarter texts itself. It is made once when a statement is opened (fromSettings) or, by the loader, from
// the statement file's batch header.

#include <QString>
#include <QStringView>

namespace amendara {

// The salary screens' three layouts of Annexure II (Form 24Q).
enum class SalaryScreenLayout {
    UpTo2012, // frmSalary: statements up to 2012-13
    From2013, // frmSalary1314: 2013-14 to 2017-18
    From2018, // frmSalary1819: from 2018-19
};

// A plain value; aggregate initialisation { form, year, quarter, newFvuFormat, consolidated } stays valid.
struct StatementKind
{
    QString formNo; // "24Q", "26Q", "27Q", "27EQ"
    int year = 0; // starting year of the financial year (2023 for 2023-24); 0 when unknown
    int quarter = 0; // 1..4; 0 when unknown
    bool newFvuFormat = true; // the newer batch header layout
    bool consolidated = true; // a consolidated statement downloaded from the TIN site

    // From the texts the statement settings hold: the form ("26Q"), the financial year code ("202324") or the
    // financial year ("2023-2024") and the quarter ("Q3"). The start year is the number formed by the leading
    // digits of the first four characters (leading blanks skipped), the quarter the number after the "Q";
    // either is 0 when there is none.
    static StatementKind fromCodes(const QString &formNo, QStringView finYearCode, QStringView quarter,
                                   bool newFvuFormat = true, bool consolidated = true);
    // From gFormNo, gFinYearCode, gQuarter, gNewFvuFormat and gConsolidatedFile.
    static StatementKind fromSettings();

    bool is24Q() const { return formNo == QLatin1String("24Q"); }
    bool is26Q() const { return formNo == QLatin1String("26Q"); }
    bool is27Q() const { return formNo == QLatin1String("27Q"); }
    bool is27EQ() const { return formNo == QLatin1String("27EQ"); }

    // The start year is `first` or later.
    bool from(int first) const { return year >= first; }
    // Statements up to 2009-10 use the older challan and deductee screens and the older writer.
    bool olderScreens() const { return year <= 2009; }
    // The salary layout by year (any form; only Form 24Q has salary records).
    SalaryScreenLayout salaryLayout() const;
    // The main window's salary button opens the salary screens (Form 24Q); for other forms it opens the
    // reason-for-deduction screen.
    bool salaryButtonOpensSalary() const { return is24Q(); }

    friend bool operator==(const StatementKind &, const StatementKind &) = default;
};

} // namespace amendara
