#pragma once
// The result window "Validated File" of statements up to 2009-10. The file is written in the older record
// layout, which the statement's year decides; the window is the same as for later statements but for the
// caption of its Form 27A button.

#include "writer/frmCreateFileFVU3.h"

namespace amendara {

class frmCreateFile : public frmCreateFileFVU3
{
    Q_OBJECT

public:
    explicit frmCreateFile(QWidget *parent = nullptr);
};

} // namespace amendara
