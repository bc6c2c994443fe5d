#pragma once
// The validated statement files (.fvu) the wizard's start screen names: the regular statement of a quarter
// and up to four revised (correction) statements of it. Reading the regular file's summary, checking that a
// revised file belongs to the same statement, the verdict of Verify over all of them, and the challan and
// deductee rows of the regular file for the screen's lists. Nothing here shows anything.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace amendara::wizard {

// What the header (FH) and batch header (BH) lines of a regular statement file give.
struct RegularSummary
{
    bool headerRead = false; // line 1 passed: tan is set
    bool batchRead = false; // line 2 passed too: the other values are set
    bool failed = false; // a line failed its test (reading stopped there)
    QString tan; // FH index 7
    QString assessYear, finYear, formNo, quarter, deductorName; // BH indexes 15, 16, 4, 17, 18

    // "200506,26Q,Q2,TAN, NAME", the summary the screen shows once the batch header was read.
    QString caption() const;
};

// Reads the regular statement file's lines. Line 1 must be a validated regular header (16 fields, "FH", "R",
// a TAN, a validation stamp in index 9 or 10); line 2 a batch header of 2005-06 (53 fields, "BH", a form, the
// years 200607 and 200506, a quarter, a last field). With `checkFirstChallan` line 3, when there is one, must
// be a challan record (39 fields, "CD", a last field). Reading stops at the first failure. An empty file
// passes with nothing read.
RegularSummary readRegularFvu(const QStringList &lines, bool checkFirstChallan);

// The outcome of checking one revised statement file against the regular one.
struct RevisedCheck
{
    bool failed = false;
    QString message; // a reason for some failures (the last one found), else empty
    QString tan; // FH index 7 of the revised file
    QString assessYear, finYear, formNo, quarter, deductorName; // of the last batch header read

    // The summary shown beside the revised file.
    QString caption() const;
    // The file is of another form, year or quarter than the regular one (shown light red).
    bool differsFrom(const RegularSummary &regular) const;
};

// Checks a revised statement file's lines: a validated correction header ("C") of the TAN `currentTan`, then
// its batch headers (as many as the header announces) of the same form, assessment and financial years and
// quarter, each a correction type C1, C2, C3, C5 or C9; every batch but C1 must name `currentTan` as its old
// TAN and a new TAN, which `currentTan` then becomes (so the next revised file starts from it).
RevisedCheck checkRevisedFvu(const QStringList &lines, const QString &assessYear, const QString &finYear,
                             QString &currentTan, const QString &formNo, const QString &quarter);

// Reads a statement file's lines (Latin-1); nothing when the file cannot be read, with the reason in `error`.
std::optional<QStringList> readFvuLines(const QString &path, QString *error);

// A name Verify takes for a statement file: its last three characters are "FVU" in any case.
bool hasFvuExtension(const QString &path);

// "Can't import. Problem exists in Regular FVU file, Revised FVU file 2. Pls select Valid fvu files", or
// empty when nothing failed. `revisedFailed` holds one flag per revised file box, in order.
QString fvuProblemMessage(bool regularFailed, const QList<bool> &revisedFailed);

// The rows of the screen's challan list: one per challan record of the regular file, its serial (CD index 3)
// then CD indexes 20, 26, 17 (a date), 11, 15, 21, 22, 23, 24, 25 and 35.
QList<QStringList> fvuChallanRows(const QStringList &lines);
// The rows of the deductee list of the challan with serial `serial`: the deductee records after its challan
// record, up to the next challan; DD index 4 then indexes 9, 12, 21, 16, 7, 13, 14, 15, 22 and 23 (dates), 25
// and 29.
QList<QStringList> fvuDeducteeRows(const QStringList &lines, qint64 serial);
// A statement file's date (ddmmyyyy) as dd/mm/yyyy.
QString fvuDate(const QString &ddmmyyyy);

} // namespace amendara::wizard
