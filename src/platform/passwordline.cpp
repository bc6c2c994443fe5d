#include "platform/passwordline.h"

#include <QStringDecoder>
#include <optional>

namespace platform {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView trimmedBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// The first control character of `text` (a tab is a blank, not one), in words; empty when there is none.
QString controlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\t' || (c.unicode() >= 0x20 && c.unicode() != 0x7f))
            continue;
        if (c == u'\r')
            return QStringLiteral("a carriage return (U+000D), which ends a line");
        return QStringLiteral("the control character U+%1")
            .arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return {};
}

} // namespace

QList<MisplacedPasswordLine> misplacedPasswordLines(const QByteArray &settings)
{
    QList<MisplacedPasswordLine> found;
    std::optional<QByteArrayView> section; // none above every section
    qsizetype begin = settings.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    int lineNumber = 0;
    const auto text = [](QByteArrayView bytes) { return QString::fromUtf8(bytes); };
    while (begin < settings.size()) {
        ++lineNumber;
        qsizetype next = settings.indexOf('\n', begin);
        if (next < 0)
            next = settings.size();
        const QByteArrayView line = QByteArrayView(settings).sliced(begin, next - begin).trimmed();
        begin = next + 1;
        if (line.startsWith('[')) {
            // Read as passwordLineSpans reads it: what stands between the brackets, without its blanks.
            const qsizetype close = line.indexOf(']');
            section = (close < 0 ? line.sliced(1) : line.sliced(1, close - 1)).trimmed();
            if (*section != "database" && section->compare("database", Qt::CaseInsensitive) == 0)
                found.append({ MisplacedPasswordLine::SectionCase, lineNumber, text(*section), text(*section) });
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArrayView name = line.first(equals).trimmed();
        if (name.compare("password", Qt::CaseInsensitive) != 0)
            continue;
        if (!section)
            found.append({ MisplacedPasswordLine::AboveSections, lineNumber, text(name), QString() });
        else if (*section != "database")
            found.append({ MisplacedPasswordLine::OtherSection, lineNumber, text(name), text(*section) });
        else if (name != "password")
            found.append({ MisplacedPasswordLine::OtherCase, lineNumber, text(name), text(*section) });
    }
    return found;
}

QList<LineSpan> passwordLineSpans(const QByteArray &settings)
{
    QList<LineSpan> spans;
    QByteArrayView section;
    qsizetype begin = settings.startsWith("\xEF\xBB\xBF") ? 3 : 0; // a byte order mark is no part of the first line
    while (begin < settings.size()) {
        qsizetype next = settings.indexOf('\n', begin);
        if (next < 0)
            next = settings.size();
        qsizetype end = next;
        if (end > begin && settings.at(end - 1) == '\r')
            --end;
        const QByteArrayView line = QByteArrayView(settings).sliced(begin, end - begin);
        const QByteArrayView trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            section = (close < 0 ? trimmed.sliced(1) : trimmed.sliced(1, close - 1)).trimmed();
        } else if (section == "database") {
            const qsizetype equals = line.indexOf('=');
            if (equals >= 0 && line.first(equals).trimmed() == "password")
                spans.append({ begin, end });
        }
        begin = next + 1;
    }
    return spans;
}

PasswordLine readPasswordLine(const QByteArray &settings)
{
    PasswordLine read;
    const QList<LineSpan> spans = passwordLineSpans(settings);
    if (spans.isEmpty())
        return read;
    if (spans.size() > 1) {
        read.state = PasswordLine::Repeated;
        return read;
    }
    const QByteArrayView line
        = QByteArrayView(settings).sliced(spans.first().begin, spans.first().end - spans.first().begin);
    QByteArrayView value = trimmedBlanks(line.sliced(line.indexOf('=') + 1));

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(value);
    read.state = PasswordLine::Unreadable;
    if (utf8.hasError()) {
        read.character = QStringLiteral("a byte that is not UTF-8 text (save amendara.conf as UTF-8)");
        return read;
    }
    read.character = controlCharacter(text);
    if (!read.character.isEmpty())
        return read;
    const bool opens = text.startsWith(u'"'), closes = text.size() > 1 && text.endsWith(u'"');
    if (opens && closes) {
        text = text.sliced(1, text.size() - 2);
    } else if (opens || text.endsWith(u'"')) {
        read.character = QStringLiteral("a double quote (\") at one end only: a password that begins or ends with a "
                                        "double quote is written wholly in double quotes");
        return read;
    }
    read.character.clear();
    if (text.trimmed().isEmpty()) {
        read.state = PasswordLine::Blank;
        return read;
    }
    read.state = PasswordLine::InForce;
    read.password = text;
    return read;
}

QByteArray passwordLineFor(const QString &password)
{
    const QByteArray bytes = password.toUtf8();
    const bool quoted = !bytes.isEmpty()
        && (isBlank(bytes.front()) || isBlank(bytes.back()) || bytes.front() == '"' || bytes.back() == '"');
    return QByteArrayLiteral("password=") + (quoted ? '"' + bytes + '"' : bytes);
}

} // namespace platform
