#include "platform/ui/widgets.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTimer>

namespace platform::ui {

namespace {

// Runs every way text can enter a line edit through one KeyPress-style rule: typed keys, pasted text (keys,
// context menu, middle click), dropped text and text committed by an input method. Text that arrives other
// than by typing is fed to the rule one character at a time, as if it were typed, so rules that look at
// the text already in the box (one decimal point, a length limit) hold for it too.
class KeyRuleFilter : public QObject
{
public:
    KeyRuleFilter(QWidget *box, QLineEdit *edit, KeyRule rule)
        : QObject(box)
        , m_edit(edit)
        , m_rule(std::move(rule))
    {
        box->installEventFilter(this);
        if (edit && edit != box)
            edit->installEventFilter(this);
    }

    // The key passes `next` after the rules before it.
    void chain(KeyRule next)
    {
        m_rule = [first = std::move(m_rule), next = std::move(next)](int keyCode) {
            const int kept = first(keyCode);
            return kept == 0 ? 0 : next(kept);
        };
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_forwarding)
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(watched, static_cast<QKeyEvent *>(event));
        case QEvent::ContextMenu:
            return watched == m_edit && contextMenu(static_cast<QContextMenuEvent *>(event));
        case QEvent::Drop:
            return watched == m_edit && drop(static_cast<QDropEvent *>(event));
        case QEvent::MouseButtonRelease:
            return watched == m_edit && middleClickPaste(static_cast<QMouseEvent *>(event));
        case QEvent::InputMethod:
            return watched == m_edit && inputMethod(static_cast<QInputMethodEvent *>(event));
        default:
            return false;
        }
    }

private:
    bool editable() const { return m_edit && !m_edit->isReadOnly() && m_edit->isEnabled(); }

    // The classic key code of a key press: control keys 1..26 (Backspace 8, Enter 13, Escape 27), else the
    // character typed; 0 for keys that type nothing (arrows, Delete, function keys), which the rule never sees.
    static int keyCode(const QKeyEvent *e)
    {
        switch (e->key()) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        default:
            break;
        }
        const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        if (mods == Qt::ControlModifier && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
            return e->key() - Qt::Key_A + 1;
        if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return 0;
        const QString t = e->text();
        if (t.size() == 1 && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127)
            return t.at(0).unicode();
        return 0;
    }

    bool keyPress(QObject *watched, QKeyEvent *e)
    {
        if (e->matches(QKeySequence::Paste)) {
            // The rule sees Ctrl+V (22) for every paste key and may refuse it; what is pasted is filtered.
            if (m_rule(22) != 0)
                pasteFiltered(QApplication::clipboard()->text(QClipboard::Clipboard));
            return true;
        }
        const QString t = e->text();
        if (t.size() > 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            pasteFiltered(t); // several characters in one event (input methods, auto-repeat)
            return true;
        }
        const int code = keyCode(e);
        if (code == 0)
            return false;
        const int kept = m_rule(code);
        if (kept == code)
            return false;
        if (kept >= 32) {
            // The rule replaced the character (e.g. upper case): type the replacement instead.
            QKeyEvent replacement(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(kept)));
            m_forwarding = true;
            QCoreApplication::sendEvent(watched, &replacement);
            m_forwarding = false;
        }
        return true;
    }

    void pasteFiltered(const QString &text)
    {
        if (!editable())
            return;
        bool keptAny = false;
        for (const QChar c : text) {
            if (c.unicode() < 32 || c.unicode() == 127)
                continue; // line breaks and tabs are not text for a one-line box
            const int kept = m_rule(c.unicode());
            if (kept < 32)
                continue;
            m_edit->insert(QString(QChar(kept))); // replaces the selection the first time
            keptAny = true;
        }
        if (!keptAny && m_edit->hasSelectedText())
            m_edit->del(); // nothing of the paste was kept: the selection still goes, as with any paste
    }

    bool contextMenu(QContextMenuEvent *e)
    {
        if (m_edit->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        QPointer<QMenu> menu = m_edit->createStandardContextMenu();
        if (!menu)
            return false;
        // The standard menu's Paste is the action wired to QLineEdit::paste; it is rewired to filter.
        for (QAction *action : menu->actions()) {
            const bool isPaste = QObject::disconnect(action, &QAction::triggered, m_edit, &QLineEdit::paste)
                | QObject::disconnect(action, SIGNAL(triggered()), m_edit, SLOT(paste()));
            if (isPaste) {
                QObject::connect(action, &QAction::triggered, this, [this] {
                    if (m_rule(22) != 0)
                        pasteFiltered(QApplication::clipboard()->text(QClipboard::Clipboard));
                });
            }
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(e->globalPos());
        return true;
    }

    bool drop(QDropEvent *e)
    {
        if (!editable() || !e->mimeData()->hasText())
            return false;
        // Ends the line edit's own drop-cursor display; sent straight to the box, the drag itself goes on.
        QDragLeaveEvent leave;
        static_cast<QObject *>(m_edit)->event(&leave);
        m_edit->deselect();
        m_edit->setCursorPosition(m_edit->cursorPositionAt(e->position().toPoint()));
        pasteFiltered(e->mimeData()->text());
        // Copy, never move: a move would make the source delete a selection that the insert has shifted.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }

    bool middleClickPaste(QMouseEvent *e)
    {
        QClipboard *clipboard = QApplication::clipboard();
        if (e->button() != Qt::MiddleButton || !clipboard->supportsSelection() || !editable())
            return false;
        m_edit->deselect();
        pasteFiltered(clipboard->text(QClipboard::Selection));
        return true;
    }

    bool inputMethod(QInputMethodEvent *e)
    {
        if (e->commitString().isEmpty() || !e->preeditString().isEmpty() || e->replacementLength() != 0)
            return false;
        pasteFiltered(e->commitString());
        return true;
    }

    QLineEdit *m_edit;
    KeyRule m_rule;
    bool m_forwarding = false;
};

class FocusOutFilter : public QObject
{
public:
    FocusOutFilter(QWidget *widget, std::function<void()> handler)
        : QObject(widget)
        , m_handler(std::move(handler))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::FocusOut || m_busy)
            return false;
        // A menu or list popping up, or another window taking over, is not leaving the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        m_busy = true;
        m_handler();
        m_busy = false;
        return false;
    }

private:
    std::function<void()> m_handler;
    bool m_busy = false;
};

} // namespace

void installKeyRule(QWidget *box, KeyRule rule)
{
    if (!box || !rule)
        return;
    // A box with a rule already takes the new one after it: one filter sees every key and paste, so neither
    // rule can be passed by a paste that the other handles.
    for (QObject *child : box->children()) {
        if (auto *installed = dynamic_cast<KeyRuleFilter *>(child)) {
            installed->chain(std::move(rule));
            return;
        }
    }
    QLineEdit *edit = qobject_cast<QLineEdit *>(box);
    if (!edit) {
        if (auto *combo = qobject_cast<QComboBox *>(box))
            edit = combo->lineEdit();
    }
    new KeyRuleFilter(box, edit, std::move(rule));
}

void limitTextBox(QWidget *box, int maxLength, KeyRule rule)
{
    if (auto *edit = qobject_cast<QLineEdit *>(box)) {
        if (maxLength > 0)
            edit->setMaxLength(maxLength);
        installKeyRule(edit, std::move(rule));
        return;
    }
    auto *plain = qobject_cast<QPlainTextEdit *>(box);
    if (!plain)
        return;
    // Whatever entered the box, the characters the rule refuses are taken out again and the text cut to its
    // length, the cursor kept where it was as far as it can be.
    QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [plain, maxLength, rule = std::move(rule)] {
        const QString text = plain->toPlainText();
        QString kept;
        kept.reserve(text.size());
        for (const QChar c : text) {
            const int code = c.unicode() < 32 ? 0 : rule(c.unicode());
            if (code >= 32 && (maxLength <= 0 || kept.size() < maxLength))
                kept += QChar(code);
        }
        if (kept == text)
            return;
        const int position = std::min(plain->textCursor().position(), int(kept.size()));
        const QSignalBlocker block(plain);
        plain->setPlainText(kept);
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(position);
        plain->setTextCursor(cursor);
        emit plain->textChanged();
    });
}

KeyRule latin1KeyRule(char16_t refused)
{
    return [refused](int keyCode) {
        if (keyCode <= 26)
            return keyCode;
        const bool latin1 = (keyCode >= 0x20 && keyCode < 0x7f) || (keyCode >= 0xa0 && keyCode <= 0xff);
        return latin1 && keyCode != refused ? keyCode : 0;
    };
}

void onFocusOut(QWidget *widget, std::function<void()> handler)
{
    if (widget && handler)
        new FocusOutFilter(widget, std::move(handler));
}

void setFocusLater(QWidget *widget)
{
    if (!widget)
        return;
    QTimer::singleShot(0, widget, [widget] { widget->setFocus(Qt::OtherFocusReason); });
}

QString shownText(const QWidget *box)
{
    if (const auto *date = qobject_cast<const DateBox *>(box))
        return date->dateText();
    if (const auto *edit = qobject_cast<const QLineEdit *>(box))
        return edit->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(box))
        return combo->currentText();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(box))
        return plain->toPlainText();
    return box ? box->property("text").toString() : QString();
}

void setElidedText(QLabel *label, const QString &text)
{
    const int room = label->contentsRect().width() - 2 * label->margin() - qMax(label->indent(), 0);
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideMiddle, room);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : text);
}

DateBox::DateBox(QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(QStringLiteral("99/99/9999;_"));
}

QString DateBox::dateText() const
{
    return isEmpty() ? QString() : displayText();
}

bool DateBox::isEmpty() const
{
    for (const QChar c : text()) {
        if (c.isDigit())
            return false;
    }
    return true;
}

QDate DateBox::date() const
{
    return QDate::fromString(displayText(), QStringLiteral("dd/MM/yyyy"));
}

void DateBox::setDate(const QDate &d)
{
    if (d.isValid() && d.year() >= 1 && d.year() <= 9999)
        setText(d.toString(QStringLiteral("dd/MM/yyyy")));
    else
        clear();
}

void DateBox::clear()
{
    QLineEdit::clear();
}

int DateBox::typingEnd() const
{
    const QString shown = displayText();
    qsizetype position = shown.size();
    while (position > 0 && !shown.at(position - 1).isDigit())
        --position;
    // Past the separators that follow the last digit, to the blank that the next digit fills.
    while (position > 0 && position < shown.size() && !shown.at(position).isDigit() && shown.at(position) != u'_')
        ++position;
    return int(position);
}

void DateBox::keepCursorWithinTyping()
{
    if (hasSelectedText())
        return;
    const int end = typingEnd();
    if (cursorPosition() > end)
        setCursorPosition(end);
}

void DateBox::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier))
        keepCursorWithinTyping();
}

void DateBox::keyPressEvent(QKeyEvent *event)
{
    // A character typed past what has been typed goes where the next digit belongs.
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        keepCursorWithinTyping();
    QLineEdit::keyPressEvent(event);
}

} // namespace platform::ui
