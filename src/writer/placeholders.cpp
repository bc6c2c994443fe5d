/*
 * Works in two phases: it first claims places in the untouched template, then joins the text
 * between them with the values. Since nothing is replaced while searching, the indexes stay valid
 * throughout.
 */
#include "writer/placeholders.h"

#include <algorithm>

namespace amendara {

namespace {
struct Claim
{
    qsizetype from;
    qsizetype length;
    int placeholder;
};

// Ranges are half open: a claim on 0 to 6 and a name starting at 6 touch but do not overlap.
bool overlaps(const QList<Claim> &claims, qsizetype from, qsizetype length)
{
    return std::any_of(claims.cbegin(), claims.cend(),
                       [&](const Claim &c) { return from < c.from + c.length && c.from < from + length; });
}
} // namespace

QString substitutePlaceholders(const QString &templ, const QList<Placeholder> &placeholders,
                               const SubstitutionRules &rules)
{
    QList<Claim> claims;
    for (int i = 0; i < placeholders.size(); ++i) {
        const QString &name = placeholders.at(i).name;
        // An empty name would match at the same index again and again, and the loop below would
        // not end.
        if (name.isEmpty())
            continue;
        qsizetype at = templ.indexOf(name, rules.searchFrom, rules.caseSensitivity);
        while (at >= 0) {
            if (!overlaps(claims, at, name.size())) {
                claims.append({ at, name.size(), i });
                if (rules.firstOnly)
                    break;
                at = templ.indexOf(name, at + name.size(), rules.caseSensitivity);
            } else {
                // Moves on by one character only, since a free occurrence may begin inside the
                // rejected one.
                at = templ.indexOf(name, at + 1, rules.caseSensitivity);
            }
        }
    }
    // Claims were collected in placeholder order, but the joining below needs them by position.
    std::sort(claims.begin(), claims.end(), [](const Claim &a, const Claim &b) { return a.from < b.from; });

    QString out;
    out.reserve(templ.size());
    qsizetype pos = 0;
    for (const Claim &c : claims) {
        out += QStringView(templ).mid(pos, c.from - pos);
        out += placeholders.at(c.placeholder).value;
        pos = c.from + c.length;
    }
    out += QStringView(templ).mid(pos);
    return out;
}

} // namespace amendara
