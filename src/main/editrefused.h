#pragma once
// A change of a statement row that a rule of its edit service refuses: nothing was written, and the text is the
// one the user is shown.

#include <QString>
#include <stdexcept>

namespace amendara {

class EditRefused : public std::runtime_error
{
public:
    explicit EditRefused(const QString &text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

} // namespace amendara
