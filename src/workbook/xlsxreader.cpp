// .xlsx: a zip of XML parts. Only the parts that hold sheet names, strings, number formats and cells are read;
// every part is unpacked with a running count against the workbook's limit (the sizes a zip declares can lie),
// and XML with a document type declaration is refused, so no entity is ever expanded.

#include "workbook.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

namespace workbook {

namespace {

// A run of blanks longer than any cell can hold is markup's padding: it is kept this long and the rest dropped,
// so a part made of whitespace costs only the time to unpack it.
constexpr qint64 kBlankRun = 65536;
// No token of a workbook part (a cell's text, a tag with its attributes) comes near this many bytes: a cell
// holds 32767 characters at most. A part with a longer stretch without markup is refused rather than held.
constexpr qint64 kTokenBytes = 4 * 1024 * 1024;
// Elements nest a few levels deep in a workbook part.
constexpr int kMaxDepth = 256;

class Archive
{
public:
    Archive(const QString &path, const Limits &limits)
        : m_unpacked(limits.maxUnpackedBytes)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
        if (!m_zip)
            refuse(QStringLiteral("it is not a complete .xlsx file."));
    }
    ~Archive()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    bool has(const QString &name) const { return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0; }
    zip_t *zip() const { return m_zip; }
    // What may still be unpacked, over all the parts read.
    qint64 &unpackedLeft() { return m_unpacked; }

private:
    zip_t *m_zip = nullptr;
    qint64 m_unpacked;
};

// One part of the archive as a device that unpacks it as it is read: the part is never held whole. It counts
// what it unpacks against the archive's bound, squeezes long runs of blanks and stops at an overlong token; a
// refusal is kept and raised by the reader of the XML, since it cannot pass through QXmlStreamReader.
class PartDevice : public QIODevice
{
public:
    PartDevice(Archive &zip, const QString &name)
        : m_zip(zip)
        , m_name(name)
    {
        const QByteArray utf8 = name.toUtf8();
        m_file = zip_fopen(zip.zip(), utf8.constData(), 0);
        if (!m_file) {
            if (zip_name_locate(zip.zip(), utf8.constData(), 0) < 0)
                refuse(QStringLiteral("its part %1 is missing.").arg(name));
            refuse(QStringLiteral("its part %1 cannot be unpacked.").arg(name));
        }
        open(QIODevice::ReadOnly);
    }
    ~PartDevice() override
    {
        if (m_file)
            zip_fclose(m_file);
    }
    bool isSequential() const override { return true; }
    // The refusal met while unpacking, raised here.
    void raise() const
    {
        if (m_tooLarge)
            refuseTooLarge();
        if (!m_refusal.isEmpty())
            refuse(m_refusal);
    }
    bool failed() const { return m_tooLarge || !m_refusal.isEmpty(); }

protected:
    qint64 writeData(const char *, qint64) override { return -1; }
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (failed() || !m_file)
            return -1;
        if (maxSize <= 0)
            return 0;
        qint64 out = 0;
        while (out == 0) {
            if (m_at == m_end) {
                const zip_int64_t n = zip_fread(m_file, m_buffer, sizeof m_buffer);
                if (n < 0) {
                    m_refusal = QStringLiteral("its part %1 is damaged.").arg(m_name);
                    return -1;
                }
                if (n == 0)
                    return out == 0 ? -1 : out;
                m_zip.unpackedLeft() -= n;
                if (m_zip.unpackedLeft() < 0) {
                    m_refusal = QStringLiteral("it unpacks to more than can be read.");
                    return -1;
                }
                m_at = 0;
                m_end = qint64(n);
            }
            while (m_at < m_end && out < maxSize) {
                const char c = m_buffer[m_at++];
                if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                    if (++m_blanks > kBlankRun)
                        continue;
                } else {
                    m_blanks = 0;
                }
                if (c == '<') {
                    m_sinceMarkup = 0;
                } else if (++m_sinceMarkup > kTokenBytes) {
                    m_tooLarge = true;
                    return -1;
                }
                data[out++] = c;
            }
        }
        return out;
    }

private:
    Archive &m_zip;
    QString m_name;
    zip_file_t *m_file = nullptr;
    char m_buffer[65536];
    qint64 m_at = 0, m_end = 0;
    qint64 m_blanks = 0;
    qint64 m_sinceMarkup = 0;
    QString m_refusal;
    bool m_tooLarge = false;
};

// A part read as XML, streamed. Refuses a document type declaration (so no entity is ever expanded), malformed
// XML, elements nested deeper than a workbook nests them, and what the device refused.
class XmlPart
{
public:
    XmlPart(Archive &zip, const QString &name)
        : m_device(zip, name)
        , m_name(name)
        , m_xml(&m_device)
    {
    }
    const QString &name() const { return m_name; }
    QXmlStreamReader &xml() { return m_xml; }

    QXmlStreamReader::TokenType next()
    {
        const auto token = m_xml.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            refuse(QStringLiteral("its part %1 declares a document type, which a workbook never does.").arg(m_name));
        case QXmlStreamReader::StartElement:
            if (++m_depth > kMaxDepth)
                refuse(QStringLiteral("its part %1 nests elements deeper than a workbook does.").arg(m_name));
            break;
        case QXmlStreamReader::EndElement:
            --m_depth;
            break;
        case QXmlStreamReader::Invalid:
            m_device.raise();
            refuse(QStringLiteral("its part %1 is not well-formed XML (%2).").arg(m_name, m_xml.errorString()));
        default:
            break;
        }
        return token;
    }

    // Reads on to the next element start; false at the end of the document.
    bool nextStart()
    {
        while (!m_xml.atEnd())
            if (next() == QXmlStreamReader::StartElement)
                return true;
        m_device.raise();
        if (m_xml.hasError())
            refuse(QStringLiteral("its part %1 is not well-formed XML (%2).").arg(m_name, m_xml.errorString()));
        return false;
    }

    // Reads on past the end of the current element.
    void skipElement()
    {
        int depth = 1;
        while (depth > 0) {
            if (m_xml.atEnd())
                endsEarly();
            const auto token = next();
            depth += token == QXmlStreamReader::StartElement ? 1 : token == QXmlStreamReader::EndElement ? -1 : 0;
        }
    }

    // The text of the current element and of the elements inside it, leaving out elements named `skipName`;
    // ends on the element's end.
    QString collectText(QLatin1StringView skipName = {})
    {
        QString out;
        int depth = 1;
        while (depth > 0) {
            if (m_xml.atEnd())
                endsEarly();
            const auto token = next();
            if (token == QXmlStreamReader::StartElement) {
                if (!skipName.isEmpty() && m_xml.name() == skipName) {
                    skipElement();
                    continue;
                }
                ++depth;
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            } else if (token == QXmlStreamReader::Characters) {
                out += m_xml.text();
                if (out.size() > kTokenBytes)
                    refuseTooLarge();
            }
        }
        return out;
    }

private:
    [[noreturn]] void endsEarly()
    {
        m_device.raise();
        refuse(QStringLiteral("its part %1 ends too early.").arg(m_name));
    }

    PartDevice m_device;
    QString m_name;
    QXmlStreamReader m_xml;
    int m_depth = 0;
};

struct Style
{
    bool date = false;
    int zeroPaddedWidth = 0;
};

int zeroPadWidth(const QString &code)
{
    if (code.size() < 2)
        return 0;
    for (QChar c : code)
        if (c != QLatin1Char('0'))
            return 0;
    return int(code.size());
}

std::vector<Style> readStyles(Archive &zip, MemoryBudget &budget)
{
    const QString name = QStringLiteral("xl/styles.xml");
    std::vector<Style> styles;
    if (!zip.has(name))
        return styles;
    XmlPart part(zip, name);
    QXmlStreamReader &xml = part.xml();
    QHash<int, QString> codes;
    bool inCellXfs = false;
    while (part.nextStart()) {
        const auto element = xml.name();
        if (element == QLatin1String("numFmt")) {
            const QString code = xml.attributes().value(QLatin1String("formatCode")).toString();
            budget.charge(64 + textBytes(code));
            codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(), code);
        } else if (element == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (element == QLatin1String("cellStyleXfs") || element == QLatin1String("dxfs")) {
            inCellXfs = false;
            part.skipElement();
        } else if (element == QLatin1String("xf") && inCellXfs) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            const QString code = codes.value(id);
            styles.push_back(Style { isDateFormat(id, code), id == 1 ? 0 : zeroPadWidth(code) });
            if (styles.size() > 65536)
                refuse(QStringLiteral("it holds more cell styles than a workbook can."));
        }
    }
    return styles;
}

// Each shared string once; the cells that show it share it.
std::vector<QString> readSharedStrings(Archive &zip, const Limits &limits, MemoryBudget &budget)
{
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    std::vector<QString> strings;
    if (!zip.has(name))
        return strings;
    XmlPart part(zip, name);
    while (part.nextStart()) {
        if (part.xml().name() == QLatin1String("si")) {
            // Phonetic runs (rPh) are a reading aid, not part of the text.
            QString text = part.collectText(QLatin1StringView("rPh"));
            if (qint64(strings.size()) >= limits.maxCells)
                refuse(QStringLiteral("it holds more strings than can be read."));
            const size_t before = strings.capacity();
            budget.charge(textBytes(text));
            strings.push_back(std::move(text));
            budget.charge(qint64(strings.capacity() - before) * qint64(sizeof(QString)));
        }
    }
    return strings;
}

// "BC12" -> column 55, row 12; false when it is no cell reference.
bool parseReference(QStringView ref, int &row, int &column)
{
    qsizetype i = 0;
    qint64 c = 0, r = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (c > 1'000'000)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    for (; i < ref.size(); ++i) {
        if (!ref[i].isDigit() || ref[i].unicode() >= 128)
            return false;
        r = r * 10 + (ref[i].unicode() - '0');
        if (r > 100'000'000)
            return false;
    }
    row = int(r);
    column = int(c);
    return r > 0;
}

void readSheet(Archive &zip, const QString &name, Sheet &sheet, const std::vector<QString> &strings,
               const std::vector<Style> &styles, bool system1904, const Limits &limits, qint64 &cells)
{
    XmlPart part(zip, name);
    QXmlStreamReader &xml = part.xml();
    int row = 0, column = 0;
    while (part.nextStart()) {
        const auto element = xml.name();
        if (element == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt();
            column = 0;
            if (row < 1 || row > limits.maxRows)
                refuse(QStringLiteral("sheet %1 has more rows than can be read.").arg(sheet.name()));
            continue;
        }
        if (element != QLatin1String("c"))
            continue;
        const auto attrs = xml.attributes();
        const auto ref = attrs.value(QLatin1String("r"));
        int cellRow = row, cellColumn = column + 1;
        if (!ref.isEmpty() && !parseReference(ref, cellRow, cellColumn))
            refuse(QStringLiteral("sheet %1 has a cell without a valid reference.").arg(sheet.name()));
        if (cellRow < 1 || cellRow > limits.maxRows || cellColumn > limits.maxColumns)
            refuse(QStringLiteral("sheet %1 has more rows or columns than can be read.").arg(sheet.name()));
        row = cellRow;
        column = cellColumn;
        const auto type = attrs.value(QLatin1String("t"));
        const bool sharedString = type == QLatin1String("s"), inlineString = type == QLatin1String("inlineStr"),
                   textValue = type == QLatin1String("str") || type == QLatin1String("e"),
                   boolean = type == QLatin1String("b"), isoDate = type == QLatin1String("d");
        const qsizetype styleIndex = attrs.value(QLatin1String("s")).toInt();
        const Style style
            = styleIndex >= 0 && size_t(styleIndex) < styles.size() ? styles[size_t(styleIndex)] : Style();

        QString value;
        QString inlineText;
        bool hasValue = false;
        int depth = 1;
        while (depth > 0) {
            if (xml.atEnd())
                part.nextStart(); // raises what ended the part
            const auto token = part.next();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("v")) {
                    value = part.collectText();
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = part.collectText(QLatin1StringView("rPh"));
                    hasValue = true;
                } else {
                    part.skipElement(); // a formula: its cached value is what is read
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            } else if (xml.atEnd()) {
                refuse(QStringLiteral("its part %1 ends too early.").arg(name));
            }
        }
        if (!hasValue)
            continue;
        Cell cell;
        if (sharedString) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || size_t(index) >= strings.size())
                refuse(QStringLiteral("sheet %1 names a string the workbook does not hold.").arg(sheet.name()));
            cell.kind = CellKind::Text;
            cell.text = strings[size_t(index)];
        } else if (inlineString) {
            cell.kind = CellKind::Text;
            cell.text = inlineText;
        } else if (textValue) {
            cell.kind = CellKind::Text;
            cell.text = value;
        } else if (boolean) {
            cell.kind = CellKind::Boolean;
            cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
        } else if (isoDate) {
            cell.kind = CellKind::Date;
            cell.date = QDate::fromString(value.left(10), Qt::ISODate);
            if (!cell.date.isValid())
                refuse(QStringLiteral("sheet %1 has a date that is no date.").arg(sheet.name()));
        } else {
            bool ok = false;
            cell.number = value.trimmed().toDouble(&ok);
            if (!ok)
                refuse(QStringLiteral("sheet %1 has a number that is no number.").arg(sheet.name()));
            cell.kind = CellKind::Number;
            cell.zeroPaddedWidth = style.zeroPaddedWidth;
            if (style.date) {
                cell.date = serialToDate(cell.number, system1904);
                if (cell.date.isValid())
                    cell.kind = CellKind::Date;
            }
        }
        if (++cells > limits.maxCells)
            refuse(QStringLiteral("it holds more cells than can be read."));
        sheet.set(row, column, std::move(cell));
    }
    sheet.finish();
}

// A relationship's target as the name of the zip entry it points to.
QString partName(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

} // namespace

std::unique_ptr<Workbook> readXlsx(const QString &path, const Limits &limits, const SheetSelection &selection)
{
    Archive zip(path, limits);
    auto book = std::make_unique<Workbook>();
    MemoryBudget &budget = book->setMemoryBudget(limits.maxMemoryBytes);

    struct Target
    {
        QString part;
        bool chart = false; // a chart or dialog sheet: no cells
    };
    QHash<QString, Target> targets;
    {
        XmlPart part(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
        while (part.nextStart()) {
            if (part.xml().name() != QLatin1String("Relationship"))
                continue;
            const auto attrs = part.xml().attributes();
            const QString id = attrs.value(QLatin1String("Id")).toString();
            const QString target = attrs.value(QLatin1String("Target")).toString();
            const auto type = attrs.value(QLatin1String("Type"));
            budget.charge(128 + textBytes(id) + textBytes(target));
            targets.insert(
                id,
                Target { target,
                         type.endsWith(QLatin1String("/chartsheet")) || type.endsWith(QLatin1String("/dialogsheet")) });
        }
    }

    struct Entry
    {
        QString name;
        Target target;
    };
    std::vector<Entry> entries;
    bool system1904 = false;
    int active = 0;
    {
        XmlPart part(zip, QStringLiteral("xl/workbook.xml"));
        while (part.nextStart()) {
            const auto element = part.xml().name();
            const auto attrs = part.xml().attributes();
            if (element == QLatin1String("workbookPr")) {
                const auto v = attrs.value(QLatin1String("date1904"));
                system1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (element == QLatin1String("workbookView")) {
                active = attrs.value(QLatin1String("activeTab")).toInt();
            } else if (element == QLatin1String("sheet")) {
                const QString id
                    = attrs
                          .value(QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                                 QLatin1String("id"))
                          .toString();
                const Target target = targets.value(id.isEmpty() ? attrs.value(QLatin1String("r:id")).toString() : id);
                const QString sheetName = attrs.value(QLatin1String("name")).toString();
                if (target.part.isEmpty())
                    refuse(QStringLiteral("its sheet %1 has no part.").arg(sheetName));
                budget.charge(128 + textBytes(sheetName) + textBytes(target.part));
                entries.push_back(Entry { sheetName, Target { partName(target.part), target.chart } });
                if (int(entries.size()) > limits.maxSheets)
                    refuse(QStringLiteral("it holds more sheets than can be read."));
            }
        }
    }
    if (active < 0 || active >= int(entries.size()))
        active = 0;

    std::vector<bool> taken;
    bool any = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        taken.push_back(selection.takes(entries[i].name, int(i) == active));
        any = any || taken.back();
    }
    const std::vector<QString> strings = any ? readSharedStrings(zip, limits, budget) : std::vector<QString>();
    const std::vector<Style> styles = any ? readStyles(zip, budget) : std::vector<Style>();
    qint64 cells = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry &e = entries[i];
        Sheet &sheet = book->addSheet(e.name);
        // A sheet whose part the package lacks is damage, not an empty sheet.
        if (!zip.has(e.target.part))
            refuse(QStringLiteral("the part of its sheet %1 is missing.").arg(e.name));
        if (!taken[i])
            sheet.setCellsRead(false);
        else if (!e.target.chart)
            readSheet(zip, e.target.part, sheet, strings, styles, system1904, limits, cells);
    }
    book->setActiveSheetIndex(active);
    return book;
}

} // namespace workbook
