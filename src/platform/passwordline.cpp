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

namespace {

// One line of a settings file as the password line is looked for in it.
struct SettingsLine
{
    int number = 0; // counted from 1
    LineSpan span; // its line break not included
    // The section it stands under, or that a header opens, as written between the brackets without its blanks;
    // none above every section.
    std::optional<QByteArrayView> section;
    bool header = false;
    std::optional<QByteArrayView> name; // before its first "=", without blanks; none for a header or no "="
};

// Each line of `settings` in turn, to `visit`.
template<typename Visit> void forEachLine(const QByteArray &settings, Visit visit)
{
    std::optional<QByteArrayView> section;
    qsizetype begin = settings.startsWith("\xEF\xBB\xBF") ? 3 : 0; // a byte order mark is no part of the first line
    int number = 0;
    while (begin < settings.size()) {
        qsizetype next = settings.indexOf('\n', begin);
        if (next < 0)
            next = settings.size();
        qsizetype end = next;
        if (end > begin && settings.at(end - 1) == '\r')
            --end;
        const QByteArrayView line = QByteArrayView(settings).sliced(begin, end - begin);
        const QByteArrayView trimmed = line.trimmed();
        SettingsLine read { ++number, { begin, end }, {}, false, {} };
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            section = (close < 0 ? trimmed.sliced(1) : trimmed.sliced(1, close - 1)).trimmed();
            read.header = true;
        } else if (const qsizetype equals = line.indexOf('='); equals >= 0) {
            read.name = line.first(equals).trimmed();
        }
        read.section = section;
        visit(read);
        begin = next + 1;
    }
}

} // namespace

QList<MisplacedPasswordLine> misplacedPasswordLines(const QByteArray &settings)
{
    QList<MisplacedPasswordLine> found;
    const auto text = [](QByteArrayView bytes) { return QString::fromUtf8(bytes); };
    forEachLine(settings, [&](const SettingsLine &line) {
        if (line.header) {
            const QByteArrayView section = *line.section;
            if (section != "database" && section.compare("database", Qt::CaseInsensitive) == 0)
                found.append({ MisplacedPasswordLine::SectionCase, line.number, text(section), text(section) });
            return;
        }
        if (!line.name || line.name->compare("password", Qt::CaseInsensitive) != 0)
            return;
        const QString name = text(*line.name);
        if (!line.section)
            found.append({ MisplacedPasswordLine::AboveSections, line.number, name, QString() });
        else if (*line.section != "database")
            found.append({ MisplacedPasswordLine::OtherSection, line.number, name, text(*line.section) });
        else if (*line.name != "password")
            found.append({ MisplacedPasswordLine::OtherCase, line.number, name, text(*line.section) });
    });
    return found;
}

QList<LineSpan> passwordLineSpans(const QByteArray &settings)
{
    QList<LineSpan> spans;
    forEachLine(settings, [&spans](const SettingsLine &line) {
        if (!line.header && line.section && *line.section == "database" && line.name && *line.name == "password")
            spans.append(line.span);
    });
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
