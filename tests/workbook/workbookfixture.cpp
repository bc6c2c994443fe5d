#include "workbookfixture.h"

#include <QFile>
#include <QProcess>

#include <xlsxwriter.h>
#include <zip.h>

namespace workbookfixture {

QString makeXlsx(const QString &dir, QString *error)
{
    const QString path = dir + QStringLiteral("/fixture.xlsx");
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *welcome = workbook_add_worksheet(book, "Welcome");
    lxw_worksheet *data = workbook_add_worksheet(book, "Data");
    workbook_add_worksheet(book, "Empty");
    lxw_format *dates = workbook_add_format(book);
    format_set_num_format(dates, "dd/mm/yyyy");
    lxw_format *padded = workbook_add_format(book);
    format_set_num_format(padded, "0000000");
    worksheet_write_string(welcome, 2, 6, "26Q", nullptr);
    const char *headings[] = { "Action", "PAN", "BSR", "Amount", "Date", "Flag" };
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(data, 0, lxw_col_t(c), headings[c], nullptr);
    worksheet_write_string(data, 1, 0, "Add", nullptr);
    worksheet_write_string(data, 1, 1, "ABCPE1234F", nullptr);
    worksheet_write_string(data, 1, 2, "0510308", nullptr);
    worksheet_write_number(data, 1, 3, 1250.5, nullptr);
    lxw_datetime when { 2023, 6, 15, 0, 0, 0 };
    worksheet_write_datetime(data, 1, 4, &when, dates);
    worksheet_write_boolean(data, 1, 5, 1, nullptr);
    worksheet_write_string(data, 2, 0, "Modify", nullptr);
    worksheet_write_number(data, 2, 2, 510308, padded);
    worksheet_write_formula_num(data, 2, 3, "=-1-2", nullptr, -3);
    worksheet_write_string(data, 2, 4, "not a date", nullptr);
    worksheet_write_string(data, 3, 3, "12 text", nullptr);
    worksheet_write_string(data, 4, 0, "Delete", nullptr);
    worksheet_activate(data);
    if (workbook_close(book) != LXW_NO_ERROR) {
        *error = QStringLiteral("libxlsxwriter could not write the fixture");
        return QString();
    }
    return path;
}

QString makeXls(const QString &dir, QString *error)
{
    const QString path = dir + QStringLiteral("/fixture.xls");
    const QString script = qEnvironmentVariable("AMENDARA_SOURCE_DIR") + QStringLiteral("/tests/workbook/make_xls.py");
    QProcess p;
    // Debian's own interpreter, which has python3-xlwt (scripts/setup installs it); not one found on the path.
    p.start(QStringLiteral("/usr/bin/python3"), { script, path });
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = QStringLiteral("make_xls.py failed (is python3-xlwt installed? scripts/setup installs it): %1")
                     .arg(QString::fromLocal8Bit(p.readAllStandardError()) + p.errorString());
        return QString();
    }
    return path;
}

Parts minimalXlsx(const QByteArray &cellXml)
{
    return {
        { QStringLiteral("[Content_Types].xml"),
          "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>" },
        { QStringLiteral("xl/workbook.xml"),
          "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
          "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>" },
        { QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<?xml version=\"1.0\"?><Relationships "
          "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>" },
        { QStringLiteral("xl/worksheets/sheet1.xml"),
          "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<sheetData><row r=\"1\">"
              + cellXml + "</row></sheetData></worksheet>" },
    };
}

QString writeZip(const QString &path, const Parts &parts)
{
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return QString();
    // libzip reads the buffers when the archive is closed; `parts` holds them until then.
    for (const auto &part : parts) {
        const QByteArray name = part.first.toUtf8();
        zip_source_t *src = zip_source_buffer(z, part.second.constData(), zip_uint64_t(part.second.size()), 0);
        const zip_int64_t index = zip_file_add(z, name.constData(), src, ZIP_FL_OVERWRITE);
        zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    }
    return zip_close(z) == 0 ? path : QString();
}

} // namespace workbookfixture
