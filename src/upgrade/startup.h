#pragma once
// The program Upgrade: its one window, run until the user leaves it.

class QApplication;

namespace upgrade {

int runUpgrade(QApplication &app);

} // namespace upgrade
