#pragma once
// The program's version as the main window and the statement wizard show it and the online version check
// compares it.

#include <QString>

namespace amendara {

inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 6;
inline constexpr int kVersionRevision = 6;
inline constexpr const char *kVersionComments = "Dated 29-06-2024";

// Major "." minor and revision with nothing between them: "3.66".
inline QString currentVersionText()
{
    return QString::number(kVersionMajor) + u'.' + QString::number(kVersionMinor) + QString::number(kVersionRevision);
}

} // namespace amendara
