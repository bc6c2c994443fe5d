#include "writer/buildbookkeeping.h"

#include "main/settings.h"

namespace amendara::writer {

void runBuildBookkeeping(platform::db::Database &db)
{
    Q_UNUSED(db);
    gCsiRequired = false;
    gChallanUpdated = false;
}

} // namespace amendara::writer
