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

// The lines of a settings file as an editor shows them, for their numbers and for the password line: they end with
// LF (a CR before it no part of the line), or, in a file that holds no LF, with CR alone.
class PhysicalLines
{
public:
    explicit PhysicalLines(QByteArrayView bytes)
        : m_bytes(bytes)
        , m_break(bytes.contains('\n') ? '\n' : '\r')
    {
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes.at(i) == m_break)
                m_starts.push_back(i + 1);
        }
    }
    // The number, counted from 1, of the line that holds the byte at `offset`.
    int numberAt(qsizetype offset) const
    {
        return int(std::upper_bound(m_starts.cbegin(), m_starts.cend(), offset) - m_starts.cbegin()) + 1;
    }
    // The byte after the last one of the line that holds `offset`, its line break not included.
    qsizetype endOf(qsizetype offset) const
    {
        qsizetype end = m_bytes.indexOf(m_break, offset);
        if (end < 0)
            end = m_bytes.size();
        if (m_break == '\n' && end > offset && m_bytes.at(end - 1) == '\r')
            --end;
        return end;
    }
    // The first byte of the line after the one that ends at `end`, or none when it is the last.
    std::optional<qsizetype> nextAfter(qsizetype end) const
    {
        const qsizetype lineBreak = m_bytes.indexOf(m_break, end);
        if (lineBreak < 0)
            return std::nullopt;
        return lineBreak + 1;
    }

private:
    QByteArrayView m_bytes;
    char m_break;
    std::vector<qsizetype> m_starts; // of every line but the first
};

// A blank as QSettings' INI syntax skips it before a line: line breaks included.
bool isIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

// A name (or a section) with its escapes read, as QSettings reads it, appended to `result`: `%XX` and `%UXXXX` (hex)
// stand for a character, `\` for "/".
void appendIniName(QByteArrayView name, QString &result)
{
    const QString decoded = QString::fromUtf8(name);
    const qsizetype size = decoded.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype first = i + 1;
        int digits = 2;
        if (decoded.at(first) == u'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        const ushort code = first + digits > size ? 0 : QStringView(decoded).sliced(first, digits).toUShort(&ok, 16);
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
}

QString iniName(QByteArrayView name)
{
    QString result;
    appendIniName(name, result);
    return result;
}

// One line of a settings file as QSettings' INI syntax reads it: a section header, a setting, or neither.
struct IniLine
{
    int number = 0; // of its first byte, counted from 1
    qsizetype begin = 0; // its first byte, the blanks and comment lines before it not included
    qsizetype end = 0; // the byte after its last one: a line break, a ";" that starts a comment, or the file's end
    qsizetype equals = -1; // its first "=" outside double quotes; -1 when it has none
    bool header = false;
    bool passwordLine = false; // read as written, to its line's end
    // The section it stands under, or that a header opens, as written between the brackets without its blanks;
    // none above every section.
    std::optional<QByteArrayView> writtenSection;
    QString section; // the same as QSettings keys it: empty above every section or under [General], else "name/"
};

// The name before the "=" of the line that begins at `begin`, when it is a password line's: "password" with its
// escapes read, and nothing in it that the INI syntax reads otherwise than as a letter.
bool isPasswordName(QByteArrayView bytes, qsizetype begin, qsizetype end)
{
    const QByteArrayView line = bytes.sliced(begin, end - begin);
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return false;
    const QByteArrayView name = line.first(equals).trimmed();
    for (const char c : name) {
        if (c == '"' || c == ';' || c == '\\' || c == '[' || isLineBreak(c))
            return false;
    }
    return iniName(name) == QLatin1String("password");
}

// Each line of `settings` in turn, to `visit`, as QSettings(IniFormat) splits them; read as the program reads them,
// a password line runs to its line's end and no other line runs on over a line break inside double quotes, or over
// a password line after a backslash.
template<typename Visit> void forEachIniLine(const QByteArray &settings, IniReading reading, Visit visit)
{
    const QByteArrayView bytes(settings);
    const PhysicalLines lines(bytes);
    const qsizetype size = bytes.size();
    const bool asProgram = reading == IniReading::AsProgram;
    const QString passwordSection = QStringLiteral("database/");
    std::optional<QByteArrayView> writtenSection;
    QString section;
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0; // a byte order mark is no part of the first line
    for (;;) {
        // Blanks, empty lines and comment lines before the line.
        while (i < size && isIniSpace(bytes.at(i)))
            ++i;
        while (i < size && bytes.at(i) == ';') {
            while (i < size && !isLineBreak(bytes.at(i)))
                ++i;
            while (i < size && isIniSpace(bytes.at(i)))
                ++i;
        }
        if (i >= size)
            return;
        IniLine line;
        line.begin = i;
        line.number = lines.numberAt(i);
        line.writtenSection = writtenSection;
        line.section = section;
        if (asProgram && section == passwordSection && isPasswordName(bytes, i, lines.endOf(i))) {
            line.end = lines.endOf(i);
            line.equals = bytes.indexOf('=', i);
            line.passwordLine = true;
            visit(line);
            i = std::max(line.end, i + 1);
            continue;
        }
        bool inQuotes = false;
        for (; i < size; ++i) {
            const char c = bytes.at(i);
            if (c == '=') {
                if (!inQuotes && line.equals < 0)
                    line.equals = i;
            } else if (isLineBreak(c)) {
                if (!inQuotes || asProgram)
                    break;
            } else if (c == '\\') {
                if (i + 1 >= size)
                    continue;
                const char escaped = bytes.at(i + 1);
                if (asProgram && isLineBreak(escaped) && section == passwordSection) {
                    // The line after it is a password line: the line ends here, as at the file's end.
                    qsizetype next = i + 1;
                    while (next < size && isIniSpace(bytes.at(next)))
                        ++next;
                    if (next < size && isPasswordName(bytes, next, lines.endOf(next))) {
                        ++i;
                        break;
                    }
                }
                ++i;
                if (i + 1 < size) {
                    const char after = bytes.at(i + 1);
                    // \n, \r, \r\n and \n\r end a line
                    if ((escaped == '\n' && after == '\r') || (escaped == '\r' && after == '\n'))
                        ++i;
                }
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (c == ';' && !inQuotes) {
                break;
            }
        }
        line.end = i;
        const QByteArrayView text = bytes.sliced(line.begin, line.end - line.begin);
        if (text.startsWith('[')) {
            line.header = true;
            qsizetype close = text.indexOf(']');
            if (close < 0)
                close = text.size();
            const QByteArrayView name = text.first(close).sliced(1).trimmed();
            writtenSection = name;
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
            } else {
                section = name.compare("%general", Qt::CaseInsensitive) == 0 ? QString::fromLatin1(name.sliced(1))
                                                                             : iniName(name);
                section += u'/';
            }
            line.writtenSection = writtenSection;
            line.section = section;
            line.equals = -1;
        }
        visit(line);
    }
}

// QSettings' INI syntax drops the blanks at a value's end, down to `limit`.
void chopBlanks(QString &text, qsizetype limit)
{
    while (text.size() > limit && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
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

int octalDigitValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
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

// A list: text items, "@@" at an item's start standing for "@"; a list of values when an item begins with one "@".
QVariant listValue(const QStringList &items)
{
    QStringList texts = items;
    for (QString &text : texts) {
        if (!text.startsWith(u'@'))
            continue;
        if (text.size() < 2 || text.at(1) != u'@') {
            QVariantList values;
            for (const QString &item : items)
                values << markedValue(item);
            return values;
        }
        text.remove(0, 1);
    }
    return texts;
}

// The value of one setting, the text after its "=" (readSettingValue says how it is read).
QVariant iniValue(QByteArrayView text)
{
    QString current;
    QStringList list;
    bool isList = false, inQuotes = false, quoted = false, chopAtEnd = true;
    // One decoder for the whole value: a character cut by an escape is joined again, as QSettings joins it.
    QStringDecoder utf8(QStringDecoder::Utf8);
    qsizetype i = 0, chopLimit = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text.at(i)))
            ++i;
        chopLimit = current.size();
    };
    // A numeric escape's digits from `i`; false when the value ends in them.
    const auto numericEscape = [&](char16_t value, int base) {
        for (; i < text.size(); ++i) {
            const int digit = base == 16 ? hexDigitValue(text.at(i)) : octalDigitValue(text.at(i));
            if (digit < 0)
                break;
            value = char16_t(value * base + digit);
        }
        current += QChar(value);
        chopLimit = current.size();
        return i < text.size();
    };
    skipBlanks();
    while (i < text.size()) {
        const char c = text.at(i);
        if (c == '\\') {
            if (++i >= text.size()) {
                chopAtEnd = false;
                break;
            }
            const char e = text.at(i++);
            static const char codes[][2]
                = { { 'a', '\a' }, { 'b', '\b' }, { 'f', '\f' }, { 'n', '\n' },  { 'r', '\r' }, { 't', '\t' },
                    { 'v', '\v' }, { '"', '"' },  { '?', '?' },  { '\'', '\'' }, { '\\', '\\' } };
            const auto code
                = std::find_if(std::begin(codes), std::end(codes), [e](const char *x) { return x[0] == e; });
            if (code != std::end(codes)) {
                current += QLatin1Char((*code)[1]);
            } else if (e == 'x') {
                if (i >= text.size()) {
                    chopAtEnd = false;
                    break;
                }
                if (hexDigitValue(text.at(i)) >= 0 && !numericEscape(0, 16)) {
                    chopAtEnd = false;
                    break;
                }
            } else if (octalDigitValue(e) >= 0) {
                if (!numericEscape(char16_t(octalDigitValue(e)), 8)) {
                    chopAtEnd = false;
                    break;
                }
            } else if (isLineBreak(e) && i < text.size() && isLineBreak(text.at(i)) && text.at(i) != e) {
                ++i; // a line continued over a break of two characters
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
        if (!inQuotes && c == ',') {
            if (!quoted)
                chopBlanks(current, chopLimit);
            isList = true;
            list << current;
            current.clear();
            quoted = false;
            ++i;
            skipBlanks();
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && !QByteArrayView("\\\",").contains(text.at(end)))
            ++end;
        current += utf8.decode(text.sliced(i, end - i));
        i = end;
    }
    if (chopAtEnd && !quoted)
        chopBlanks(current, chopLimit);
    if (!isList)
        return markedValue(current);
    list << current;
    return listValue(list);
}

// A key as QSettings looks it up: no "/" at its ends, none doubled.
QString normalizedKey(const QString &key)
{
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

} // namespace

SettingsText settingsText(const QByteArray &settings)
{
    SettingsText text;
    if (settings.startsWith(QByteArrayView("\xFF\xFE\0\0", 4))
        || settings.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        text.kind = SettingsText::Utf32;
    else if (settings.startsWith("\xFF\xFE") || settings.startsWith("\xFE\xFF"))
        text.kind = SettingsText::Utf16;
    const qsizetype zero = settings.indexOf('\0');
    if (text.kind != SettingsText::Text || zero < 0)
        return text;
    // Without a byte order mark, the zero bytes tell: each letter of the Latin alphabet takes two bytes, one of them
    // zero, in UTF-16, and four, three of them zero, in UTF-32. A letter of another script may have none.
    qsizetype zeros[4] = { 0, 0, 0, 0 };
    for (qsizetype i = 0; i < settings.size(); ++i) {
        if (settings.at(i) == '\0')
            ++zeros[i % 4];
    }
    const qsizetype units = settings.size() / 4;
    const auto most = [units](qsizetype count) { return count * 2 > units; };
    if (settings.size() % 4 == 0 && ((most(zeros[2]) && most(zeros[3])) || (most(zeros[0]) && most(zeros[1])))) {
        text.kind = SettingsText::Utf32;
    } else if (settings.size() % 2 == 0
               && ((most(zeros[1]) && most(zeros[3]) && (zeros[0] + zeros[2]) * 8 < zeros[1] + zeros[3])
                   || (most(zeros[0]) && most(zeros[2]) && (zeros[1] + zeros[3]) * 8 < zeros[0] + zeros[2]))) {
        text.kind = SettingsText::Utf16;
    } else {
        text.kind = SettingsText::ZeroByte;
        text.lineNumber = PhysicalLines(settings).numberAt(zero);
    }
    return text;
}

bool isSettingsText(const QByteArray &settings)
{
    return settingsText(settings).kind == SettingsText::Text;
}

QList<MisplacedPasswordLine> misplacedPasswordLines(const QByteArray &settings)
{
    QList<MisplacedPasswordLine> found;
    if (!isSettingsText(settings))
        return found;
    const auto text = [](QByteArrayView bytes) { return QString::fromUtf8(bytes); };
    const auto isPassword = [](QStringView name) { return name.compare(u"password", Qt::CaseInsensitive) == 0; };
    forEachIniLine(settings, IniReading::AsProgram, [&](const IniLine &line) {
        const QByteArrayView bytes = QByteArrayView(settings).sliced(line.begin, line.end - line.begin);
        const QString written = line.writtenSection ? text(*line.writtenSection) : QString();
        if (line.header) {
            const QStringView section = QStringView(line.section).chopped(line.section.isEmpty() ? 0 : 1);
            if (section != u"database" && section.compare(u"database", Qt::CaseInsensitive) == 0)
                found.append({ MisplacedPasswordLine::SectionCase, line.number, written, written });
            const qsizetype close = bytes.indexOf(']');
            const QByteArrayView after = close < 0 ? QByteArrayView() : bytes.sliced(close + 1).trimmed();
            if (const qsizetype equals = after.indexOf('=');
                equals >= 0 && isPassword(iniName(after.first(equals).trimmed())))
                found.append(
                    { MisplacedPasswordLine::OnHeaderLine, line.number, text(after.first(equals).trimmed()), written });
            return;
        }
        if (line.equals < 0 || line.passwordLine)
            return;
        const QByteArrayView writtenName = bytes.first(line.equals - line.begin).trimmed();
        const QString name = iniName(writtenName);
        if (const qsizetype separator = name.lastIndexOf(u'/');
            separator >= 0 && isPassword(QStringView(name).sliced(separator + 1).trimmed())) {
            found.append({ MisplacedPasswordLine::SectionInName, line.number, text(writtenName), written });
            return;
        }
        if (!isPassword(name))
            return;
        if (!line.writtenSection)
            found.append({ MisplacedPasswordLine::AboveSections, line.number, text(writtenName), QString() });
        else if (line.section != QLatin1String("database/"))
            found.append({ MisplacedPasswordLine::OtherSection, line.number, text(writtenName), written });
        else
            found.append({ MisplacedPasswordLine::OtherCase, line.number, text(writtenName), written });
    });
    return found;
}

QList<LineSpan> passwordLineSpans(const QByteArray &settings)
{
    QList<LineSpan> spans;
    if (!isSettingsText(settings))
        return spans;
    forEachIniLine(settings, IniReading::AsProgram, [&](const IniLine &line) {
        qsizetype begin = line.begin; // with the blanks before it
        while (begin > 0 && isBlank(settings.at(begin - 1)))
            --begin;
        if (line.passwordLine)
            spans.append({ begin, line.end });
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
    if (line.endsWith('\\')) {
        // The INI syntax runs such a line on over the next; a next line that holds no setting may be the rest of the
        // password, or not.
        const PhysicalLines lines(settings);
        if (const std::optional<qsizetype> next = lines.nextAfter(spans.first().end)) {
            const QByteArrayView after = QByteArrayView(settings).sliced(*next, lines.endOf(*next) - *next).trimmed();
            if (!after.isEmpty() && !after.contains('=') && !after.startsWith('[') && !after.startsWith(';')
                && !after.startsWith('#')) {
                read.character = QStringLiteral("a backslash (\\) at its end, and the line after it holds no setting: "
                                                "a password line does not run on over the next line, so the password "
                                                "is written whole on its own line");
                return read;
            }
        }
    }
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

QMap<QString, QVariant> readSettingValues(const QByteArray &settings, IniReading reading)
{
    QMap<QString, QVariant> values;
    if (reading == IniReading::AsProgram && !isSettingsText(settings))
        return values;
    struct Setting
    {
        QString section;
        QByteArrayView name, value;
    };
    QList<Setting> found;
    forEachIniLine(settings, reading, [&](const IniLine &line) {
        if (line.header || line.equals < 0)
            return;
        const QByteArrayView bytes(settings);
        found.append({ line.section, bytes.sliced(line.begin, line.equals - line.begin).trimmed(),
                       bytes.sliced(line.equals + 1, line.end - line.equals - 1) });
    });
    // QSettings gathers the lines of each section, and reads the sections in the order of their names: a name that
    // gives its section ("database\password" above every section) counts under the section it stands under.
    std::stable_sort(found.begin(), found.end(),
                     [](const Setting &a, const Setting &b) { return a.section < b.section; });
    for (const Setting &setting : std::as_const(found)) {
        QString key = setting.section;
        appendIniName(setting.name, key);
        values.insert(key, iniValue(setting.value));
    }
    return values;
}

QVariant readSettingValue(const QByteArray &settings, const QString &key, IniReading reading)
{
    return key.isEmpty() ? QVariant() : readSettingValues(settings, reading).value(normalizedKey(key));
}

QByteArray passwordLineFor(const QString &password)
{
    const QByteArray bytes = password.toUtf8();
    const bool quoted = !bytes.isEmpty()
        && (isBlank(bytes.front()) || isBlank(bytes.back()) || bytes.front() == '"' || bytes.back() == '"');
    return QByteArrayLiteral("password=") + (quoted ? '"' + bytes + '"' : bytes);
}

} // namespace platform
