/*
 * Detects and strips the characters that would break a protocol line; both paths share
 * isForbidden(), so stripped text always passes problem().
 */
#include "ProtocolText.h"

namespace ProtocolText {

bool isForbidden(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'\0';
}

QString problem(const QString &text, const QString &what)
{
    for (const QChar c : text) {
        // NUL is tested before the general check to get its own wording; the first forbidden
        // character found decides the message.
        if (c == u'\0')
            return what
                + QStringLiteral(" contains a NUL character, which cannot be sent to a "
                                 "server");
        if (isForbidden(c))
            return what
                + QStringLiteral(" contains a line break (CR or LF), which cannot be "
                                 "sent to a server");
    }
    return QString();
}

QString withoutForbidden(QString text)
{
    text.removeIf(isForbidden);
    return text;
}

} // namespace ProtocolText
