/*
 * A window whose single action resets the batch count and reports that no file was made.
 */
#include "frmCreateFile.h"

#include "main/settings.h"
#include "platform/ui/messagebox.h"

namespace amendara {

frmCreateFile::frmCreateFile(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCreateFile"));
    setWindowTitle(QStringLiteral("Validated File"));
}

void frmCreateFile::CreateFile()
{
    // Reset before the message box opens, so the count is already 0 while the user reads it.
    gBatchCount = 0;
    platform::ui::msgBox(QStringLiteral("Correction statements of financial year 2009-10 and earlier cannot be "
                                        "created by this version. No file has been written."),
                         platform::ui::OkOnly, platform::ui::Exclamation, QString(), this);
}

} // namespace amendara
