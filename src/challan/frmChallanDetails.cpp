#include "frmChallanDetails.h"

#include "ui_frmChallanDetailsFVU3.h"

#include <QGroupBox>
#include <QLabel>

namespace amendara {

namespace {

// The rows the older form lacks, each a caption and its two boxes.
const char *const kAbsentRows[][3] = {
    { "lblFees", "txtFees", "txtRFees" },
    { "lblMinorHead", "txtMinorHead", "txtRminorHead" },
};

// The captions that read otherwise on the older form.
const char *const kCaptions[][2] = {
    { "Label2", "Amt allocated as per deductee:" },
    { "Label23_1", "BSR Code" },
    { "Label23_2", "Date on Which Tax Deposited " },
    { "Label23_5", "Surcharge" },
};

// Takes a row out of the detail frame and moves the rows below it up into its place.
void removeRow(QGroupBox *frame, const char *const (&row)[3])
{
    auto *caption = frame->findChild<QWidget *>(QLatin1String(row[0]));
    const int top = caption->y();
    const int step = frame->findChild<QWidget *>(QLatin1String("Label4"))->height() + 2;
    for (const char *name : row)
        delete frame->findChild<QWidget *>(QLatin1String(name));
    for (QWidget *w : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->y() > top)
            w->move(w->x(), w->y() - step);
    }
    frame->resize(frame->width(), frame->height() - step);
}

} // namespace

frmChallanDetails::frmChallanDetails(QWidget *parent)
    : ChallanScreen(challan::Generation::Older, parent)
    , ui(std::make_unique<Ui::frmChallanDetailsFVU3>())
{
    setObjectName(QStringLiteral("frmChallanDetails"));
    ui->setupUi(this);
    for (const auto &row : kAbsentRows)
        removeRow(ui->fmEdit, row);
    ui->lblFees = ui->lblMinorHead = nullptr;
    ui->txtFees = ui->txtRFees = ui->txtMinorHead = ui->txtRminorHead = nullptr;
    for (const auto &[name, text] : kCaptions)
        findChild<QLabel *>(QLatin1String(name))->setText(QString::fromLatin1(text));
    attachControls();
}

frmChallanDetails::~frmChallanDetails() = default;

} // namespace amendara
