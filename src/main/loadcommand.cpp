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
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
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
        const QString statement = platform::ProgramFolder::file(gDataFileName);
        QFile in(statement);
        if (!in.open(QIODevice::ReadOnly)) {
            // The statement database may have been given to another account since it was opened.
            ShowFileFailure(storageFailureOf(in.error()), statement, FileUse::Read, QString(), parent);
            return false;
        }
        QTemporaryFile out(m_target + kUnfinishedBackupMark + QStringLiteral("XXXXXX")); // created 0600
        out.setAutoRemove(false);
        if (!out.open()) {
            ShowStorageFailure(storageFailureOf(out.error()), m_folder, parent);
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
            // An older backup may be what cannot be replaced (immutable).
            ShowFileFailure(errno == EACCES || errno == EPERM || errno == EROFS ? StorageFailure::Rights
                                                                                : StorageFailure::Disk,
                            m_target, FileUse::Replace, m_folder, m_parent);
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

// `path` is a plain file; a link is followed only when `followLink`.
bool isPlainFile(const QString &path, bool followLink)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    return (followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) == 0 && S_ISREG(st.st_mode);
}

bool existsAtAll(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The plain file `whole` holds every byte of the plain file `part`, from its start: the same bytes, or the first
// of them (a copy cut short while it was written). Compared a slice at a time, so a large statement costs no memory.
bool holdsWhole(const QString &whole, const QString &part)
{
    QFile first(part), second(whole);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() > second.size())
        return false;
    for (;;) {
        const QByteArray slice = first.read(1 << 20);
        if (slice.isEmpty())
            return first.error() == QFileDevice::NoError;
        if (second.read(slice.size()) != slice)
            return false;
    }
}

enum class Opened { Yes, NoPassword, Damaged, Unreadable };

// Opens the database at `path` with the database password, or with the shipped one it may still be keyed with
// when the setting names another.
Opened openWithKnownPassword(Database &db, const QString &path)
{
    QStringList passwords { platform::ProgramFolder::databasePassword() };
    const QString shipped = platform::ProgramFolder::shippedDatabasePassword();
    if (shipped != passwords.first())
        passwords << shipped;
    for (const QString &password : passwords) {
        try {
            db.open(path, password);
            return Opened::Yes;
        } catch (const platform::db::Error &e) {
            if ((e.code() & 0xff) == SQLITE_NOTADB)
                continue; // another password, or a first page cut short
            return platform::db::isDamaged(e.code()) ? Opened::Damaged : Opened::Unreadable;
        }
    }
    return Opened::NoPassword;
}

// The statement a database holds: the original receipt number of its VersionInfo row, and the TAN and year of
// its submitted deductor block. No receipt number: no statement (the template holds none).
struct HeldStatement
{
    QString prn, tan, year;
    bool any() const { return !prn.trimmed().isEmpty(); }
};

HeldStatement readHeldStatement(Database &db)
{
    HeldStatement held;
    Statement version = db.prepare(QStringLiteral("SELECT OrgRRRNo FROM VersionInfo LIMIT 1"));
    if (version.next())
        held.prn = version.text(0);
    if (db.tableExists(QStringLiteral("Parameter"))) {
        Statement parameter = db.prepare(QStringLiteral("SELECT Tan, Year FROM Parameter LIMIT 1"));
        if (parameter.next()) {
            held.tan = parameter.text(0);
            held.year = parameter.text(1);
        }
    }
    return held;
}

// What the start can tell of a backup copy without changing it.
struct CopyContents
{
    enum State { Whole, CutShort, NoPassword, Unreadable } state = Unreadable;
    HeldStatement held;
};

// A copy is whole when it opens with a password known here and passes the quick check. A statement database is
// whole pages and holds more than one of them.
CopyContents examineCopy(const QString &path)
{
    CopyContents copy;
    const qint64 size = QFileInfo(path).size();
    if (size < 4096 || size % 512 != 0) {
        copy.state = CopyContents::CutShort;
        return copy;
    }
    Database db;
    switch (openWithKnownPassword(db, path)) {
    case Opened::NoPassword:
        copy.state = CopyContents::NoPassword;
        return copy;
    case Opened::Damaged:
        copy.state = CopyContents::CutShort;
        return copy;
    case Opened::Unreadable:
        copy.state = CopyContents::Unreadable;
        return copy;
    case Opened::Yes:
        break;
    }
    try {
        if (db.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok")
            || !db.tableExists(QStringLiteral("VersionInfo"))) {
            copy.state = CopyContents::CutShort;
            return copy;
        }
        copy.held = readHeldStatement(db);
        copy.state = CopyContents::Whole;
    } catch (const platform::db::Error &e) {
        copy.state = platform::db::isDamaged(e.code()) ? CopyContents::CutShort : CopyContents::Unreadable;
    }
    return copy;
}

// The statement held by the database at `path`; nothing when it cannot be read.
std::optional<HeldStatement> statementIn(const QString &path)
{
    Database db;
    if (openWithKnownPassword(db, path) != Opened::Yes)
        return std::nullopt;
    try {
        return readHeldStatement(db);
    } catch (const platform::db::Error &) {
        return std::nullopt;
    }
}

// The statement database whose backup is named `backupName`; empty when no name gives that backup.
QString dataFileNameOf(const QString &backupName)
{
    if (!backupName.endsWith(QLatin1String(".bak")))
        return QString();
    const QString name = backupName.chopped(4) + QStringLiteral(".data");
    return backupFileName(name) == backupName ? name : QString();
}

// A name under "Backup" that a reset gives its copy: the backup's name as the program forms it (a statement
// database's, ".data" become ".bak"), the mark, the six letters or digits of the temporary name, and for the
// engine's files beside the copy their ending.
struct CopyName
{
    QString backupName;
    QString tan, startYear, endYear; // as the name gives them ("23", "24")
    QString companion; // "-journal", "-wal" or "-shm"; empty for the copy itself
};

const QRegularExpression &copyNamePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(") + loader::statementNameStartPattern()
                                            + QStringLiteral("-([0-9]{2})([0-9]{2})(?:-C)?\\.bak)")
                                            + QRegularExpression::escape(kUnfinishedBackupMark)
                                            + QStringLiteral("[A-Za-z0-9]{6}(-journal|-wal|-shm)?$"));
    return pattern;
}

std::optional<CopyName> copyNameOf(const QString &name)
{
    const QRegularExpressionMatch m = copyNamePattern().match(name);
    if (!m.hasMatch())
        return std::nullopt;
    return CopyName { m.captured(1), m.captured(2), m.captured(3), m.captured(4), m.captured(5) };
}

// The name a reset would have given a file whose name differs from it in letter case alone; empty when the name
// differs in more than that.
QString copyNameInOtherCase(const QString &name)
{
    static const QRegularExpression pattern(copyNamePattern().pattern(), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch())
        return QString();
    const qsizetype markAt = m.capturedEnd(1);
    const qsizetype randomAt = markAt + kUnfinishedBackupMark.size();
    const QString backup = m.captured(1);
    return backup.chopped(4).toUpper() + QStringLiteral(".bak") + kUnfinishedBackupMark + name.mid(randomAt, 6)
        + m.captured(5).toLower();
}

// A name that looks meant for a reset's copy of a statement's backup but is not one it gives (the six characters
// of the temporary name are not six, or something else follows them).
bool looksLikeCopyName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^") + loader::statementNameStartPattern()
                                                + QStringLiteral("-[0-9]{4}(?:-C)?\\.bak")
                                                + QRegularExpression::escape(kUnfinishedBackupMark),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(name).hasMatch();
}

// The TAN and financial year that the copy's name gives are those of `held`.
bool namesStatement(const CopyName &name, const HeldStatement &held)
{
    return held.tan == name.tan && held.year.size() == 9 && held.year.mid(2, 2) == name.startYear
        && held.year.mid(7, 2) == name.endYear;
}

// The file at `path` is one the engine writes beside a database of that name (`companion` its ending): empty, or
// beginning as the engine begins it. Anything else (a statement database renamed so) holds more than that.
bool isEngineCompanion(const QString &path, const QString &companion)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() == 0)
        return true;
    const QByteArray head = file.read(32);
    if (companion == QLatin1String("-journal")) {
        // A rollback journal's header: its mark, or the zeros that stand in its place until the journal reaches
        // the disk (and that end a journal kept for the next transaction).
        return head.startsWith(QByteArrayLiteral("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7"))
            || head.startsWith(QByteArray(8, '\0'));
    }
    if (companion == QLatin1String("-wal"))
        return head.startsWith(QByteArrayLiteral("\x37\x7f\x06\x82"))
            || head.startsWith(QByteArrayLiteral("\x37\x7f\x06\x83"));
    // The shared memory index: whole 32 KiB pieces whose header gives the index's version (3007000), in this
    // machine's byte order, or zeros.
    quint32 version = 0;
    if (head.size() >= 4)
        std::memcpy(&version, head.constData(), 4);
    return file.size() % 32768 == 0 && (version == 3007000 || version == 0);
}

} // namespace

UnfinishedBackups settleUnfinishedBackups()
{
    using Kept = UnfinishedBackups::Kept;
    UnfinishedBackups found;
    const QDir folder(platform::ProgramFolder::file(QStringLiteral("Backup")));
    const QStringList names
        = folder.entryList({ QStringLiteral("*.bak") + kUnfinishedBackupMark + QStringLiteral("*") },
                           QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    const auto remove = [&found](const QString &path) {
        if (QFile::remove(path))
            found.removed << path;
        else
            found.kept << Kept { path, UnfinishedBackups::NotMoved };
    };

    // The copies that hold their statement, with what the statement database holds, by the backup they may become.
    struct Candidate
    {
        QString path;
        QDateTime modified;
    };
    QMap<QString, QList<Candidate>> candidates;
    QHash<QString, std::optional<HeldStatement>> standing;

    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        if (!existsAtAll(path))
            continue;
        const std::optional<CopyName> own = copyNameOf(name);
        if (!own) {
            // Not a name the program gives: the user's, left as it is; named when it looks meant for a copy.
            if (const QString inOtherCase = copyNameInOtherCase(name); !inOtherCase.isEmpty())
                found.kept << Kept { path, UnfinishedBackups::OtherLetterCase, inOtherCase };
            else if (looksLikeCopyName(name))
                found.kept << Kept { path, UnfinishedBackups::NotACopyName };
            continue;
        }
        if (!own->companion.isEmpty())
            continue;
        if (!isPlainFile(path, false)) {
            found.kept << Kept { path, UnfinishedBackups::NotAFile };
            continue;
        }
        const QString &backupName = own->backupName;
        const QString dataName = dataFileNameOf(backupName);
        const QString database = dataName.isEmpty() ? QString() : platform::ProgramFolder::file(dataName);
        const bool databaseStands = !database.isEmpty() && isPlainFile(database, true);
        // Examined first: the engine rolls back a hot journal beside the copy, which makes it what it holds.
        const CopyContents copy = examineCopy(path);
        // Only a copy the statement database holds whole is nothing to lose: its bytes, or the first of them.
        if (databaseStands && holdsWhole(database, path)) {
            remove(path);
            continue;
        }
        switch (copy.state) {
        case CopyContents::CutShort:
            // A damaged page may stand among pages that hold corrections the statement database lacks.
            found.kept << Kept { path, databaseStands ? UnfinishedBackups::Damaged : UnfinishedBackups::CutShortAlone };
            break;
        case CopyContents::NoPassword:
            found.kept << Kept { path, UnfinishedBackups::NotChecked };
            break;
        case CopyContents::Unreadable:
            found.kept << Kept { path, UnfinishedBackups::Unreadable };
            break;
        case CopyContents::Whole: {
            if (!copy.held.any()) {
                found.kept << Kept { path, UnfinishedBackups::NoStatement };
                break;
            }
            if (!namesStatement(*own, copy.held)) {
                found.kept << Kept { path, UnfinishedBackups::OtherStatement };
                break;
            }
            // The same statement holds the same original receipt number: the statement database's, or when none
            // stands, the backup's, which the copy would replace. With neither, nothing tells which it is.
            const QString target = folder.filePath(backupName);
            const QString reference = databaseStands ? database : target;
            if (!databaseStands && !existsAtAll(target)) {
                found.kept << Kept { path, UnfinishedBackups::NothingToCompare };
                break;
            }
            if (!standing.contains(reference))
                standing.insert(reference,
                                isPlainFile(reference, databaseStands) ? statementIn(reference) : std::nullopt);
            const std::optional<HeldStatement> &held = standing[reference];
            if (!held) {
                found.kept << Kept { path,
                                     databaseStands ? UnfinishedBackups::StatementUnread
                                                    : UnfinishedBackups::BackupUnread };
                break;
            }
            if (held->prn != copy.held.prn) {
                found.kept << Kept { path, UnfinishedBackups::OtherStatement };
                break;
            }
            candidates[folder.filePath(backupName)] << Candidate { path, QFileInfo(path).lastModified() };
            break;
        }
        }
    }

    // Of the copies of one statement the newest becomes the backup, when the backup is older; the others stay.
    for (auto it = candidates.begin(); it != candidates.end(); ++it) {
        QList<Candidate> &copies = it.value();
        std::stable_sort(copies.begin(), copies.end(),
                         [](const Candidate &a, const Candidate &b) { return a.modified > b.modified; });
        const QString &target = it.key();
        const QFileInfo backup(target);
        qsizetype first = 0;
        if (!existsAtAll(target) || !backup.exists() || backup.lastModified() < copies.first().modified) {
            first = 1;
            const QString &newest = copies.first().path;
            if (std::rename(QFile::encodeName(newest).constData(), QFile::encodeName(target).constData()) == 0) {
                syncFolder(folder.path());
                found.adopted << target;
            } else {
                found.kept << Kept { newest, UnfinishedBackups::NotMoved };
            }
        }
        for (qsizetype i = first; i < copies.size(); ++i)
            found.kept << Kept { copies.at(i).path, UnfinishedBackups::NotNewer };
    }

    // The engine's files of a copy that was removed or became the backup hold nothing without it; a file under
    // such a name that holds more (a statement database renamed so) is kept.
    for (const QString &name : names) {
        const QString path = folder.filePath(name);
        const std::optional<CopyName> own = copyNameOf(name);
        if (!own || own->companion.isEmpty() || !existsAtAll(path)
            || existsAtAll(folder.filePath(name.chopped(own->companion.size()))))
            continue;
        if (!isPlainFile(path, false))
            found.kept << Kept { path, UnfinishedBackups::NotAFile };
        else if (!isEngineCompanion(path, own->companion))
            found.kept << Kept { path, UnfinishedBackups::NotEngineFile };
        else
            remove(path);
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

    // gDb stays open on the statement until the rebuilt database takes its name: a rebuild that fails before
    // leaves it open, as it was.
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
        if (!gDb.isOpen())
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
