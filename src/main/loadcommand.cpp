#include "main/loadcommand.h"

#include "main/invalidpanreport.h"
#include "main/loaderidentity.h"
#include "main/routines.h"
#include "main/settings.h"
#include "main/statementdb.h"
#include "main/statementstore.h"
#include "main/storagefailure.h"
#include "platform/privatefiles.h"
#include "platform/programfolder.h"
#include "platform/text.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace amendara {

namespace ui = platform::ui;
using platform::db::Database;
using platform::db::Statement;

namespace {

const QString kAmendara = QStringLiteral("Amendara");

// A backup copy carries this mark after the backup's name until it takes that name.
const QString kUnfinishedBackupMark = QStringLiteral(".new-");

// The renames in `folder` reach the disk.
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// What a rejected file may have changed on the window of the statement loaded before it, and the settings the
// loader derives from a file it accepts.
struct WindowState
{
    QString path;
    loader::StatementIdentity identity;
    bool resetVisible = false;
    bool commandsVisible = false;
    QString fileDate;
    QString fvuFilePath;
    QString fhField15;
    bool consolidated = false;
    QString jarName;
    QString fvuVersion;
    bool newFvuFormat = false;
    QString dataFileName;
    QString statementTan;
    QString statementFinYear;
    int minChallanSerial = 0;
    qint32 salaryRecCount = 0;
};

WindowState saveWindowState(StatementWindow &w)
{
    return WindowState { w.pathText(),  w.shownIdentity(), w.resetVisible(),  w.commandsVisible(),
                         w.mFileDate,   gFvuFilePath,      gFhField15,        gConsolidatedFile,
                         gFvuJarName,   gFvuVersion,       gNewFvuFormat,     gDataFileName,
                         gStatementTan, gStatementFinYear, gMinChallanSerial, gSalaryRecCount };
}

// A rejected file leaves the statement loaded before it open in gDb; the window and the settings show that
// statement again, so that the screens, the reset and the create command all work on the statement they name.
void restoreWindowState(StatementWindow &w, const WindowState &state)
{
    w.setPathText(state.path);
    const loader::StatementIdentity shown = w.shownIdentity();
    const loader::StatementIdentity &id = state.identity;
    if (shown.formNo != id.formNo || shown.tan != id.tan || shown.finYear != id.finYear || shown.quarter != id.quarter
        || shown.coName != id.coName || shown.prn != id.prn || shown.prevPrn != id.prevPrn) {
        w.showIdentity(id);
        gFormNo = id.formNo;
        deriveFinancialYear(id.finYear, id.quarter);
        deriveQuarter(id.quarter, id.finYear);
    }
    w.setResetVisible(state.resetVisible);
    w.setCommandsVisible(state.commandsVisible);
    w.mFileDate = state.fileDate;
    gFvuFilePath = state.fvuFilePath;
    gFhField15 = state.fhField15;
    gConsolidatedFile = state.consolidated;
    gFvuJarName = state.jarName;
    gFvuVersion = state.fvuVersion;
    gNewFvuFormat = state.newFvuFormat;
    gDataFileName = state.dataFileName;
    gStatementTan = state.statementTan;
    gStatementFinYear = state.statementFinYear;
    gMinChallanSerial = state.minChallanSerial;
    gSalaryRecCount = state.salaryRecCount;
}

// The window after a newer download of the open statement was refused: the statement as it was before the
// command when it was the one on screen, else the refused file's identity with the receipt numbers and file date
// the statement database holds, and no file chosen (the refused file is not the statement's).
void showOpenStatement(StatementWindow &w, const WindowState &beforeCommand)
{
    if (!beforeCommand.dataFileName.isEmpty() && beforeCommand.dataFileName == gDataFileName) {
        restoreWindowState(w, beforeCommand);
        w.setResetVisible(true);
        return;
    }
    loader::StatementIdentity id = w.shownIdentity();
    Statement st = gDb.prepare(QStringLiteral("SELECT OrgRRRNo, PrevRRRNo, DateCreation FROM VersionInfo"));
    if (st.next()) {
        id.prn = st.text(0);
        id.prevPrn = st.text(1);
        w.mFileDate = st.text(2).trimmed();
    }
    w.showIdentity(id);
    w.setPathText(QString());
    gFvuFilePath.clear();
}

// The copy under "Backup" that a reset takes before it replaces the statement database, whether the user
// asked for it or the load command resets a statement for a newer download. It is written whole under a name
// of its own and reaches the disk; it takes the backup's name once the new statement database is complete,
// just before that database takes the statement's name, and that rename too reaches the disk first. So at
// every moment the corrections stand under the statement's name or the backup's: a program killed at a message
// that follows the rebuild finds them in the backup. A reset that fails or is stopped before then leaves the
// folder, an older backup included, as it was (one whose new database then cannot take the statement's name
// leaves the backup a copy of the statement that still stands); a copy a killed program left under its own
// name is settled at the next start (settleUnfinishedBackups).
class PendingBackup
{
public:
    ~PendingBackup()
    {
        if (!m_written.isEmpty())
            QFile::remove(m_written);
    }

    // Writes the copy of the statement database; false, after telling the user, when it cannot be written.
    bool write(QWidget *parent)
    {
        m_parent = parent;
        m_folder = platform::ProgramFolder::file(QStringLiteral("Backup"));
        if (!platform::makePrivateFolders(platform::ProgramFolder::path(), m_folder)) {
            ShowStorageFailure(StorageFailure::Rights, m_folder, parent);
            return false;
        }
        m_target = QDir(m_folder).filePath(backupFileName(gDataFileName));
        QFile in(platform::ProgramFolder::file(gDataFileName));
        QTemporaryFile out(m_target + kUnfinishedBackupMark + QStringLiteral("XXXXXX")); // created 0600
        out.setAutoRemove(false);
        if (!in.open(QIODevice::ReadOnly) || !out.open()) {
            ShowStorageFailure(storageFailureOf(in.isOpen() ? out.error() : in.error()), m_folder, parent);
            return false;
        }
        m_written = out.fileName();
        bool ok = true;
        QByteArray chunk;
        while (ok && !(chunk = in.read(1 << 20)).isEmpty())
            ok = out.write(chunk) == chunk.size();
        ok = ok && in.error() == QFileDevice::NoError && out.flush() && ::fsync(out.handle()) == 0;
        if (!ok) {
            ShowStorageFailure(in.error() != QFileDevice::NoError ? storageFailureOf(in.error()) : StorageFailure::Disk,
                               m_folder, parent);
            return false;
        }
        return true;
    }

    // The copy takes the backup's name, replacing an older backup, and the rename reaches the disk before the
    // new statement database can take the statement's name. False, after telling the user, when it cannot: the
    // statement database then stays as it is, and the copy is removed with this object.
    bool commit()
    {
        if (std::rename(QFile::encodeName(m_written).constData(), QFile::encodeName(m_target).constData()) != 0) {
            ShowStorageFailure(errno == EACCES || errno == EPERM || errno == EROFS ? StorageFailure::Rights
                                                                                   : StorageFailure::Disk,
                               m_folder, m_parent);
            return false;
        }
        m_written.clear();
        if (!syncFolder(m_folder)) {
            ShowStorageFailure(StorageFailure::Disk, m_folder, m_parent);
            return false;
        }
        return true;
    }

private:
    QWidget *m_parent = nullptr;
    QString m_folder, m_target, m_written;
};

// The first VersionInfo row's dates, for the statement's history.
struct History
{
    bool hasRow = false;
    QDate correctionsMade;
    QDate fileCreated;
};

History readHistory()
{
    History h;
    Statement st = gDb.prepare(QStringLiteral("SELECT CorrectionsMadeDate, FileCreatedDate FROM VersionInfo"));
    if (st.next()) {
        h.hasRow = true;
        h.correctionsMade = st.date(0);
        h.fileCreated = st.date(1);
    }
    return h;
}

void tellHistory(StatementWindow &w, const History &h)
{
    QWidget *parent = w.dialogParent();
    if (h.fileCreated.isValid()) {
        ui::msgBox(
            QStringLiteral("You had created correction statement for this FVU on ")
                + platform::toDayFirst(h.fileCreated) + QStringLiteral(" value. ") + QStringLiteral("\r\n")
                + QStringLiteral("For doing any further corrections you have to download consolidated FVU "
                                 "file from NSDL website. ")
                + QStringLiteral("\r\n")
                + QStringLiteral("If you continue corrections in this file, your correction statement maybe rejected."),
            ui::OkOnly, ui::Information, QString(), parent);
    } else if (h.correctionsMade.isValid()) {
        ui::msgBox(QStringLiteral("You carried out corrections in this FVU on ")
                       + platform::toDayFirst(h.correctionsMade) + QStringLiteral(" value. ")
                       + QStringLiteral("It is understood that you are continuing the corrections."),
                   ui::OkOnly, ui::Exclamation, QString(), parent);
        try {
            InsertRemittanceCodes(gDb);
        } catch (const platform::db::Error &) {
            // The codes only complete the reference list; the statement is usable without them.
        }
    }
    // The box shows the date of this statement; one that has none shows none.
    w.setCorrectionDate(h.correctionsMade);
}

enum class NewerDownload { NotNewer, Reset, Refused, Stopped };

// The newer-download check of a reopened statement database: the chosen file is another download of the
// statement when a receipt number or the file date differs from the stored ones. Then, after a warning and
// a backup, the statement is built afresh from it.
NewerDownload resetForNewerDownload(StatementWindow &w)
{
    struct AskAgain
    {
        StatementWindow &w;
        ~AskAgain() { w.mAskBeforeReset = true; }
    } askAgain { w };
    w.mAskBeforeReset = false;

    const loader::StatementIdentity shown = w.shownIdentity();
    if (!isNewerDownload(gDb, shown.prn, shown.prevPrn, w.mFileDate))
        return NewerDownload::NotNewer;
    ui::msgBox(QStringLiteral("An earlier version of consolidated FVU file for this period is already available. ")
                   + QStringLiteral("\r\n")
                   + QStringLiteral("It is understood that you have downloaded a newer version of the file. Data in "
                                    "the newer version ")
                   + QStringLiteral("\r\n")
                   + QStringLiteral("will be considered for correction and data in the older version will be ignored."),
               ui::OkOnly, ui::Exclamation, QString(), w.dialogParent());
    if (ResetAllChanges(w))
        return NewerDownload::Reset;
    return lastLoadStopped() ? NewerDownload::Stopped : NewerDownload::Refused;
}

// gDb on the statement gDataFileName names. The loader leaves it open on a statement it accepted: opening it
// again would only derive its key again.
bool openLoadedStatement()
{
    const QString path = QFileInfo(platform::ProgramFolder::file(gDataFileName)).absoluteFilePath();
    if (gDb.isOpen() && QFileInfo(gDb.path()).absoluteFilePath() == path)
        return true;
    gDb.close();
    return OpenStatementDatabase(gDb, gDataFileName);
}

void applyCommandFrame(StatementWindow &w)
{
    const loader::StatementIdentity shown = w.shownIdentity();
    const CommandFrame frame = commandFrameFor(shown.formNo, shown.quarter);
    w.setSalaryButtons(frame.salaryEnabled, frame.salaryCaption, frame.panSalaryEnabled);
    gReasonsMode = frame.reasonsMode;
}

// The rest of the load command once the loader accepted the file. A failure that ends it throws or has been
// told.
void setUpLoadedStatement(StatementWindow &w, const WindowState &beforeCommand)
{
    w.setCommandsVisible(false);
    if (!QFileInfo::exists(platform::ProgramFolder::file(gDataFileName)))
        return;
    if (!openLoadedStatement())
        return;

    // Bringing the schema up to date and the invalid-PAN report never stop the command.
    UpgradeSchema(UpgradeList::Load);
    ReportInvalidPans(w.dialogParent());

    const NewerDownload newer = w.resetVisible() ? resetForNewerDownload(w) : NewerDownload::NotNewer;
    if (newer == NewerDownload::Refused || newer == NewerDownload::Stopped) {
        // The statement database open is the one that was there before the refused download.
        showOpenStatement(w, beforeCommand);
        if (newer == NewerDownload::Stopped)
            return; // the window closes
    }
    const bool reset = newer == NewerDownload::Reset;
    CreateSalaryTable();
    if (!reset) {
        ReadDeductorCategory();
        w.RefreshChangeCounters();
    }
    const History history = readHistory();
    if (history.hasRow)
        tellHistory(w, history);
    else
        w.setCorrectionDate(QDate());

    w.setCommandsVisible(true);
    w.setHelpVisible(false);
    applyCommandFrame(w);
    w.focusCreate();
}

// Guards the two commands against starting again while one of them serves the event loop.
bool g_running = false;
struct Running
{
    Running()
        : was(g_running)
    {
        g_running = true;
    }
    ~Running() { g_running = was; }
    bool was;
};

} // namespace

QString backupFileName(const QString &dataFileName)
{
    QString name = dataFileName;
    return name.replace(QStringLiteral(".data"), QStringLiteral(".bak"));
}

namespace {

enum class CopyState { Whole, CutShort, NotChecked };

// Whether the backup copy at `path` was written whole: it opens with the database password, or with the shipped
// one it may have been taken with before the setting named another, and passes the quick check. A statement
// database is whole pages and holds more than one of them.
CopyState examineCopy(const QString &path)
{
    const qint64 size = QFileInfo(path).size();
    if (size < 4096 || size % 512 != 0)
        return CopyState::CutShort;
    QStringList passwords { platform::ProgramFolder::databasePassword() };
    const QString shipped = platform::ProgramFolder::shippedDatabasePassword();
    if (shipped != passwords.first())
        passwords << shipped;
    for (const QString &password : passwords) {
        Database db;
        try {
            db.open(path, password);
        } catch (const platform::db::Error &e) {
            if ((e.code() & 0xff) == SQLITE_NOTADB)
                continue; // another password, or a first page cut short
            return platform::db::isDamaged(e.code()) ? CopyState::CutShort : CopyState::NotChecked;
        }
        try {
            return db.scalar(QStringLiteral("PRAGMA quick_check")).toString() == QLatin1String("ok")
                    && db.tableExists(QStringLiteral("VersionInfo"))
                ? CopyState::Whole
                : CopyState::CutShort;
        } catch (const platform::db::Error &e) {
            return platform::db::isDamaged(e.code()) ? CopyState::CutShort : CopyState::NotChecked;
        }
    }
    return CopyState::NotChecked;
}

} // namespace

UnfinishedBackups settleUnfinishedBackups()
{
    UnfinishedBackups found;
    const QDir folder(platform::ProgramFolder::file(QStringLiteral("Backup")));
    const QStringList names
        = folder.entryList({ QStringLiteral("*.bak") + kUnfinishedBackupMark + QStringLiteral("*") },
                           QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        const QString target = folder.filePath(name.left(name.lastIndexOf(kUnfinishedBackupMark)));
        switch (examineCopy(path)) {
        case CopyState::CutShort:
            if (QFile::remove(path))
                found.removed << path;
            else
                found.kept << UnfinishedBackups::Kept { path, UnfinishedBackups::NotMoved };
            break;
        case CopyState::NotChecked:
            found.kept << UnfinishedBackups::Kept { path, UnfinishedBackups::NotChecked };
            break;
        case CopyState::Whole: {
            const QFileInfo backup(target);
            if (backup.exists() && backup.lastModified() >= QFileInfo(path).lastModified()) {
                found.kept << UnfinishedBackups::Kept { path, UnfinishedBackups::NotNewer };
            } else if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) == 0) {
                syncFolder(folder.path());
                found.adopted << target;
            } else {
                found.kept << UnfinishedBackups::Kept { path, UnfinishedBackups::NotMoved };
            }
            break;
        }
        }
    }
    return found;
}

bool isNewerDownload(Database &db, const QString &prn, const QString &prevPrn, const QString &fileDate)
{
    Statement st = db.prepare(QStringLiteral("SELECT OrgRRRNo, PrevRRRNo, DateCreation FROM VersionInfo"));
    if (!st.next())
        return false;
    const auto differs = [&st](int column, const QString &chosen, bool trim) {
        if (st.isNull(column))
            return false;
        const QString stored = st.text(column);
        return (trim ? stored.trimmed() : stored) != chosen;
    };
    return differs(0, prn, false) || differs(1, prevPrn, false) || differs(2, fileDate, true);
}

void ReadDeductorCategory()
{
    const DeductorCategory category = StatementStore(gDb, StatementKind::fromSettings()).deductorCategory();
    if (category.submitted)
        gDeductorStatus = *category.submitted;
    gDeductorStatusNew = category.corrected.value_or(gDeductorStatus);
}

CommandFrame commandFrameFor(const QString &formNo, const QString &quarter)
{
    if (formNo == QLatin1String("24Q")) {
        if (quarter == QLatin1String("Q4"))
            return CommandFrame { true, QStringLiteral("Salary Details"), true, false };
        return CommandFrame { false, QString(), false, false };
    }
    return CommandFrame { true, QStringLiteral("Reasons For Deduction"), false, true };
}

void RunLoadCommand(StatementWindow &w)
{
    if (g_running)
        return;
    Running running;
    QWidget *parent = w.dialogParent();
    const WindowState before = saveWindowState(w);
    const bool hadStatement = gDb.isOpen();

    const QString chosen = ui::getOpenFileName(parent, QString(), QString(), QStringLiteral("FVU File(*.tds)"));
    if (!chosen.isEmpty())
        w.setPathText(chosen);
    else
        w.focusPath();

    QString folder = platform::ProgramFolder::path();
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    if (!QFileInfo::exists(folder + QStringLiteral("NSDL-Root.cer"))) {
        ui::msgBox(QStringLiteral("NSDL-Root Certificate is missing from [") + folder + QStringLiteral("] folder."),
                   ui::OkOnly, ui::Critical, kAmendara, parent);
        return;
    }

    LoadBusy busy(w);
    w.setResetVisible(false);
    w.clearChangeCounters();
    LoadConsolidatedFile(w);
    if (!w.mFileAccepted) {
        if (hadStatement && gDb.isOpen()) {
            restoreWindowState(w, before);
            w.RefreshChangeCounters();
        }
        if (!lastLoadStopped())
            w.setHelpVisible(true);
        return;
    }
    try {
        setUpLoadedStatement(w, hadStatement ? before : WindowState {});
    } catch (...) {
        ShowError();
    }
}

bool ResetAllChanges(StatementWindow &w)
{
    // The load command resets a newer download from inside its own run.
    const bool fromLoadCommand = !w.mAskBeforeReset;
    if (g_running && !fromLoadCommand)
        return false;
    Running running;
    QWidget *parent = w.dialogParent();

    // Yes deletes every correction of the statement: Enter alone must not.
    if (w.mAskBeforeReset
        && ui::msgBox(QStringLiteral("Do you want to Delete all Changes"), ui::YesNo, ui::Question, QString(), parent,
                      ui::DefaultButton2)
            != ui::Yes)
        return false;

    LoadBusy busy(w);
    const QString oldName = gDataFileName;
    const WindowState before = saveWindowState(w);
    const bool wasAccepted = w.mFileAccepted;

    // The reset builds the statement on screen again. A path box that names another statement's file would
    // replace that statement's database instead, so such a file is refused before anything is touched.
    const QString path = w.pathText();
    if (!path.isEmpty()) {
        try {
            const loader::HeaderCheck check = loader::checkConsolidatedFile(path);
            if (check.outcome == loader::HeaderOutcome::Accepted && check.identity.dataFileName != oldName) {
                ui::msgBox(QStringLiteral("The file in the path box is not the consolidated file of this statement. "
                                          "Choose its file again with \"<<\" to reset this statement."),
                           ui::OkOnly, ui::Exclamation, QString(), parent);
                return false;
            }
        } catch (const std::exception &) {
            // A file the loader cannot read is reported by the loader itself.
        }
    }

    // The corrections the reset throws away are kept under "Backup" first; a backup that cannot be written
    // refuses the reset.
    PendingBackup backup;
    if (!backup.write(parent))
        return false;

    gDb.close();
    w.setResetVisible(true); // the loader builds a new database whenever the reset button shows
    w.mFileAccepted = false; // an empty path box loads nothing
    LoadConsolidatedFile(w, [&backup] { return backup.commit(); });
    w.setResetVisible(true);

    const bool rebuilt = w.mFileAccepted && QFileInfo::exists(platform::ProgramFolder::file(gDataFileName));
    if (!rebuilt) {
        // The loader puts a new database in place only when the whole file loaded: the old one stands.
        gDataFileName = oldName;
        w.mFileAccepted = wasAccepted;
        restoreWindowState(w, before);
        w.setResetVisible(true);
        OpenStatementDatabase(gDb, oldName);
        if (!lastLoadStopped())
            ui::msgBox(QStringLiteral("The statement could not be built again from the consolidated file. All "
                                      "changes are kept as they were."),
                       ui::OkOnly, ui::Critical, QString(), parent);
        w.RefreshChangeCounters();
        return false;
    }

    if (openLoadedStatement()) {
        ReportInvalidPans(parent);
        UpgradeSchema(UpgradeList::Reset);
        try {
            ReadDeductorCategory();
        } catch (...) {
            ShowError();
        }
    }
    w.RefreshChangeCounters();
    return true;
}

} // namespace amendara
