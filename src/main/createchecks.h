#pragma once
// The checks that "Create zEza File" runs before a correction statement is written, as a plain function
// over what the main window's boxes held at the press and the open statement database. The window shows the
// messages, moves the focus, writes the settings and calls the writer; the function itself shows nothing and
// changes nothing.

#include "main/statementkind.h"
#include "platform/db/database.h"
#include "platform/ui/messagebox.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace amendara {

// The main window at the moment the button is pressed.
struct CreateSnapshot
{
    QString prnNo; // txtRRRNo
    QString prevPrnNo; // txtPrevRRRNo
    bool dateEmpty = true; // mskDate holds no digit
    QDate date; // mskDate's value; invalid when it is no real date
    StatementKind kind; // the statement on the window
    QString tan; // txtTan
    bool cancel = false; // chkCancel ticked
    bool hasCorrections = false; // mHasCorrections
    QString deductorStatus; // gDeductorStatus: category as submitted
    QString deductorStatusNew; // gDeductorStatusNew: category in force
    QDateTime now; // the current date and time
};

struct CreateMessage
{
    QString text;
    platform::ui::MsgIcon icon = platform::ui::NoIcon;
    QString title; // empty: the program's title
};

struct CreateCheckResult
{
    enum Outcome {
        Refused, // a check failed: show the messages, move the focus, stop
        ChooseDeductor, // show the messages, then the deductor screen modally, then stop
        Write, // show the messages (notices only), then call the writer
    };
    enum Focus { FocusNone, FocusPrnNo, FocusDate };
    enum Writer { OlderWriter, NewerWriter }; // up to 2009-10, from 2010-11

    Outcome outcome = Refused;
    int step = 0; // the step that stopped the checks; 0 when the file is to be written
    QList<CreateMessage> messages; // in the order they are shown: notices first, then the stop's message
    Focus focus = FocusNone;
    Writer writer = NewerWriter;

    // Settings that the steps reached have set; they stand even when a later step stops.
    std::optional<bool> cancelStatement; // gCancelStatement
    std::optional<QString> tan; // gTan, on the way to the deductor screen
    struct Receipt
    {
        QString prnNo;
        QString prevPrnNo;
        QDate fileCreationDate;
    };
    std::optional<Receipt> receipt; // gPrnNo, gPrevPrnNo, gFileCreationDate
};

// Runs the checks in their order on `db` (the open statement database). A database error is thrown as
// platform::db::Error; nothing is written.
CreateCheckResult runCreateChecks(const CreateSnapshot &boxes, platform::db::Database &db);

// Writes the settings the result carries into the statement settings.
void applyCreateSettings(const CreateCheckResult &result);

} // namespace amendara
