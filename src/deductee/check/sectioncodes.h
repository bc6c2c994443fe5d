#pragma once
// The section codes a deductee row may carry, by form, year and quarter: the list of both section boxes of the
// deductee screen, which the workbook imports hold a section cell to as well.

#include <QString>
#include <QStringList>

namespace amendara::deductee {

// Section codes of both section boxes, by form, year and quarter (0 when none is set). Form 27EQ before
// 2019-20 has none at all, not even the blank entry.
QStringList sectionCodes(const QString &formNo, int year, int quarter);

} // namespace amendara::deductee
