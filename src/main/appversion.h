#pragma once
// The program's version as the main window and the statement wizard show it, the online version check
// compares it and the correction file's header names it. Its numbers are the project's version, set once in
// the top-level CMakeLists.txt.

#include "main/buildversion.h"

#include <QString>

namespace amendara {

inline constexpr int kVersionMajor = AMENDARA_VERSION_MAJOR;
inline constexpr int kVersionMinor = AMENDARA_VERSION_MINOR;
inline constexpr int kVersionRevision = AMENDARA_VERSION_PATCH;
inline constexpr const char *kVersionComments = "Dated 29-06-2024";

// Major "." minor and revision with nothing between them: "3.66".
inline QString currentVersionText()
{
    return QString::number(kVersionMajor) + u'.' + QString::number(kVersionMinor) + QString::number(kVersionRevision);
}

} // namespace amendara
