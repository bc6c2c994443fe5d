#pragma once

#include <QString>

namespace amendara {

// Brings statement databases of the older naming scheme (TAN + form + quarter, a base name of 15 or 16
// characters, extension .data in any case) in `folder` to the current scheme by adding "-" and the two-digit
// first and last years of the statement's financial year, read from its Parameter row. A file that cannot be
// opened with the database password, has no usable year, or whose new name is already taken keeps its name.
// An empty `folder` means the program folder.
void RenameOldDataFiles(const QString &folder = QString());

} // namespace amendara
