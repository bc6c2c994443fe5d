#pragma once
// The result window "Validated File". It owns the correction file build of the open statement: CreateFile()
// writes the file and leaves the paths the window's buttons and the validation run use.

#include "writer/createfile.h"

#include <QDialog>

namespace amendara {

class frmCreateFileFVU3 : public QDialog
{
    Q_OBJECT

public:
    explicit frmCreateFileFVU3(QWidget *parent = nullptr);

    // The window's single instance, created on first use.
    static frmCreateFileFVU3 &instance();

    // Writes the correction file of the open statement; gBatchCount tells the caller whether one was written.
    void CreateFile();

    const writer::OutputPaths &paths() const { return m_paths; }
    const writer::Form27ASummary &form27ASummary() const { return m_summary; }

private:
    writer::OutputPaths m_paths;
    writer::Form27ASummary m_summary;
};

} // namespace amendara
