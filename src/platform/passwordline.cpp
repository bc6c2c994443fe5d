#include "platform/passwordline.h"

#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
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
    QByteArrayView afterHeader; // for a header, what follows its "]" on the line, without blanks
    QByteArrayView value; // after the first "=" of a line that is no header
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
        SettingsLine read;
        read.number = ++number;
        read.span = { begin, end };
        if (trimmed.startsWith('[')) {
            const qsizetype close = trimmed.indexOf(']');
            section = (close < 0 ? trimmed.sliced(1) : trimmed.sliced(1, close - 1)).trimmed();
            read.header = true;
            if (close >= 0)
                read.afterHeader = trimmed.sliced(close + 1).trimmed();
        } else if (const qsizetype equals = line.indexOf('='); equals >= 0) {
            read.name = line.first(equals).trimmed();
            read.value = line.sliced(equals + 1);
        }
        read.section = section;
        visit(read);
        begin = next + 1;
    }
}

} // namespace

bool isSettingsText(const QByteArray &settings)
{
    return !settings.startsWith("\xFF\xFE") && !settings.startsWith("\xFE\xFF") && !settings.contains('\0');
}

QList<MisplacedPasswordLine> misplacedPasswordLines(const QByteArray &settings)
{
    QList<MisplacedPasswordLine> found;
    if (!isSettingsText(settings))
        return found;
    const auto text = [](QByteArrayView bytes) { return QString::fromUtf8(bytes); };
    const auto isPassword = [](QByteArrayView name) { return name.compare("password", Qt::CaseInsensitive) == 0; };
    forEachLine(settings, [&](const SettingsLine &line) {
        if (line.header) {
            const QByteArrayView section = *line.section;
            if (section != "database" && section.compare("database", Qt::CaseInsensitive) == 0)
                found.append({ MisplacedPasswordLine::SectionCase, line.number, text(section), text(section) });
            if (const qsizetype equals = line.afterHeader.indexOf('=');
                equals >= 0 && isPassword(line.afterHeader.first(equals).trimmed()))
                found.append({ MisplacedPasswordLine::OnHeaderLine, line.number,
                               text(line.afterHeader.first(equals).trimmed()), text(section) });
            return;
        }
        if (!line.name)
            return;
        const qsizetype separator = std::max(line.name->lastIndexOf('\\'), line.name->lastIndexOf('/'));
        if (separator >= 0 && isPassword(line.name->sliced(separator + 1).trimmed())) {
            found.append({ MisplacedPasswordLine::SectionInName, line.number, text(*line.name),
                           line.section ? text(*line.section) : QString() });
            return;
        }
        if (!isPassword(*line.name))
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
    if (!isSettingsText(settings)) {
        read.state = PasswordLine::NotText;
        return read;
    }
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

namespace {

bool isOctalDigit(char c)
{
    return c >= '0' && c <= '7';
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A value as QSettings writes what is no plain text: "@Invalid()" for none, "@ByteArray(...)" and "@String(...)",
// and "@@" for a text that begins with "@".
QVariant markedValue(const QString &text)
{
    if (text == QLatin1String("@Invalid()"))
        return QVariant();
    if (text.endsWith(u')') && text.startsWith(QLatin1String("@ByteArray(")))
        return QVariant(QStringView(text).sliced(11).chopped(1).toLatin1());
    if (text.endsWith(u')') && text.startsWith(QLatin1String("@String(")))
        return QVariant(text.sliced(8).chopped(1));
    if (text.startsWith(QLatin1String("@@")))
        return QVariant(text.sliced(1));
    return QVariant(text);
}

// The value of one line, the text after its "=" (readSettingValue says how it is read).
QVariant iniValue(QByteArrayView text)
{
    QString current;
    QStringList list;
    bool isList = false, inQuotes = false, quoted = false;
    qsizetype i = 0, chopLimit = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text.at(i)))
            ++i;
        chopLimit = current.size();
    };
    const auto chopBlanks = [&] {
        while (!quoted && current.size() > chopLimit && (current.back() == u' ' || current.back() == u'\t'))
            current.chop(1);
    };
    skipBlanks();
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == '\\') {
            if (++i >= text.size())
                break;
            const char e = text.at(i++);
            static const char codes[][2]
                = { { 'a', '\a' }, { 'b', '\b' }, { 'f', '\f' }, { 'n', '\n' },  { 'r', '\r' }, { 't', '\t' },
                    { 'v', '\v' }, { '"', '"' },  { '?', '?' },  { '\'', '\'' }, { '\\', '\\' } };
            bool done = false;
            for (const auto &code : codes) {
                if (e == code[0]) {
                    current += QLatin1Char(code[1]);
                    done = true;
                }
            }
            if (!done && (e == 'x' || isOctalDigit(e))) {
                char16_t value = e == 'x' ? 0 : char16_t(e - '0');
                if (e == 'x' && (i >= text.size() || hexDigitValue(text.at(i)) < 0)) {
                    chopLimit = current.size();
                    continue; // "\x" without a digit stands for nothing
                }
                for (; i < text.size(); ++i) {
                    const int digit
                        = e == 'x' ? hexDigitValue(text.at(i)) : (isOctalDigit(text.at(i)) ? text.at(i) - '0' : -1);
                    if (digit < 0)
                        break;
                    value = char16_t(value * (e == 'x' ? 16 : 8) + digit);
                }
                current += QChar(value);
            }
            chopLimit = current.size();
            continue;
        }
        if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes)
                skipBlanks();
            continue;
        }
        if (!inQuotes && c == ';')
            break;
        if (!inQuotes && c == ',') {
            chopBlanks();
            isList = true;
            list << current;
            current.clear();
            quoted = false;
            ++i;
            skipBlanks();
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && !QByteArrayView("\\\",;").contains(text.at(end)))
            ++end;
        current += QString::fromUtf8(text.sliced(i, end - i));
        i = end;
    }
    chopBlanks();
    if (!isList)
        return markedValue(current);
    list << current;
    for (QString &item : list) {
        if (item.startsWith(QLatin1String("@@")))
            item.remove(0, 1);
    }
    return list;
}

} // namespace

QVariant readSettingValue(const QByteArray &settings, const QString &key)
{
    if (!isSettingsText(settings))
        return {};
    const qsizetype slash = key.lastIndexOf(u'/');
    const QByteArray section = slash < 0 ? QByteArray() : key.first(slash).toUtf8();
    const QByteArray name = key.sliced(slash + 1).toUtf8();
    QByteArrayView value;
    bool found = false;
    forEachLine(settings, [&](const SettingsLine &line) {
        if (line.header || !line.name || *line.name != name)
            return;
        const bool inSection = section.isEmpty() ? !line.section || *line.section == "General"
                                                 : line.section && *line.section == section;
        if (inSection) {
            value = line.value;
            found = true;
        }
    });
    return found ? iniValue(value) : QVariant();
}

QByteArray passwordLineFor(const QString &password)
{
    const QByteArray bytes = password.toUtf8();
    const bool quoted = !bytes.isEmpty()
        && (isBlank(bytes.front()) || isBlank(bytes.back()) || bytes.front() == '"' || bytes.back() == '"');
    return QByteArrayLiteral("password=") + (quoted ? '"' + bytes + '"' : bytes);
}

} // namespace platform
