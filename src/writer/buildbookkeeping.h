#pragma once
// Bookkeeping of the result window that belongs to every successful build of a correction file, whether or
// not the window is already open: the challan-status marks of the previous file are cleared (the challan
// writer sets them again for the new file), the invalid-PAN list is offered and the file's creation is stamped.

#include "platform/db/database.h"

namespace amendara::writer {

void runBuildBookkeeping(platform::db::Database &db);

} // namespace amendara::writer
