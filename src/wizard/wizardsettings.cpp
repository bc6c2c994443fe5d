/*
 * Holds the run's single settings object, built on first use and reset in place, so references to
 * it stay valid.
 */
#include "wizard/wizardsettings.h"

#include "main/routines.h"

namespace amendara::wizard {

Settings &settings()
{
    static Settings s;
    return s;
}

void resetSettings()
{
    settings() = Settings();
}

void cancelWizard()
{
    Settings &s = settings();
    // Cleared before the workbook is released, so no raw sheet pointer outlives it.
    s.salarySheet = nullptr;
    s.deducteeSheet = nullptr;
    s.challanSheet = nullptr;
    s.deductorSheet = nullptr;
    s.workbook.reset();
    s.database.reset();
    EndProgram();
}

} // namespace amendara::wizard
