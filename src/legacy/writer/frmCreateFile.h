#pragma once
// The result window "Validated File" for statements of financial year 2009-10 and earlier. This version
// writes no correction statement in that layout: CreateFile says so and writes nothing.

#include <QDialog>

namespace amendara {

class frmCreateFile : public QDialog
{
    Q_OBJECT
public:
    explicit frmCreateFile(QWidget *parent = nullptr);

    // Leaves gBatchCount at 0 (nothing written) after telling the user why.
    void CreateFile();
};

} // namespace amendara
