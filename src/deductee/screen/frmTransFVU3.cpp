#include "frmTransFVU3.h"

#include "challanlist.h"
#include "deducteecodes.h"
#include "deducteepages.h"
#include "deducteerow.h"
#include "main/correction.h"
#include "main/pagemodel.h"
#include "main/routines.h"
#include "main/settings.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/listmodel.h"
#include "ui_frmTransFVU3.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QShowEvent>
#include <QSortFilterProxyModel>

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

} // namespace

frmTransFVU3::frmTransFVU3(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::frmTransFVU3>())
    , mNatures(std::make_unique<deductee::ReferenceList>())
    , mCountries(std::make_unique<deductee::ReferenceList>())
{
    ui->setupUi(this);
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
            &frmTransFVU3::lstChallan_ColumnClick);
    connect(ui->lstDeductee->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &frmTransFVU3::lstDeductee_ColumnClick);
    // A choice in the page selector, by the user or by the screen, runs its click.
    connect(ui->Combo1, &QComboBox::currentIndexChanged, this, &frmTransFVU3::Combo1_Click);
    connect(ui->Combo1, &QComboBox::activated, this, &frmTransFVU3::Combo1_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmTransFVU3::cmdExit_Click);
    connect(ui->cmdHelp, &QPushButton::clicked, this, &frmTransFVU3::cmdHelp_Click);
    connect(ui->cmdValid69Help, &QPushButton::clicked, this, &frmTransFVU3::cmdValid69Help_Click);
    connect(ui->cmdValid69OK, &QPushButton::clicked, this, &frmTransFVU3::cmdValid69OK_Click);
    connect(ui->cmdReadExcel, &QPushButton::clicked, this, &frmTransFVU3::cmdReadExcel_Click);
    ui->cmdExit->setAutoDefault(false);
    applyDesignState();
}

frmTransFVU3::~frmTransFVU3() = default;

// --- Load ------------------------------------------------------------------------------------------------

void frmTransFVU3::showEvent(QShowEvent *event)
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
void frmTransFVU3::applyDesignState()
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
                                                              ui->fmSelectExcel,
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
    for (QWidget *box : { ui->cmbCode, ui->cmbRCode, ui->cmbBookEntry, ui->cmbRBookEntry })
        box->setEnabled(true);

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
    ui->fmEdit->setEnabled(false);
    ui->cmdAdd->setText(QStringLiteral("&Add"));
    ui->cmdModify->setText(QStringLiteral("&Modify"));
    ui->cmdDelete->setText(QStringLiteral("&Delete"));
    for (QWidget *button : { ui->cmdAdd, ui->cmdModify, ui->cmdDelete })
        button->setEnabled(true);
}

void frmTransFVU3::Form_Load()
{
    applyDesignState();
    CenterForm(this);
    if (!gDb.isOpen())
        return; // no statement: nothing to list
    mKind = StatementKind::fromSettings();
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

    SetChallanColumns();
    FillChallanList();
    SetDeducteeColumns();
    if (mChallanView->rowCount() > 0) {
        setCurrentChallanRow(0);
        lstChallan_ItemClick(0);
    }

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

    // The additional details of a deductee taxed at the penal rate ("C").
    const bool penalRate = ui->cmbSpl->currentText().trimmed().toUpper() == QLatin1String("C");
    const bool additional = penalRate && ((form27 && year >= 2016) || (form27E && year >= 2017));
    ui->lblAdditionalDetail->setVisible(additional);
    ui->cmdAdditionalDetails->setVisible(additional);
    ui->frmAdditionalDetail->hide();

    // The excess over one crore of section 94N, from the second quarter of 2019-20 on Forms 26Q and 27Q.
    if (mKind.quarter >= 2 && (gFormNo == QLatin1String("26Q") || form27) && year >= 2019) {
        const bool corrected94N = ui->cmbTdsCode_1->currentText() == QLatin1String("94N");
        const bool submitted94N = ui->cmbTdsCode_0->currentText() == QLatin1String("94N");
        ui->txtRExcess1cr->setEnabled(corrected94N);
        ui->txtRExcess1cr->setVisible(corrected94N);
        if (!corrected94N)
            ui->txtRExcess1cr->clear();
        ui->txtExcess1cr->setEnabled(false);
        ui->txtExcess1cr->setVisible(submitted94N);
        if (!submitted94N)
            ui->txtExcess1cr->clear();
        ui->lblExcess1cr->setVisible(corrected94N || submitted94N);
    } else {
        for (QWidget *hidden :
             std::initializer_list<QWidget *> { ui->lblExcess1cr, ui->txtExcess1cr, ui->txtRExcess1cr })
            hidden->hide();
    }

    ui->cmdReadExcel->setVisible(QFileInfo::exists(platform::ProgramFolder::file(QStringLiteral("ImpCorrection.txt"))));

    hideSectionRows();
    ui->frameValid69Help->hide();
}

// The rows of sections 4NF and 6CO to 6CR wait for a section code that asks for them.
void frmTransFVU3::hideSectionRows()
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

void frmTransFVU3::FillSectionCodes()
{
    const QStringList codes = deductee::sectionCodes(gFormNo, mKind.year, mKind.quarter);
    for (QComboBox *combo : { ui->cmbTdsCode_0, ui->cmbTdsCode_1 }) {
        combo->show();
        fillCombo(combo, codes);
    }
}

void frmTransFVU3::FillCodeCombos()
{
    fillCombo(ui->cmbCode, deductee::submittedDeducteeCodes(gFormNo));
    fillCombo(ui->cmbRCode, deductee::correctedDeducteeCodes(gFormNo));
    const QStringList remarks = deductee::remarkCodes(gFormNo, mKind.year);
    fillCombo(ui->cmbRSpl, remarks);
    fillCombo(ui->cmbSpl, remarks);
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

void frmTransFVU3::FillNatureOfRemittance()
{
    *mNatures = deductee::readNatureList(gDb);
    fillCombo(ui->cmbNatureOfRemit, mNatures->texts);
    fillCombo(ui->cmbrNatureOfRemit, mNatures->texts);
}

void frmTransFVU3::FillCountryOfRemittance()
{
    *mCountries = deductee::readCountryList(gDb);
    fillCombo(ui->cmbCountryOfRemit, mCountries->texts);
    fillCombo(ui->cmbrCountryOfRemit, mCountries->texts);
}

// --- Challan list ----------------------------------------------------------------------------------------

void frmTransFVU3::SetChallanColumns()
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

void frmTransFVU3::FillChallanList()
{
    mChallanModel->setRows(deductee::readChallanList(gDb));
}

void frmTransFVU3::setCurrentChallanRow(int row)
{
    const bool wasSelecting = mSelectingByCode;
    mSelectingByCode = true;
    ui->lstChallan->setCurrentIndex(mChallanView->index(row, 0));
    mSelectingByCode = wasSelecting;
}

void frmTransFVU3::lstChallan_ColumnClick(int column)
{
    // Always ascending.
    mChallanView->sort(column, Qt::AscendingOrder);
}

void frmTransFVU3::lstDeductee_ColumnClick(int column)
{
    if (mDeducteeModel)
        mDeducteeModel->sort(column, Qt::AscendingOrder);
}

// The list's columns: the row's DDSrNo, then each position the statement's rows carry. The first six are
// shown; the others carry the values that the edit frame reads by position.
void frmTransFVU3::SetDeducteeColumns()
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
void frmTransFVU3::makeDeducteeModel()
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

void frmTransFVU3::lstChallan_ItemClick(int row)
{
    if (row < 0 || row >= mChallanView->rowCount() || !mDeducteeModel)
        return;
    mLoadingChallan = true;
    const QString serial = mChallanView->index(row, deductee::ChallanNo).data().toString();
    try {
        mChallanSerial = serial;
        ui->fmTotal->setTitle(QStringLiteral("For Challan No. ") + serial);
        const qint64 rows = mStore->deducteeCount(serial);
        const QVector<deductee::PageRange> pages = deductee::pageRanges(rows, deductee::pageSize());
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
        listDeductees(DeducteeKey::first(), int(qMin<qint64>(rows, deductee::pageSize())));
    } catch (...) {
        mLoadingChallan = false;
        ShowError();
        return;
    }
    mLoadingChallan = false;
}

void frmTransFVU3::Combo1_Click()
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

void frmTransFVU3::listDeductees(const DeducteeKey &start, int rows)
{
    mDeducteeModel->showPage(mChallanSerial, start, rows);
    // The view asks for the rows it shows; the first chunk is read here so the first row can be shown.
    if (mDeducteeModel->canFetchMore(QModelIndex()))
        mDeducteeModel->fetchMore(QModelIndex());
    mRowCount = mDeducteeModel->rowCount();
    const bool listed = mRowCount > 0;
    if (!listed)
        clearEditFrame();
    ui->cmdModify->setEnabled(listed);
    ui->cmdDelete->setEnabled(listed);

    // A nil challan's amounts are not corrected.
    const QModelIndex challan = ui->lstChallan->currentIndex();
    const QString nil
        = challan.isValid() ? mChallanView->index(challan.row(), deductee::NilChln).data().toString() : QString();
    ui->Frame1->setEnabled(nil != QLatin1String("Y"));

    lstDeducteeMarkModes();
    if (listed) {
        setCurrentDeducteeRow(0);
        lstDeductee_ItemClick();
    }
    ShowChallanBalance();
    const std::optional<Currency> allocatable = deductee::allocatableAmount(gDb, mChallanSerial);
    if (allocatable)
        ui->txtAllocateAmt->setText(displayText(QVariant::fromValue(*allocatable)));
    const Currency balance
        = platform::vbValCurrency(ui->txtAllocateAmt->text()) - platform::vbValCurrency(ui->txtTotDed->text());
    ui->txtBal->setText(displayText(QVariant::fromValue(balance)));
    mPrevTaxDeposited
        = platform::vbValCurrency(ui->txtRPaid->text().isEmpty() ? ui->txtPaid->text() : ui->txtRPaid->text());
}

// The edit frame of a challan without deductees.
void frmTransFVU3::clearEditFrame()
{
    for (QLineEdit *box : std::initializer_list<QLineEdit *> {
             ui->txtPan,    ui->txtPanRef,    ui->mskPaidDate,   ui->txtGross,      ui->txtTax,      ui->txtSur,
             ui->txtEdu,    ui->txtPaid,      ui->mskDeductDate, ui->txtRate,       ui->txtPurchase, ui->txtRPan,
             ui->txtRGross, ui->txtRPanRef,   ui->txtRTds,       ui->txtRSurcharge, ui->txtREduCess, ui->txtRRate,
             ui->txtRPaid,  ui->txtRPurchase, ui->txtTot,        ui->txtCertNo,     ui->txtRCertNo,  ui->txt15CA,
             ui->txtr15CA,  ui->mskRDEDDate,  ui->mskRPayDate })
        box->clear();
    ui->txtCoName->clear();
    ui->txtRCoName->clear();
    for (QComboBox *combo : std::initializer_list<QComboBox *> {
             ui->cmbCode, ui->cmbSpl, ui->cmbGrossingUp, ui->cmbRCode, ui->cmbRSpl, ui->cmbRGrossingUp,
             ui->cmbTdsCode_0, ui->cmbTdsCode_1, ui->cmbItTdsRate, ui->cmbNatureOfRemit, ui->cmbCountryOfRemit,
             ui->cmbrItTdsRate, ui->cmbrNatureOfRemit, ui->cmbrCountryOfRemit })
        combo->setCurrentIndex(-1);
}

// Colours the rows that have a correction.
void frmTransFVU3::lstDeducteeMarkModes()
{
    mDeducteeModel->setMarks(mStore->deducteeMarks(mChallanSerial));
}

// Shows the selected deductee's submitted values, read from its list row.
void frmTransFVU3::lstDeductee_ItemClick()
{
    const int row = ui->lstDeductee->currentIndex().row();
    if (row < 0)
        return;
    const auto value = [this, row](const char *column) {
        const int position = int(mRowColumns.indexOf(QLatin1String(column))) + 1;
        return position > 0 ? deducteeValue(row, position) : QString();
    };
    // A combo shows the entry of the value; an empty value, or one of no entry, leaves it without a selection.
    const auto select = [](QComboBox *combo, const QString &text) {
        combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text));
    };
    ui->txtCoName->setPlainText(value("PartyName"));
    ui->mskDeductDate->setText(value("DedDt"));
    ui->txtPan->setText(value("Pan"));
    ui->txtGross->setText(value("DocAmt"));
    ui->txtTot->setText(value("TdsAmt"));
    ui->txtPanRef->setText(value("PanRef"));
    select(ui->cmbCode, value("Status"));
    ui->mskPaidDate->setText(value("DocDt"));
    ui->txtTax->setText(value("GrossAmt"));
    ui->txtSur->setText(value("SurAmt"));
    ui->txtEdu->setText(value("EduCess"));
    ui->txtRate->setText(value("TdsRate"));
    select(ui->cmbBookEntry, value("PaidCr"));
    select(ui->cmbSpl, value("SplSection"));
    ui->txtPaid->setText(value("TaxAllot"));
    select(ui->cmbGrossingUp, value("GrossingUp").trimmed());
    ui->txtPurchase->setText(value("PostedTds"));
    select(ui->cmbTdsCode_0, value("Section"));
    ui->txtCertNo->setText(value("CertNo"));
}

// The challan's totals beside its list: filled by the balance panel of the editing side.
void frmTransFVU3::ShowChallanBalance() { }

void frmTransFVU3::setCurrentDeducteeRow(int row)
{
    const bool wasSelecting = mSelectingByCode;
    mSelectingByCode = true;
    ui->lstDeductee->setCurrentIndex(mDeducteeModel->index(row, 0));
    mSelectingByCode = wasSelecting;
}

QString frmTransFVU3::deducteeValue(int row, int position) const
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

QString frmTransFVU3::deducteeDocNo(int row) const
{
    return deducteeValue(row, deductee::kDocNoPosition);
}

// --- Commands --------------------------------------------------------------------------------------------

void frmTransFVU3::cmdExit_Click()
{
    close();
}

void frmTransFVU3::cmdHelp_Click()
{
    platform::shell::openPath(platform::ProgramFolder::path() + QStringLiteral("/help/RDeductee.html"));
}

void frmTransFVU3::cmdValid69Help_Click()
{
    ui->frameValid69Help->setGeometry(ui->frameValid69Help->x(), 480 / 15, 6375 / 15, 7695 / 15);
    ui->frameValid69Help->show();
    ui->frameValid69Help->raise();
}

void frmTransFVU3::cmdValid69OK_Click()
{
    ui->frameValid69Help->hide();
}

void frmTransFVU3::cmdReadExcel_Click()
{
    ui->fmSelectExcel->show();
    ui->fmSelectExcel->raise();
    ui->txtExcelSheet->clear();
    for (QWidget *button : { ui->cmdAdd, ui->cmdModify, ui->cmdDelete })
        button->setEnabled(false);
}

} // namespace amendara
