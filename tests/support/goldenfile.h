#pragma once
// The roads through the whole program: their program folder, and the correction file written from the open
// statement against a golden file, where lines end LF and the preparing utility is named "@UTILITY@", so a new
// program version does not change it. AMENDARA_UPDATE_GOLDEN=1 writes the golden file instead.

#include "seams.h"

#include <QList>
#include <QString>

namespace amendara::test {

// The program folder of a road test: the resources, the certificate file that loading requires, no version
// page to ask; the clock stands at 05/07/2024 14:30:15.
void prepareRoad();

// Writes the correction file now (the boxes `before` and then its "File Successfully Created" box answered)
// and compares it line by line with the golden file at `golden`; the test fails at the first line that differs.
void compareWithGolden(const QString &golden, const QList<ExpectedBox> &before = {});

} // namespace amendara::test
