/*
 * Supplies the object name, button caption and page that set this window apart.
 */
#include "writer/frmCreateFile.h"

namespace amendara {

frmCreateFile::frmCreateFile(QWidget *parent)
    : frmCreateFileFVU3({ "frmCreateFile", "Form 27A", Form27APage::Older }, parent)
{
}

} // namespace amendara
