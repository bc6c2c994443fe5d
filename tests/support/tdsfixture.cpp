/*
 * Collects the lines of a caret-separated statement file in memory and turns them into bytes or a
 * file. record and raw append in call order, and a record takes its number from the lines already
 * there. Line ends are chosen only on output, so one fixture can be written in several forms.
 */
#include "tdsfixture.h"

#include <QFile>

namespace amendara::test {

QString TdsFixture::line(int lineNo, const QString &type, int fieldCount, const TdsFields &fields)
{
    if (fieldCount < 2)
        qFatal("TdsFixture: a %s record needs at least 2 fields, got %d", qPrintable(type), fieldCount);
    QStringList values(fieldCount);
    values[0] = QString::number(lineNo);
    values[1] = type;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (it.key() < 1 || it.key() > fieldCount)
            qFatal("TdsFixture: field %d is outside the %d fields of a %s record", it.key(), fieldCount,
                   qPrintable(type));
        values[it.key() - 1] = it.value();
    }
    return values.join(QLatin1Char('^'));
}

TdsFixture &TdsFixture::record(const QString &type, int fieldCount, const TdsFields &fields)
{
    m_lines.append(line(int(m_lines.size()) + 1, type, fieldCount, fields));
    return *this;
}

TdsFixture &TdsFixture::raw(const QString &text)
{
    m_lines.append(text);
    return *this;
}

QByteArray TdsFixture::bytes(Options options) const
{
    const QByteArray eol = options.crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
    QByteArray out;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        out += m_lines.at(i).toLatin1();
        // Without finalLineBreak only the last line lacks its break; a fixture with no lines gives
        // no bytes either way.
        if (i + 1 < m_lines.size() || options.finalLineBreak)
            out += eol;
    }
    return out;
}

bool TdsFixture::write(const QString &path, Options options, QString *error) const
{
    QFile f(path);
    // QFile buffers writes, so some disk errors appear only at the flush.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes(options)) < 0 || !f.flush()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace amendara::test
