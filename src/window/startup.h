#pragma once

class QApplication;
class QString;

namespace platform {
class InstanceLock;
}

namespace amendara {

// Takes the program folder `home` for this run (`lock`, on that folder, then holds it) and prepares it with the
// resources at `bundledResources`. A start that cannot go on says why and what to do, in a window and on stderr,
// and gives false: another Amendara works on the folder, the folder cannot be made or written, something there
// that may hold tax data keeps the rights of other accounts (another account owns it), the bundled resources are
// missing or cannot be copied in. A file the user put there for another program (a validation utility's jar, a
// certificate, a program to run), which holds nothing Amendara keeps, may keep them: the start names it, with
// what to do, and goes on.
bool takeProgramFolder(platform::InstanceLock &lock, const QString &home, const QString &bundledResources);

// Lets the windows that take the statement wizard's icon reach the wizard (which no screen includes).
void connectWizardEntry();

// Stops the start, saying why and what to do (in a window and on stderr), when amendara.conf stands in the program
// folder but cannot be read: something other than a file stands there (a named pipe, which would hold the start
// for ever, a folder, a link to nothing), or its rights do not let the user read it (another account owns it). No
// setting would be read, so the shipped database password would key new statement databases in place of the user's
// own. True when the file can be read or is not there.
bool settingsFileReadable();

// Tells the user, once, when amendara.conf names a database password the program refuses (empty or blank, or
// not to be taken as written), or cannot be read as text at all (saved as UTF-16 or UTF-32, or holding a zero
// byte, each named as such): it is not used, the shipped one
// is, and which databases that does not open (they keep the password of the user's own they were given).
void noticeRefusedDatabasePassword();

// Tells the user, once, of the lines of amendara.conf that look meant for the database password but are not read
// as it (another letter case, another section, above every section, a [Database] header): each by its number and
// name, never its value, and where a password line must stand. Nothing is keyed with them; the statement
// databases that do not open with the password in force are named (keyed with such a line's password while it
// stood right, they open once it is put back).
void noticeMisplacedPasswordLines();

// Settles the backup copies a reset killed before naming its backup left under "Backup", and tells the user,
// once, where those it keeps under their own name are and why. Only while no other instance uses the program
// folder.
void noticeUnfinishedBackups();

// Shows the splash window and runs the program until its last window closes; returns the exit code.
int runStartup(QApplication &app);

} // namespace amendara
