#include "startup.h"

#include "frmSplash.h"
#include "main/loadcommand.h"
#include "main/routines.h"
#include "platform/db/database.h"
#include "platform/programfolder.h"
#include "platform/ui/messagebox.h"
#include "wizard/frmWelcome.h"

#include <QApplication>
#include <QDir>
#include <sqlite3.h>

namespace amendara {

void connectWizardEntry()
{
    setWizardIconSource(&wizard::startScreenIcon);
}

namespace {

// The statement databases in the program folder and the backups under "Backup" that do not open with `password`,
// by their names in the program folder. Only the first page of each is read.
QStringList databasesNotOpeningWith(const QString &password)
{
    QStringList found;
    const QDir folder(platform::ProgramFolder::path());
    const QDir::Filters plainFiles = QDir::Files | QDir::Hidden | QDir::NoSymLinks;
    QStringList names = folder.entryList({ QStringLiteral("*.data") }, plainFiles, QDir::Name);
    for (const QString &backup :
         QDir(folder.filePath(QStringLiteral("Backup"))).entryList({ QStringLiteral("*.bak") }, plainFiles, QDir::Name))
        names << QStringLiteral("Backup/") + backup;
    for (const QString &name : std::as_const(names)) {
        try {
            platform::db::Database db;
            db.open(folder.filePath(name), password);
        } catch (const platform::db::Error &e) {
            if ((e.code() & 0xff) == SQLITE_NOTADB)
                found << QDir::toNativeSeparators(name);
        }
    }
    return found;
}

} // namespace

void noticeRefusedDatabasePassword()
{
    const platform::PasswordLine own = platform::ProgramFolder::databasePasswordLine();
    QString text;
    switch (own.state) {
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
    }
    // Databases re-keyed with a password of the user's own while amendara.conf named it keep that password: the
    // shipped one, now in force, does not open them.
    const QStringList keptOwn = databasesNotOpeningWith(platform::ProgramFolder::shippedDatabasePassword());
    if (keptOwn.isEmpty()) {
        text += QStringLiteral(": the template and the statement databases keep the password Amendara ships with. "
                               "Name a password of your own there (the README says how it is written), or remove "
                               "the line.");
    } else {
        text += QStringLiteral(". These statement databases do not open with the password Amendara ships with: they "
                               "keep the password they were given when amendara.conf named one of your own, and "
                               "open again once that password is set back there:");
        for (const QString &name : keptOwn)
            text += QStringLiteral("\r\n") + name;
        text += QStringLiteral("\r\nThe template and the other statement databases keep the password Amendara ships "
                               "with. The README says how a password is written there.");
    }
    platform::ui::msgBox(text, platform::ui::OkOnly, platform::ui::Exclamation, QStringLiteral("Amendara"));
}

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
            text += QLatin1Char('[') + line.section
                + QStringLiteral("] (the section is written [database], in small letters)");
            break;
        }
    }
    text += QStringLiteral("\r\nA database password is read only from the line password= under the section "
                           "[database], both in small letters. Nothing is keyed with these lines: the template and "
                           "the statement databases keep the password in force.");
    platform::ui::msgBox(text, platform::ui::OkOnly, platform::ui::Exclamation, QStringLiteral("Amendara"));
}

void noticeUnfinishedBackups()
{
    const UnfinishedBackups found = settleUnfinishedBackups();
    if (found.kept.isEmpty())
        return;
    QString text = QStringLiteral("Backup copies of statement databases that a reset was taking when Amendara was "
                                  "stopped are kept where they are:");
    for (const UnfinishedBackups::Kept &kept : found.kept) {
        text += QStringLiteral("\r\n") + QDir::toNativeSeparators(kept.path);
        switch (kept.why) {
        case UnfinishedBackups::NotNewer:
            text += QStringLiteral(" (the backup beside it is newer)");
            break;
        case UnfinishedBackups::NotChecked:
            text += QStringLiteral(" (it does not open with the database password in force: it was keyed with "
                                   "another password, and opens once that password is set back in amendara.conf "
                                   "under [database])");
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

int runStartup(QApplication &app)
{
    connectWizardEntry();
    noticeRefusedDatabasePassword();
    noticeMisplacedPasswordLines();
    noticeUnfinishedBackups();
    auto *splash = new frmSplash;
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();
    return app.exec();
}

} // namespace amendara
