// .xlsx: a zip of XML parts. Only the parts that hold sheet names, strings, number formats and cells are read;
// every part is unpacked with a running count against the workbook's limit (the sizes a zip declares can lie),
// and XML with a document type declaration is refused, so no entity is ever expanded.

#include "workbook.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

namespace workbook {

namespace {

class Archive
{
public:
    Archive(const QString &path, const Limits &limits)
        : m_budget(limits.maxUnpackedBytes)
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

    QByteArray read(const QString &name)
    {
        const QByteArray utf8 = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, utf8.constData(), 0, &st) != 0)
            refuse(QStringLiteral("its part %1 is missing.").arg(name));
        if ((st.valid & ZIP_STAT_SIZE) && st.size > quint64(m_budget))
            refuse(QStringLiteral("it unpacks to more than can be read."));
        zip_file_t *f = zip_fopen(m_zip, utf8.constData(), 0);
        if (!f)
            refuse(QStringLiteral("its part %1 cannot be unpacked.").arg(name));
        QByteArray out;
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0) {
                zip_fclose(f);
                refuse(QStringLiteral("its part %1 is damaged.").arg(name));
            }
            if (n == 0)
                break;
            m_budget -= n;
            if (m_budget < 0) {
                zip_fclose(f);
                refuse(QStringLiteral("it unpacks to more than can be read."));
            }
            out.append(buffer, qsizetype(n));
        }
        if (zip_fclose(f) != 0)
            refuse(QStringLiteral("its part %1 is damaged.").arg(name));
        return out;
    }

private:
    zip_t *m_zip = nullptr;
    qint64 m_budget;
};

// Reads the next element start (or the end of the document), refusing a document type declaration and
// malformed XML.
bool nextStart(QXmlStreamReader &xml, const QString &part)
{
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            refuse(QStringLiteral("its part %1 declares a document type, which a workbook never does.").arg(part));
        if (token == QXmlStreamReader::StartElement)
            return true;
    }
    if (xml.hasError())
        refuse(QStringLiteral("its part %1 is not well-formed XML (%2).").arg(part, xml.errorString()));
    return false;
}

// The text of the current element and of all the elements inside it whose local name is `textName`, ending
// on the element's end.
QString collectText(QXmlStreamReader &xml, const QString &part, QLatin1StringView skipName = {})
{
    QString out;
    int depth = 1;
    while (depth > 0) {
        if (xml.atEnd())
            refuse(QStringLiteral("its part %1 ends too early.").arg(part));
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD)
            refuse(QStringLiteral("its part %1 declares a document type, which a workbook never does.").arg(part));
        if (token == QXmlStreamReader::StartElement) {
            if (!skipName.isEmpty() && xml.name() == skipName) {
                xml.skipCurrentElement();
                continue;
            }
            ++depth;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::Characters) {
            out += xml.text();
        }
    }
    if (xml.hasError())
        refuse(QStringLiteral("its part %1 is not well-formed XML (%2).").arg(part, xml.errorString()));
    return out;
}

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

std::vector<Style> readStyles(Archive &zip)
{
    const QString part = QStringLiteral("xl/styles.xml");
    std::vector<Style> styles;
    if (!zip.has(part))
        return styles;
    QXmlStreamReader xml(zip.read(part));
    QHash<int, QString> codes;
    bool inCellXfs = false;
    while (nextStart(xml, part)) {
        const auto name = xml.name();
        if (name == QLatin1String("numFmt")) {
            codes.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                         xml.attributes().value(QLatin1String("formatCode")).toString());
        } else if (name == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (name == QLatin1String("cellStyleXfs") || name == QLatin1String("dxfs")) {
            inCellXfs = false;
            xml.skipCurrentElement();
        } else if (name == QLatin1String("xf") && inCellXfs) {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            const QString code = codes.value(id);
            styles.push_back(Style { isDateFormat(id, code), id == 1 ? 0 : zeroPadWidth(code) });
            if (styles.size() > 65536)
                refuse(QStringLiteral("it holds more cell styles than a workbook can."));
        }
    }
    return styles;
}

QStringList readSharedStrings(Archive &zip, const Limits &limits)
{
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    QStringList strings;
    if (!zip.has(part))
        return strings;
    QXmlStreamReader xml(zip.read(part));
    while (nextStart(xml, part)) {
        if (xml.name() == QLatin1String("si")) {
            // Phonetic runs (rPh) are a reading aid, not part of the text.
            strings << collectText(xml, part, QLatin1StringView("rPh"));
            if (strings.size() > limits.maxCells)
                refuse(QStringLiteral("it holds more strings than can be read."));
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

void readSheet(Archive &zip, const QString &part, Sheet &sheet, const QStringList &strings,
               const std::vector<Style> &styles, bool system1904, const Limits &limits, qint64 &cells)
{
    QXmlStreamReader xml(zip.read(part));
    int row = 0, column = 0;
    while (nextStart(xml, part)) {
        const auto name = xml.name();
        if (name == QLatin1String("row")) {
            const auto r = xml.attributes().value(QLatin1String("r"));
            row = r.isEmpty() ? row + 1 : r.toInt();
            column = 0;
            if (row < 1 || row > limits.maxRows)
                refuse(QStringLiteral("sheet %1 has more rows than can be read.").arg(sheet.name()));
            continue;
        }
        if (name != QLatin1String("c"))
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
        const QString type = attrs.value(QLatin1String("t")).toString();
        const qsizetype styleIndex = attrs.value(QLatin1String("s")).toInt();
        const Style style
            = styleIndex >= 0 && size_t(styleIndex) < styles.size() ? styles[size_t(styleIndex)] : Style();

        QString value;
        QString inlineText;
        bool hasValue = false;
        int depth = 1;
        while (depth > 0) {
            if (xml.atEnd())
                refuse(QStringLiteral("its part %1 ends too early.").arg(part));
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1String("v")) {
                    value = collectText(xml, part);
                    hasValue = true;
                } else if (xml.name() == QLatin1String("is")) {
                    inlineText = collectText(xml, part, QLatin1StringView("rPh"));
                    hasValue = true;
                } else {
                    xml.skipCurrentElement(); // a formula: its cached value is what is read
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
            } else if (token == QXmlStreamReader::Invalid) {
                refuse(QStringLiteral("its part %1 is not well-formed XML (%2).").arg(part, xml.errorString()));
            }
        }
        if (!hasValue)
            continue;
        Cell cell;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= strings.size())
                refuse(QStringLiteral("sheet %1 names a string the workbook does not hold.").arg(sheet.name()));
            cell.kind = CellKind::Text;
            cell.text = strings[index];
        } else if (type == QLatin1String("inlineStr")) {
            cell.kind = CellKind::Text;
            cell.text = inlineText;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            cell.kind = CellKind::Text;
            cell.text = value;
        } else if (type == QLatin1String("b")) {
            cell.kind = CellKind::Boolean;
            cell.number = value.trimmed() == QLatin1String("1") ? 1 : 0;
        } else if (type == QLatin1String("d")) {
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
}

// A relationship's target as the name of the zip entry it points to.
QString partName(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

std::unique_ptr<Workbook> readXlsx(const QString &path, const Limits &limits)
{
    Archive zip(path, limits);

    QHash<QString, QString> targets;
    {
        const QString part = QStringLiteral("xl/_rels/workbook.xml.rels");
        QXmlStreamReader xml(zip.read(part));
        while (nextStart(xml, part))
            if (xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               xml.attributes().value(QLatin1String("Target")).toString());
    }

    struct Entry
    {
        QString name, part;
    };
    std::vector<Entry> entries;
    bool system1904 = false;
    int active = 0;
    {
        const QString part = QStringLiteral("xl/workbook.xml");
        QXmlStreamReader xml(zip.read(part));
        while (nextStart(xml, part)) {
            const auto name = xml.name();
            const auto attrs = xml.attributes();
            if (name == QLatin1String("workbookPr")) {
                const auto v = attrs.value(QLatin1String("date1904"));
                system1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (name == QLatin1String("workbookView")) {
                active = attrs.value(QLatin1String("activeTab")).toInt();
            } else if (name == QLatin1String("sheet")) {
                const QString id
                    = attrs
                          .value(QLatin1String("http://schemas.openxmlformats.org/officeDocument/2006/relationships"),
                                 QLatin1String("id"))
                          .toString();
                const QString target = targets.value(id.isEmpty() ? attrs.value(QLatin1String("r:id")).toString() : id);
                if (target.isEmpty())
                    refuse(QStringLiteral("its sheet %1 has no part.").arg(attrs.value(QLatin1String("name"))));
                entries.push_back(Entry { attrs.value(QLatin1String("name")).toString(), partName(target) });
                if (int(entries.size()) > limits.maxSheets)
                    refuse(QStringLiteral("it holds more sheets than can be read."));
            }
        }
    }

    const QStringList strings = readSharedStrings(zip, limits);
    const std::vector<Style> styles = readStyles(zip);
    auto book = std::make_unique<Workbook>();
    qint64 cells = 0;
    for (const Entry &e : entries) {
        Sheet &sheet = book->addSheet(e.name);
        // A chart sheet or macro sheet has no cells to read; only worksheets are parts under worksheets/.
        if (zip.has(e.part))
            readSheet(zip, e.part, sheet, strings, styles, system1904, limits, cells);
    }
    book->setActiveSheetIndex(active);
    return book;
}

} // namespace workbook
