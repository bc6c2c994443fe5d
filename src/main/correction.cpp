#include "main/correction.h"

#include "platform/text.h"

#include <QDate>

namespace amendara {

QString modeLetter(CorrectionMode mode)
{
    switch (mode) {
    case CorrectionMode::Added:
        return QStringLiteral("A");
    case CorrectionMode::Updated:
        return QStringLiteral("U");
    case CorrectionMode::Deleted:
        return QStringLiteral("D");
    case CorrectionMode::Modified:
        return QStringLiteral("M");
    case CorrectionMode::Reported26A:
        return QStringLiteral("F");
    case CorrectionMode::None:
    case CorrectionMode::Other:
        break;
    }
    return QString();
}

QString modeSql(CorrectionMode mode)
{
    const QString letter = modeLetter(mode);
    return letter.isNull() ? QStringLiteral("NULL") : u'\'' + letter + u'\'';
}

CorrectionMode modeFromStored(const QString &stored)
{
    if (stored.isNull())
        return CorrectionMode::None;
    if (stored.size() != 1)
        return CorrectionMode::Other;
    switch (stored.at(0).unicode()) {
    case u'A':
        return CorrectionMode::Added;
    case u'U':
        return CorrectionMode::Updated;
    case u'D':
        return CorrectionMode::Deleted;
    case u'M':
        return CorrectionMode::Modified;
    case u'F':
        return CorrectionMode::Reported26A;
    default:
        return CorrectionMode::Other;
    }
}

CorrectionMode modeFromStored(const QVariant &stored)
{
    if (stored.isNull())
        return CorrectionMode::None;
    const QString text = stored.toString();
    return modeFromStored(text.isNull() ? QStringLiteral("") : text);
}

bool isEmptyCorrection(const QVariant &corrected)
{
    if (corrected.isNull())
        return true;
    return corrected.typeId() == QMetaType::QString && corrected.toString().isEmpty();
}

QVariant valueInForce(const QVariant &corrected, const QVariant &submitted)
{
    return isEmptyCorrection(corrected) ? submitted : corrected;
}

QString displayText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<platform::Currency>()) {
        QString text = value.value<platform::Currency>().format(4);
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
        return text;
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return platform::toDayFirst(value.toDate());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

QVariant CorrectionRecord::inForce(QLatin1StringView key) const
{
    if (m_table == fields::Table::Deductor)
        return hasCorrectedRow ? corrected(key) : submitted(key);
    return valueInForce(corrected(key), submitted(key));
}

bool CorrectionRecord::isCorrected(QLatin1StringView key) const
{
    if (m_table == fields::Table::Deductor)
        return hasCorrectedRow && corrected(key) != submitted(key);
    return !isEmptyCorrection(corrected(key));
}

bool CorrectionRecord::anyCorrected() const
{
    if (mode == CorrectionMode::Added || mode == CorrectionMode::Deleted)
        return true;
    for (auto it = m_corrected.cbegin(); it != m_corrected.cend(); ++it) {
        if (isCorrected(QLatin1StringView(it.key().toLatin1())))
            return true;
    }
    return false;
}

} // namespace amendara
