#pragma once
// The database password's line in a settings file (amendara.conf): `password=` under `[database]`, read as the
// user wrote it rather than with the INI syntax of QSettings, which would take a `;` for a comment, a `,` for a
// list, a `\` for an escape and a `"` for the start of a text that runs on over the following lines.
//
// The password is the text after the first `=` of that line, without the blanks (spaces, tabs) at its ends. A
// password wholly in double quotes loses those two quotes, and what is between them is taken as it stands, blanks
// at its ends included; every other character (quotes, `;`, `,`, `#`, `=`, `\`, blanks inside, any letter of any
// script) is part of the password. A password that begins or ends with a double quote, or with a blank, is so
// written wholly in double quotes.
//
// A line the password cannot be taken from as written is refused: one that is not UTF-8 text, one that holds a
// control character (a carriage return inside the line, say), one with a double quote at one end only, and a
// second password line under [database]. An empty password, or one of blanks alone, is refused too (it would
// leave the databases unencrypted).

#include <QByteArray>
#include <QList>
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
        NotText, // the file is not text of single bytes (saved as UTF-16, say): nothing is read from it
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
    QString name; // the line's name as written (for a header, its section), never its value
    QString section;
};
QList<MisplacedPasswordLine> misplacedPasswordLines(const QByteArray &settings);

// The settings file's bytes are text the program reads: neither UTF-16 nor UTF-32 (a byte order mark of either,
// or a zero byte, which no line of UTF-8 text holds). A file that is not is read as holding no setting.
bool isSettingsText(const QByteArray &settings);

// The setting `key` ("section/name"; a name alone stands above every section or under [General]) of a settings
// file's bytes, as QSettings' INI syntax reads the value QSettings writes, but a line at a time: the last line of
// that name under that section (names and sections as written, letter case counts), the text after its first
// "=" without the blanks at its ends; a ";" outside double quotes starts a comment; double quotes keep what they
// hold (a quote left open closes at the line's end, so no line runs on over the next); a backslash escapes (\n,
// \t, \", \\, \x41, \101 and the others of C); a "," outside quotes makes a list; "@@" at the start stands for "@",
// "@Invalid()" for no value, "@ByteArray(...)" for bytes. Invalid when the file holds no such line, or is no text.
QVariant readSettingValue(const QByteArray &settings, const QString &key);

// The line that names `password` as readPasswordLine reads it back: in double quotes when it begins or ends with
// a blank or a double quote.
QByteArray passwordLineFor(const QString &password);

} // namespace platform
