#pragma once
// Form 27A filled from an RTF template with the deductor's particulars, the statement's identity and the
// control totals of the correction file just written. The result goes to its own .rtf file beside the
// statement; the validation utility's Form 27A PDF is never touched.

#include "writer/correctionwriter.h"

#include <QString>

class QWidget;

namespace platform::db {
class Database;
}

namespace amendara {

// Name of the state with the given two-digit code ("7", "07" and "7.0" are all 07); "--" for any other code.
QString stateName(const QString &code);

// Text of an RTF document holding `text` as plain characters (backslash, braces and non-ASCII escaped).
QString rtfEscape(const QString &text);

// The built-in page of the result window of statements from 2010-11, or that of the older window, which
// spells two of its labels with more blanks: "(e) Assessment  Year" and "Date   : ".
enum class Form27APage { Newer, Older };

class Form27ABuilder
{
public:
    static constexpr const char *TemplateFileName = "RFormat.sys";

    // The working copy starts as the built-in template and keeps the last filled text between runs.
    explicit Form27ABuilder(Form27APage page = Form27APage::Newer);
    static QString builtInTemplate(Form27APage page = Form27APage::Newer);
    QString workingCopy() const { return m_text; }

    // The .rtf name beside the validation utility's Form 27A PDF ("27A_x.pdf" gives "27A_x.rtf").
    static QString outputPathFor(const QString &form27APdfPath);

    // Loads RFormat.sys from the program folder into the working copy (when it is missing or no RTF, says
    // "System File for Form27A is missing" and goes on with the working copy), fills the placeholders from
    // the deductor row in force on `db` (RParameter, else Parameter) and the statement settings, and saves the
    // result as `outputPath`. False, after "Please close Form27A and try again", when it cannot be saved.
    bool build(platform::db::Database &db, const writer::Form27ASummary &totals, const QString &outputPath,
               QWidget *parent = nullptr);

private:
    QString m_text;
};

} // namespace amendara
