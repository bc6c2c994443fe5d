/*
 * Turns a column number counted from 1 into spreadsheet letters, working from the last letter to
 * the first.
 */
#include "columnletters.h"

namespace workbook {

QString columnLetters(int column)
{
    QString letters;
    // The letters have no zero, hence n - 1: 28 gives "B" and leaves 1, which gives "A". Zero or
    // less gives an empty text.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(char16_t(u'A' + (n - 1) % 26)));
    return letters;
}

} // namespace workbook
