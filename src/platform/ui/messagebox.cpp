#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QQueue>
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

    QMessageBox box(qtIcon(icon), displayedTitle(title), text, standardButtons(buttons), dialogParent(parent));
    box.setTextFormat(Qt::PlainText); // texts may carry values typed by the user; never read as markup
    box.setDefaultButton(defaultButtonOf(buttons, defaultButton));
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
    bool ok = false;
    const QString typed = QInputDialog::getText(dialogParent(parent), displayedTitle(title), prompt, QLineEdit::Normal,
                                                defaultText, &ok);
    return ok ? typed : QString();
}

QString passwordBox(const QString &prompt, const QString &title, QWidget *parent)
{
    if (seam().enabled)
        return inputBox(prompt, title, QString(), parent);
    bool ok = false;
    const QString typed = QInputDialog::getText(dialogParent(parent), displayedTitle(title), prompt,
                                                QLineEdit::Password, QString(), &ok);
    return ok ? typed : QString();
}

QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (seam().enabled)
        return seamFileName(caption);
    return QFileDialog::getOpenFileName(dialogParent(parent), caption, dir, filter);
}

QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    if (seam().enabled)
        return seamFileName(caption);
    return QFileDialog::getSaveFileName(dialogParent(parent), caption, dir, filter);
}

QString getExistingDirectory(QWidget *parent, const QString &caption, const QString &dir)
{
    if (seam().enabled)
        return seamFileName(caption);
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

void reset()
{
    Seam &s = seam();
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
