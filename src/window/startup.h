#pragma once

class QApplication;

namespace amendara {

// Lets the windows that take the statement wizard's icon reach the wizard (which no screen includes).
void connectWizardEntry();

// Tells the user, once, when amendara.conf names an empty database password: it is not used, and the
// databases keep the password in force.
void noticeRefusedDatabasePassword();

// Shows the splash window and runs the program until its last window closes; returns the exit code.
int runStartup(QApplication &app);

} // namespace amendara
