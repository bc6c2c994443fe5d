/*
 * Builds the list by appending groups of codes, with one branch per form number and a year or
 * quarter condition on the later groups. The order of the calls is the order of the entries, so
 * moving a group moves its codes in the list. A year is the one the financial year starts in: 2014
 * stands for 2014-15.
 */
#include "sectioncodes.h"

namespace amendara::deductee {

QStringList sectionCodes(const QString &formNo, int year, int quarter)
{
    // "4DA" and "4BA" came in the third quarter of 2014-15.
    const bool from2014Q3 = year >= 2015 || (year == 2014 && quarter >= 3);
    QStringList codes;
    // Appends to the captured list. An empty code is an entry like the others, so a search for an
    // empty section succeeds where one was added.
    auto addIf = [&codes](bool condition, std::initializer_list<const char *> entries) {
        if (condition) {
            for (const char *entry : entries)
                codes << QString::fromLatin1(entry);
        }
    };

    if (formNo == QLatin1String("26Q")) {
        addIf(true,
              { "", "193", "194", "94A", "94B", "4BB", "94C", "94D", "4EE", "94F", "94G", "94H", "94I", "94J", "94L",
                "4IA", "4IB" });
        addIf(from2014Q3, { "4DA", "4BA" });
        addIf(true, { "2AA", "LBB", "9IA" });
        addIf(year >= 2016, { "LBC" });
        addIf(year >= 2017, { "4IC" });
        addIf(year >= 2019, { "94N" });
        addIf(year >= 2020, { "94K", "4JA", "4JB", "BA1", "BA2" });
        addIf(year >= 2020 && quarter >= 2, { "4NF" });
        addIf(year >= 2021 && quarter >= 1, { "94Q" });
        addIf(true, { "94R", "94S", "4BP", "4RP", "4SP" });
        addIf(year >= 2021 && quarter >= 2, { "94O" });
    } else if (formNo == QLatin1String("27Q")) {
        addIf(true, { "", "94E", "195", "96A", "96B", "96C", "96D" });
        addIf(year >= 2011, { "4LB" });
        addIf(year >= 2012, { "4LC" });
        addIf(year >= 2013, { "4LD" });
        addIf(from2014Q3, { "4BA" });
        addIf(true, { "2AA", "LBB" });
        addIf(year >= 2016, { "LBC" });
        addIf(year >= 2019, { "94N" });
        addIf(year >= 2020, { "BA1", "BA2", "BA3" });
        addIf(year >= 2020 && quarter >= 2, { "4NF" });
        addIf(year >= 2021 && quarter >= 2, { "6DA" });
    } else if (formNo == QLatin1String("27EQ")) {
        addIf(year >= 2019 && quarter >= 1,
              { "", "6CA", "6CB", "6CC", "6CD", "6CE", "6CF", "6CG", "6CH", "6CI", "6CJ", "6CK", "6CL", "6CM", "6CN",
                "6CO", "6CP", "6CQ", "6CR" });
    } else if (formNo == QLatin1String("24Q")) {
        addIf(true, { "", "92A", "92B" });
    } else {
        // Taken by a form number that equals none of the four above.
        addIf(true, { "", "A", "B", "C", "D", "E", "F", "G", "H", "I" });
        // Quarter 1 of 2012 ends at "I", quarter 2 adds "J" and "K"; from 2013 the quarter no
        // longer matters.
        addIf(year >= 2013 || (year == 2012 && quarter >= 2), { "J", "K" });
        addIf(year >= 2016, { "L", "M", "N" });
    }
    return codes;
}

} // namespace amendara::deductee
