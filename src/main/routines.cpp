/*
 * Small helpers shared by the screens: they filter keys, check and convert entered text, report
 * errors and end the program. currentError turns whatever was thrown into one AppError, which
 * ShowError displays; when the engine reported damage, ShowError also closes gDb and queues the
 * registered handler. Handlers that other code registers are held in function-local statics, so a
 * later registration replaces the earlier one. EndProgram normally closes the windows before gDb,
 * so that their own closing steps can still use the database.
 */
#include "main/routines.h"

#include "main/settings.h"
#include "main/storagefailure.h"
#include "platform/db/database.h"
#include "platform/programfolder.h"
#include "platform/shell.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QUrl>
#include <QWidget>
#include <exception>
#include <new>

namespace amendara {

// The description is kept twice: as UTF-8 in the base class, so that what() works for code that
// knows only std::exception, and as the QString that the error report shows.
AppError::AppError(int number, const QString &description)
    : std::runtime_error(description.toStdString())
    , m_number(number)
    , m_description(description)
{
}

AppError AppError::invalidArgument()
{
    return AppError(InvalidArgument, QStringLiteral("Invalid procedure call or argument"));
}

AppError currentError()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return AppError(0, QString());
    // Rethrowing recovers the type of the exception in hand. The order of the handlers matters:
    // AppError and std::bad_alloc both derive from std::exception, so a handler for that base
    // placed first would take them and lose their numbers.
    try {
        std::rethrow_exception(current);
    } catch (const AppError &e) {
        return e;
    } catch (const platform::db::Error &e) {
        return AppError(e.code(), databaseErrorText(e));
    } catch (const std::bad_alloc &) {
        return AppError(AppError::OutOfMemory, QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        return AppError(AppError::InternalError, QString::fromStdString(e.what()));
    } catch (...) {
        return AppError(AppError::InternalError, QStringLiteral("Internal error"));
    }
}

void NumericKeyPress(int &keyCode, bool allowDecimal)
{
    if (keyCode <= 26)
        return;
    const QLatin1String allowed = allowDecimal ? QLatin1String("0123456789.") : QLatin1String("0123456789");
    // The range test comes before the cast to 16 bits, which would otherwise cut a large code down
    // to a wrong character: 0x10031 would become 0x31, the digit "1", and pass.
    if (keyCode > 0xFFFF || !QString(allowed).contains(QChar(char16_t(keyCode))))
        keyCode = 0;
}

platform::ui::KeyRule numericKeyRule(bool allowDecimal)
{
    // The flag is captured by value, so the rule stays valid after this function returns. The key
    // code is the lambda's own copy: NumericKeyPress changes it in place and the result, 0 for a
    // swallowed key, is handed back.
    return [allowDecimal](int keyCode) {
        NumericKeyPress(keyCode, allowDecimal);
        return keyCode;
    };
}

QString NullToEmpty(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QLatin1String("");
    return value.toString();
}

QString SqlQuote(const QString &text)
{
    QString quoted = text;
    return quoted.replace(u'\'', QLatin1String("''"));
}

bool IsBlank(QWidget *control, const QString &caption)
{
    // Combo boxes and line edits are asked directly; other widgets go through the "text" property.
    // A widget without that property yields an invalid value, hence an empty text, and is reported
    // as empty. The control must not be null.
    QString text;
    if (auto *combo = qobject_cast<QComboBox *>(control))
        text = combo->currentText();
    else if (auto *edit = qobject_cast<QLineEdit *>(control))
        text = edit->text();
    else
        text = control->property("text").toString();
    if (!text.isEmpty())
        return false;
    platform::ui::msgBox(caption + QLatin1String(" Can not Be Empty"), platform::ui::OkOnly, platform::ui::Exclamation,
                         QStringLiteral("zEza"));
    // Queued, so a check run from a focus-out handler never re-enters the focus handling.
    platform::ui::setFocusLater(control);
    return true;
}

int ComboIndexOf(const QComboBox *combo, const QString &text, bool byItemData)
{
    if (combo->count() == 0)
        return -1;
    const QString wanted = text.toUpper();
    for (int i = 0; i < combo->count(); ++i) {
        QString key;
        if (byItemData) {
            // An item value of 65 stands for "A" and so matches "a". Values are checked only as
            // the loop reaches them: a match in an earlier entry returns before a later value
            // outside the range can throw.
            const int code = combo->itemData(i).toInt();
            if (code < 0 || code > 255)
                throw AppError::invalidArgument();
            key = QString(QChar(char16_t(code)));
        } else {
            key = combo->itemText(i);
        }
        if (key.toUpper() == wanted)
            return i;
    }
    // The result 0 also means a match in the first entry, so a caller that must tell the two apart
    // has to compare the entry's text itself.
    return 0;
}

namespace {

bool isAsciiDigit(QChar c)
{
    // Narrower than QChar::isDigit, which also accepts the decimal digits of other scripts.
    return c >= u'0' && c <= u'9';
}

} // namespace

bool IsValidEmail(const QString &text)
{
    const QString t = platform::vbTrim(text);
    if (t.contains(u' ') || t.contains(u'^'))
        return false;
    const qsizetype at = t.indexOf(u'@');
    if (at < 0)
        return false;
    if (t.indexOf(u'.', at) < 0)
        return false;
    if (t.contains(QLatin1String("@.")))
        return false;
    if (text.startsWith(u'.') || text.startsWith(u'@'))
        return false;
    return true;
}

bool IsValidCertificateNo(const QString &text)
{
    if (text.isEmpty() || (text.at(0) != u'G' && text.at(0) != u'H'))
        return false;
    // Starts after the letter, so "G" alone passes without entering the loop; "G12" passes, "G1A"
    // stops at the "A".
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (!isAsciiDigit(text.at(i)))
            return false;
    }
    return true;
}

bool HasSpecialChars(const QString &text)
{
    // The blank and the underscore are in the list, the hyphen is not: "AB 1" and "AB_1" give
    // true, "AB-1" gives false.
    static const QString special = QStringLiteral("`~!@#$%^&*( )_+,./?;:'\"[{]}\\|");
    for (QChar c : text) {
        if (special.contains(c))
            return true;
    }
    return false;
}

bool IsGstnLengthOk(const QString &text)
{
    return text.isEmpty() || text.size() == 15;
}

QString QuoteArg(const QString &text)
{
    return u'"' + text + QLatin1String("\" ");
}

void CenterForm(QWidget *form)
{
    if (!form)
        return;
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The screen's own origin is added because screens share one coordinate space: on a screen
    // 1920 wide that begins at x = 1920, a form 800 wide goes to 1920 + (1920 - 800) / 2 = 2480. A
    // form larger than the screen gets a negative offset and overhangs both sides equally.
    const QRect area = screen->geometry();
    form->move(area.x() + (area.width() - form->width()) / 2, area.y() + (area.height() - form->height()) / 2);
}

namespace {

// State shared by ShowError and setDamagedStatementHandler. The QPointer turns null when the owner
// is destroyed, which keeps a handler that refers to a dead owner from being called.
struct DamagedStatement
{
    QPointer<QObject> owner;
    std::function<void()> handler;
    bool closing = false; // gDb was closed for its damage; the handler has not run yet
};

DamagedStatement &damagedStatement()
{
    static DamagedStatement damaged;
    return damaged;
}

// Inside a catch block: the error being handled is the engine's report of a damaged database.
bool handlingDamage()
{
    // Kept apart from currentError because it needs the engine's own code on a database error; an
    // AppError that happens to carry the same number does not count as damage.
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return false;
    try {
        std::rethrow_exception(current);
    } catch (const platform::db::Error &e) {
        return platform::db::isDamaged(e.code());
    } catch (...) {
        return false;
    }
}

} // namespace

void ShowError()
{
    DamagedStatement &damaged = damagedStatement();
    // Both conditions are needed: once a database is open again, its failures are reported even if
    // the queued handler has not run yet.
    if (damaged.closing && !gDb.isOpen())
        return;
    // The message comes first and the state is tested afterwards, so a gDb that was closed while
    // the box was showing is not closed again. Without a living owner and a handler, damage is
    // only reported and gDb stays open.
    ShowError(currentError());
    if (!gDb.isOpen() || !damaged.owner || !damaged.handler || !handlingDamage())
        return;
    gDb.close();
    damaged.closing = true;
    // From the event loop: the screen that met the damage is still on the stack.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            // The state is looked up again when the event loop gets here, since the owner may have
            // been destroyed or another handler registered in the meantime.
            DamagedStatement &d = damagedStatement();
            if (d.owner && d.handler)
                d.handler();
            // Cleared only after the handler, so errors that reach ShowError() while it closes the
            // screens stay silent as long as gDb is closed. It is cleared without a handler too,
            // or later reports would remain suppressed.
            d.closing = false;
        },
        Qt::QueuedConnection);
}

void setDamagedStatementHandler(QObject *owner, std::function<void()> handler)
{
    DamagedStatement &damaged = damagedStatement();
    damaged.owner = owner;
    damaged.handler = std::move(handler);
}

void ShowError(const AppError &error)
{
    // The description alone: the number glued before it ("5Cannot open ...") reads as a stray character.
    platform::ui::msgBox(error.description().isEmpty() ? QString::number(error.number()) : error.description(),
                         platform::ui::OkOnly, platform::ui::NoIcon, QStringLiteral("Formivo"));
}

void FillMinistryList(QComboBox *combo)
{
    static const char *const names[] = {
        "Agriculture",
        "Atomic Energy",
        "Fertilizers",
        "Chemicals and Petrochemicals",
        "Civil Aviation and Tourism",
        "Coal",
        "Consumer Affairs, Food and Public Distribution",
        "Commerce and Textiles",
        "Environment and Forests and Ministry of Earth Science",
        "External Affairs and Overseas Indian Affairs",
        "Finance",
        "Central Board of Direct Taxes",
        "Central Board of Excise and Customs",
        "Contoller of Aid Accounts and Audit",
        "Central Pension Accounting Office",
        "Food Processing Industries",
        "Health and Family Welfare",
        "Home Affairs and Development of North Eastern Region",
        "Human Resource Development",
        "Industry",
        "Information and Broadcasting",
        "Telecommunication and Information Technology",
        "Labour",
        "Law and Justice and Company Affairs",
        "Personnel, Public Grievances and Pesions",
        "Petroleum and Natural Gas",
        "Plannning, Statistics and Programme Implementation",
        "Power",
        "New and Renewable Energy",
        "Rural Development and Panchayati Raj",
        "Science And Technology",
        "Space",
        "Steel",
        "Mines",
        "Social Justice and Empowerment",
        "Tribal Affairs",
        "D/o Commerce (Supply Division)",
        "Shipping and Road Transport and Highways",
        "Urban Development, Urban Employment and Poverty Alleviation",
        "Water Resources",
        "President's Secretariat",
        "Lok Sabha Secretariat",
        "Rajya Sabha secretariat",
        "Election Commission",
        "Ministry of Defence (Controller General of Defence Accounts)",
        "Ministry of Railways",
        "Department of Posts",
        "Department of Telecommunications",
        "Andaman and Nicobar Islands Administration",
        "Chandigarh Administration",
        "Dadra and Nagar Haveli",
        "Goa, Daman and Diu",
        "Lakshadweep",
        "Pondicherry Administration",
        "Pay and Accounts Officers (Audit)",
        "Ministry of Non-conventional energy sources ",
        "Government Of NCT of Delhi ",
        "Others",
    };
    // The empty entry takes index 0, which puts "Agriculture" at 1. Codes follow from the
    // position, so inserting, removing or reordering names changes the codes of the entries after
    // them.
    combo->addItem(QString());
    for (const char *name : names)
        combo->addItem(QString::fromLatin1(name));
}

void OpenBlog()
{
    const QString address = platform::ProgramFolder::setting(QStringLiteral("blog/address"),
                                                             QStringLiteral("https://blog.amendara.example/"))
                                .toString();
    // The report shows only the description with the address, since ShowError falls back to the
    // number only when the description is empty.
    if (!platform::shell::openUrl(QUrl(address)))
        ShowError(AppError(AppError::InvalidArgument, QStringLiteral("Cannot open ") + address));
}

namespace {

// Built on the first call, so it can be used whatever the order in which other static objects are
// initialised. An empty function means the normal end of the program.
std::function<void()> &programEndHandler()
{
    static std::function<void()> handler;
    return handler;
}

struct KeyReceiver
{
    // Turns null when the process object is deleted, so a receiver that was never unregistered
    // leaves no dangling pointer.
    QPointer<QProcess> process;
    KeyDelivery deliver;
};

KeyReceiver &keyReceiver()
{
    static KeyReceiver receiver;
    return receiver;
}

} // namespace

void EndProgram()
{
    // With a replacement set, no window is closed and the event loop is not left; gDb is still
    // closed before the replacement runs.
    if (programEndHandler()) {
        if (gDb.isOpen())
            gDb.close();
        programEndHandler()();
        return;
    }
    // Closing the windows runs the main window's closing steps, which stamp and close the database.
    QApplication::closeAllWindows();
    // Tested again because the closing steps of the windows may already have closed it.
    if (gDb.isOpen())
        gDb.close();
    // Queued, so that a call made before the event loop runs still ends the program once it does.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    // Leaves an event loop that is already running; before one runs this call has no effect, and
    // the queued one above does the work.
    QCoreApplication::exit(0);
}

namespace {
std::function<QIcon()> &wizardIconSource()
{
    static std::function<QIcon()> source;
    return source;
}
} // namespace

void setWizardIconSource(std::function<QIcon()> source)
{
    wizardIconSource() = std::move(source);
}

QIcon wizardWindowIcon()
{
    // The source is asked on every call and its icon is not kept here.
    return wizardIconSource() ? wizardIconSource()() : QIcon();
}

void FixDateFormat()
{
    // Dates are read and written as dd/MM/yyyy by the program itself whatever the system's format, so no
    // system setting is touched; the message and the end of the program stay for the callers that rely on them.
    platform::ui::msgBox(QStringLiteral("Date Format Changed Successfully. Please run Formivo again"),
                         platform::ui::OkOnly, platform::ui::Information);
    EndProgram();
}

void registerKeyReceiver(QProcess *process, KeyDelivery deliver)
{
    // There is one receiver at a time: registering another process replaces the former one
    // together with its deliver function.
    keyReceiver() = KeyReceiver { process, std::move(deliver) };
}

void unregisterKeyReceiver()
{
    keyReceiver() = KeyReceiver {};
}

bool SendKeysToShell(const QString &keys, bool wait)
{
    KeyReceiver &receiver = keyReceiver();
    // A process that is still starting counts as not running, so keys sent too early are dropped
    // with false and are not queued. True means only that the deliver function was called, not
    // that the utility acted on the keys.
    if (!receiver.process || !receiver.deliver || receiver.process->state() != QProcess::Running)
        return false;
    receiver.deliver(receiver.process, keys, wait);
    return true;
}

namespace testing {
void setProgramEndHandler(std::function<void()> handler)
{
    programEndHandler() = std::move(handler);
}
} // namespace testing

} // namespace amendara
