#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QQueue>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>
#include <optional>

namespace platform::ui {

namespace {

struct Seam
{
    bool enabled = false;
    QQueue<MsgResult> answers;
    QQueue<QString> inputs;
    QQueue<QString> fileNames;
    std::optional<MsgResult> answerAll;
    QList<testing::Shown> shown;
    testing::UnexpectedHandler unexpected;
    testing::ShownHandler onShown;
    bool answeredByTest = false;
};

Seam &seam()
{
    static Seam s;
    return s;
}

QString displayedTitle(const QString &title)
{
    return title.isEmpty() ? applicationTitle() : title;
}

void reportUnexpected(const QString &description)
{
    if (seam().unexpected)
        seam().unexpected(description);
    else
        qWarning("%s", qPrintable(description));
}

QString describe(const testing::Shown &s)
{
    static const char *const kinds[] = { "message box", "input box", "file dialog" };
    return QStringLiteral("Unexpected %1 (nothing queued to answer it): \"%2\" [title \"%3\", icon %4, buttons %5]")
        .arg(QLatin1String(kinds[s.kind]), s.text, s.title)
        .arg(int(s.icon))
        .arg(int(s.buttons));
}

// Records a file dialog and answers it from the queue ("" = cancelled).
QString seamFileName(const QString &caption)
{
    testing::Shown s { testing::Shown::FileDialog, caption, caption, NoIcon, OkCancel, DefaultButton1 };
    seam().shown.append(s);
    if (seam().fileNames.isEmpty()) {
        reportUnexpected(describe(s));
        return QString();
    }
    return seam().fileNames.dequeue();
}

QWidget *dialogParent(QWidget *parent)
{
    return parent ? parent : QApplication::activeWindow();
}

} // namespace

// On a platform that shows nothing to anyone (a script, a service, a check run) a modal box would wait for a
// press nobody can make, and the program would never end.
bool nobodyCanAnswer()
{
    if (seam().answeredByTest)
        return false;
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

namespace {

// What a box nobody can answer asked goes to the error output, with the answer taken in its place, so that the
// one who started the program reads why it went on or ended.
void tellUnanswered(const char *what, const QString &title, const QString &text, const QString &answer)
{
    QString said = displayedTitle(title);
    if (!text.isEmpty())
        said += QStringLiteral(": ") + text;
    said.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    std::fprintf(stderr, "%s\n(nobody can answer this %s on the %s platform: %s)\n", qPrintable(said), what,
                 qPrintable(QGuiApplication::platformName()), qPrintable(answer));
    std::fflush(stderr);
}

QMessageBox::StandardButtons standardButtons(MsgButtons buttons)
{
    switch (buttons) {
    case OkOnly:
        return QMessageBox::Ok;
    case OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case AbortRetryIgnore:
        return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    case YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// The button Enter presses: the first of the set, as in the classic box, unless the second is asked for.
QMessageBox::StandardButton defaultButtonOf(MsgButtons buttons, MsgDefault which)
{
    if (which == DefaultButton2) {
        switch (buttons) {
        case OkCancel:
        case RetryCancel:
            return QMessageBox::Cancel;
        case AbortRetryIgnore:
            return QMessageBox::Retry;
        case YesNoCancel:
        case YesNo:
            return QMessageBox::No;
        case OkOnly:
            break;
        }
    }
    switch (buttons) {
    case OkOnly:
    case OkCancel:
        return QMessageBox::Ok;
    case AbortRetryIgnore:
        return QMessageBox::Abort;
    case YesNoCancel:
    case YesNo:
        return QMessageBox::Yes;
    case RetryCancel:
        return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QMessageBox::Icon qtIcon(MsgIcon icon)
{
    switch (icon) {
    case Critical:
        return QMessageBox::Critical;
    case Question:
        return QMessageBox::Question;
    case Exclamation:
        return QMessageBox::Warning;
    case Information:
        return QMessageBox::Information;
    case NoIcon:
        break;
    }
    return QMessageBox::NoIcon;
}

MsgResult toResult(QMessageBox::StandardButton b, MsgButtons buttons)
{
    switch (b) {
    case QMessageBox::Ok:
        return Ok;
    case QMessageBox::Cancel:
        return Cancel;
    case QMessageBox::Abort:
        return Abort;
    case QMessageBox::Retry:
        return Retry;
    case QMessageBox::Ignore:
        return Ignore;
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        break;
    }
    // Closed without a button: the box's way out.
    switch (buttons) {
    case OkOnly:
        return Ok;
    case YesNo:
        return No;
    case AbortRetryIgnore:
        return Abort;
    default:
        return Cancel;
    }
}

QString answerName(MsgResult answer)
{
    switch (answer) {
    case Ok:
        return QStringLiteral("OK");
    case Cancel:
        return QStringLiteral("Cancel");
    case Abort:
        return QStringLiteral("Abort");
    case Retry:
        return QStringLiteral("Retry");
    case Ignore:
        return QStringLiteral("Ignore");
    case Yes:
        return QStringLiteral("Yes");
    case No:
        return QStringLiteral("No");
    }
    return QString();
}

// The screen a box without a parent opens on is the one under the mouse, as for any dialog.
QScreen *screenFor(const QWidget *parent)
{
    if (parent && parent->screen())
        return parent->screen();
    if (QScreen *atCursor = QGuiApplication::screenAt(QCursor::pos()))
        return atCursor;
    return QGuiApplication::primaryScreen();
}

// Whether `box` fits within `available` as it lays itself out when shown: it wraps its text at half the screen's
// width (at most 500 px), wider only for a word that does not fit, up to a hard limit (the whole width of a small
// screen) past which words break anywhere; it never scrolls, so a long text makes it taller than the screen. A
// margin is kept for the window's frame.
bool fitsWithin(QMessageBox &box, const QRect &available)
{
    auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label || !box.layout())
        return true;
    const int softLimit = qMin(available.width() / 2, 500);
    const int hardLimit = available.width() <= 1024 ? available.width() : qMin(available.width() - 480, 1000);
    label->setWordWrap(true);
    const int width = qMax(softLimit, box.layout()->totalMinimumSize().width());
    if (width > qMin(hardLimit, available.width() * 9 / 10))
        return false;
    return box.layout()->totalHeightForWidth(width) <= available.height() * 9 / 10;
}

// A text too long or too wide for a message box on the screen: the same title, icon and buttons, the whole text
// in a scrolling area sized to fit the screen, where it can be read, selected and copied.
QMessageBox::StandardButton execLongTextBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title,
                                            QWidget *parent, MsgDefault defaultButton, const QRect &available)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(displayedTitle(title));
    auto *view = new QPlainTextEdit(&dialog);
    view->setObjectName(QStringLiteral("messageText"));
    view->setReadOnly(true);
    view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    view->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QString shown = text;
    view->setPlainText(shown.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    auto *box = new QDialogButtonBox(QDialogButtonBox::StandardButtons(int(standardButtons(buttons))), &dialog);
    QMessageBox::StandardButton clicked = QMessageBox::NoButton;
    QObject::connect(box, &QDialogButtonBox::clicked, &dialog, [&](QAbstractButton *button) {
        clicked = QMessageBox::StandardButton(int(box->standardButton(button)));
        dialog.accept();
    });
    QPushButton *enter = box->button(QDialogButtonBox::StandardButton(int(defaultButtonOf(buttons, defaultButton))));
    enter->setDefault(true);

    auto *row = new QHBoxLayout;
    if (icon != NoIcon) {
        auto *picture = new QLabel(&dialog);
        const QStyle::StandardPixmap pixmaps[] = { QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxQuestion,
                                                   QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxInformation };
        const int side = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
        picture->setPixmap(dialog.style()->standardIcon(pixmaps[icon / 16 - 1], nullptr, &dialog).pixmap(side));
        picture->setAlignment(Qt::AlignTop);
        row->addWidget(picture);
    }
    row->addWidget(view, 1);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(row, 1);
    layout->addWidget(box);

    // As large as the text asks, within four fifths of the screen, leaving room for the window's frame.
    const QSize most = available.size() * 4 / 5;
    const QFontMetrics metrics(view->font());
    int widest = 0;
    for (const QString &line : view->toPlainText().split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    const int textMargins = 2 * (view->frameWidth() + int(view->document()->documentMargin()) + 2);
    const int scrollBar = view->verticalScrollBar()->sizeHint().width();
    layout->activate();
    const QSize chrome = dialog.sizeHint() - view->sizeHint();
    const int textWidth
        = qBound(qMin(480, most.width()), widest + textMargins + scrollBar + chrome.width(), most.width())
        - chrome.width() - textMargins - scrollBar;
    const int textHeight = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 24), Qt::TextWordWrap, shown).height();
    dialog.resize(QSize(textWidth + textMargins + scrollBar, textHeight + textMargins + metrics.height()) + chrome);
    dialog.resize(dialog.size().boundedTo(most));
    enter->setFocus();
    dialog.exec();
    return clicked;
}

QString unansweredInputBox(const QString &title, const QString &prompt)
{
    tellUnanswered("input box", title, prompt, QStringLiteral("cancelled"));
    return QString();
}

QString unansweredFileDialog(const QString &caption)
{
    tellUnanswered("file dialog", caption, QString(), QStringLiteral("cancelled"));
    return QString();
}

} // namespace

MsgResult msgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title, QWidget *parent,
                 MsgDefault defaultButton)
{
    if (seam().enabled) {
        testing::Shown s { testing::Shown::MessageBox, text, displayedTitle(title), icon, buttons, defaultButton };
        seam().shown.append(s);
        if (seam().onShown)
            seam().onShown(s);
        if (!seam().answers.isEmpty())
            return seam().answers.dequeue();
        if (seam().answerAll)
            return *seam().answerAll;
        reportUnexpected(describe(s));
        return Ok;
    }

    if (nobodyCanAnswer()) {
        // The box's way out, as if it were closed: nothing is done that a press would have had to allow.
        const MsgResult wayOut = toResult(QMessageBox::NoButton, buttons);
        tellUnanswered("box", title, text, QStringLiteral("taken as ") + answerName(wayOut));
        return wayOut;
    }

    QWidget *owner = dialogParent(parent);
    QMessageBox box(qtIcon(icon), displayedTitle(title), text, standardButtons(buttons), owner);
    box.setTextFormat(Qt::PlainText); // texts may carry values typed by the user; never read as markup
    box.setDefaultButton(defaultButtonOf(buttons, defaultButton));
    const QScreen *screen = screenFor(owner);
    if (screen && !fitsWithin(box, screen->availableGeometry()))
        return toResult(execLongTextBox(text, buttons, icon, title, owner, defaultButton, screen->availableGeometry()),
                        buttons);
    box.exec();
    return toResult(box.standardButton(box.clickedButton()), buttons);
}

QString inputBox(const QString &prompt, const QString &title, const QString &defaultText, QWidget *parent)
{
    if (seam().enabled) {
        testing::Shown s { testing::Shown::InputBox, prompt, displayedTitle(title), NoIcon, OkCancel, DefaultButton1 };
        seam().shown.append(s);
        if (seam().inputs.isEmpty()) {
            reportUnexpected(describe(s));
            return QString();
        }
        return seam().inputs.dequeue();
    }
    if (nobodyCanAnswer())
        return unansweredInputBox(title, prompt);
    bool ok = false;
    const QString typed = QInputDialog::getText(dialogParent(parent), displayedTitle(title), prompt, QLineEdit::Normal,
                                                defaultText, &ok);
    return ok ? typed : QString();
}

QString passwordBox(const QString &prompt, const QString &title, QWidget *parent)
{
    if (seam().enabled)
        return inputBox(prompt, title, QString(), parent);
    if (nobodyCanAnswer())
        return unansweredInputBox(title, prompt);
    bool ok = false;
    const QString typed = QInputDialog::getText(dialogParent(parent), displayedTitle(title), prompt,
                                                QLineEdit::Password, QString(), &ok);
    return ok ? typed : QString();
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (seam().enabled)
        return seamFileName(caption);
    if (nobodyCanAnswer())
        return unansweredFileDialog(caption);
    return QFileDialog::getOpenFileName(dialogParent(parent), caption, dir, filter);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (seam().enabled)
        return seamFileName(caption);
    if (nobodyCanAnswer())
        return unansweredFileDialog(caption);
    return QFileDialog::getSaveFileName(dialogParent(parent), caption, dir, filter);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (seam().enabled)
        return seamFileName(caption);
    if (nobodyCanAnswer())
        return unansweredFileDialog(caption);
    return QFileDialog::getExistingDirectory(dialogParent(parent), caption, dir);
}

namespace testing {

void enable()
{
    seam().enabled = true;
}

void disable()
{
    seam().enabled = false;
}

bool enabled()
{
    return seam().enabled;
}

void setAnsweredByTest(bool answered)
{
    seam().answeredByTest = answered;
}

void reset()
{
    Seam &s = seam();
    s.answeredByTest = false;
    s.answers.clear();
    s.inputs.clear();
    s.fileNames.clear();
    s.answerAll.reset();
    s.shown.clear();
}

void setNextAnswer(MsgResult answer)
{
    seam().answers.enqueue(answer);
}

void setNextInput(const QString &text)
{
    seam().inputs.enqueue(text);
}

void setNextFileName(const QString &path)
{
    seam().fileNames.enqueue(path);
}

void answerAllWith(MsgResult answer)
{
    seam().answerAll = answer;
}

QList<Shown> shown()
{
    return seam().shown;
}

QStringList shownTexts()
{
    QStringList texts;
    for (const Shown &s : seam().shown)
        texts.append(s.text);
    return texts;
}

QList<Shown> takeShown()
{
    return std::exchange(seam().shown, {});
}

int pendingAnswers()
{
    return int(seam().answers.size() + seam().inputs.size() + seam().fileNames.size());
}

UnexpectedHandler setUnexpectedHandler(UnexpectedHandler handler)
{
    return std::exchange(seam().unexpected, std::move(handler));
}

ShownHandler setShownHandler(ShownHandler handler)
{
    return std::exchange(seam().onShown, std::move(handler));
}

} // namespace testing

} // namespace platform::ui
