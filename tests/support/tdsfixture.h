#pragma once
// Builds small consolidated statement files (.tds) from tables of fields, so tests state their fixtures as
// data: each record is a type, a field count and the fields that matter; the rest stay empty.
//
//     TdsFixture f;
//     f.record("FH", 18, {{5, "01042024"}})
//      .record("BH", 72, {{5, "26Q"}, {13, "ABCD12345E"}})
//      .raw("not a record");
//     f.write(dir.filePath("in.tds"));
//
// Field 1 (the line number) is the line's position in the file and field 2 is the record type; a map entry
// for 1 or 2 overrides them (for broken files). Fields are joined with '^', so a record of n fields has
// n - 1 carets and a last empty field leaves a trailing caret.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace amendara::test {

using TdsFields = QMap<int, QString>; // field position (from 1) -> value

class TdsFixture
{
public:
    struct Options
    {
        bool crlf = true; // line ends CR LF, else LF
        bool finalLineBreak = true; // the last line ends with a line break too
    };

    // Appends a record of `fieldCount` fields. A position outside 1..fieldCount stops the test run: the
    // fixture itself is wrong.
    TdsFixture &record(const QString &type, int fieldCount, const TdsFields &fields = {});
    // Appends a line as written (not numbered, not split); it still takes a line number's place.
    TdsFixture &raw(const QString &line);

    int lineCount() const { return int(m_lines.size()); }
    QStringList lines() const { return m_lines; }
    // The file's bytes: Latin-1 (characters outside it become '?').
    QByteArray bytes(Options options) const;
    QByteArray bytes() const { return bytes(Options()); }
    bool write(const QString &path, Options options, QString *error = nullptr) const;
    bool write(const QString &path, QString *error = nullptr) const { return write(path, Options(), error); }

    // One record line on its own, numbered `lineNo`.
    static QString line(int lineNo, const QString &type, int fieldCount, const TdsFields &fields);

private:
    QStringList m_lines;
};

} // namespace amendara::test
