#pragma once
// The load command ("<<" beside the path box of the main window) and Reset All Changes. Both run the
// statement loader and then set up what every screen works on: the statement database open in gDb, brought
// to the current schema, the deductor category settings, the change counters, the history of the statement
// and the command frame for its form and quarter.
//
// Reset All Changes never loses the corrections unless the statement was built again: the loader builds
// the new statement database under a temporary name and puts it in place only when the whole file loaded,
// so after a failed rebuild the old database, corrections and all, is opened again and the user is told.
// The backup of the corrections has its name before the rebuilt database takes the statement's.

#include "main/loader.h"
#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace amendara {

// What the load command and the reset touch on the main window beyond what the loader touches.
class StatementWindow : public LoaderWindow
{
public:
    // Parent of the file dialog and the message boxes.
    virtual QWidget *dialogParent() = 0;
    // txtOrgFVU: puts a path into the box, or gives the box the focus.
    virtual void setPathText(const QString &path) = 0;
    virtual void focusPath() = 0;
    // The identity boxes as they stand (txtFormNo, txtTan, txtFYear, txtQuarter, txtCoName, txtRRRNo and
    // txtPrevRRRNo); only those fields of the result are filled.
    virtual loader::StatementIdentity shownIdentity() const = 0;
    // fmMain, the command frame with the correction buttons and the counters, and fmHelp, the help notes.
    virtual bool commandsVisible() const = 0;
    virtual void setCommandsVisible(bool visible) = 0;
    virtual void setHelpVisible(bool visible) = 0;
    // mskCorrectionDate ("Last Modified Date "); an invalid date empties it.
    virtual void setCorrectionDate(const QDate &date) = 0;
    // cmdSalaryDetails (a null caption leaves its caption as it is) and cmdPanSalary.
    virtual void setSalaryButtons(bool salaryEnabled, const QString &salaryCaption, bool panSalaryEnabled) = 0;
    // The focus goes to cmdCreate ("&Create zEza File").
    virtual void focusCreate() = 0;
    // The change counters of the open statement database; emptied while a load runs, so that no statement
    // is shown with the corrections of another.
    virtual void RefreshChangeCounters() = 0;
    virtual void clearChangeCounters() = 0;
};

// The load command: the Click of CmdOrg.
void RunLoadCommand(StatementWindow &window);

// Reset All Changes: the Click of cmdDelete, and the load command's reset of a newer download (then with
// mAskBeforeReset false: no question). Either keeps a copy of the statement database under "Backup"
// (<TAN><form><quarter>-<yy><yy>-C.bak) before it builds the statement again; a copy that cannot be written
// refuses the reset. Returns true when the statement was built again.
bool ResetAllChanges(StatementWindow &window);

// --- Pieces of the two commands ----------------------------------------------------------------------------

// The file name of the statement database's backup under "Backup": every ".data" replaced by ".bak".
QString backupFileName(const QString &dataFileName);

// A reset writes its backup copy under a name of its own (the backup's name followed by ".new-" and six
// characters) and renames it to the backup's name before the rebuilt statement database takes the statement's
// place, so a copy a killed reset leaves behind was taken from the statement database that still stands. The
// next start settles each one under "Backup". It is removed only when it is nothing to lose: the same bytes as
// the statement database of its name, or the first of them (cut short while it was being written). A whole copy
// (it opens with the database password, or the shipped one, and passes the quick check) becomes the backup only
// when it holds the statement its name gives (the TAN and year of its Parameter row those of its name, and its
// original receipt number that of the statement database standing under that name or, when none stands, of the
// backup it would replace), and it is newer than the backup beside it (or there is none); of several such
// copies of one statement the newest. Any other is kept where it is, for the start to tell the user why; a link
// or anything else that is not a plain file is never read, moved or removed. Only the names a reset gives its
// copies are settled: a statement database's name as the program forms it (a TAN the loader accepts), ".bak",
// ".new-" and six letters or digits; a name that differs from one only in letter case, or has other than six
// characters after ".new-", is kept and named; any other name is the user's and left alone. The engine's
// -journal, -wal and -shm files of such a name go once the copy is gone, when they hold what the engine writes
// there (anything else, a statement database renamed so, is kept and named). Only for a program folder no
// running instance uses.
struct UnfinishedBackups
{
    enum Why {
        NotNewer, // a copy of the statement, but the backup beside it is as new or newer
        NotChecked, // opens with no password known here
        NotMoved, // could not be renamed or removed
        Unreadable, // could not be read
        NotAFile, // a link, a folder or a special file
        NoStatement, // holds no statement (no receipt number), as the template does
        OtherStatement, // holds another statement than the one its name gives
        StatementUnread, // the statement database of its name could not be read to compare the copy with
        CutShortAlone, // cut short or damaged, and no statement database stands under its name
        Damaged, // cut short or damaged, and not the first bytes of the statement database of its name
        BackupUnread, // no statement database stands, and the backup could not be read to compare the copy with
        NothingToCompare, // neither a statement database nor a backup stands under its name
        OtherLetterCase, // its name differs from a copy's name (`name`) in letter case alone
        NotACopyName, // its name looks meant for a copy's, but other than six characters follow ".new-"
        NotEngineFile, // under the name of an engine's file of a copy, but not what the engine writes there
    };
    struct Kept
    {
        Kept(const QString &path, Why why, const QString &name = QString())
            : path(path)
            , why(why)
            , name(name)
        {
        }
        QString path;
        Why why;
        QString name; // for OtherLetterCase: the name a reset gives such a copy
    };
    QStringList adopted; // the backups they became
    QStringList removed;
    QList<Kept> kept;
};
UnfinishedBackups settleUnfinishedBackups();

// The stored receipt numbers and file date of `db` (first VersionInfo row) differ from those of the chosen
// file: exact text, the stored date trimmed; a stored null never counts as a difference. False when
// VersionInfo has no row.
bool isNewerDownload(platform::db::Database &db, const QString &prn, const QString &prevPrn, const QString &fileDate);

// Sets gDeductorStatus from Parameter (when it has a row) and gDeductorStatusNew from RParameter, else from
// gDeductorStatus, on gDb.
void ReadDeductorCategory();

// The command frame by form and quarter: the salary button's state and caption (null: unchanged), the
// employee PAN button's state and gReasonsMode.
struct CommandFrame
{
    bool salaryEnabled = false;
    QString salaryCaption;
    bool panSalaryEnabled = false;
    bool reasonsMode = false;
};
CommandFrame commandFrameFor(const QString &formNo, const QString &quarter);

} // namespace amendara
