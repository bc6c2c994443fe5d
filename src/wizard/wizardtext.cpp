/*
 * Judges short texts for the wizard: whether one is written as a number, what number or amount a
 * cell holds, and whether today's date reads day first. The cell readers pass the text on to the
 * import's readers, and the two that return a plain value turn "none" into 0. The date check cuts
 * its text at fixed positions and uses isNumeric on the pieces.
 */
#include "wizard/wizardtext.h"

#include "import/cellbinding.h"
#include "platform/text.h"

namespace amendara::wizard {

bool isNumeric(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    if (text.front() == u'+' || text.front() == u'-')
        ++i;
    bool digit = false;
    bool point = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Commas pass only before the point: "1,500.5" is a number, "1.5,0" is not.
        if (c.unicode() >= '0' && c.unicode() <= '9')
            digit = true;
        else if (c == u',' && !point)
            continue;
        else if (c == u'.' && !point)
            point = true;
        else
            return false;
    }
    // A text of signs and separators alone, such as "-" or ".", gets this far and is refused for
    // want of a digit.
    return digit;
}

std::optional<double> cellNumber(QStringView text)
{
    return imports::numberInText(text);
}

double cellValue(QStringView text)
{
    return cellNumber(text).value_or(0);
}

std::optional<platform::Currency> cellAmountOf(QStringView text)
{
    return imports::amountInText(text);
}

platform::Currency cellAmount(QStringView text)
{
    return cellAmountOf(text).value_or(platform::Currency());
}

ShortDateVerdict checkShortDate(const QString &shown, const QDate &today)
{
    // Day first: today's day in the first two characters ("5/" counts as 5).
    if (platform::vbVal(shown.left(2)) != today.day())
        return ShortDateVerdict::DayNotFirst;
    // The length is tested too because isNumeric accepts a shorter piece: "05/03/24" leaves "24"
    // here, a number but not a four-digit year.
    const bool fourDigitYear = isNumeric(shown.mid(6, 4)) && shown.mid(6, 4).size() == 4;
    if (!isNumeric(shown.mid(3, 2)) || shown.mid(2, 1) != QLatin1String("/") || !fourDigitYear
        || platform::vbVal(shown.mid(6, 4)) != today.year())
        return ShortDateVerdict::NotDayMonthYear;
    return ShortDateVerdict::Correct;
}

} // namespace amendara::wizard
