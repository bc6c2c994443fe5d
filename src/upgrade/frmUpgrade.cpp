/*
 * Runs the upgrade wizard's single window: it finishes or undoes a copy that was cut short, reads
 * which product the package is for, settles on that product's folder and copies the package into
 * it. Form_Load has to run after construction, since it creates the unzip wrapper, fills in the
 * product code and program name and picks the first frame. The folder comes from the marker file,
 * the folder dialog or a search on a worker thread, and all three end in gProductPath, with
 * mPathKnown telling whether it is settled. CopyUpgradeFiles checks that path once more before it
 * copies. The worker shares only a SearchControl with the window, and its progress and its end are
 * handled on the window's thread.
 */
#include "frmUpgrade.h"
#include "ui_frmUpgrade.h"

#include "packagecopy.h"
#include "platform/privatefiles.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "productsearch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>
#include <condition_variable>
#include <mutex>

Q_LOGGING_CATEGORY(lcUpgrade, "upgrade")

namespace upgrade {

using namespace platform::ui;

// Shared by the window and one search thread, each holding a shared_ptr, so it lives as long as
// either needs it. A new one is made for each search, so an old cancel cannot stop a later run.
struct frmUpgrade::SearchControl
{
    // Guards paused and cancelled. The result is not under it: the worker writes it before ending,
    // and searchDone reads it only after wait().
    std::mutex mutex;
    std::condition_variable resumed;
    bool paused = false;
    bool cancelled = false;
    SearchResult result;

    // The search's stop check: waits while the user is being asked whether to stop.
    bool stopRequested()
    {
        std::unique_lock lock(mutex);
        // Cancelling outranks pausing. With paused = true and cancelled = true the wait still ends
        // and the search is told to stop; without that term, a cancel during a pause would leave
        // stopSearch waiting for ever.
        resumed.wait(lock, [this] { return !paused || cancelled; });
        return cancelled;
    }
    void setPaused(bool p)
    {
        {
            std::lock_guard lock(mutex);
            paused = p;
        }
        // Notified after the inner block has released the mutex, so the woken search does not at
        // once block on it again.
        resumed.notify_all();
    }
    void cancel()
    {
        {
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        resumed.notify_all();
    }
};

namespace {

// Has no width, but lets a label wrap its text at that spot.
constexpr QChar zeroWidthSpace(0x200B);

// The designed background: the maker's colours with the names of the three links where their hot spots lie.
QPixmap designedBackground(const QSize &size, const QList<QPair<QRect, QString>> &links)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, 0, size.height());
    gradient.setColorAt(0, QColor(128, 128, 255));
    gradient.setColorAt(1, QColor(48, 48, 150));
    p.fillRect(pixmap.rect(), gradient);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(40);
    title.setBold(true);
    p.setFont(title);
    // Placed from the bottom edge: the box starts 84 pixels above it and is 60 high, which leaves
    // 24 pixels free below the title.
    p.drawText(QRect(32, size.height() - 84, 420, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Upgrade"));
    QFont link(QStringLiteral("Arial"));
    link.setPixelSize(13);
    link.setBold(true);
    link.setUnderline(true);
    p.setFont(link);
    for (const auto &[rect, text] : links)
        p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    return pixmap;
}

// For display only. Where the separator is a slash, "/opt/app" gets an invisible break after both
// slashes and can wrap there. Such text no longer names a file, so the real path has to be kept
// elsewhere.
QString breakablePath(const QString &path)
{
    QString text = QDir::toNativeSeparators(path);
    text.replace(QLatin1Char('/'), QStringLiteral("/") + zeroWidthSpace);
    return text;
}

} // namespace

UpgradeEnvironment UpgradeEnvironment::fromSystem()
{
    UpgradeEnvironment env;
    env.packageFolder = QCoreApplication::applicationDirPath();
    env.configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    env.searchRoots.append(QDir::homePath());
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        // The home folder was added first, so a volume mounted exactly there is not listed twice.
        if (volume.isValid() && volume.isReady() && !env.searchRoots.contains(volume.rootPath()))
            env.searchRoots.append(volume.rootPath());
    }
    // The root of the volume holding the current directory. It need not be among searchRoots; the
    // constructor copes with that.
    env.currentRoot = QStorageInfo(QDir::currentPath()).rootPath();
    // A missing file or key gives the default host. A key that is present but empty gives an empty
    // host, and the link handlers then open nothing.
    const QSettings settings(env.configFolder + QStringLiteral("/Upgrade/upgrade.conf"), QSettings::IniFormat);
    env.webHost = settings.value(QStringLiteral("web/host"), QStringLiteral("https://www.zentiq.example")).toString();
    return env;
}

// Builds the look and the connections only. Nothing of the package is read here; that waits for
// Form_Load.
frmUpgrade::frmUpgrade(UpgradeEnvironment environment, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::frmUpgrade>())
    , m_env(std::move(environment))
{
    ui->setupUi(this);
    // The size is known only once setupUi has run, so the two cannot change places.
    setFixedSize(size());
    QPalette back = palette();
    back.setColor(QPalette::Window, QColor(128, 128, 255));
    setPalette(back);
    setAutoFillBackground(true);
    QPalette panel = ui->fmUpgrade1->palette();
    panel.setColor(QPalette::Window, QColor(236, 236, 244));
    ui->fmUpgrade1->setPalette(panel);
    QPalette searching = ui->Label1->palette();
    searching.setColor(QPalette::Window, QColor(255, 255, 192));
    ui->Label1->setPalette(searching);
    for (QLabel *white : { ui->lblProgrerss, ui->lblFileName }) {
        QPalette pal = white->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        white->setPalette(pal);
    }
    QPalette agree = ui->chkAgree->palette();
    agree.setColor(QPalette::WindowText, QColor(128, 0, 0));
    ui->chkAgree->setPalette(agree);
    // The labels' rectangles are turned into picture coordinates by taking off Image2's top: a
    // label at y = 300 over a picture starting at y = 20 is drawn at 280. The x values are used as
    // they are.
    ui->Image2->setPixmap(designedBackground(
        ui->Image2->size(),
        { { ui->lblZentiq->geometry().translated(0, -ui->Image2->y()), QStringLiteral("Home page") },
          { ui->lblLocalDealer->geometry().translated(0, -ui->Image2->y()), QStringLiteral("Contact us") },
          { ui->lblOrsolin->geometry().translated(0, -ui->Image2->y()), QStringLiteral("Product details") } }));
    ui->Drive1->addItems(m_env.searchRoots);
    // indexOf gives -1 when the current root is not offered; the first entry is selected then,
    // which is the home folder for fromSystem.
    const int current = int(m_env.searchRoots.indexOf(m_env.currentRoot));
    ui->Drive1->setCurrentIndex(current >= 0 ? current : 0);
    fitStrip();

    // Labels have no clicked signal, so their mouse events pass through eventFilter.
    for (QWidget *w : { static_cast<QWidget *>(ui->lblEula), static_cast<QWidget *>(ui->lblZentiq),
                        static_cast<QWidget *>(ui->lblOrsolin), static_cast<QWidget *>(ui->lblLocalDealer) })
        w->installEventFilter(this);
    connect(ui->chkAgree, &QCheckBox::clicked, this, &frmUpgrade::chkAgree_Click);
    connect(ui->cmdStepOne, &QPushButton::clicked, this, &frmUpgrade::cmdStepOne_Click);
    // Both "Next" buttons lead to the same slot, which tells browsing from searching by optBrowse.
    connect(ui->cmdStepOne1, &QPushButton::clicked, this, &frmUpgrade::cmdStepOne_Click);
    connect(ui->cmdFinish, &QPushButton::clicked, this, &frmUpgrade::cmdFinish_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &frmUpgrade::cmdCancel_Click);
    connect(ui->cmdCancel1, &QPushButton::clicked, this, &frmUpgrade::cmdCancel_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmUpgrade::cmdExit_Click);
    connect(ui->cmdNext, &QPushButton::clicked, this, &frmUpgrade::cmdNext_Click);
    connect(ui->cmdStop, &QPushButton::clicked, this, &frmUpgrade::cmdStop_Click);
    connect(ui->cmdChangePath, &QPushButton::clicked, this, &frmUpgrade::cmdChangePath_Click);
    connect(ui->lstFolder, &QListWidget::itemClicked, this, &frmUpgrade::lstFolder_Click);
    connect(ui->lstFolder, &QListWidget::itemChanged, this, &frmUpgrade::lstFolder_ItemChanged);

    // The default ending. exit() acts only on a running event loop, so a start-up that fails
    // before the loop runs is reported through Form_Load's return value.
    m_end = [this](int code) {
        hide();
        QCoreApplication::exit(code);
    };
}

// Defined here, where Ui::frmUpgrade is a complete type, as the unique_ptr in the header needs.
// The search thread has to be gone before the widgets and members are destroyed.
frmUpgrade::~frmUpgrade()
{
    stopSearch();
}

void frmUpgrade::setEndHandler(std::function<void(int)> handler)
{
    m_end = std::move(handler);
}

// Stops a running search, then calls the handler. It returns to its caller, which must itself
// return without going on. Code 1 stands for an error and 0 for success or the user's own leaving.
void frmUpgrade::endProgram(int code)
{
    stopSearch();
    m_ended = true;
    if (m_end)
        m_end(code);
}

MsgResult frmUpgrade::message(const QString &text, MsgButtons buttons, MsgIcon icon)
{
    return msgBox(text, buttons, icon, programTitle(), this);
}

// reportFor decides both whether a message appears and whether the error ends the program. A true
// return means only that the window goes on, not that the error was dealt with.
bool frmUpgrade::ShowUpgradeError(const UpgradeError &error)
{
    qCWarning(lcUpgrade, "error %d: %s", error.number, qPrintable(error.description));
    const ErrorReport report = reportFor(error);
    if (report.shows)
        message(report.text, OkOnly, report.icon);
    if (report.endsProgram) {
        endProgram(1);
        return false;
    }
    return true;
}

// The check box, its "(EULA)" and the buttons share the bottom strip; the check box is as wide as its text
// needs in the font at hand, and the strip's left part keeps what is left for the copied file's name.
void frmUpgrade::fitStrip()
{
    // An example: the button at x = 500 gives right = 492. A check box 200 wide and an "(EULA)" 40
    // wide need 246 with the gap of 6, so left is at most 246, and the file name gets 246 - 16 =
    // 230 pixels starting at x = 8.
    const int right = ui->cmdStepOne->x() - 8;
    ui->lblEula->resize(ui->lblEula->sizeHint());
    ui->chkAgree->resize(ui->chkAgree->sizeHint());
    const int needed = ui->chkAgree->width() + 6 + ui->lblEula->width();
    // The check box moves left when its text needs the room, but never to the right of its
    // designed place.
    const int left = std::min(ui->chkAgree->x(), right - needed);
    const int middle = ui->cmdStepOne->geometry().center().y();
    ui->chkAgree->move(left, middle - ui->chkAgree->height() / 2);
    ui->lblEula->move(left + ui->chkAgree->width() + 6, middle - ui->lblEula->height() / 2);
    ui->lblFileName->setGeometry(8, middle - ui->lblFileName->height() / 2, left - 16, ui->lblFileName->height());
}

// The two left frames exclude each other. The panel is raised first and the frame after it, so
// that the frame ends up in front.
void frmUpgrade::showLeft(QWidget *frame)
{
    ui->fmUpgrade1->show();
    ui->fmUpgrade1->raise();
    (frame == ui->fmFinal ? ui->fmOptions : ui->fmFinal)->hide();
    frame->show();
    frame->raise();
}

// The right-hand counterpart of showLeft, for the details text and the search frame. The cast
// gives both branches of the conditional one pointer type.
void frmUpgrade::showRight(QWidget *frame)
{
    ui->fmUpgrade1->show();
    ui->fmUpgrade1->raise();
    (frame == ui->fmSearch ? static_cast<QWidget *>(ui->txtVersion) : ui->fmSearch)->hide();
    frame->show();
    frame->raise();
}

// The search frame as it first shows: a root to choose, "Proceed" and "Exit".
void frmUpgrade::showSearch()
{
    // Sets the buttons back as well, because an earlier search may have hidden or disabled them.
    ui->cmdNext->show();
    ui->cmdNext->setEnabled(true);
    ui->cmdExit->show();
    ui->cmdExit->setEnabled(true);
    ui->cmdStop->hide();
    ui->lstFolder->hide();
    showRight(ui->fmSearch);
}

void frmUpgrade::showFinalPath(const QString &path)
{
    // The tooltip keeps the plain path, while the label's text carries the invisible breaks.
    ui->lblFinalPath->setToolTip(path);
    ui->lblFinalPath->setText(breakablePath(path));
    // Painted at once, since a copy may follow that keeps this thread from handling paint events.
    ui->lblFinalPath->repaint();
}

QString frmUpgrade::markerPath() const
{
    return m_env.configFolder + QStringLiteral("/Kelvarn.txt");
}

QString frmUpgrade::pendingPath() const
{
    // Lies in a subfolder of its own, so that Form_Load can restrict that folder without touching
    // the rest of the user's config folder.
    return m_env.configFolder + QStringLiteral("/Upgrade/pending-upgrade.txt");
}

QString frmUpgrade::TempFolderPath() const
{
    return m_env.packageFolder + QStringLiteral("/Temp");
}

// The order matters: an interrupted copy is settled first, since the product's folder may be half
// replaced; then detail.txt gives the product; and only then can the marker be checked against the
// product's program.
bool frmUpgrade::Form_Load()
{
    ui->txtVersion->show();
    ui->txtVersion->raise();
    ui->fmSearch->hide(); // behind the package's details until a search is asked for
    gUnzip = std::make_unique<clsUpgrade>();
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres within the area left free by panels and task bars: on an area 1920 wide starting
        // at 0, a window 800 wide goes to x = 560. Adding area.x() keeps it right when the area
        // starts elsewhere.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    mPathKnown = false;
    mProductCode.clear();
    mProductExe.clear();

    // Upgrade's own folder in the user's config folder (the pending file, the settings) is the user's alone,
    // also where an earlier version left it readable by others. A folder linked from elsewhere is left as it is.
    const QFileInfo own(QFileInfo(pendingPath()).absolutePath());
    QString notPrivate;
    // isDir() follows links, hence the separate isSymLink() test. A failure is only logged, and
    // the start goes on.
    if (own.isDir() && !own.isSymLink() && !platform::restrictTree(own.filePath(), &notPrivate))
        qCWarning(lcUpgrade, "cannot take the rights of others from %s", qPrintable(notPrivate));

    // An upgrade cut short (killed, or the machine stopped) is finished or undone before anything else.
    const RecoveryOutcome recovered = recoverPendingCopy(pendingPath(), markerPath());
    const QString where = QDir::toNativeSeparators(recovered.productFolder);
    if (recovered.result == RecoveryOutcome::Finished)
        message(QStringLiteral("The upgrade of ") + where
                + QStringLiteral(" was cut short last time. It has now been completed."));
    else if (recovered.result == RecoveryOutcome::Undone)
        message(QStringLiteral("The upgrade of ") + where
                + QStringLiteral(" was cut short last time. It has been undone: the product is as it was before."));
    else if (recovered.result == RecoveryOutcome::Incomplete)
        message(QStringLiteral("The upgrade of ") + where
                    + QStringLiteral(" was cut short last time and could not be completed or undone. Its previous "
                                     "files are kept in the folder's .upgrade-backup folder."),
                OkOnly, Exclamation);

    // The package's details lie beside the program, wherever it was started from.
    QFile detail(m_env.packageFolder + QStringLiteral("/detail.txt"));
    // Whether this ends the start-up depends on what reportFor says about the error number; its
    // answer is passed on as the result.
    if (!detail.open(QIODevice::ReadOnly))
        return ShowUpgradeError({ errors::BadFileName, QStringLiteral("Bad file name or number"), {} });
    const Detail d = parseDetail(detail.readAll());
    mProductCode = d.code;
    ui->txtVersion->setPlainText(d.text);

    const Product product = productFor(mProductCode);
    mProductExe = product.exe;
    if (mProductExe.isEmpty()) {
        // Nothing could be upgraded: no folder would ever hold the product's program.
        message(mProductCode.isEmpty()
                    ? QStringLiteral("The first line of detail.txt names no product. Upgrade cannot go on.")
                    : QStringLiteral("detail.txt names the product \"") + mProductCode
                        + QStringLiteral("\", which Upgrade does not know. Upgrade cannot go on."),
                OkOnly, Critical);
        endProgram(1);
        return false;
    }
    if (!product.picture.isEmpty()) {
        const QPixmap picture(m_env.packageFolder + QLatin1Char('/') + product.picture);
        // A picture that is missing or cannot be read leaves the form's own image in place.
        if (!picture.isNull())
            ui->Image1->setPixmap(picture);
    }
    // A good marker leads straight to the final step; otherwise the user first chooses between
    // browsing and searching.
    if (ReadProductLocation()) {
        showLeft(ui->fmFinal);
        showFinalPath(gProductPath);
    } else {
        showLeft(ui->fmOptions); // the first step: browse for the folder or search for it
    }
    showRight(ui->txtVersion);
    ui->optBrowse->setChecked(true);
    if (!product.background.isEmpty()) {
        const QPixmap background(m_env.packageFolder + QLatin1Char('/') + product.background);
        if (!background.isNull())
            ui->Image2->setPixmap(background);
    }
    ui->Image2->resize(width(), height());
    // All three stay disabled until chkAgree_Click sees the terms accepted, even when the marker
    // has already given the folder.
    ui->cmdStepOne->setEnabled(false);
    ui->cmdStepOne1->setEnabled(false);
    ui->cmdFinish->setEnabled(false);
    return true;
}

// The marker names the product's folder; it is trusted only when that folder holds the product's program.
bool frmUpgrade::ReadProductLocation()
{
    mSystemFolder = m_env.configFolder;
    // Empty when the marker gives no folder; the wizard then starts with the options.
    const std::optional<QString> folder = readMarkerFolder(markerPath());
    if (!folder)
        return false;
    const QString exe = productFileIn(*folder, mProductExe);
    if (exe.isEmpty()) {
        qCInfo(lcUpgrade, "the marker names %s, which holds no %s", qPrintable(*folder), qPrintable(mProductExe));
        return false;
    }
    // gProductPath holds the program's file, not its folder, so users of it take absolutePath().
    // Links are resolved, so the copy goes to the real folder.
    gProductPath = QFileInfo(exe).canonicalFilePath();
    mPathKnown = true;
    return true;
}

// Works both ways: taking the tick away disables the buttons again.
void frmUpgrade::chkAgree_Click()
{
    const bool agreed = ui->chkAgree->isChecked();
    ui->cmdStepOne->setEnabled(agreed);
    ui->cmdStepOne1->setEnabled(agreed); // the first step's own "Next" waits for the terms as well
    ui->cmdFinish->setEnabled(agreed);
}

void frmUpgrade::cmdStepOne_Click()
{
    if (m_searchThread)
        return; // one way of locating the product at a time
    // Only this button is disabled. cmdStepOne1 stays usable, so the user can try again after
    // cancelling the folder dialog.
    ui->cmdStepOne->setEnabled(false);
    if (!ui->optBrowse->isChecked()) {
        showSearch();
        return;
    }
    // False means that the dialog was cancelled or that a search was started instead; in neither
    // case is there a folder to copy into yet.
    if (!ValidateProductFolder())
        return;
    mPathKnown = true;
    // cmdFinish is enabled only while the terms are accepted, so its state serves as the test
    // here. The copy then starts without another click.
    if (ui->cmdFinish->isEnabled()) {
        ui->lblFileName->show();
        ui->lblProgrerss->show();
        cmdFinish_Click();
    }
}

QString frmUpgrade::BrowseForFolder(const QString &title)
{
    return getExistingDirectory(this, title, ui->Drive1->currentText());
}

bool frmUpgrade::ValidateProductFolder()
{
    // Three ways out: an empty choice (dialog cancelled), a confirmed folder, or declining to
    // browse again, which starts a search. Everything else opens the dialog anew.
    for (;;) {
        mChosenFolder = BrowseForFolder(QStringLiteral("Please select ") + mProductCode + QStringLiteral(" folder."));
        if (mChosenFolder.isEmpty())
            return false;
        if (isRootFolder(mChosenFolder)) {
            message(QStringLiteral("Please select Correct Folder"), OkOnly, Exclamation);
            continue;
        }
        const QString exe = productFileIn(mChosenFolder, mProductExe);
        if (exe.isEmpty()) {
            if (message(mChosenFolder + QStringLiteral(" does not contain ") + mProductCode
                            + QStringLiteral("\n\nWould you like to browse again"),
                        YesNo, Question)
                == Yes)
                continue;
            // showSearch has to come first: it hides the stop button and the list, which
            // cmdNext_Click then shows again for the running search.
            showSearch();
            cmdNext_Click();
            return false;
        }
        // The user confirms the folder as it really is, links resolved.
        const QString product = QFileInfo(exe).canonicalFilePath();
        mChosenFolder = QFileInfo(product).absolutePath();
        if (message(QStringLiteral("You have selected ") + mChosenFolder
                        + QStringLiteral("\n\nContinue Upgrade into this folder"),
                    YesNo, Question)
            != Yes)
            continue;
        // Set only after the user's "Yes", so a refused or cancelled choice leaves an earlier path
        // untouched.
        gProductPath = product;
        showLeft(ui->fmFinal);
        showFinalPath(gProductPath);
        ui->cmdFinish->setFocus();
        return true;
    }
}

// Starts one search and returns at once; the outcome arrives in searchDone. A second call while a
// thread exists does nothing.
void frmUpgrade::cmdNext_Click()
{
    if (m_searchThread)
        return;
    ui->cmdNext->setEnabled(false);
    ui->cmdExit->setEnabled(false);
    ui->cmdStop->show();
    ui->Label4->hide();
    // Emptied before each search, because CopyUpgradeFiles takes its folder from ticked entries
    // and must not find one from an earlier run.
    ui->lstFolder->clear();
    ui->lstFolder->show();
    ui->Label1->show();
    ui->Label3->hide();
    ui->cmdStop->setEnabled(true);
    ui->lblPath->show();

    // The search runs on a thread of its own; the window stays responsive so that "Stop Search" works.
    m_search = std::make_shared<SearchControl>();
    // The widgets are read here, on the window's thread; the worker gets plain copies and never
    // asks the form.
    const SearchRequest request { ui->Drive1->currentText(),
                                  mProductExe,
                                  TempFolderPath() + QLatin1Char('/') + mProductExe,
                                  m_env.packageFolder,
                                  {} };
    // A copy for the lambda, which captures no "this"; the worker's share keeps the control alive.
    auto control = m_search;
    QPointer<QLabel> pathLabel(ui->lblPath);
    m_searchThread = QThread::create([control, request, pathLabel] {
        QElapsedTimer shown;
        shown.start();
        bool first = true;
        control->result = searchProduct(
            request, [control] { return control->stopRequested(); },
            [&](const QString &path) {
                // Shows the first path at once and then at most one per 50 ms. Paths reported at
                // 0, 20, 49 and 60 ms show as those of 0 and 60. Without the limit a fast search
                // would flood the window's event queue.
                if (!first && shown.elapsed() < 50)
                    return;
                first = false;
                shown.restart();
                // Widgets may be touched only on the window's thread, so the text is set by a
                // queued call that runs there.
                QMetaObject::invokeMethod(
                    pathLabel,
                    [pathLabel, path] {
                        if (pathLabel)
                            platform::ui::setElidedText(pathLabel, QDir::toNativeSeparators(path));
                    },
                    Qt::QueuedConnection);
            });
    });
    // Connected before start(), so that even a very short search cannot finish unnoticed. As the
    // window lives in its own thread, searchDone runs there and may use the widgets.
    connect(m_searchThread, &QThread::finished, this, &frmUpgrade::searchDone);
    m_searchThread->start();
}

void frmUpgrade::stopSearch()
{
    if (!m_searchThread)
        return;
    disconnect(m_searchThread, nullptr, this, nullptr);
    // Also wakes a search that is paused at its stop check, so the wait below can end.
    m_search->cancel();
    // Blocks until the search reaches its next stop check. A QThread must not be deleted while it
    // is still running.
    m_searchThread->wait();
    delete m_searchThread;
    m_searchThread = nullptr;
}

void frmUpgrade::cmdStop_Click()
{
    if (!m_searchThread)
        return;
    // The search halts at its next stop check, not at this moment, and may even finish while the
    // question is open.
    m_search->setPaused(true);
    if (message(QStringLiteral("Searching stopped. Do you want to continue"), YesNo) == No) {
        // Cancelled before the pause is lifted; the other way round the search could run on for a
        // moment. From here on only m_search is used, since searchDone may already have deleted
        // the thread, whereas it leaves m_search in place.
        m_search->cancel();
        ui->cmdStop->setEnabled(false);
    }
    m_search->setPaused(false);
}

// Handles the normal end and also a search the user stopped, which is judged by whatever its
// result holds.
void frmUpgrade::searchDone()
{
    // finished() is emitted shortly before the thread has really ended, so wait() is needed before
    // the delete. It also makes the worker's result visible here.
    m_searchThread->wait();
    delete m_searchThread;
    m_searchThread = nullptr;
    const SearchResult result = m_search->result;
    for (const QString &folder : result.skipped)
        qCInfo(lcUpgrade, "not searched (cannot be read): %s", qPrintable(folder));

    ui->Label1->hide();
    if (result.rootMissing) {
        message(QStringLiteral("Drive is not ready"));
        ui->cmdStop->hide();
        ui->cmdNext->setEnabled(true);
        ui->cmdExit->setEnabled(true);
        ui->lstFolder->hide();
    } else if (result.matches.isEmpty()) {
        ui->lstFolder->hide();
        message(mProductCode + QStringLiteral(" not found") + QStringLiteral("\r\n")
                + QStringLiteral("Updation not Succeeded"));
        // Another root may be chosen and searched.
        ui->cmdStop->hide();
        ui->cmdNext->setEnabled(true);
        ui->cmdExit->setEnabled(true);
        ui->lblPath->clear();
    } else if (result.matches.size() == 1) {
        // A single match is taken without asking, but nothing is copied until cmdFinish is
        // pressed.
        gProductPath = result.matches.first();
        mPathKnown = true;
        showLeft(ui->fmFinal);
        showFinalPath(gProductPath);
        ui->cmdNext->hide();
        ui->cmdExit->hide();
        ui->cmdStop->hide();
        ui->cmdFinish->setFocus();
        ui->lstFolder->hide();
        ui->lblPath->clear();
    } else {
        // Makes CopyUpgradeFiles take the ticked entry instead of a path left from an earlier
        // choice.
        mPathKnown = false;
        ui->cmdNext->hide();
        ui->cmdExit->hide();
        ui->cmdStop->hide();
        // An entry joins the list as soon as it is constructed, so setting its data, flags and
        // state emits itemChanged; the flag keeps lstFolder_ItemChanged out meanwhile.
        m_updatingTicks = true;
        for (const QString &path : result.matches) {
            auto *item = new QListWidgetItem(QDir::toNativeSeparators(path), ui->lstFolder);
            // The path as the search gave it, for later use; the visible text has native
            // separators and is for reading only.
            item->setData(Qt::UserRole, path);
            item->setToolTip(item->text());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked); // the user chooses; nothing is chosen for them
        }
        m_updatingTicks = false;
        ui->lstFolder->show();
        ui->lblPath->clear();
        showLeft(ui->fmFinal);
        showFinalPath(QString());
        message(mProductCode + QStringLiteral(" found more than one directory. ") + QStringLiteral("\r\n")
                + QStringLiteral("Please select the folder which you are currently using"));
    }
    // Comes last, after the messages have been answered, so listeners find the window in its
    // settled state.
    emit searchFinished();
}

// Makes the check boxes exclusive: with A ticked, ticking B clears A and shows B's path. The
// setCheckState calls emit itemChanged again, and m_updatingTicks turns those calls away.
void frmUpgrade::lstFolder_ItemChanged(QListWidgetItem *item)
{
    if (m_updatingTicks || item->checkState() != Qt::Checked)
        return;
    m_updatingTicks = true;
    for (int i = 0; i < ui->lstFolder->count(); ++i) {
        if (ui->lstFolder->item(i) != item)
            ui->lstFolder->item(i)->setCheckState(Qt::Unchecked);
    }
    m_updatingTicks = false;
    showFinalPath(item->data(Qt::UserRole).toString());
}

// Clicking a row does not tick it; a row already ticked has its path shown again. Either way the
// final step comes to the front.
void frmUpgrade::lstFolder_Click(QListWidgetItem *item)
{
    if (item)
        lstFolder_ItemChanged(item);
    showLeft(ui->fmFinal);
}

void frmUpgrade::cmdChangePath_Click()
{
    // Only changes the frame. The path found so far stays in force until a new choice replaces it.
    showLeft(ui->fmOptions);
}

void frmUpgrade::cmdFinish_Click()
{
    ui->cmdStepOne->hide();
    CopyUpgradeFiles();
}

// Runs on the window's thread from start to end. Each early return leaves the window open so that
// the user can choose again or try once more.
void frmUpgrade::CopyUpgradeFiles()
{
    // Reached with several matches, or with no folder chosen at all; the list is then empty and
    // the message below appears.
    if (!mPathKnown) {
        QString ticked;
        for (int i = 0; i < ui->lstFolder->count(); ++i) {
            if (ui->lstFolder->item(i)->checkState() == Qt::Checked) {
                ticked = ui->lstFolder->item(i)->data(Qt::UserRole).toString();
                break;
            }
        }
        if (ticked.isEmpty()) {
            message(QStringLiteral("Please Select ") + mProductCode + QStringLiteral(" Folder From The List"), OkOnly,
                    Critical);
            ui->lstFolder->setFocus();
            return;
        }
        // mPathKnown stays false, so another attempt reads the ticks afresh and a changed choice
        // counts.
        gProductPath = ticked;
    }
    ui->cmdNext->setText(QStringLiteral("U&pgrade"));
    platform::ui::setElidedText(ui->lblPath, QStringLiteral("Updating Files"));
    ui->lblPath->repaint();
    ui->lstFolder->hide();
    showFinalPath(gProductPath);

    // The target must still be the product's folder: it holds the product's program.
    const QString folder = QFileInfo(gProductPath).absolutePath();
    // Checked again because time may have passed since the folder was chosen, and it may have been
    // moved or emptied.
    const QString exe = productFileIn(folder, mProductExe);
    if (exe.isEmpty()) {
        message(QDir::toNativeSeparators(folder) + QStringLiteral(" does not contain ") + mProductCode, OkOnly,
                Exclamation);
        return;
    }
    gProductPath = QFileInfo(exe).canonicalFilePath();
    ui->lblFileName->show();
    ui->lblProgrerss->show();

    const CopyRequest request { m_env.packageFolder, QFileInfo(gProductPath).absolutePath(), mProductCode, markerPath(),
                                pendingPath() };
    const CopyOutcome outcome = copyPackage(request, [this](int i, int n, const QString &name) {
        ui->lblProgrerss->setText(progressText(i, n));
        // setText alone would only ask for a later paint; repaint() draws the progress while the
        // copy still holds this thread.
        ui->lblProgrerss->repaint();
        platform::ui::setElidedText(ui->lblFileName, name);
        ui->lblFileName->repaint();
    });
    // Logged before the outcome is judged, so the notes are kept for failed copies too.
    for (const QString &note : outcome.notes)
        qCInfo(lcUpgrade, "%s", qPrintable(note));
    if (!outcome.ok) {
        UpgradeError error = outcome.error;
        // The user is told which state the folder is in: put back as before, or only partly, with
        // the place of the saved files.
        if (outcome.restored)
            error.description += QStringLiteral(". The product folder was left as it was before the upgrade.");
        else
            error.description += QStringLiteral(". The product folder could not be restored completely; its "
                                                "previous files are kept in ")
                + QDir::toNativeSeparators(outcome.backupFolder);
        ShowUpgradeError(error);
        return;
    }
    QString done = QStringLiteral("Upgradation Successfully Over");
    // Databases left in place are named, so that the user does not take them for upgraded ones.
    if (!outcome.keptDatabases.isEmpty())
        done += QStringLiteral("\r\n\r\nThese databases were already in the product folder and were kept, not "
                               "replaced:\r\n")
            + outcome.keptDatabases.join(QStringLiteral("\r\n"));
    message(done);
    ui->lblPath->hide();
    endProgram(0);
}

void frmUpgrade::cmdCancel_Click()
{
    endProgram(0);
}

void frmUpgrade::cmdExit_Click()
{
    close();
    endProgram(0);
}

// Uses the wrapper up: Form_Load creates it and the reset at the end drops it, so a second call
// returns at once.
void frmUpgrade::Unzipping()
{
    if (!gUnzip)
        return;
    try {
        gUnzip->setExtractDir(TempFolderPath());
        gUnzip->setHonorDirectories(false);
        // Failure comes in two forms: a non-zero result, explained by GetLastMessage, or a thrown
        // UpgradeError, caught below. The wrapper is dropped after either.
        if (gUnzip->Unzip() != 0)
            message(gUnzip->GetLastMessage());
    } catch (const UpgradeError &error) {
        ShowUpgradeError(error);
    }
    gUnzip.reset();
}

void frmUpgrade::lblEula_Click()
{
    platform::shell::openPath(m_env.packageFolder + QStringLiteral("/EULA.rtf"));
}

void frmUpgrade::lblZentiq_Click()
{
    if (!m_env.webHost.isEmpty())
        platform::shell::openUrl(QUrl(m_env.webHost + QLatin1Char('/')));
}

void frmUpgrade::lblOrsolin_Click()
{
    if (!m_env.webHost.isEmpty())
        platform::shell::openUrl(QUrl(m_env.webHost + QStringLiteral("/product_etdsorsolin.html")));
}

void frmUpgrade::lblLocalDealer_Click()
{
    if (!m_env.webHost.isEmpty())
        platform::shell::openUrl(QUrl(m_env.webHost + QStringLiteral("/contact_us.asp")));
}

bool frmUpgrade::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first, which makes the cast to QMouseEvent valid. Acting on the release
    // of the left button makes the labels behave like links.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == ui->lblEula)
            lblEula_Click();
        else if (watched == ui->lblZentiq)
            lblZentiq_Click();
        else if (watched == ui->lblOrsolin)
            lblOrsolin_Click();
        else if (watched == ui->lblLocalDealer)
            lblLocalDealer_Click();
    }
    // The event goes on to the base class in every case, so the labels still get their normal
    // handling.
    return QWidget::eventFilter(watched, event);
}

} // namespace upgrade
