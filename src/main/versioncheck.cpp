#include "main/versioncheck.h"

#include "platform/programfolder.h"
#include "platform/text.h"

#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace amendara {

namespace {

// Replaces each block that starts with `open` and ends with the first `close` found after the block's first
// character by one blank, until a block is incomplete.
void replaceBlocks(QString &text, QLatin1StringView open, QLatin1StringView close)
{
    for (;;) {
        const qsizetype start = text.indexOf(open, 0, Qt::CaseInsensitive);
        if (start < 0)
            return;
        const qsizetype end = text.indexOf(close, start + 1, Qt::CaseInsensitive);
        if (end < 0)
            return;
        text.replace(start, end + close.size() - start, QLatin1Char(' '));
    }
}

// "&#" followed by a number: the number is read from at most three characters, and only as many characters
// as the number has digits are consumed, so "&#039;" leaves "'9;" and "&#8217;" leaves " 7;".
void decodeNumericReferences(QString &text)
{
    const QLatin1StringView mark("&#");
    for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark)) {
        const QString digits = text.mid(at + 2, 3);
        const double value = std::nearbyint(platform::vbVal(digits));
        const qint64 number = qint64(value);
        const qsizetype consumed = QString::number(number).size();
        // Codes 128..255 of the ANSI code page differ from Latin-1 only in characters that are neither
        // letters A-Z, digits, blanks nor apostrophes, which the later steps all turn into blanks alike.
        const QChar replacement = (number >= 1 && number <= 255) ? QChar(char16_t(number)) : QLatin1Char(' ');
        text.replace(at, std::min<qsizetype>(2 + consumed, text.size() - at), replacement);
    }
}

bool isPlainCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ';
}

// Digits separated by single points, as a version page names a version ("3.70", "3.6.6").
bool isVersionNumber(QStringView text)
{
    if (text.isEmpty() || text.front() == u'.' || text.back() == u'.')
        return false;
    QChar previous;
    for (const QChar c : text) {
        if (c == u'.' && previous == u'.')
            return false;
        if (c != u'.' && !(c >= u'0' && c <= u'9'))
            return false;
        previous = c;
    }
    return true;
}

// The integer and fraction digits of the leading number, without the zeros that do not count.
struct DecimalNumber
{
    QString whole;
    QString fraction;
};

DecimalNumber leadingNumber(QStringView text)
{
    DecimalNumber n;
    bool point = false;
    for (const QChar c : text) {
        if (c == u'.' && !point) {
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            (point ? n.fraction : n.whole).append(c);
        } else {
            break;
        }
    }
    while (n.whole.startsWith(u'0'))
        n.whole.remove(0, 1);
    while (n.fraction.endsWith(u'0'))
        n.fraction.chop(1);
    return n;
}

} // namespace

void HtmlToText(QString &text)
{
    QString s = text;

    const qsizetype body = s.indexOf(QLatin1StringView("<body"), 0, Qt::CaseInsensitive);
    if (body >= 0)
        s.remove(0, body);
    const qsizetype bodyEnd = s.indexOf(QLatin1StringView("</body>"), 0, Qt::CaseInsensitive);
    if (bodyEnd >= 0)
        s.truncate(bodyEnd);
    const QLatin1StringView headEndMark("</head>");
    const qsizetype headEnd = s.indexOf(headEndMark, 0, Qt::CaseInsensitive);
    if (headEnd >= 0)
        s.remove(0, headEnd + headEndMark.size());

    replaceBlocks(s, QLatin1StringView("<script"), QLatin1StringView("</script>"));
    replaceBlocks(s, QLatin1StringView("<!--"), QLatin1StringView("-->"));

    // Tags from the end backwards; a "<" without a later ">" ends the removal.
    for (;;) {
        const qsizetype open = s.lastIndexOf(QLatin1Char('<'));
        if (open < 0)
            break;
        const qsizetype close = s.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0)
            break;
        s.replace(open, close - open + 1, QLatin1Char(' '));
    }

    decodeNumericReferences(s);
    s.remove(QLatin1Char('\''));
    for (QChar &c : s) {
        if (!isPlainCharacter(c))
            c = QLatin1Char(' ');
    }

    QString collapsed;
    collapsed.reserve(s.size());
    for (const QChar c : std::as_const(s)) {
        if (c == u' ' && collapsed.endsWith(u' '))
            continue;
        collapsed.append(c);
    }
    text = collapsed.trimmed();
}

int compareVersionNumbers(QStringView a, QStringView b)
{
    const DecimalNumber x = leadingNumber(a);
    const DecimalNumber y = leadingNumber(b);
    if (x.whole.size() != y.whole.size())
        return x.whole.size() < y.whole.size() ? -1 : 1;
    if (const int c = x.whole.compare(y.whole); c != 0)
        return c < 0 ? -1 : 1;
    const int c = x.fraction.compare(y.fraction); // digit strings: "7" > "66" as 0.7 > 0.66
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString versionPageAddress()
{
    return platform::ProgramFolder::setting(QStringLiteral("version/address")).toString().trimmed();
}

VersionCheckResult versionCheckResult(const platform::net::Reply &reply, const QString &currentVersion)
{
    VersionCheckResult result;
    if (reply.timedOut) {
        result.outcome = VersionCheckResult::TryAgain;
        result.text = QStringLiteral("\r\nPlease try again!");
        return result;
    }
    if (!reply.ok) {
        result.outcome = VersionCheckResult::NoConnection;
        result.text = QStringLiteral("Unable to connect to Internet");
        return result;
    }
    // An error page is no version page, whatever its text begins with.
    if (reply.status != 200)
        return result;

    QString page = QString::fromLatin1(reply.body);
    HtmlToText(page);
    const QString latest = page.trimmed().replace(QLatin1Char(' '), QLatin1Char('.'));
    if (!isVersionNumber(latest))
        return result;
    result.latestVersion = latest;
    if (compareVersionNumbers(currentVersion, latest) < 0) {
        result.outcome = VersionCheckResult::OutOfDate;
        result.text = QStringLiteral(" You are using Old Version ! \r\n   Please download ") + latest;
    }
    return result;
}

void CheckLatestVersion(const QString &address, const QString &currentVersion,
                        std::function<void(const VersionCheckResult &)> done, QObject *context, int timeoutMs)
{
    if (address.isEmpty()) {
        if (done)
            done(VersionCheckResult());
        return;
    }
    const QUrl url(address);
    if (!url.isValid() || url.isRelative()) {
        if (done)
            done(versionCheckResult(platform::net::Reply(), currentVersion));
        return;
    }
    platform::net::get(
        url, timeoutMs,
        [currentVersion, done = std::move(done)](const platform::net::Reply &reply) {
            if (done)
                done(versionCheckResult(reply, currentVersion));
        },
        context);
}

LatestVersionCheck::LatestVersionCheck(Handler onResult, QObject *parent)
    : QObject(parent)
    , m_onResult(std::move(onResult))
{
}

void LatestVersionCheck::start(const QString &address, const QString &currentVersion)
{
    if (m_running)
        return;
    m_running = true;
    CheckLatestVersion(
        address, currentVersion,
        [this](const VersionCheckResult &result) {
            m_running = false;
            if (m_onResult)
                m_onResult(result);
        },
        this, m_timeoutMs);
}

} // namespace amendara
