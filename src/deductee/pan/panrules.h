#pragma once
// The rules of the PAN and reason screen that need no widget: its mode, the PAN test, the reason test, what
// typing into a reason or certificate cell does, and the checks a party's grid passes before it is saved.

#include "main/statementkind.h"
#include "main/statementstore.h"

#include <QString>
#include <functional>
#include <optional>

namespace amendara::pan {

// The grid's columns; Certificate exists only for reasons from 2013-14.
enum Column { SrNo = 0, Date = 1, AmountPaid = 2, Existing = 3, Correction = 4, Certificate = 5 };

// The mode the main window's flags ask for. It is decided once, and the flags are tested in one order: the
// employee records when gPanForSalary is set, else the reasons when gReasonsMode is set, else deductee PANs.
PartyCorrection modeFromFlags(bool panForSalary, bool reasonsMode);
inline bool isPanMode(PartyCorrection mode)
{
    return mode != PartyCorrection::Reason;
}
// The grid has the certificate column: reasons of statements from 2013-14.
bool hasCertificateColumn(PartyCorrection mode, const StatementKind &kind);

// The PAN test: the empty text passes; otherwise ten characters, five capital letters (the fourth "P" on Form
// 24Q and for employees, else one of A B C F G H J L P T), four digits and a capital letter. Nothing is
// trimmed.
bool IsValidPan(const QString &pan, const StatementKind &kind, PartyCorrection mode);

// The reason test: empty; one letter of the statement's set ("ABCTY"; with "S" on Forms 26Q and 27Q from
// 2012-13; with "R" too on Form 26Q from 2018-19); or "NONE". Case counts.
bool IsValidReason(const QString &reason, const StatementKind &kind);

// A text typed letter by letter towards "NONE": its last character is the letter of "NONE" at that place.
bool onTheWayToNone(const QString &trimmedUpper);

// What one change of the edit box over a reason-mode cell does.
struct CellEntry
{
    enum Outcome {
        Copy, // the cell takes `cellText`
        Ignore, // nothing: the cell keeps its last value, the box its text
        Refuse, // `message`, then the box is emptied (and with it the cell)
    };
    Outcome outcome = Ignore;
    QString cellText;
    QString message;
};
// The box reads `boxText` over column `column`; the party's PAN passes the PAN test or not.
CellEntry reasonCellEntry(const QString &boxText, int column, bool partyPanValid, const StatementKind &kind);

// One row of a party's grid as the screen holds it: the row as read and the texts of its correction cells.
struct GridRow
{
    PartyRow source;
    QString correction; // column 4
    QString certificate; // column 5
    QString loadedCorrection; // column 4 and 5 as read, to see what the user changed
    QString loadedCertificate;
};

// The save would store something: some row's correction or certificate as it would be written (upper-cased,
// an empty cell as Null) differs from the stored one, a reason adds a revised row, or a reason turns a revised
// row's mode into "U". A save that stores nothing does not claim to have updated a record.
bool saveStoresSomething(const std::vector<GridRow> &rows, PartyCorrection mode, const StatementKind &kind);

// The first check a save fails: its message box and where the screen goes.
struct SaveRefusal
{
    int row = 0; // grid row (0 = the first row of values)
    QString text;
    int icon = 0; // platform::ui::MsgIcon
    QString title; // empty: the application's title
    bool toCell = false; // the grid's current cell becomes the row's correction cell and the grid takes the focus
};

// The checks of a save, row by row in the order of the rules; in the PAN modes the new PANs are upper-cased in
// place first. `reported26A` tells whether a Form 26A return covers a row's PAN (employees: by the PAN).
// Nothing when every row passes.
std::optional<SaveRefusal> checkSave(std::vector<GridRow> &rows, PartyCorrection mode, const StatementKind &kind,
                                     const std::function<bool(const GridRow &)> &reported26A);

// The refusal of a change to grid row `row`, whose PAN or row a Form 26A return has reported; the row's
// correction cell becomes current, so the user sees which row it is.
SaveRefusal reported26ARefusal(int row);

// The text of the existing-reason and corrected-reason cells: a stored "L" counts as no reason.
QString reasonText(const QVariant &stored);

} // namespace amendara::pan
