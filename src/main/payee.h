#pragma once
// The template's payee list `Payee`: find a payee by name and PAN or add it with the next free payee code.
// Both work on the open statement database gDb and throw its errors (no open database included).

#include <QString>

namespace amendara {

// The next free payee code for a name: the name's first character in capitals and four digits, one above
// the highest five-character code that begins with that character in either case ("A0001" when none).
QString NextPayeeCode(const QString &name);

// Finds the first payee with this name and first PAN (trimmed; a blank PAN finds a payee without one) and
// returns its code; otherwise adds the payee with NextPayeeCode and returns the new code. For Form 24Q the
// employee serial number goes into SrNo; texts are cut to their columns' declared sizes and the second PAN
// loses every blank.
QString FindOrAddPayee(const QString &name, const QString &serialNo, const QString &firstPan, const QString &secondPan);

} // namespace amendara
