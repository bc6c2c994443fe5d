#pragma once

class QApplication;

namespace amendara {

// Shows the splash window and runs the program until its last window closes; returns the exit code.
int runStartup(QApplication &app);

} // namespace amendara
