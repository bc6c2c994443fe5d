#pragma once
// Fills a template's placeholders in one pass over the template text: every placeholder is looked for in the
// template as written, never in a value put in for another one, so a value that happens to contain a
// placeholder's text comes out as it is.

#include <QList>
#include <QString>

namespace amendara {

struct Placeholder
{
    QString name; // the text to look for
    QString value; // what takes its place, inserted as given (escape it for the document first)
};

struct SubstitutionRules
{
    Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive;
    bool firstOnly = false; // replace the first free occurrence only, else every occurrence
    qsizetype searchFrom = 0; // occurrences that begin before this index are not found
};

// Placeholders are taken in list order; each claims occurrences that do not overlap a place claimed by an
// earlier one (so "@Pname" taken first leaves "@Pname1" to a later placeholder when it comes after it).
QString substitutePlaceholders(const QString &templ, const QList<Placeholder> &placeholders,
                               const SubstitutionRules &rules);

} // namespace amendara
