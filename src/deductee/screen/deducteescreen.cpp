#include "deducteescreen.h"

#include "challanlist.h"
#include "deductee/check/recordsnapshot.h"
#include "deductee/check/validatedeductee.h"
#include "deductee/edit/deducteeedit.h"
#include "deductee/edit/deducteeexport.h"
#include "deductee/edit/deducteeimport.h"
#include "deductee/edit/deducteesave.h"
#include "deductee/edit/twosheetimport.h"
#include "deducteecodes.h"
#include "deducteeentry.h"
#include "deducteepages.h"
#include "deducteerow.h"
#include "import/importdialog.h"
#include "main/correction.h"
#include "main/fieldregistry.h"
#include "main/pagemodel.h"
#include "main/routines.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/listmodel.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "ui_frmTransFVU3.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QSortFilterProxyModel>
#include <limits>

namespace amendara {

using platform::Currency;

namespace {

// Pixels of a list column: its classic width in twips, widened where the header or the longest value the
// column is meant to show would not fit. A width of 0 hides the column.
int columnWidth(const QWidget *view, int twips, const QString &header, const QString &longestValue)
{
    const QFontMetrics metrics(view->font());
    const int fit = qMax(metrics.horizontalAdvance(header), metrics.horizontalAdvance(longestValue)) + 16;
    return qMax(twips / 15, fit);
}

void setColumn(QTableView *view, int column, int twips, const QString &longestValue = QString())
{
    if (twips == 0) {
        view->setColumnHidden(column, true);
        return;
    }
    view->setColumnHidden(column, false);
    const QString header = view->model()->headerData(column, Qt::Horizontal).toString();
    view->setColumnWidth(column, columnWidth(view, twips, header, longestValue));
}

// The challan list sorted by a column: serials and amounts by their value, dates by the day, texts by their
// characters (not amounts and dates as text, which would put 1000 before 900).
class ChallanSort : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override
    {
        const QString a = left.data().toString(), b = right.data().toString();
        switch (left.column()) {
        case deductee::ChallanNo:
        case deductee::AmtDeposited:
            return platform::vbValCurrency(a) < platform::vbValCurrency(b);
        case deductee::DateOfDeposit:
            return platform::parseDayFirst(a).toJulianDay() < platform::parseDayFirst(b).toJulianDay();
        default:
            return a < b;
        }
    }
};

void fillCombo(QComboBox *combo, const QStringList &entries)
{
    const QSignalBlocker block(combo);
    combo->addItems(entries);
    combo->setCurrentIndex(-1);
}

// Puts a text into a box of the edit frame as shown: a line edit takes it whole (a stored value is never cut
// to what typing allows), a date box its date, a combo the entry of that text (none for an empty text or one
// that no entry has, which a combo that takes any text shows as typed).
void setBoxText(QWidget *box, const QString &text)
{
    if (auto *date = qobject_cast<platform::ui::DateBox *>(box)) {
        date->setDate(platform::parseDayFirst(text));
    } else if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        if (text.size() > edit->maxLength()) {
            if (!edit->property("designMaxLength").isValid())
                edit->setProperty("designMaxLength", edit->maxLength());
            edit->setMaxLength(int(text.size()));
        }
        edit->setText(text);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(box)) {
        plain->setPlainText(text);
    } else if (auto *combo = qobject_cast<QComboBox *>(box)) {
        combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text));
        // A box whose text can be any value shows a value that no entry has as it stands.
        if (combo->isEditable() && combo->currentIndex() < 0)
            combo->setEditText(text);
    }
}

} // namespace

namespace deductee {

const ScreenTraits &screenTraits(Generation generation)
{
    static const ScreenTraits older {
        "RDeductee.html",
        false,
        false,
        [](const StatementKind &) { return olderCorrectedDeducteeCodes(); },
        [](const StatementKind &) { return olderSubmittedRemarkCodes(); },
        [](const StatementKind &kind) { return olderCorrectedRemarkCodes(kind.formNo, kind.year, kind.quarter); },
        "Deletion of deductee is not allowed as per FVU 2.137. [Amount Paid / Credited],[TDS],[Rate of TDS] will be "
        "set to 0 and deductee will be marked as Modified.",
        "Please enter maximum 2 digits after decimal places",
    };
    static const ScreenTraits newer {
        "RDeductee.html",
        true,
        true,
        [](const StatementKind &kind) { return correctedDeducteeCodes(kind.formNo); },
        [](const StatementKind &kind) { return remarkCodes(kind.formNo, kind.year); },
        [](const StatementKind &kind) { return remarkCodes(kind.formNo, kind.year); },
        "Deletion of deductee is not allowed as per FVU 4.1. [Amount Paid / Credited],[TDS],[Rate of TDS] will be "
        "set to 0 and deductee will be marked as Modified.",
        deductee::kTooManyDecimals,
    };
    return generation == Generation::Older ? older : newer;
}

} // namespace deductee

DeducteeScreen::DeducteeScreen(deductee::Generation generation, QWidget *parent)
    : QDialog(parent)
    , mTraits(deductee::screenTraits(generation))
    , mNatures(std::make_unique<deductee::ReferenceList>())
    , mCountries(std::make_unique<deductee::ReferenceList>())
{
}

void DeducteeScreen::attachForm(Ui::frmTransFVU3 *form)
{
    ui = form;
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    mChallanModel = new platform::ui::RowListModel(deductee::challanHeaders(), this);
    mChallanView = new ChallanSort(this);
    mChallanView->setSourceModel(mChallanModel);
    ui->lstChallan->setModel(mChallanView);
    for (QTableView *view : { ui->lstChallan, ui->lstDeductee }) {
        view->verticalHeader()->hide();
        view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
        view->horizontalHeader()->setSectionsClickable(true);
        view->horizontalHeader()->setHighlightSections(false);
    }

    // Choosing a challan (by mouse or keys) lists its deductees; choosing a deductee shows it.
    connect(ui->lstChallan->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!mSelectingByCode && current.isValid())
                    lstChallan_ItemClick(current.row());
            });
    connect(ui->lstChallan->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &DeducteeScreen::lstChallan_ColumnClick);
    connect(ui->lstDeductee->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &DeducteeScreen::lstDeductee_ColumnClick);
    // A choice in the page selector, by the user or by the screen, runs its click.
    connect(ui->Combo1, &QComboBox::currentIndexChanged, this, &DeducteeScreen::Combo1_Click);
    connect(ui->Combo1, &QComboBox::activated, this, &DeducteeScreen::Combo1_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &DeducteeScreen::cmdExit_Click);
    connect(ui->cmdHelp, &QPushButton::clicked, this, &DeducteeScreen::cmdHelp_Click);
    connect(ui->cmdValid69Help, &QPushButton::clicked, this, &DeducteeScreen::cmdValid69Help_Click);
    connect(ui->cmdValid69OK, &QPushButton::clicked, this, &DeducteeScreen::cmdValid69OK_Click);
    connect(ui->cmdReadExcel, &QPushButton::clicked, this, &DeducteeScreen::cmdReadExcel_Click);
    connect(ui->cmdBrowse, &QPushButton::clicked, this, &DeducteeScreen::cmdBrowse_Click);
    connect(ui->cmdOk, &QPushButton::clicked, this, &DeducteeScreen::cmdOK_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &DeducteeScreen::cmdCancel_Click);
    connect(ui->cmdExport, &QPushButton::clicked, this, &DeducteeScreen::cmdExport_Click);
    connect(ui->cmbTdsCode_0, &QComboBox::currentIndexChanged, this, &DeducteeScreen::cmbTdsCode_Click);
    connect(ui->cmbTdsCode_1, &QComboBox::currentIndexChanged, this, &DeducteeScreen::cmbTdsCode_Click);
    connect(ui->cmbRSpl, &QComboBox::currentIndexChanged, this, &DeducteeScreen::cmbRSpl_Change);
    connect(ui->cmbrNatureOfRemit, &QComboBox::currentIndexChanged, this, &DeducteeScreen::cmbrNatureOfRemit_Change);
    connect(ui->cmbrCountryOfRemit, &QComboBox::currentIndexChanged, this, &DeducteeScreen::cmbrCountryOfRemit_Change);
    connect(ui->cmdAdditionalDetails, &QPushButton::clicked, this, &DeducteeScreen::cmdAdditionalDetails_Click);
    connect(ui->cmdAdditionalOK, &QPushButton::clicked, this, &DeducteeScreen::cmdAdditionalOK_Click);
    connect(ui->cmdAdd, &QPushButton::clicked, this, &DeducteeScreen::cmdAdd_Click);
    connect(ui->cmdModify, &QPushButton::clicked, this, &DeducteeScreen::cmdModify_Click);
    connect(ui->cmdDelete, &QPushButton::clicked, this, &DeducteeScreen::cmdDelete_Click);
    installEntryRules();
    // The captions inside the section rows take one width, so that their boxes line up.
    for (const std::initializer_list<QLabel *> &captions :
         { std::initializer_list<QLabel *> { ui->lblLiabletotds, ui->lblChallanSrNo, ui->lblchallanPayDate,
                                             ui->lblRLiabletotds, ui->lblRChallanSrNo, ui->lblRchallanPayDate },
           std::initializer_list<QLabel *> { ui->lblLess1Crore, ui->lblMore1Crore, ui->lblLess1CroreR,
                                             ui->lblMore1CroreR } }) {
        int width = 0;
        for (QLabel *caption : captions)
            width = qMax(width, caption->fontMetrics().horizontalAdvance(caption->text()) + 8);
        for (QLabel *caption : captions)
            caption->setFixedWidth(width);
    }
    ui->cmdExit->setAutoDefault(false);
    applyDesignState();
}

DeducteeScreen::~DeducteeScreen() = default;

// --- Load ------------------------------------------------------------------------------------------------

void DeducteeScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        try {
            Form_Load();
        } catch (...) {
            ShowError();
        }
    }
}

// Every showing starts from the form as designed: the rows that only some forms and years have are hidden,
// the captions are the design's and the lists are empty.
void DeducteeScreen::applyDesignState()
{
    for (QComboBox *combo : findChildren<QComboBox *>()) {
        const QSignalBlocker block(combo);
        combo->clear();
    }
    mChallanModel->clear();
    mChallanView->sort(-1);
    if (mDeducteeModel)
        mDeducteeModel->clear();
    mPageStarts.clear();
    mChallanSerial.clear();
    mRowCount = 0;
    mPrevTaxDeposited = Currency();

    for (QWidget *hidden : std::initializer_list<QWidget *> { ui->lblGrossing,
                                                              ui->cmbGrossingUp,
                                                              ui->txtPurchase,
                                                              ui->cmbRGrossingUp,
                                                              ui->txtRPurchase,
                                                              ui->lblSecCode,
                                                              ui->cmbTdsCode_0,
                                                              ui->cmbTdsCode_1,
                                                              ui->lblCert,
                                                              ui->txtCertNo,
                                                              ui->txtRCertNo,
                                                              ui->lblItTdsRate,
                                                              ui->cmbItTdsRate,
                                                              ui->cmbrItTdsRate,
                                                              ui->lblNatureOfRemit,
                                                              ui->cmbNatureOfRemit,
                                                              ui->cmbrNatureOfRemit,
                                                              ui->lbl15CA,
                                                              ui->txt15CA,
                                                              ui->txtr15CA,
                                                              ui->lblCountryOfRemit,
                                                              ui->cmbCountryOfRemit,
                                                              ui->cmbrCountryOfRemit,
                                                              ui->lblIs115BAC,
                                                              ui->cmbIs115BAC,
                                                              ui->cmdReadExcel,
                                                              ui->cmdExport,
                                                              ui->fmSelectExcel,
                                                              ui->fraPassword,
                                                              ui->frmAdditionalDetail,
                                                              ui->Label16,
                                                              ui->Combo1,
                                                              ui->frameValid69Help,
                                                              ui->lblExcess1cr,
                                                              ui->txtExcess1cr,
                                                              ui->txtRExcess1cr })
        hidden->hide();
    hideSectionRows();
    ui->lblCode->setText(QStringLiteral("Deductee Code"));
    ui->lblTds->setText(QStringLiteral("T.D.S"));
    ui->lblDateofDed->setText(QStringLiteral("Date of Deduction"));
    ui->lblRate->setText(QStringLiteral("Rate of Tds"));
    ui->lblTotal->setText(QStringLiteral("Total Tax Deducted"));
    ui->lblGrossing->setText(QStringLiteral("Grossing up Indicator"));
    // The correction column as designed: every box open (the frame itself closed while browsing).
    for (QWidget *w : ui->fmEdit->findChildren<QWidget *>())
        w->setEnabled(true);
    for (QWidget *w : ui->frmAdditionalDetail->findChildren<QWidget *>())
        w->setEnabled(true);

    // The submitted column is never edited; the correction column only while a row is added or modified.
    for (QWidget *submitted : std::initializer_list<QWidget *> { ui->txtPan,        ui->txtPanRef,
                                                                 ui->cmbCode,       ui->txtCoName,
                                                                 ui->mskPaidDate,   ui->txtGross,
                                                                 ui->cmbBookEntry,  ui->txtTax,
                                                                 ui->txtSur,        ui->txtEdu,
                                                                 ui->txtPaid,       ui->mskDeductDate,
                                                                 ui->txtRate,       ui->cmbSpl,
                                                                 ui->cmbGrossingUp, ui->txtPurchase,
                                                                 ui->cmbTdsCode_0,  ui->txtCertNo,
                                                                 ui->cmbItTdsRate,  ui->cmbNatureOfRemit,
                                                                 ui->txt15CA,       ui->cmbCountryOfRemit,
                                                                 ui->txtLess1Crore, ui->txtMore1Crore,
                                                                 ui->txtExcess1cr,  ui->txtLiableToTDS,
                                                                 ui->txtCHLNSrNo,   ui->MskdtChallanPymtDate,
                                                                 ui->txtEmailId,    ui->txtContact,
                                                                 ui->txtAddress,    ui->txtTIN,
                                                                 ui->cmbTCS_NRI,    ui->cmbTCS_NRI_PE })
        submitted->setEnabled(false);
    ui->mskRPayDate->setReadOnly(false);
    ui->mskRDEDDate->setReadOnly(false);
    ui->fmEdit->setEnabled(false);
    ui->lstChallan->setEnabled(true);
    ui->lstDeductee->setEnabled(true);
    ui->cmdAdd->setText(QStringLiteral("&Add"));
    ui->cmdModify->setText(QStringLiteral("&Modify"));
    ui->cmdDelete->setText(QStringLiteral("&Delete"));
    for (QWidget *button : { ui->cmdAdd, ui->cmdModify, ui->cmdDelete })
        button->setEnabled(true);
    mAddMode = 0;
    mNewDDSrNo = 0;
    mNatureTag.clear();
    mCountryTag.clear();
    ui->lblReason->clear();

    // The additional details with all their rows in their places.
    ui->layoutAdditional->addWidget(ui->Label14, 5, 0);
    ui->layoutAdditional->addWidget(ui->cmbTCS_NRI, 5, 1);
    ui->layoutAdditional->addWidget(ui->cmbRTCS_NRI, 5, 2);
    ui->layoutAdditional->addWidget(ui->Label15, 6, 0);
    ui->layoutAdditional->addWidget(ui->cmbTCS_NRI_PE, 6, 1);
    ui->layoutAdditional->addWidget(ui->cmbRTCS_NRI_PE, 6, 2);
    for (QWidget *w : ui->frmAdditionalDetail->findChildren<QWidget *>())
        w->show();
    ui->lblAdditionalDetail->hide();
    ui->cmdAdditionalDetails->hide();
}

void DeducteeScreen::Form_Load()
{
    applyDesignState();
    CenterForm(this);
    if (!gDb.isOpen())
        return; // no statement: nothing to list
    mKind = StatementKind::fromSettings();
    fields::limitTextBoxes(this, fields::Table::Deductee, mKind);
    makeDeducteeModel();
    const int year = mKind.year;
    const bool form24 = gFormNo == QLatin1String("24Q");
    const bool form27 = gFormNo == QLatin1String("27Q");
    const bool form27E = gFormNo == QLatin1String("27EQ");

    // Section and certificate rows from 2013-14; the remittance rows of Form 27Q with them.
    if (year >= 2013) {
        for (QWidget *shown :
             std::initializer_list<QWidget *> { ui->lblSecCode, ui->lblCert, ui->txtCertNo, ui->txtRCertNo })
            shown->show();
        FillSectionCodes();
        for (QWidget *remittance : std::initializer_list<QWidget *> {
                 ui->lblItTdsRate, ui->cmbItTdsRate, ui->cmbrItTdsRate, ui->lblNatureOfRemit, ui->cmbNatureOfRemit,
                 ui->cmbrNatureOfRemit, ui->lbl15CA, ui->txt15CA, ui->txtr15CA, ui->lblCountryOfRemit,
                 ui->cmbCountryOfRemit, ui->cmbrCountryOfRemit })
            remittance->setVisible(form27);
    }

    const std::optional<CorrectionRecord> deductor = mStore->deductor();
    gParamYear = deductor ? deductor->submittedText(QLatin1StringView("Year")) : QString();

    // "Is 115 BAC?" on Forms 27Q and 27EQ of 2023-24 on.
    const bool bac = (form27 || form27E) && gParamYear >= QLatin1String("2023-2024");
    ui->lblIs115BAC->setVisible(bac);
    ui->cmbIs115BAC->setVisible(bac);
    if (gParamYear >= QLatin1String("2023-2024"))
        fillCombo(ui->cmbIs115BAC, { QStringLiteral("No"), QStringLiteral("Yes") });

    FillCodeCombos();

    if (form27) {
        for (QWidget *shown :
             std::initializer_list<QWidget *> { ui->cmbGrossingUp, ui->cmbRGrossingUp, ui->lblGrossing })
            shown->show();
        ui->lblGrossing->setText(QStringLiteral("Grossingup Indicator"));
    } else if (form27E) {
        for (QWidget *shown : std::initializer_list<QWidget *> { ui->txtPurchase, ui->txtRPurchase, ui->lblGrossing })
            shown->show();
        ui->lblGrossing->setText(QStringLiteral("Value of Purchase"));
    }
    if (form24) {
        ui->lblRate->setText(QStringLiteral("Emp. Sr.No"));
        for (QWidget *box : { ui->cmbCode, ui->cmbRCode, ui->cmbBookEntry, ui->cmbRBookEntry })
            box->setEnabled(false);
    }
    if (form27E) {
        ui->lblCode->setText(QStringLiteral("Collectee Code"));
        ui->lblTds->setText(QStringLiteral("T.C.S"));
        ui->lblDateofDed->setText(QStringLiteral("Date of Collection"));
        ui->lblRate->setText(QStringLiteral("Rate of TCS"));
        ui->lblTotal->setText(QStringLiteral("Total Tax Collected"));
    }

    mNilRateSections = QStringLiteral("4DA19319494A4EE2AA94D");
    mCertNoSections
        = QStringLiteral("_A_B_C_D_E_F_G_H_I_J_K_193_194_195_94A_94C_94D_94G_94H_4IA_4IB_94J_94L_92A_92B_92C_4JA_4JB_");

    if (!form24)
        ui->cmbRBookEntry->setEnabled(year < 2013);
    ui->txtRCertNo->setMaxLength(QStringView(gFinYearCode).left(4) >= QLatin1String("2013") ? 10 : 20);
    ui->lblNoOfRecord->hide();

    ui->frmAdditionalDetail->hide();

    ui->cmdReadExcel->setVisible(
        mTraits.readExcelByMarker
        && QFileInfo::exists(platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt"))));

    ui->frameValid69Help->hide();

    // Finally the challans, and the first one's deductees with its first row shown.
    SetChallanColumns();
    FillChallanList();
    SetDeducteeColumns();
    if (mChallanView->rowCount() > 0) {
        setCurrentChallanRow(0);
        lstChallan_ItemClick(0);
    }
}

// The rows of sections 4NF and 6CO to 6CR wait for a section code that asks for them.
void DeducteeScreen::hideSectionRows()
{
    for (QWidget *hidden : std::initializer_list<QWidget *> {
             ui->lblExcess1cr4NF, ui->lblLess1Crore,        ui->lblMore1Crore,        ui->lblLess1CroreR,
             ui->lblMore1CroreR,  ui->txtLess1Crore,        ui->txtMore1Crore,        ui->txtLess1CroreR,
             ui->txtMore1CroreR,  ui->lblvalid70,           ui->lblLiabletotds,       ui->lblRLiabletotds,
             ui->lblChallanSrNo,  ui->lblRChallanSrNo,      ui->lblchallanPayDate,    ui->lblRchallanPayDate,
             ui->txtLiableToTDS,  ui->txtCHLNSrNo,          ui->MskdtChallanPymtDate, ui->txtRLiableToTDS,
             ui->txtRCHLNSrNo,    ui->MskdtRChallanPymtDate })
        hidden->hide();
}

// --- Code lists ------------------------------------------------------------------------------------------

void DeducteeScreen::FillSectionCodes()
{
    const QStringList codes = deductee::sectionCodes(gFormNo, mKind.year, mKind.quarter);
    for (QComboBox *combo : { ui->cmbTdsCode_0, ui->cmbTdsCode_1 }) {
        combo->show();
        fillCombo(combo, codes);
    }
}

void DeducteeScreen::FillCodeCombos()
{
    fillCombo(ui->cmbCode, deductee::submittedDeducteeCodes(gFormNo));
    fillCombo(ui->cmbRCode, mTraits.correctedCodes(mKind));
    fillCombo(ui->cmbRSpl, mTraits.correctedRemarks(mKind));
    fillCombo(ui->cmbSpl, mTraits.submittedRemarks(mKind));
    fillCombo(ui->cmbGrossingUp, deductee::submittedGrossingUpCodes());
    fillCombo(ui->cmbRGrossingUp, deductee::correctedGrossingUpCodes());
    fillCombo(ui->cmbBookEntry, deductee::bookEntryCodes());
    fillCombo(ui->cmbRBookEntry, deductee::bookEntryCodes());
    fillCombo(ui->cmbItTdsRate, deductee::itTdsRateCodes());
    fillCombo(ui->cmbrItTdsRate, deductee::itTdsRateCodes());
    if (mKind.is27Q() && mKind.from(2013)) {
        FillNatureOfRemittance();
        FillCountryOfRemittance();
    }
    for (QComboBox *combo : { ui->cmbTCS_NRI, ui->cmbRTCS_NRI, ui->cmbTCS_NRI_PE, ui->cmbRTCS_NRI_PE })
        fillCombo(combo, deductee::nonResidentCodes());
}

void DeducteeScreen::FillNatureOfRemittance()
{
    *mNatures = deductee::readNatureList(gDb);
    fillCombo(ui->cmbNatureOfRemit, mNatures->texts);
    fillCombo(ui->cmbrNatureOfRemit, mNatures->texts);
}

void DeducteeScreen::FillCountryOfRemittance()
{
    *mCountries = deductee::readCountryList(gDb);
    fillCombo(ui->cmbCountryOfRemit, mCountries->texts);
    fillCombo(ui->cmbrCountryOfRemit, mCountries->texts);
}

// --- Challan list ----------------------------------------------------------------------------------------

void DeducteeScreen::SetChallanColumns()
{
    using namespace deductee;
    QTableView *view = ui->lstChallan;
    setColumn(view, ChallanNo, 750, QStringLiteral("99999"));
    setColumn(view, TdsCode, 750, QStringLiteral("WWW"));
    setColumn(view, AmtDeposited, 1440, QStringLiteral("9999999999.99"));
    setColumn(view, DateOfDeposit, 1440, QStringLiteral("99/99/9999"));
    for (int column = ChallanText; column < ChallanColumnCount; ++column)
        setColumn(view, column, 0);
    view->horizontalHeader()->setStretchLastSection(false);
}

void DeducteeScreen::FillChallanList()
{
    mChallanModel->setRows(deductee::readChallanList(*mStore));
}

void DeducteeScreen::setCurrentChallanRow(int row)
{
    const bool wasSelecting = mSelectingByCode;
    mSelectingByCode = true;
    ui->lstChallan->setCurrentIndex(mChallanView->index(row, 0));
    mSelectingByCode = wasSelecting;
}

void DeducteeScreen::lstChallan_ColumnClick(int column)
{
    // Always ascending.
    mChallanView->sort(column, Qt::AscendingOrder);
}

void DeducteeScreen::lstDeductee_ColumnClick(int column)
{
    if (mDeducteeModel)
        mDeducteeModel->sort(column, Qt::AscendingOrder);
}

// The list's columns: the row's DDSrNo, then each position the statement's rows carry. The first six are
// shown; the others carry the values that the edit frame reads by position.
void DeducteeScreen::SetDeducteeColumns()
{
    QTableView *view = ui->lstDeductee;
    setColumn(view, 0, 750, QStringLiteral("999999"));
    setColumn(view, 1, 2000);
    setColumn(view, 2, 1000, QStringLiteral("99/99/9999"));
    setColumn(view, 3, 1000, QStringLiteral("WWWWW9999W"));
    setColumn(view, 4, 1200, QStringLiteral("99999999.99"));
    setColumn(view, 5, 1200, QStringLiteral("9999999.99"));
    for (int column = 6; column < mDeducteeModel->columnCount(); ++column)
        setColumn(view, column, 0);
    view->horizontalHeader()->setStretchLastSection(false);
}

// A new model for the statement being shown: its columns follow the form, year and quarter.
void DeducteeScreen::makeDeducteeModel()
{
    mRowColumns = deductee::deducteeRowColumns(gFormNo, mKind.year, mKind.quarter);
    const QStringList headers = deductee::deducteeHeaders(gFormNo, mKind.year);
    QList<PageColumn> columns;
    columns.append({ headers.at(0), QStringLiteral("DDSrNo") });
    for (int position = 1; position <= mRowColumns.size(); ++position) {
        QString column = mRowColumns.at(position - 1);
        if (column == deductee::natureTextColumn())
            column = QStringLiteral("NatureOfRemit");
        else if (column == deductee::countryTextColumn())
            column = QStringLiteral("CountryOfRemit");
        const bool amount = position == 4 || position == 5;
        columns.append({ headers.value(position), column,
                         amount ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter });
    }
    PageModel *old = mDeducteeModel;
    std::unique_ptr<StatementStore> oldStore = std::move(mStore);
    mStore = std::make_unique<StatementStore>(gDb, mKind);
    mDeducteeModel = new PageModel(*mStore, columns, this);
    QItemSelectionModel *oldSelection = ui->lstDeductee->selectionModel();
    ui->lstDeductee->setModel(mDeducteeModel);
    delete oldSelection;
    delete old; // the old model reads through the old store, so it goes first
    oldStore.reset();
    connect(ui->lstDeductee->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (!mSelectingByCode && current.isValid())
                    lstDeductee_ItemClick();
            });
}

// --- Deductee list ---------------------------------------------------------------------------------------

void DeducteeScreen::lstChallan_ItemClick(int row)
{
    if (row < 0 || row >= mChallanView->rowCount() || !mDeducteeModel)
        return;
    mLoadingChallan = true;
    const QString serial = mChallanView->index(row, deductee::ChallanNo).data().toString();
    try {
        mChallanSerial = serial;
        ui->fmTotal->setTitle(QStringLiteral("For Challan No. ") + serial);
        const qint64 rows = mStore->deducteeCount(serial);
        const QVector<deductee::PageRange> pages
            = mTraits.pagedList ? deductee::pageRanges(rows, deductee::pageSize()) : QVector<deductee::PageRange>();
        const bool paged = !pages.isEmpty();
        ui->Combo1->setVisible(paged);
        ui->Label16->setVisible(paged);
        ui->Combo1->clear();
        mPageStarts.clear();
        if (paged) {
            for (const deductee::PageRange &page : pages)
                ui->Combo1->addItem(QString::number(page.srlNo));
            ui->Combo1->setCurrentIndex(0); // its click does nothing while the challan loads
            deductee::writeRangeDD(gDb, pages);
            mPageStarts = mStore->deducteePageStarts(serial, deductee::pageSize());
        }
        listDeductees(DeducteeKey::first(),
                      int(mTraits.pagedList ? qMin<qint64>(rows, deductee::pageSize())
                                            : qMin<qint64>(rows, std::numeric_limits<int>::max())));
    } catch (...) {
        mLoadingChallan = false;
        ShowError();
        return;
    }
    mLoadingChallan = false;
}

void DeducteeScreen::Combo1_Click()
{
    if (mLoadingChallan || !mDeducteeModel || ui->Combo1->currentIndex() < 0)
        return;
    try {
        const int page = ui->Combo1->currentText().toInt();
        ui->fmTotal->setTitle(QStringLiteral("For Challan No. ") + mChallanSerial);
        const std::optional<deductee::PageRange> range = deductee::readRangeDD(gDb, page);
        // The pages were counted by the challan's load, which also noted where each begins.
        const qint64 index = range ? (range->first - 1) / deductee::pageSize() : -1;
        if (!range || index >= mPageStarts.size() || range->first != index * deductee::pageSize() + 1)
            listDeductees(DeducteeKey::first(), 0);
        else
            listDeductees(mPageStarts.at(int(index)), int(range->last - range->first + 1));
        ui->lstDeductee->setFocus();
    } catch (...) {
        ShowError();
    }
}

void DeducteeScreen::listDeductees(const DeducteeKey &start, int rows)
{
    mDeducteeModel->showPage(mChallanSerial, start, rows);
    mRowCount = mDeducteeModel->rowCount();
    const bool listed = mRowCount > 0;
    if (!listed)
        clearEditFrame();
    ui->cmdModify->setEnabled(listed);
    ui->cmdDelete->setEnabled(listed);

    // A nil challan's amounts are not corrected.
    const QModelIndex challan = ui->lstChallan->currentIndex();
    mNilChallan = challan.isValid()
        && mChallanView->index(challan.row(), deductee::NilChln).data().toString() == QLatin1String("Y");
    ui->Frame1->setEnabled(!mNilChallan);

    lstDeducteeMarkModes();
    if (listed) {
        setCurrentDeducteeRow(0);
        lstDeductee_ItemClick();
    }
    ShowChallanBalance();
    mPrevTaxDeposited
        = platform::vbValCurrency(ui->txtRPaid->text().isEmpty() ? ui->txtPaid->text() : ui->txtRPaid->text());
}

// Empties both columns of the edit frame and of its additional details: no text, no entry chosen (the
// non-resident flags on their blank entry), no date. A box a long stored value widened takes its own length
// again.
void DeducteeScreen::clearEditFrame()
{
    for (QWidget *frame : std::initializer_list<QWidget *> { ui->fmEdit, ui->frmAdditionalDetail }) {
        for (QComboBox *combo : frame->findChildren<QComboBox *>()) {
            combo->setCurrentIndex(-1);
            if (combo->isEditable())
                combo->clearEditText();
        }
        for (QLineEdit *edit : frame->findChildren<QLineEdit *>()) {
            if (edit->parent() && qobject_cast<QComboBox *>(edit->parent()))
                continue; // the line edit of an editable combo
            edit->clear();
            const QVariant designed = edit->property("designMaxLength");
            if (designed.isValid())
                edit->setMaxLength(designed.toInt());
        }
        for (QPlainTextEdit *text : frame->findChildren<QPlainTextEdit *>())
            text->clear();
    }
    for (QComboBox *flag : { ui->cmbTCS_NRI, ui->cmbRTCS_NRI, ui->cmbTCS_NRI_PE, ui->cmbRTCS_NRI_PE })
        flag->setCurrentIndex(0);
    ui->txtTot->clear();
}

// Colours the rows that have a correction.
void DeducteeScreen::lstDeducteeMarkModes()
{
    mDeducteeModel->setMarks(mStore->deducteeMarks(mChallanSerial));
}

// --- Display of a deductee -------------------------------------------------------------------------------

QWidget *DeducteeScreen::box(const char *name) const
{
    return name ? findChild<QWidget *>(QLatin1String(name)) : nullptr;
}

void DeducteeScreen::lstDeductee_ItemClick()
{
    const int row = ui->lstDeductee->currentIndex().row();
    if (row < 0 || !mDeducteeModel)
        return;
    const std::optional<qint64> serial = mDeducteeModel->serialAt(row);
    std::optional<CorrectionRecord> found;
    bool reported26A = false;
    try {
        found = mStore->deductee(mDeducteeModel->rowIdAt(row));
        reported26A = serial && mStore->deducteeReported26A(mChallanSerial, *serial);
    } catch (...) {
        ShowError();
        return;
    }
    const CorrectionRecord record = found.value_or(CorrectionRecord(fields::Table::Deductee));
    const bool added = record.mode == CorrectionMode::Added;

    clearEditFrame();
    if (!added)
        showSubmitted(row, record);
    ui->cmdAdd->setEnabled(true);
    ui->cmdModify->setEnabled(true);
    ui->cmdDelete->setText(QStringLiteral("&Delete"));
    // A row reported in Form 26A cannot be deleted; the record check refuses what Form 26A forbids.
    ui->cmdDelete->setEnabled(!reported26A);
    if (record.mode == CorrectionMode::Deleted) {
        ui->cmdModify->setEnabled(false);
        ui->cmdDelete->setText(QStringLiteral("&UnDelete"));
    } else if (record.hasCorrectedRow) {
        showCorrection(record);
    }
    showAdditionalDetails(added, row);
    applySectionRows(false);
    mPrevTaxDeposited
        = platform::vbValCurrency(ui->txtRPaid->text().isEmpty() ? ui->txtPaid->text() : ui->txtRPaid->text());
}

// The submitted column from the row of the list (no query on Tran for it); the flag "Is 115 BAC?" of the row
// from its record.
void DeducteeScreen::showSubmitted(int row, const CorrectionRecord &record)
{
    const auto listed = [this, row](const QString &column) {
        qsizetype position = mRowColumns.indexOf(column);
        if (column == QLatin1String("NatureOfRemit"))
            position = mRowColumns.indexOf(deductee::natureTextColumn());
        else if (column == QLatin1String("CountryOfRemit"))
            position = mRowColumns.indexOf(deductee::countryTextColumn());
        return position < 0 ? QString() : deducteeValue(row, int(position) + 1);
    };
    for (const fields::Field *field : fields::fieldsFor(fields::Table::Deductee, mKind)) {
        const QString key = QLatin1String(field->key);
        QWidget *control = box(field->submittedControl);
        if (!control || !field->submitted)
            continue;
        if (key == QLatin1String("Is115BAC")) {
            const QString flag = record.submittedText(QLatin1StringView("Is115BAC"));
            ui->cmbIs115BAC->setCurrentIndex(ui->cmbIs115BAC->findText(
                flag == QLatin1String("Y") ? QStringLiteral("Yes")
                                           : (flag == QLatin1String("N") ? QStringLiteral("No") : QString())));
            continue;
        }
        // The contacts only in the 27Q layout of the additional details, the non-resident flags only in the
        // 27EQ one (both below). The challan details of a 27EQ row show where its list row carries them.
        if (deductee::isContactColumn(key) || deductee::isNonResidentColumn(key))
            continue;
        QString text = listed(key);
        if (key == QLatin1String("GrossingUp"))
            text = text.trimmed(); // blanks count as no value
        setBoxText(control, text);
    }
    if (mKind.is27Q() && mKind.from(2016)) {
        for (const char *key : { "EmailIdDeductee", "ContactDeductee", "AddressDeductee", "TINDeductee" })
            setBoxText(box(fields::findField(fields::Table::Deductee, QLatin1StringView(key), mKind)->submittedControl),
                       listed(QLatin1String(key)));
    }
}

// The correction column, field by field in the frame's order; the section first chosen shows or empties the
// rows that follow it, which are filled after it.
void DeducteeScreen::showCorrection(const CorrectionRecord &record)
{
    for (const fields::Field *field : fields::fieldsFor(fields::Table::Deductee, mKind)) {
        const QLatin1StringView key(field->key);
        QWidget *control = box(field->correctedControl);
        if (!control || !field->corrected)
            continue;
        const QString text = record.correctedText(key);
        if (key == QLatin1String("Status") || key == QLatin1String("PaidCr")) {
            if (!mKind.is24Q())
                setBoxText(control, text);
        } else if (key == QLatin1String("NatureOfRemit")) {
            const QString nature = text.isEmpty() ? QString() : mNatures->textFor(text);
            // The list as the table holds it again, each nature once, after an addition put a blank entry first.
            if (!nature.isEmpty() && ui->cmbrNatureOfRemit->count() != mNatures->texts.size())
                fillCombo(ui->cmbrNatureOfRemit, mNatures->texts);
            setBoxText(control, nature);
        } else if (key == QLatin1String("CountryOfRemit")) {
            ui->cmbrCountryOfRemit->setCurrentIndex(deductee::countryPosition(text));
        } else if (deductee::isNonResidentColumn(QString(key))) {
            auto *combo = qobject_cast<QComboBox *>(control);
            combo->setCurrentIndex(text.isEmpty() ? 0 : (text == QLatin1String("Y") ? 1 : 2));
        } else if (key == QLatin1String("LiableToTDS")) {
            if (!deductee::isTcsChallanSection(ui->cmbTdsCode_1->currentText()))
                continue;
            setBoxText(control, text);
            if (text == QLatin1String("Y")) {
                setBoxText(ui->txtRCHLNSrNo, record.correctedText(QLatin1StringView("CHLNSrNo")));
                ui->MskdtRChallanPymtDate->setText(record.correctedText(QLatin1StringView("ChallanPymtDate")));
            }
        } else if (key != QLatin1String("CHLNSrNo") && key != QLatin1String("ChallanPymtDate")) {
            setBoxText(control, text);
        }
    }
    ui->frmAdditionalDetail->hide();
}

// The additional details a row is offered, by its reasons as now shown: submitted or corrected "C".
void DeducteeScreen::showAdditionalDetails(bool addedRow, int row)
{
    deductee::AdditionalDetails layout = deductee::additionalDetailsFor(ui->cmbSpl->currentText(), mKind);
    if (layout == deductee::AdditionalDetails::None)
        layout = deductee::additionalDetailsFor(ui->cmbRSpl->currentText(), mKind);
    setAdditionalLayout(layout);
    if (layout == deductee::AdditionalDetails::NonResident27EQ && !addedRow) {
        for (QComboBox *combo : { ui->cmbTCS_NRI, ui->cmbTCS_NRI_PE }) {
            const char *column = combo == ui->cmbTCS_NRI ? "IsNRI_TCS" : "IsPE_NRI_TCS";
            const qsizetype position = mRowColumns.indexOf(QLatin1String(column));
            const QString flag = position < 0 ? QString() : deducteeValue(row, int(position) + 1);
            combo->setCurrentIndex(flag.isEmpty() ? 0 : combo->findText(flag));
        }
    }
}

// Offers the additional details in a layout, or hides the offer. The 27EQ layout shows only the two
// non-resident rows, in the places of the e-mail and address rows.
void DeducteeScreen::setAdditionalLayout(deductee::AdditionalDetails layout)
{
    using deductee::AdditionalDetails;
    const bool offered = layout != AdditionalDetails::None;
    ui->lblAdditionalDetail->setVisible(offered);
    ui->cmdAdditionalDetails->setVisible(offered);
    if (layout == AdditionalDetails::Contacts27Q) {
        for (QWidget *w : std::initializer_list<QWidget *> { ui->Label14, ui->Label15, ui->cmbTCS_NRI,
                                                             ui->cmbTCS_NRI_PE, ui->cmbRTCS_NRI, ui->cmbRTCS_NRI_PE })
            w->hide();
    } else if (layout == AdditionalDetails::NonResident27EQ) {
        for (QWidget *w : std::initializer_list<QWidget *> {
                 ui->Label6, ui->Label7, ui->Label10, ui->Label13, ui->txtEmailId, ui->txtContact, ui->txtAddress,
                 ui->txtTIN, ui->txtREmailId, ui->txtRContact, ui->txtRAddress, ui->txtRTIN })
            w->hide();
        ui->layoutAdditional->addWidget(ui->Label14, 1, 0);
        ui->layoutAdditional->addWidget(ui->cmbTCS_NRI, 1, 1);
        ui->layoutAdditional->addWidget(ui->cmbRTCS_NRI, 1, 2);
        ui->layoutAdditional->addWidget(ui->Label15, 3, 0);
        ui->layoutAdditional->addWidget(ui->cmbTCS_NRI_PE, 3, 1);
        ui->layoutAdditional->addWidget(ui->cmbRTCS_NRI_PE, 3, 2);
        for (QWidget *w : std::initializer_list<QWidget *> { ui->Label14, ui->Label15, ui->cmbTCS_NRI,
                                                             ui->cmbTCS_NRI_PE, ui->cmbRTCS_NRI, ui->cmbRTCS_NRI_PE })
            w->show();
    }
}

// --- Rows that follow the codes shown --------------------------------------------------------------------

void DeducteeScreen::cmbTdsCode_Click()
{
    applySectionRows(true);
}

// Shows each column's 94N, 4NF and 6CO-6CR rows by that column's section code; with `emptyHidden` (a section
// chosen) the boxes of a row that goes are emptied. A row the statement does not have stays hidden.
void DeducteeScreen::applySectionRows(bool emptyHidden)
{
    const deductee::SectionRows rows
        = deductee::sectionRows(ui->cmbTdsCode_0->currentText(), ui->cmbTdsCode_1->currentText());
    const auto has = [this](const char *key) {
        return fields::findField(fields::Table::Deductee, QLatin1StringView(key), mKind) != nullptr;
    };
    const bool has94N = has("Excess1cr"), has4NF = has("Less1Crore"), hasTcs = has("LiableToTDS");
    const auto show = [](std::initializer_list<QWidget *> widgets, bool visible) {
        for (QWidget *w : widgets)
            w->setVisible(visible);
    };

    const bool corrected94N = has94N && rows.corrected94N;
    ui->txtRExcess1cr->setEnabled(corrected94N);
    ui->txtRExcess1cr->setVisible(corrected94N);
    const bool submitted94N = has94N && rows.submitted94N;
    ui->txtExcess1cr->setEnabled(false);
    ui->txtExcess1cr->setVisible(submitted94N);
    ui->lblExcess1cr->setVisible(has94N && rows.label94N);

    const bool corrected4NF = has4NF && rows.corrected4NF;
    show({ ui->lblLess1CroreR, ui->lblMore1CroreR, ui->txtLess1CroreR, ui->txtMore1CroreR }, corrected4NF);
    const bool submitted4NF = has4NF && rows.submitted4NF;
    show({ ui->lblLess1Crore, ui->lblMore1Crore, ui->txtLess1Crore, ui->txtMore1Crore }, submitted4NF);
    ui->lblExcess1cr4NF->setVisible(has4NF && rows.label4NF);

    const bool correctedTcs = hasTcs && rows.correctedTcs;
    for (QWidget *w :
         std::initializer_list<QWidget *> { ui->txtRLiableToTDS, ui->txtRCHLNSrNo, ui->MskdtRChallanPymtDate,
                                            ui->lblRLiabletotds, ui->lblRChallanSrNo, ui->lblRchallanPayDate }) {
        w->setEnabled(correctedTcs);
        w->setVisible(correctedTcs);
    }
    openLiableChallan();
    const bool submittedTcs = hasTcs && rows.submittedTcs;
    for (QWidget *w :
         std::initializer_list<QWidget *> { ui->txtLiableToTDS, ui->txtCHLNSrNo, ui->MskdtChallanPymtDate,
                                            ui->lblLiabletotds, ui->lblChallanSrNo, ui->lblchallanPayDate }) {
        w->setEnabled(false);
        w->setVisible(submittedTcs);
    }
    ui->lblvalid70->setVisible(hasTcs && rows.labelTcs);

    if (!emptyHidden)
        return;
    if (!rows.corrected94N)
        ui->txtRExcess1cr->clear();
    if (!rows.submitted94N)
        ui->txtExcess1cr->clear();
    if (!rows.corrected4NF) {
        ui->txtLess1CroreR->clear();
        ui->txtMore1CroreR->clear();
    }
    if (!rows.submitted4NF) {
        ui->txtLess1Crore->clear();
        ui->txtMore1Crore->clear();
    }
    if (!rows.correctedTcs) {
        ui->txtRLiableToTDS->clear();
        ui->txtRCHLNSrNo->clear();
        ui->MskdtRChallanPymtDate->setText(QStringLiteral("00/00/0000"));
    }
}

// The challan serial and payment date of a collection are kept only for a collectee liable to TDS: their
// boxes are open only while the corrected flag reads "Y", so nothing is typed that the save would not keep.
void DeducteeScreen::openLiableChallan()
{
    const bool open = !ui->txtRLiableToTDS->testAttribute(Qt::WA_ForceDisabled)
        && ui->txtRLiableToTDS->text() == QLatin1String("Y");
    ui->txtRCHLNSrNo->setEnabled(open);
    ui->MskdtRChallanPymtDate->setEnabled(open);
}

// A flag that stops reading "Y" takes the serial and date typed for it away with it.
void DeducteeScreen::txtRLiableToTDS_Change()
{
    openLiableChallan();
    if (ui->txtRLiableToTDS->text() == QLatin1String("Y"))
        return;
    ui->txtRCHLNSrNo->clear();
    ui->MskdtRChallanPymtDate->clear();
}

void DeducteeScreen::cmbRSpl_Change()
{
    if (const std::optional<QString> caption = deductee::reasonCaption(ui->cmbRSpl->currentText(), mKind))
        ui->lblReason->setText(*caption);
    setAdditionalLayout(deductee::additionalDetailsFor(ui->cmbRSpl->currentText(), mKind));
}

// The code of the chosen nature or country, kept for the save; a text no row has leaves the code as it was.
void DeducteeScreen::cmbrNatureOfRemit_Change()
{
    if (const std::optional<QString> code = mNatures->codeFor(ui->cmbrNatureOfRemit->currentText()))
        mNatureTag = *code;
    ui->cmbrNatureOfRemit->setToolTip(ui->cmbrNatureOfRemit->currentText());
}

void DeducteeScreen::cmbrCountryOfRemit_Change()
{
    if (const std::optional<QString> code = mCountries->codeFor(ui->cmbrCountryOfRemit->currentText()))
        mCountryTag = *code;
    ui->cmbrCountryOfRemit->setToolTip(ui->cmbrCountryOfRemit->currentText());
}

// The additional details open over the edit frame, covering it whole until OK closes them.
void DeducteeScreen::cmdAdditionalDetails_Click()
{
    QWidget *details = ui->frmAdditionalDetail;
    details->setGeometry(QRect(ui->fmEdit->mapTo(details->parentWidget(), QPoint(0, 0)), ui->fmEdit->size()));
    details->show();
    details->raise();
}

void DeducteeScreen::cmdAdditionalOK_Click()
{
    ui->frmAdditionalDetail->hide();
}

// --- Entry rules of the correction boxes -----------------------------------------------------------------

void DeducteeScreen::installEntryRules()
{
    using platform::ui::installKeyRule;
    const platform::ui::KeyRule digits = numericKeyRule(true);
    // Amounts: digits and one point, at most 12 digits before it; checked again when the box is left.
    for (QLineEdit *amount : { ui->txtRTds, ui->txtRSurcharge, ui->txtREduCess, ui->txtRPaid, ui->txtRContact }) {
        installKeyRule(amount, [amount, digits](int code) {
            code = digits(code);
            if (code == '.' && deductee::refusesDecimalPoint(amount->text()))
                return 0;
            return code;
        });
    }
    for (QLineEdit *amount : { ui->txtRTds, ui->txtRSurcharge, ui->txtREduCess, ui->txtRPaid }) {
        const char *tooManyDecimals = amount == ui->txtRPaid ? mTraits.paidDecimalsMessage : deductee::kTooManyDecimals;
        platform::ui::onFocusOut(amount, [amount, tooManyDecimals] {
            const QString message = deductee::amountCheckMessage(amount->text(), QString::fromLatin1(tooManyDecimals));
            if (message.isEmpty())
                return;
            platform::ui::msgBox(message, platform::ui::OkOnly, platform::ui::NoIcon, QString(), amount->window());
            platform::ui::setFocusLater(amount);
        });
    }
    installKeyRule(ui->txtRGross, [this, digits](int code) {
        code = digits(code);
        return deductee::amountLengthLocked(ui->txtRGross->text()) ? 0 : code;
    });
    installKeyRule(ui->txtRRate, digits);
    // The name takes no line breaks: Enter is swallowed, and a pasted break becomes a blank.
    ui->txtRCoName->installEventFilter(this);
    connect(ui->txtRCoName, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = ui->txtRCoName->toPlainText();
        if (!text.contains(u'\n'))
            return;
        QString flat = text;
        flat.replace(u'\n', u' ');
        const QSignalBlocker block(ui->txtRCoName->document());
        ui->txtRCoName->setPlainText(flat);
        ui->txtRCoName->moveCursor(QTextCursor::End);
    });
    for (QLineEdit *tax : { ui->txtRTds, ui->txtRSurcharge, ui->txtREduCess })
        connect(tax, &QLineEdit::textChanged, this, &DeducteeScreen::correctedTaxChanged);
    platform::ui::onFocusOut(ui->txtRPan, [this] { txtRPan_LostFocus(); });
    // The liable flag is the department's "Y" or "N": a small letter is taken as its capital, any other key
    // (the "5" of an amount typed into the wrong box) is refused.
    installKeyRule(ui->txtRLiableToTDS, [](int code) {
        if (code < 27)
            return code;
        const char16_t letter = QChar(char16_t(code)).toUpper().unicode();
        return letter == u'Y' || letter == u'N' ? int(letter) : 0;
    });
    connect(ui->txtRLiableToTDS, &QLineEdit::textChanged, this, &DeducteeScreen::txtRLiableToTDS_Change);
    // The serial of the challan the collection was paid under is a number: digits only.
    installKeyRule(ui->txtRCHLNSrNo, numericKeyRule(false));

    // Tab order towards Save after the last field of a row.
    platform::ui::onFocusOut(ui->cmbrCountryOfRemit, [this] { platform::ui::setFocusLater(ui->cmdAdd); });
    platform::ui::onFocusOut(ui->cmbRGrossingUp, [this] {
        if (!mKind.from(2013))
            platform::ui::setFocusLater(ui->cmdAdd);
    });
    platform::ui::onFocusOut(ui->cmbRSpl, [this] {
        if (ui->cmbRGrossingUp->isVisible())
            platform::ui::setFocusLater(ui->cmbRGrossingUp);
        else if (!mKind.from(2013))
            platform::ui::setFocusLater(ui->cmdAdd);
    });
}

bool DeducteeScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->txtRCoName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void DeducteeScreen::correctedTaxChanged()
{
    const deductee::TaxBoxes boxes { ui->txtRTds->text(),
                                     ui->txtRSurcharge->text(),
                                     ui->txtREduCess->text(),
                                     ui->txtTax->text(),
                                     ui->txtSur->text(),
                                     ui->txtEdu->text(),
                                     deductee::correctedTaxDecimals(mKind) };
    ui->txtTot->setText(displayText(QVariant::fromValue(deductee::calcTotalTax(boxes))));
}

// A PAN given for a row submitted without a valid one under reason "C" opens the fields that go with it.
void DeducteeScreen::txtRPan_LostFocus()
{
    if (!deductee::panOpensCorrections(ui->txtRPan->text(), ui->txtPan->text(), ui->cmbSpl->currentText()))
        return;
    for (QWidget *w : std::initializer_list<QWidget *> { ui->txtRPanRef, ui->cmbRCode, ui->txtRCoName })
        w->setEnabled(true);
    ui->mskRPayDate->setReadOnly(false);
    ui->Frame1->setEnabled(true);
    ui->txtRGross->setEnabled(true);
    ui->cmbRBookEntry->setEnabled(!mKind.from(2013));
    for (QWidget *w :
         std::initializer_list<QWidget *> { ui->txtRTds, ui->txtRSurcharge, ui->txtREduCess, ui->txtRPaid })
        w->setEnabled(true);
    ui->mskRDEDDate->setReadOnly(false);
    ui->txtRRate->setEnabled(true);
}

// --- Challan balance panel -------------------------------------------------------------------------------

void DeducteeScreen::ShowChallanBalance()
{
    if (!ui->lstChallan->currentIndex().isValid() || !mStore)
        return;
    try {
        const deductee::ShownFacts panel = deductee::readBalancePanel(*mStore, mChallanSerial);
        ui->txtTotAmt->setText(panel.deposited);
        ui->txtTotDed->setText(panel.usedByDeductees);
        ui->txtAllocateAmt->setText(panel.allocatable);
        ui->txtBal->setText(panel.balance);
        if (const std::optional<StatementStore::TinAmounts> tin = mStore->challanTinAmounts(mChallanSerial)) {
            ui->txtNsdlBal->setText(displayText(QVariant::fromValue(tin->pendingBalance)));
            ui->txtDedAnnexAmt->setText(displayText(QVariant::fromValue(tin->deducteeAnnexAmount)));
        }
    } catch (...) {
        ShowError();
    }
}

void DeducteeScreen::lstDeducteeRefresh()
{
    if (!mStore || mChallanSerial.isEmpty())
        return;
    try {
        const qint64 rows = mStore->deducteeCount(mChallanSerial);
        if (rows == 0)
            return; // no row to show
        setEditing(false);
        if (rows == 1)
            lstChallan_ItemClick(ui->lstChallan->currentIndex().row()); // listed with its first row shown
        else
            refreshChallan(mStore->deducteeRowId(mChallanSerial, mNewDDSrNo));
    } catch (...) {
        ShowError();
    }
}

void DeducteeScreen::setCurrentDeducteeRow(int row)
{
    const bool wasSelecting = mSelectingByCode;
    mSelectingByCode = true;
    ui->lstDeductee->setCurrentIndex(mDeducteeModel->index(row, 0));
    mSelectingByCode = wasSelecting;
}

QString DeducteeScreen::deducteeValue(int row, int position) const
{
    if (!mDeducteeModel || row < 0 || row >= mDeducteeModel->rowCount() || position < 0
        || position > mRowColumns.size())
        return QString();
    const QString text = mDeducteeModel->text(row, position);
    if (position == 0)
        return text;
    const QString &column = mRowColumns.at(position - 1);
    if (column == QLatin1String("SplSection") && text == QLatin1String("L"))
        return QString(); // "L" is stored for no reason
    if (column == deductee::natureTextColumn())
        return mNatures->textFor(text);
    if (column == deductee::countryTextColumn())
        return mCountries->textFor(text);
    return text;
}

QString DeducteeScreen::deducteeDocNo(int row) const
{
    return deducteeValue(row, deductee::kDocNoPosition);
}

// --- Edit cycle ------------------------------------------------------------------------------------------

void DeducteeScreen::cmdAdd_Click()
{
    if (ui->cmdModify->text() == QLatin1String("&Modify"))
        addDeductee();
    else
        saveDeductee();
}

void DeducteeScreen::cmdModify_Click()
{
    if (ui->cmdModify->text() == QLatin1String("&Modify"))
        modifyDeductee();
    else
        cancelEdit();
}

// Browsing, or adding and modifying: the captions, the edit frame and the lists.
void DeducteeScreen::setEditing(bool editing)
{
    ui->cmdAdd->setText(editing ? QStringLiteral("&Save") : QStringLiteral("&Add"));
    ui->cmdModify->setText(editing ? QStringLiteral("&Cancel") : QStringLiteral("&Modify"));
    ui->fmEdit->setEnabled(editing);
    ui->cmdDelete->setEnabled(!editing);
    ui->lstChallan->setEnabled(!editing);
    ui->lstDeductee->setEnabled(!editing);
    if (editing)
        ui->cmdModify->setEnabled(true);
}

// Every control of the edit frame in the state the statement gives it: the correction column open (but for
// the codes Form 24Q has none of, the book entry from 2013-14 and the amounts of a nil challan), the submitted
// column closed, the rows of the section codes by their codes.
void DeducteeScreen::openCorrectionColumn()
{
    for (const fields::Field *field : fields::fieldsFor(fields::Table::Deductee, mKind)) {
        if (QWidget *corrected = box(field->correctedControl))
            corrected->setEnabled(true);
        if (QWidget *submitted = box(field->submittedControl); submitted && submitted != ui->cmbIs115BAC)
            submitted->setEnabled(false);
    }
    ui->cmbIs115BAC->setEnabled(true);
    ui->cmbRCode->setEnabled(!mKind.is24Q());
    ui->cmbRBookEntry->setEnabled(deductee::correctedBookEntryOpen(mKind, QString(), QString()));
    ui->Frame1->setEnabled(!mNilChallan);
    ui->mskRPayDate->setReadOnly(false);
    ui->mskRDEDDate->setReadOnly(false);
    ui->cmdAdditionalDetails->setEnabled(true);
    applySectionRows(false);
}

// Empties the frame for a new deductee: every box of both columns and of the additional details, the TIN
// figures of the panel; every control in the state the statement gives it.
void DeducteeScreen::ClearDeducteeFields()
{
    clearEditFrame();
    ui->txtNsdlBal->clear();
    ui->txtDedAnnexAmt->clear();
    ui->frmAdditionalDetail->hide();
    openCorrectionColumn();
}

void DeducteeScreen::addDeductee()
{
    if (!mStore || mChallanSerial.isEmpty())
        return; // no challan to add to
    qint64 serial = 1;
    try {
        serial = deductee::DeducteeEdit(*mStore).nextSerial(mChallanSerial, gConsolidatedFile);
    } catch (...) {
        ShowError();
        return;
    }
    setEditing(true);
    mAddMode = -1;
    mNewDDSrNo = serial;
    ClearDeducteeFields();
    // The natures to choose from, after a blank entry.
    {
        const QSignalBlocker block(ui->cmbrNatureOfRemit);
        ui->cmbrNatureOfRemit->clear();
        if (!mNatures->texts.isEmpty()) {
            ui->cmbrNatureOfRemit->addItem(QString());
            ui->cmbrNatureOfRemit->addItems(mNatures->texts);
        }
        ui->cmbrNatureOfRemit->setCurrentIndex(-1);
    }
    mPrevTaxDeposited = Currency();
    ui->txtRPan->setFocus();
}

void DeducteeScreen::modifyDeductee()
{
    if (ui->lstDeductee->currentIndex().row() < 0)
        return; // nothing listed to modify
    mAddMode = 0;
    // Each Modify starts from the statement's own state of the controls, whatever an earlier one left.
    openCorrectionColumn();
    const QString pan = ui->txtPan->text();
    const bool placeholder = deductee::isPlaceholderPan(pan);
    const bool penalRate = deductee::reasonKey(ui->cmbSpl->currentText()) == QLatin1String("C");
    if (penalRate) {
        // A row taxed at the penal rate: without a PAN every amount may be corrected, with one the reason stays.
        ui->cmbRBookEntry->setEnabled(deductee::correctedBookEntryOpen(mKind, pan, ui->cmbSpl->currentText()));
        ui->Frame1->setEnabled(true);
        ui->cmbRSpl->setEnabled(placeholder);
        ui->txtRPurchase->setEnabled(!placeholder);
    }
    setEditing(true);
    if (pan.isEmpty() || placeholder) {
        ui->txtRPan->setEnabled(true);
        ui->txtRPan->setFocus();
    } else {
        ui->txtRPan->setEnabled(false); // a valid submitted PAN is not corrected here
        if (!penalRate)
            (mKind.is24Q() ? static_cast<QWidget *>(ui->txtRCoName) : ui->cmbRCode)->setFocus();
    }
}

void DeducteeScreen::saveDeductee()
{
    const int row = ui->lstDeductee->currentIndex().row();
    const bool adding = mAddMode == -1;
    if (!adding && row < 0)
        return;
    const QModelIndex challan = ui->lstChallan->currentIndex();
    deductee::DeducteeCheckInput input;
    input.kind = mKind;
    input.adding = adding;
    input.prevTaxDeposited = mPrevTaxDeposited;
    input.period = mChallanSerial;
    input.challanSection = mChallanView->index(challan.row(), deductee::TdsCode).data().toString();
    input.ddSrNo = adding ? QString() : deducteeValue(row, 0);
    input.docNo = adding ? QString() : deducteeDocNo(row);
    if (!deductee::ValidateDeductee(this, input, gDb))
        return;
    if (!SaveDeductee())
        return;
    std::optional<qint64> saved;
    try {
        saved = adding ? mStore->deducteeRowId(mChallanSerial, mNewDDSrNo)
                       : std::optional<qint64>(mDeducteeModel->rowIdAt(row));
    } catch (...) {
    }
    setEditing(false);
    platform::ui::msgBox(QStringLiteral("Record Updated Successfully"), platform::ui::OkOnly, platform::ui::Information,
                         QString(), this);
    refreshChallan(saved);
}

// Writes the row of the frame through the deductee edit service: an added deductee, or the correction of the
// displayed row; with the row's "Is 115 BAC?" flag when the statement shows it and a choice is made. A failure
// is reported and leaves the statement and the frame as they were.
bool DeducteeScreen::SaveDeductee()
{
    const bool adding = mAddMode == -1;
    const int row = ui->lstDeductee->currentIndex().row();
    deductee::SavedBoxes boxes;
    for (const fields::Field *field : fields::fieldsFor(fields::Table::Deductee, mKind)) {
        if (const QWidget *control = box(field->correctedControl))
            boxes.texts.insert(QLatin1String(field->correctedControl), platform::ui::shownText(control));
    }
    for (QWidget *control : std::initializer_list<QWidget *> { ui->txtTot, ui->txtRTds, ui->txtRSurcharge,
                                                               ui->txtREduCess, ui->cmbTdsCode_1 })
        boxes.texts.insert(control->objectName(), platform::ui::shownText(control));
    boxes.bookEntryEnabled = !ui->cmbRBookEntry->testAttribute(Qt::WA_ForceDisabled);
    boxes.grossingUpShown = ui->cmbRGrossingUp->isVisibleTo(this);
    boxes.natureCode = mNatureTag;
    boxes.countryCode = mCountryTag;
    CorrectionRecord correction(fields::Table::Deductee);
    deductee::setSavedColumns(correction, boxes, mKind, adding);
    QString is115BAC;
    if (ui->cmbIs115BAC->isVisibleTo(this) && ui->cmbIs115BAC->currentIndex() >= 0)
        is115BAC = ui->cmbIs115BAC->currentText() == QLatin1String("Yes") ? QStringLiteral("Y") : QStringLiteral("N");
    try {
        deductee::DeducteeEdit edit(*mStore);
        if (adding)
            edit.add(mChallanSerial, mNewDDSrNo, correction, is115BAC);
        else
            edit.modify(mDeducteeModel->rowIdAt(row), correction, is115BAC);
    } catch (const EditRefused &refused) {
        platform::ui::msgBox(refused.text(), platform::ui::OkOnly, platform::ui::Critical, QString(), this);
        return false;
    } catch (...) {
        ShowError();
        return false;
    }
    return true;
}

// Cancel drops what was typed and shows the selected row again.
void DeducteeScreen::cancelEdit()
{
    mAddMode = 0;
    setEditing(false);
    ui->frmAdditionalDetail->hide();
    if (ui->lstDeductee->currentIndex().row() >= 0) {
        lstDeductee_ItemClick();
    } else {
        clearEditFrame();
        ShowChallanBalance();
    }
}

// Lists the challan again after a change, with the row worked on (`rowId`) selected and in view, on its page;
// when that row has gone (an added row deleted), the row that took its place.
void DeducteeScreen::refreshChallan(std::optional<qint64> rowId)
{
    const qint64 position = qint64(std::max(0, ui->Combo1->currentIndex())) * deductee::pageSize()
        + std::max(0, ui->lstDeductee->currentIndex().row());
    lstChallan_ItemClick(ui->lstChallan->currentIndex().row());
    try {
        // Found on the page listed first by its key, else counted to its own page.
        int row = rowId ? mDeducteeModel->rowOfRowId(*rowId) : -1;
        if (row < 0) {
            const std::optional<DeducteeKey> key = rowId ? mStore->deducteeKey(mChallanSerial, *rowId) : std::nullopt;
            const qint64 at = std::min(key ? mStore->deducteePosition(mChallanSerial, *key) : position,
                                       mStore->deducteeCount(mChallanSerial) - 1);
            if (at < 0)
                return;
            const int page = int(at / deductee::pageSize());
            if (page < ui->Combo1->count())
                ui->Combo1->setCurrentIndex(page); // lists that page
            row = int(at % deductee::pageSize());
        }
        if (row != ui->lstDeductee->currentIndex().row()) {
            setCurrentDeducteeRow(row);
            lstDeductee_ItemClick();
        }
        ui->lstDeductee->scrollTo(mDeducteeModel->index(row, 0), QAbstractItemView::PositionAtCenter);
    } catch (...) {
        ShowError();
    }
}

void DeducteeScreen::cmdDelete_Click()
{
    const int row = ui->lstDeductee->currentIndex().row();
    if (row < 0 || !mStore)
        return;
    if (ui->cmdDelete->text() == QLatin1String("&Delete"))
        deleteDeductee(row);
    else
        undeleteDeductee(row);
}

// The values a deleted remittance keeps: the codes of the corrected country and nature (none while their lists
// show none) and the contacts.
CorrectionRecord DeducteeScreen::keptOnDelete() const
{
    CorrectionRecord kept(fields::Table::Deductee);
    kept.setCorrected(QLatin1StringView("CountryOfRemit"),
                      ui->cmbrCountryOfRemit->currentText().isEmpty() ? QString() : mCountryTag);
    kept.setCorrected(QLatin1StringView("NatureOfRemit"),
                      ui->cmbrNatureOfRemit->currentText().isEmpty() ? QString() : mNatureTag);
    kept.setCorrected(QLatin1StringView("EmailIdDeductee"), ui->txtREmailId->text());
    kept.setCorrected(QLatin1StringView("ContactDeductee"), ui->txtRContact->text());
    kept.setCorrected(QLatin1StringView("AddressDeductee"), ui->txtRAddress->text());
    kept.setCorrected(QLatin1StringView("TINDeductee"), ui->txtRTIN->text());
    return kept;
}

// A deductee added on this screen goes with its place in the challan, the later ones closing up; a submitted
// one cannot leave the statement and is marked deleted, its amounts and rate 0.
void DeducteeScreen::deleteDeductee(int row)
{
    using namespace platform::ui;
    if (mKind.is27Q() && mKind.from(2013)) {
        // The country and nature a deleted remittance keeps can be given here first.
        ui->fmEdit->setEnabled(true);
        ui->cmbrCountryOfRemit->setEnabled(true);
    }
    deductee::DeducteeEdit edit(*mStore);
    const CorrectionRecord kept = keptOnDelete();
    qint64 rowId = 0;
    try {
        rowId = mDeducteeModel->rowIdAt(row);
        if (const std::optional<QString> refusal = edit.removeRefusal(rowId, kept)) {
            msgBox(*refusal, OkOnly, Critical, QString(), this);
            return;
        }
    } catch (...) {
        ShowError();
        return;
    }
    ui->fmEdit->setEnabled(false);
    if (msgBox(QStringLiteral("Do you want to Delete This record"), YesNo, Question, QString(), this) != Yes)
        return;
    deductee::DeducteeEdit::Removed removed = deductee::DeducteeEdit::Removed::MarkedDeleted;
    try {
        removed = edit.remove(rowId, kept);
    } catch (const EditRefused &refused) {
        msgBox(refused.text(), OkOnly, Critical, QString(), this);
        return;
    } catch (...) {
        ShowError();
        return;
    }
    if (removed == deductee::DeducteeEdit::Removed::MarkedDeleted)
        msgBox(QLatin1String(mTraits.deleteNotice), OkOnly, Information, QString(), this);
    refreshChallan(rowId);
}

// A row marked deleted gets its submitted values back, when the challan can bear its deposit again.
void DeducteeScreen::undeleteDeductee(int row)
{
    using namespace platform::ui;
    deductee::DeducteeEdit edit(*mStore);
    qint64 rowId = 0;
    try {
        rowId = mDeducteeModel->rowIdAt(row);
        if (const std::optional<QString> refusal = edit.undeleteRefusal(rowId)) {
            msgBox(*refusal, OkOnly, Critical, QString(), this);
            return;
        }
        if (msgBox(QStringLiteral("Do you want to UnDelete This record"), YesNo, Question, QString(), this) != Yes)
            return;
        edit.undelete(rowId);
    } catch (const EditRefused &refused) {
        msgBox(refused.text(), OkOnly, Critical, QString(), this);
        return;
    } catch (...) {
        ShowError();
        return;
    }
    refreshChallan(rowId);
}

// --- Commands --------------------------------------------------------------------------------------------

// Exit leaves the screen in any mode: what is being added or modified is dropped (Esc alone spares it).
void DeducteeScreen::cmdExit_Click()
{
    QDialog::reject();
}

void DeducteeScreen::reject()
{
    if (ui->cmdModify->text() == QLatin1String("&Cancel"))
        return; // adding or modifying
    QDialog::reject();
}

void DeducteeScreen::cmdHelp_Click()
{
    platform::shell::openPath(platform::ProgramFolder::path() + QStringLiteral("/help/")
                              + QLatin1String(mTraits.helpPage));
}

void DeducteeScreen::cmdValid69Help_Click()
{
    ui->frameValid69Help->setGeometry(ui->frameValid69Help->x(), 480 / 15, 6375 / 15, 7695 / 15);
    ui->frameValid69Help->show();
    ui->frameValid69Help->raise();
}

void DeducteeScreen::cmdValid69OK_Click()
{
    ui->frameValid69Help->hide();
}

void DeducteeScreen::cmdReadExcel_Click()
{
    ui->fmSelectExcel->show();
    ui->txtExcelSheet->clear();
    for (QWidget *button : { ui->cmdAdd, ui->cmdModify, ui->cmdDelete })
        button->setEnabled(false);
}

void DeducteeScreen::cmdBrowse_Click()
{
    const QString path = platform::ui::getOpenFileName(this, QStringLiteral("Select Excel sheet"), QString(),
                                                       QStringLiteral("Excel workbooks (*.xls *.xlsx)"));
    if (!path.isEmpty())
        ui->txtExcelSheet->setText(QDir::toNativeSeparators(path));
}

std::optional<imports::ImportResult>
DeducteeScreen::importChosenWorkbook(const std::function<imports::ImportWork(const QString &)> &work)
{
    const QString path = ui->txtExcelSheet->text();
    if (path.isEmpty()) {
        platform::ui::msgBox(QStringLiteral("Please Select a Excel Sheet"), platform::ui::OkOnly, platform::ui::NoIcon,
                             QString(), this);
        ui->txtExcelSheet->setFocus();
        return std::nullopt;
    }
    const imports::ImportTarget target { gDb.path(), platform::ProgramFolder::databasePassword(), mKind };
    return imports::runImportShowingProgress(this, QStringLiteral("Import From Excel"), target, work(path));
}

void DeducteeScreen::ImportModificationSheets()
{
    const std::optional<imports::ImportResult> result
        = importChosenWorkbook([this](const QString &path) { return deductee::twoSheetImport(path, mChallanSerial); });
    if (!result || result->outcome == imports::ImportResult::Outcome::Stopped)
        return;
    if (!result->imported()) {
        platform::ui::msgBox(result->failureText(), platform::ui::OkOnly, platform::ui::Exclamation, QString(), this);
        if (result->outcome == imports::ImportResult::Outcome::Refused && result->refusedRows.isEmpty()) {
            ui->txtExcelSheet->clear();
            ui->txtExcelSheet->setFocus();
        }
        return;
    }
    platform::ui::msgBox(deductee::kProcessCompleted, platform::ui::OkOnly, platform::ui::Information, QString(), this);
    QDialog::done(QDialog::Rejected);
}

// The workbook is imported as a whole or not at all, off this thread with its progress shown; then the
// challan shown is listed again, so that its imported rows show.
void DeducteeScreen::cmdOK_Click()
{
    if (deductee::workbookLayout(mKind.formNo).empty())
        return;
    const std::optional<imports::ImportResult> imported = importChosenWorkbook(&deductee::workbookImport);
    if (!imported)
        return;
    const imports::ImportResult &result = *imported;
    if (!result.imported()) {
        if (result.outcome != imports::ImportResult::Outcome::Stopped)
            platform::ui::msgBox(result.failureText(), platform::ui::OkOnly, platform::ui::Critical, QString(), this);
        return;
    }
    platform::ui::msgBox(deductee::importedMessage(result), platform::ui::OkOnly, platform::ui::Information, QString(),
                         this);
    if (ui->lstChallan->currentIndex().isValid())
        refreshChallan(std::nullopt);
    // The frame stays open, and the edit buttons closed, until Cancel.
    for (QWidget *button : { ui->cmdAdd, ui->cmdModify, ui->cmdDelete })
        button->setEnabled(false);
}

void DeducteeScreen::cmdCancel_Click()
{
    ui->fmSelectExcel->hide();
    ui->txtExcelSheet->clear();
    for (QWidget *button : { ui->cmdAdd, ui->cmdModify, ui->cmdDelete })
        button->setEnabled(true);
}

void DeducteeScreen::cmdExport_Click()
{
    if (mChallanSerial.isEmpty())
        return;
    const QString suggested
        = QDir(QDir::homePath()).filePath(QStringLiteral("Deductees of challan %1.xlsx").arg(mChallanSerial));
    QString path = platform::ui::getSaveFileName(this, QStringLiteral("Export for Modify"), suggested,
                                                 QStringLiteral("Excel workbooks (*.xlsx)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    QString error;
    if (deductee::exportChallanRows(gDb, mChallanSerial, path, &error) < 0) {
        platform::ui::msgBox(error, platform::ui::OkOnly, platform::ui::Critical, QString(), this);
        return;
    }
    platform::shell::openPath(path);
}

} // namespace amendara
