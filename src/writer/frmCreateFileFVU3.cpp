#include "writer/frmCreateFileFVU3.h"

#include "main/settings.h"
#include "platform/programfolder.h"

#include <QLabel>

namespace amendara {

frmCreateFileFVU3::frmCreateFileFVU3(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Validated File"));
}

frmCreateFileFVU3 &frmCreateFileFVU3::instance()
{
    static frmCreateFileFVU3 *window = new frmCreateFileFVU3;
    return *window;
}

void frmCreateFileFVU3::CreateFile()
{
    const writer::CreateFileResult result
        = writer::createCorrectionFile(gDb, writer::statementContextFromSettings(), platform::ProgramFolder::path());
    if (result.batchCount == 0)
        return;
    m_paths = result.paths;
    m_summary = result.summary;
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblForm27APath")))
        label->setText(m_paths.form27APath);
}

} // namespace amendara
