#pragma once
// Rewrites parts of a zip (an .xlsx) in place, for tests that make a workbook as another writer leaves it. Header
// only: the tests that include it link libzip.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <list>
#include <zip.h>

namespace amendara::test {

// Calls `rewrite` with the name and content of each part; a part it returns true for is replaced by the content
// it leaves. False when the zip cannot be read or written.
inline bool rewriteParts(const QString &path, const std::function<bool(const QByteArray &, QByteArray &)> &rewrite)
{
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!zip)
        return false;
    std::list<QByteArray> parts; // kept until the archive is closed
    bool ok = true;
    for (zip_int64_t i = 0; ok && i < zip_get_num_entries(zip, 0); ++i) {
        const QByteArray name = zip_get_name(zip, zip_uint64_t(i), 0);
        zip_stat_t stat;
        zip_file_t *file
            = zip_stat_index(zip, zip_uint64_t(i), 0, &stat) == 0 ? zip_fopen_index(zip, zip_uint64_t(i), 0) : nullptr;
        if (!file)
            return zip_discard(zip), false;
        QByteArray &part = parts.emplace_back(qsizetype(stat.size), '\0');
        ok = zip_fread(file, part.data(), stat.size) == zip_int64_t(stat.size);
        zip_fclose(file);
        if (!ok || !rewrite(name, part))
            continue;
        zip_source_t *source = zip_source_buffer(zip, part.constData(), zip_uint64_t(part.size()), 0);
        ok = source && zip_file_replace(zip, zip_uint64_t(i), source, 0) == 0;
    }
    if (!ok)
        return zip_discard(zip), false;
    return zip_close(zip) == 0;
}

// The .xlsx at `path` as a spreadsheet program saves it: libxlsxwriter asks a spreadsheet to work every formula
// out again on opening (<calcPr fullCalcOnLoad="1"/>), which makes the results it wrote stand-ins; a spreadsheet
// program saves the results it worked out and does not ask it. An error a formula gives (libxlsxwriter writes
// any result text as a text) is saved as an error value.
inline bool savedBySpreadsheet(const QString &path)
{
    return rewriteParts(path, [](const QByteArray &name, QByteArray &part) {
        if (name == "xl/workbook.xml")
            return part.replace(" fullCalcOnLoad=\"1\"", ""), true;
        if (!name.startsWith("xl/worksheets/sheet"))
            return false;
        // <c r="B3" t="str"><f>...</f><v>#N/A</v></c>
        for (qsizetype at = part.indexOf(" t=\"str\"><f>"); at >= 0; at = part.indexOf(" t=\"str\"><f>", at + 1)) {
            const qsizetype value = part.indexOf("</f><v>", at);
            if (value >= 0 && part.mid(value + 7, 1) == "#")
                part.replace(at, 8, " t=\"e\"  ");
        }
        return true;
    });
}

} // namespace amendara::test
