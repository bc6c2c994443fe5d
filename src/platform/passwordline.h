#pragma once
// The database password's line in a settings file (amendara.conf): `password=` under `[database]`, read as the
// user wrote it rather than with the INI syntax of QSettings, which would take a `;` for a comment, a `,` for a
// list, a `\` for an escape (and, at the line's end, for a line that runs on over the next one) and a `"` for the
// start of a text that runs on over the following lines.
//
// Which line that is, is found as QSettings finds it: lines end with LF, CRLF or CR alone (as old editors save
// them), a section header `[general]` in any letter case stands for none, and `%` escapes a letter in a name
// (`[datab%61se]`, `%70assword=` are the section database and the name password). The line itself runs from its
// first byte to its line break: LF, or CR alone in a file that holds no LF; no other line continues it, and it
// hides none of the lines after it.
//
// The password is the text after the first `=` of that line, without the blanks (spaces, tabs) at its ends. A
// password wholly in double quotes loses those two quotes, and what is between them is taken as it stands, blanks
// at its ends included; every other character (quotes, `;`, `,`, `#`, `=`, `\`, blanks inside, any letter of any
// script) is part of the password. A password that begins or ends with a double quote, or with a blank, is so
// written wholly in double quotes.
//
// A line the password cannot be taken from as written is refused: one that is not UTF-8 text, one that holds a
// control character (a carriage return inside the line, say), one with a double quote at one end only, one that
// ends with a `\` followed by a line that holds no setting (the INI syntax would run the password on over it, so
// what was meant cannot be told), and a second password line under [database]. An empty password, or one of
// blanks alone, is refused too (it would leave the databases unencrypted).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

namespace platform {

struct PasswordLine
{
    enum State {
        Absent, // the file names no database password
        InForce, // `password` holds it
        Blank, // empty, or blanks alone
        Unreadable, // `character` names what it cannot hold
        Repeated, // more than one password line under [database]
        NotText, // the file is no text the program reads (settingsText says what it holds): nothing is read from it
    };
    State state = Absent;
    QString password;
    QString character; // for Unreadable: the character the password cannot hold, in words
};

// Reads the password line of a settings file's bytes.
PasswordLine readPasswordLine(const QByteArray &settings);

// Where each password line lies in a settings file's bytes: its first byte and the byte after its last one, its
// line break not included.
struct LineSpan
{
    qsizetype begin = 0;
    qsizetype end = 0;
};
QList<LineSpan> passwordLineSpans(const QByteArray &settings);

// A line that looks meant for the database password but is not read as it: a line named password in any letter
// case that does not stand, named so in small letters, under [database] (above every section, under another
// section, or with another letter case), a line whose name gives a section before password (`database\password`),
// a password line written on a section header's line after the header, and a section header that names database
// in another letter case.
struct MisplacedPasswordLine
{
    enum Kind {
        OtherCase, // under [database], its name in other letters than "password"
        AboveSections, // above every section
        OtherSection, // under the section `section`
        SectionCase, // the header [`section`]: database in other letters than "database"
        SectionInName, // the section in the name (`database\password=`), under `section` or above every section
        OnHeaderLine, // on the line of the header [`section`], after it
    };
    Kind kind = OtherCase;
    int lineNumber = 0; // counted from 1
    QString name; // the line's name as written, escapes and all (for a header, its section), never its value
    QString section;
};
QList<MisplacedPasswordLine> misplacedPasswordLines(const QByteArray &settings);

// What a settings file's bytes hold: text the program reads (UTF-8, with or without a byte order mark), or not:
// UTF-16 or UTF-32 (told by a byte order mark, or by where the zero bytes of their letters fall), or UTF-8 with a
// zero byte, which no line of text holds. A file that is no text is read as holding no setting.
struct SettingsText
{
    enum Kind { Text, Utf16, Utf32, ZeroByte };
    Kind kind = Text;
    int lineNumber = 0; // for ZeroByte: the line that holds the first zero byte, counted from 1
};
SettingsText settingsText(const QByteArray &settings);
bool isSettingsText(const QByteArray &settings);

// How the settings are read. As the program reads them: as QSettings(IniFormat) reads them, key by key, except
// that the password line is read as written (above) and a double quote left open ends with its line, so that no
// line hides the settings after it; a file that is no text holds none. As QSettings reads them: exactly so, as
// earlier versions read the password line.
enum class IniReading { AsProgram, AsQSettings };

// The setting `key` ("section/name"; a name alone stands above every section or under [General]) of a settings
// file's bytes, as QSettings' INI syntax reads it: the last line of that name under that section (names and
// sections with their `%` escapes read, letter case counts; `\` in a name stands for `/`), the text after its first
// "=" outside double quotes, without the blanks at its ends; a ";" outside double quotes starts a comment; double
// quotes keep what they hold; a backslash escapes (\n, \t, \", \\, \x41, \101 and the others of C), and at a
// line's end runs the line on over the next; a "," outside quotes makes a list; "@@" at the start stands for "@",
// "@Invalid()" for no value, "@ByteArray(...)" for bytes, "@String(...)" for text. Invalid when the file holds no
// such line.
QVariant readSettingValue(const QByteArray &settings, const QString &key, IniReading reading = IniReading::AsProgram);

// Every setting of a settings file's bytes, read as readSettingValue reads them, by the key QSettings gives it
// (QSettings::allKeys).
QMap<QString, QVariant> readSettingValues(const QByteArray &settings, IniReading reading = IniReading::AsProgram);

// The line that names `password` as readPasswordLine reads it back: in double quotes when it begins or ends with
// a blank or a double quote.
QByteArray passwordLineFor(const QString &password);

} // namespace platform
