#pragma once
// A column's letters as a spreadsheet shows them, for messages that name a cell.

#include <QString>

namespace workbook {

// "A", "V", "AB" for 1, 22, 28.
QString columnLetters(int column);

} // namespace workbook
