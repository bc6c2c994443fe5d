#pragma once
// Writes an .xlsx workbook: sheets of text, numbers and dates with a few fixed styles. The file is written under
// a temporary name beside its place, readable by the user alone, and takes its place only when complete.

#include <QDate>
#include <QString>

#include <memory>

namespace workbook {

enum class CellStyle {
    Plain,
    Heading, // bold
    Amount, // a number shown with two decimals
    Date, // dd/mm/yyyy
    Identifier, // text a spreadsheet program must keep as written (PAN, TAN, BSR code, "0510308")
};

class WorkbookWriter
{
public:
    explicit WorkbookWriter(QString path);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter &) = delete;
    WorkbookWriter &operator=(const WorkbookWriter &) = delete;

    // False, with the reason in error(), when the file cannot be started.
    bool begin();
    // A new sheet; its index for the calls below.
    int addSheet(const QString &name);
    void setColumnWidth(int sheet, int column, double characters);
    // Rows and columns count from 1, as a spreadsheet program shows them.
    void writeText(int sheet, int row, int column, const QString &text, CellStyle style = CellStyle::Plain);
    void writeNumber(int sheet, int row, int column, double value, CellStyle style = CellStyle::Plain);
    void writeDate(int sheet, int row, int column, const QDate &date);
    // Completes the file and puts it in place. False, with the reason in error(), when anything failed; an
    // earlier file at the path stays and nothing is left beside it.
    bool finish();
    QString error() const { return m_error; }

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_path;
    QString m_error;
};

} // namespace workbook
