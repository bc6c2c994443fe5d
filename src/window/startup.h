#pragma once

class QApplication;

namespace amendara {

// Lets the windows that take the statement wizard's icon reach the wizard (which no screen includes).
void connectWizardEntry();

// Tells the user, once, when amendara.conf names a database password the program refuses (empty or blank, or
// not to be taken as written): it is not used, the shipped one is, and which databases that does not open (they
// keep the password of the user's own they were given).
void noticeRefusedDatabasePassword();

// Tells the user, once, of the lines of amendara.conf that look meant for the database password but are not read
// as it (another letter case, another section, above every section, a [Database] header): each by its number and
// name, never its value, and where a password line must stand. Nothing is keyed with them.
void noticeMisplacedPasswordLines();

// Settles the backup copies a reset killed before naming its backup left under "Backup", and tells the user,
// once, where those it keeps under their own name are and why. Only while no other instance uses the program
// folder.
void noticeUnfinishedBackups();

// Shows the splash window and runs the program until its last window closes; returns the exit code.
int runStartup(QApplication &app);

} // namespace amendara
