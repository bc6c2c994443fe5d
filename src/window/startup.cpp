/*
 * Takes the program from its folder on disk to its first window: it claims and prepares the
 * folder, checks amendara.conf, warns of what the user should know and opens the splash.
 * takeProgramFolder initialises platform::ProgramFolder, which the other steps ask for paths,
 * settings and passwords, so it has to succeed before runStartup is called. Two steps can refuse
 * the start, through stopStart, which shows the reason and gives false. The notice functions
 * instead gather their findings into one text, show at most one box and let the start go on.
 */
#include "startup.h"

#include "frmSplash.h"
#include "main/loadcommand.h"
#include "main/routines.h"
#include "platform/db/database.h"
#include "platform/privatefiles.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "wizard/frmWelcome.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <sqlite3.h>
#include <unistd.h>

namespace amendara {

void connectWizardEntry()
{
    // Handing over the address of the wizard's function keeps the knowledge of the wizard in this
    // one place; the windows that need the icon depend on the setter's side alone.
    setWizardIconSource(&wizard::startScreenIcon);
}

namespace {

// The statement databases in the program folder and the backups under "Backup" that do not open with `password`,
// by their names in the program folder. Only the first page of each is read.
QStringList databasesNotOpeningWith(const QString &password)
{
    // Names are kept relative to the program folder, so that one string serves both to open the
    // file and to name it to the user.
    QStringList found;
    const QDir folder(platform::ProgramFolder::path());
    // QDir leaves out hidden files unless asked, so a name with a leading dot needs QDir::Hidden.
    // Links are left out: what they point to may lie outside the folder.
    const QDir::Filters plainFiles = QDir::Files | QDir::Hidden | QDir::NoSymLinks;
    QStringList names = folder.entryList({ QStringLiteral("*.data") }, plainFiles, QDir::Name);
    // A missing "Backup" folder gives an empty list here, so it needs no check of its own. The
    // prefix lets folder.filePath find the backup again below.
    for (const QString &backup :
         QDir(folder.filePath(QStringLiteral("Backup"))).entryList({ QStringLiteral("*.bak") }, plainFiles, QDir::Name))
        names << QStringLiteral("Backup/") + backup;
    for (const QString &name : std::as_const(names)) {
        // The try stands inside the loop, so a file that fails to open does not keep the ones
        // after it from being tested. The Database object lives for one turn, so no file stays
        // open while the next is tried.
        try {
            platform::db::Database db;
            db.open(folder.filePath(name), password);
        } catch (const platform::db::Error &e) {
            // The low byte of an SQLite result code is its primary code; extended codes add detail
            // above it. So 526 (a folder in place of a file) gives 526 & 0xff = 14,
            // SQLITE_CANTOPEN, and is passed over, while 26 is SQLITE_NOTADB and is listed. Other
            // failures, such as a locked file, tell nothing about the password.
            if ((e.code() & 0xff) == SQLITE_NOTADB)
                found << QDir::toNativeSeparators(name);
        }
    }
    return found;
}

} // namespace

namespace {

// A file the user puts at the top of the program folder `folder` for another program (a validation utility's jar,
// the certificate, the CSI download program), which holds nothing Amendara keeps there.
bool holdsNoTaxData(const QString &folder, const QString &path)
{
    // The answer rests on place and ending, not on content. The file's parent must be the program
    // folder itself, so a jar under "Backup" gives false.
    const QFileInfo info(path);
    // suffix() is what follows the last dot, so "tool.JAR" counts as "jar" but "tool.jar.data"
    // counts as "data" and is not let through.
    const QString suffix = info.suffix().toLower();
    return info.absolutePath() == QDir::cleanPath(QDir(folder).absolutePath())
        && (suffix == QLatin1String("jar") || suffix == QLatin1String("cer") || suffix == QLatin1String("exe"));
}

// What the start says of the program folder goes to the terminal too, for whoever started it there; where nobody
// can answer the box, the box itself writes its text there.
void tellOfFolder(const QString &text, platform::ui::MsgIcon icon)
{
    // Without this test the text would stand on the terminal twice when msgBox writes it there
    // itself.
    if (!platform::ui::nobodyCanAnswer())
        std::fprintf(stderr, "%s\n", qPrintable(text));
    platform::ui::msgBox(text, platform::ui::OkOnly, icon, QStringLiteral("Amendara"));
}

// Gives false in every case, so that a check can report its reason and refuse the start in one
// return statement.
bool stopStart(const QString &text)
{
    tellOfFolder(text, platform::ui::Critical);
    return false;
}

} // namespace

bool takeProgramFolder(platform::InstanceLock &lock, const QString &home, const QString &bundledResources)
{
    // The lock comes before initialise, which changes the folder: two instances must not prepare
    // it at once. The lock belongs to the caller, who has to keep it alive for as long as the
    // folder is in use.
    if (!lock.tryLock())
        return stopStart(lock.reason());
    QString error;
    QStringList readable;
    // The callback is handed a path alone, so it carries `home` along to compare with. It holds
    // `home` by reference and must not be kept beyond this call.
    const auto mayStayReadable = [&home](const QString &path) { return holdsNoTaxData(home, path); };
    // Two outcomes have to be told apart here: false means the folder cannot be used and `error`
    // says why, while true may still leave paths in `readable` that deserve a warning.
    if (!platform::ProgramFolder::initialise(home, bundledResources, &error, mayStayReadable, &readable))
        return stopStart(error);
    if (readable.isEmpty())
        return true;
    QString text = QStringLiteral("Other accounts can read these files in the program folder, and Amendara cannot take "
                                  "that right from them. They hold no tax data, so Amendara goes on:");
    // Set once a listed file is not immutable. Copying a file anew helps such a file, so one of
    // them is enough for the closing advice; when all the listed files are immutable, the advice
    // is left out.
    bool anotherAccounts = false;
    for (const QString &path : std::as_const(readable)) {
        text += QStringLiteral("\r\n") + QDir::toNativeSeparators(path) + QStringLiteral(": ")
            + platform::ProgramFolder::whyRightsStay(path) + QStringLiteral(". ")
            + platform::ProgramFolder::rightsAdvice(path) + QLatin1Char('.');
        anotherAccounts = anotherAccounts || !platform::isImmutable(path);
    }
    if (anotherAccounts)
        text += QStringLiteral("\r\nCopy such a file there as yourself, without sudo.");
    // A warning icon and a true result: the files named here do not stop the start, unlike the two
    // refusals above.
    tellOfFolder(text, platform::ui::Exclamation);
    return true;
}

// Works in two stages. The switch picks the wording for why the password is refused, and then a
// test of the databases against the shipped password picks the ending. Each case leaves `text`
// without closing punctuation, since one ending goes on with a colon and the other with a full
// stop.
void noticeRefusedDatabasePassword()
{
    const platform::PasswordLine own = platform::ProgramFolder::databasePasswordLine();
    QString text;
    // These two defaults serve the blank, unreadable and repeated cases, where amendara.conf
    // itself can be read. The NotText case replaces both, because there the file has to be
    // repaired before any line in it counts.
    QString remedy = QStringLiteral(" Name a password of your own there (the README says how it is written), or "
                                    "remove the line.");
    QString openAgain = QStringLiteral("once that password is set back there");
    switch (own.state) {
    // Nothing was refused in these two states, so the function leaves before it opens a single
    // database.
    case platform::PasswordLine::Absent:
    case platform::PasswordLine::InForce:
        return;
    case platform::PasswordLine::Blank:
        text = QStringLiteral("The database password in amendara.conf is empty or blank. Such a password would leave "
                              "the statement databases unprotected, so it is not used");
        break;
    case platform::PasswordLine::Unreadable:
        text = QStringLiteral("The database password in amendara.conf cannot be taken as written: it holds %1. It is "
                              "not used")
                   .arg(own.character);
        break;
    case platform::PasswordLine::Repeated:
        text = QStringLiteral("amendara.conf names the database password on more than one line under [database]. "
                              "None of them is used");
        break;
    // The whole file is at fault here, not one line, so settingsText is asked what kind of fault
    // it is. The zero byte leaves through its own break; the code after it deals with a wrong
    // encoding.
    case platform::PasswordLine::NotText: {
        const platform::SettingsText held = platform::ProgramFolder::settingsText();
        const QString noSetting = QStringLiteral(". No setting is read from it, so every setting takes its default, "
                                                 "and no database password of your own is used");
        if (held.kind == platform::SettingsText::ZeroByte) {
            // A zero byte in UTF-8 text: saving it again as UTF-8 keeps it.
            const QString path
                = QDir::toNativeSeparators(platform::ProgramFolder::file(QStringLiteral("amendara.conf")));
            text = QStringLiteral("amendara.conf cannot be read as text: its line %1 holds a zero byte (NUL), which no "
                                  "text holds (the program that wrote the file, or a fault of the disk, put it there)")
                       .arg(held.lineNumber)
                + noSetting;
            // The same repair is worded twice because the sentences differ: this one follows
            // "once" inside `openAgain`, while `remedy` below is a sentence of its own.
            const QString removal
                = QStringLiteral("the zero bytes are removed while Amendara is not running (nano shows "
                                 "one as ^@; or run: sed -i 's/\\x0//g' \"%1\")")
                      .arg(path);
            // The doubled backslash is for C++ only: the user reads \x0, the form sed takes for a
            // zero byte. The quotes around the path keep a folder name with blanks in one piece
            // when the command is pasted into a shell.
            remedy = QStringLiteral(" Remove the zero bytes from amendara.conf while Amendara is not running (nano "
                                    "shows one as ^@; or run: sed -i 's/\\x0//g' \"%1\"), then check that it holds "
                                    "what you wrote.")
                         .arg(path);
            openAgain = QStringLiteral("once ") + removal + QStringLiteral(" and that password is there");
            break;
        }
        // Whatever is neither ZeroByte nor Utf32 is described as UTF-16 here, so a new kind of
        // unreadable text needs a branch of its own before this point.
        text
            = QStringLiteral("amendara.conf cannot be read as text: it was saved as %1, and Amendara reads it as UTF-8")
                  .arg(held.kind == platform::SettingsText::Utf32
                           ? QStringLiteral("UTF-32")
                           : QStringLiteral("UTF-16 (what Notepad calls \"Unicode\")"))
            + noSetting;
        remedy = QStringLiteral(" Save amendara.conf as UTF-8 while Amendara is not running (in Notepad: File, Save "
                                "As, Encoding UTF-8).");
        openAgain = QStringLiteral("once amendara.conf is saved as UTF-8 with that password (in Notepad: File, Save "
                                   "As, Encoding UTF-8)");
        break;
    }
    }
    // Databases re-keyed with a password of the user's own while amendara.conf named it keep that password: the
    // shipped one, now in force, does not open them.
    const QStringList keptOwn = databasesNotOpeningWith(platform::ProgramFolder::shippedDatabasePassword());
    // An empty list means no database was found that the shipped password fails to open, so the
    // plain ending with `remedy` is enough. The other ending leaves `remedy` out, as its advice to
    // remove the line would not bring those databases back; `openAgain` says what does.
    if (keptOwn.isEmpty()) {
        text += QStringLiteral(": the template and the statement databases keep the password Amendara ships with.")
            + remedy;
    } else {
        // arg() is applied to this piece alone, before it joins `text`, so a percent sign in an
        // earlier part cannot be taken for a marker.
        text += QStringLiteral(". These statement databases do not open with the password Amendara ships with: they "
                               "keep the password they were given when amendara.conf named one of your own, and "
                               "open again %1:")
                    .arg(openAgain);
        for (const QString &name : keptOwn)
            text += QStringLiteral("\r\n") + name;
        text += QStringLiteral("\r\nThe template and the other statement databases keep the password Amendara ships "
                               "with. The README says how a password is written there.");
    }
    platform::ui::msgBox(text, platform::ui::OkOnly, platform::ui::Exclamation, QStringLiteral("Amendara"));
}

bool settingsFileReadable()
{
    const platform::RegularFile found = platform::ProgramFolder::settingsFile();
    // A missing file is as good as a readable one: there is no password in it to overlook, so the
    // defaults may apply.
    if (found.status == platform::RegularFile::Opened || found.status == platform::RegularFile::Missing)
        return true;
    const QString path = QDir::toNativeSeparators(platform::ProgramFolder::file(QStringLiteral("amendara.conf")));
    // The effective account is the one file rights are checked against, so it is the one the chown
    // advice has to name.
    const QString userName = platform::accountName(::geteuid());
    QString text, remedy;
    // The branches run from the particular to the general: something that is no file, a file of
    // another account, a file of one's own with the wrong rights, then any other error. The second
    // must stand before the third, as both carry EACCES.
    if (found.status == platform::RegularFile::NotAFile) {
        // Both values go into one arg call, which fills the markers in a single pass. With two
        // chained calls, a path that contains "%2" would have part of itself replaced.
        text = QStringLiteral("The settings file [ %1 ] is %2, not a file").arg(path, found.kind);
        remedy = QStringLiteral("Move it away or remove it (put amendara.conf there as a file if you keep settings in "
                                "it)");
    } else if (found.error == EACCES && QFileInfo(path).ownerId() != ::geteuid()) {
        // owner() is empty when the system has no name for the account, for instance after it was
        // deleted; the message then shows "?".
        const QString owner = QFileInfo(path).owner();
        text = QStringLiteral("The settings file [ %1 ] cannot be read: it belongs to the account %2, whose rights "
                              "do not let your account read it (it was saved with sudo, say)")
                   .arg(path, owner.isEmpty() ? QStringLiteral("?") : owner);
        // Only the owner or root can change a file's rights, so chmod would fail for this user;
        // the ownership has to change first.
        remedy = QStringLiteral("Make it yours (sudo chown %1 \"%2\")").arg(userName, path);
    } else if (found.error == EACCES) {
        text = QStringLiteral("The settings file [ %1 ] cannot be read: its rights do not let you read it").arg(path);
        remedy = QStringLiteral("Give yourself the right to read and write it (chmod u+rw \"%1\")").arg(path);
    } else {
        // The error number is turned into the system's own wording, since no particular remedy can
        // be read from it.
        text = QStringLiteral("The settings file [ %1 ] cannot be read: %2").arg(path, qt_error_string(found.error));
        remedy = QStringLiteral("Check the disk that holds it, or put amendara.conf there again");
    }
    // `text` and `remedy` both come without closing punctuation: the sentence after `text` begins
    // with a full stop, and `remedy` runs on into "; then start Amendara again."
    return stopStart(text
                     + QStringLiteral(". Without it Amendara reads no setting: the database password Amendara ships "
                                      "with would be in force in place of any password of your own written in it, "
                                      "new statement databases would be keyed with it, and those keyed with yours "
                                      "would not open. "
                                      "So Amendara does not start until it can read the file. ")
                     + remedy + QStringLiteral("; then start Amendara again."));
}

// Builds the list from line number, name and section alone, so that no password shows up on the
// screen. Databases are tested only once there is a line to report.
void noticeMisplacedPasswordLines()
{
    using Line = platform::MisplacedPasswordLine;
    const QList<Line> lines = platform::ProgramFolder::misplacedDatabasePasswordLines();
    if (lines.isEmpty())
        return;
    QString text = QStringLiteral("These lines of amendara.conf look meant for the database password, but no password "
                                  "is read from them:");
    for (const Line &line : lines) {
        text += QStringLiteral("\r\nline %1: ").arg(line.lineNumber);
        // There is no default branch: a kind added to the enumeration needs a case here, or its
        // line would be listed with a number and no reason.
        switch (line.kind) {
        case Line::OtherCase:
            text += line.name + QStringLiteral("= (the name is written password, in small letters)");
            break;
        case Line::AboveSections:
            text += line.name + QStringLiteral("= (it stands above every section)");
            break;
        case Line::OtherSection:
            text += line.name + QStringLiteral("= (it stands under [") + line.section + QStringLiteral("])");
            break;
        case Line::SectionCase:
            // Here the header itself is at fault, so the section is shown in its brackets and no
            // setting name follows.
            text += QLatin1Char('[') + line.section
                + QStringLiteral("] (the section is written [database], in small letters)");
            break;
        case Line::SectionInName:
            text += line.name
                + QStringLiteral("= (the section is not written in the name: the line is password= "
                                 "under [database])");
            break;
        case Line::OnHeaderLine:
            text += QLatin1Char('[') + line.section + QStringLiteral("] ") + line.name
                + QStringLiteral("= (it stands on the header's line: it goes on a line of its own below the header)");
            break;
        }
    }
    // A database keyed with such a line's password while the line stood right keeps that password.
    const QStringList keptOther = databasesNotOpeningWith(platform::ProgramFolder::databasePassword());
    // The test uses the password in force, not the shipped one as in
    // noticeRefusedDatabasePassword: a correct password line may stand in the file beside the
    // misplaced ones. With an empty list this paragraph is left out, but the box is still shown.
    if (!keptOther.isEmpty()) {
        text += QStringLiteral("\r\nThese statement databases do not open with the database password in force:");
        for (const QString &name : keptOther)
            text += QStringLiteral("\r\n") + name;
    }
    text += QStringLiteral("\r\nA database password is read only from the line password= under the section "
                           "[database], both in small letters. Nothing is keyed with these lines. A statement "
                           "database keyed with the password of such a line while it stood as password= under "
                           "[database] keeps that password: it does not open until the line is put back there (or it "
                           "was keyed with another password, or its first page is damaged).");
    platform::ui::msgBox(text, platform::ui::OkOnly, platform::ui::Exclamation, QStringLiteral("Amendara"));
}

void noticeUnfinishedBackups()
{
    // Settling may rename or remove files under "Backup", so the lock taken by takeProgramFolder
    // must be held by now.
    const UnfinishedBackups found = settleUnfinishedBackups();
    // Copies that were settled are not mentioned; the box is for those still lying under their own
    // name, which need a decision from the user.
    if (found.kept.isEmpty())
        return;
    QString text = QStringLiteral("Backup copies of statement databases that a reset was taking when Amendara was "
                                  "stopped are kept where they are:");
    for (const UnfinishedBackups::Kept &kept : found.kept) {
        text += QStringLiteral("\r\n") + QDir::toNativeSeparators(kept.path);
        // Each case closes its own parenthesis and adds no line break, since the next entry begins
        // with one. A new reason needs a case here, or the path would stand without an
        // explanation.
        switch (kept.why) {
        case UnfinishedBackups::NotNewer:
            text += QStringLiteral(" (the backup beside it is newer)");
            break;
        case UnfinishedBackups::NotChecked:
            text += QStringLiteral(" (it does not open with the database password in force: it was keyed with "
                                   "another password, and opens once that password is set back in amendara.conf "
                                   "under [database]; or its first page is damaged, or it is no database at all, "
                                   "which the database engine cannot tell apart from another password)");
            break;
        case UnfinishedBackups::NotMoved:
            text += QStringLiteral(" (it could not be renamed or removed)");
            break;
        case UnfinishedBackups::Unreadable:
            text += QStringLiteral(" (it could not be read)");
            break;
        case UnfinishedBackups::NotAFile:
            text += QStringLiteral(" (it is a link, a folder or a special file, not a copy: it is left as it is)");
            break;
        case UnfinishedBackups::NoStatement:
            text += QStringLiteral(" (it holds no statement, as the template does)");
            break;
        case UnfinishedBackups::OtherStatement:
            text += QStringLiteral(" (it holds another statement than the one its name gives)");
            break;
        case UnfinishedBackups::StatementUnread:
            text += QStringLiteral(" (the statement database of its name could not be read to compare it with)");
            break;
        case UnfinishedBackups::CutShortAlone:
            text += QStringLiteral(" (it is cut short or damaged, and no statement database stands under its name)");
            break;
        case UnfinishedBackups::Damaged:
            text += QStringLiteral(" (it is cut short or damaged, and holds other bytes than the statement database "
                                   "of its name: it may hold corrections that database lacks)");
            break;
        case UnfinishedBackups::BackupUnread:
            text += QStringLiteral(" (no statement database stands under its name, and the backup beside it could "
                                   "not be read to compare it with)");
            break;
        case UnfinishedBackups::OtherLetterCase:
            // The marker is filled in this piece before it is appended, so percent signs in the
            // paths already in `text` stay as they are.
            text += QStringLiteral(" (its name differs only in letter case from %1, the name Amendara gives such a "
                                   "copy: it is not taken for one)")
                        .arg(kept.name);
            break;
        case UnfinishedBackups::NotACopyName:
            text += QStringLiteral(" (Amendara gives such a copy six letters or digits after .new- and nothing after "
                                   "them but -journal, -wal or -shm: it is not taken for one)");
            break;
        case UnfinishedBackups::NotEngineFile:
            text += QStringLiteral(" (it holds more than the database engine writes beside a copy, a database perhaps: "
                                   "it is left as it is)");
            break;
        case UnfinishedBackups::NothingToCompare:
            text += QStringLiteral(" (neither a statement database nor a backup stands under its name to compare it "
                                   "with)");
            break;
        }
    }
    text += QStringLiteral("\r\nTo put one back, close Amendara and copy it into the program folder under its "
                           "database's own name, ending .data. Remove the copies you do not need.");
    platform::ui::msgBox(text, platform::ui::OkOnly, platform::ui::Exclamation, QStringLiteral("Amendara"));
}

// Expects the program folder to be taken already. Gives 1 when the settings file stops the start,
// otherwise what the event loop returns.
int runStartup(QApplication &app)
{
    // Done before any window is made, so that the icon's source is known to the first one that
    // asks for it.
    connectWizardEntry();
    // Stands before the notices, which draw on the same file: they would otherwise judge passwords
    // from settings that could not be read.
    if (!settingsFileReadable())
        return 1;
    noticeRefusedDatabasePassword();
    noticeMisplacedPasswordLines();
    // Comes after the password notices, so a user who reads that a copy does not open with the
    // password in force has already been told which password that is not.
    noticeUnfinishedBackups();
    // Made with new because it deletes itself when closed; the pointer must not be used after
    // that. A window on the stack would be destroyed twice.
    auto *splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return app.exec();
}

} // namespace amendara
