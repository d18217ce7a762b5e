/*
 * Turns a topic prefix into topics and a node id, and finds what makes it unusable. cleanPrefix()
 * comes first and prefixProblem() judges its result; topic() and nodeId() check nothing
 * themselves, so they rely on a prefix that has passed. The functions share no state.
 */
#include "MqttTopics.h"

#include "program/DisplayText.h"

namespace {

// MQTT's limit for a topic is 65535 bytes; the leaves must still fit behind the prefix.
constexpr qsizetype LongestPrefixBytes = 1024;

bool isControl(QChar c)
{
    return c.category() == QChar::Other_Control;
}

} // namespace

namespace MqttTopics {

QString cleanPrefix(const QString &prefix)
{
    QString clean = prefix.trimmed();
    // Several slashes may trail: "cam//" becomes "cam", and "/" alone becomes empty, which
    // prefixProblem() then refuses.
    while (clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

QString prefixProblem(const QString &prefix)
{
    // The messages quote this form, since the prefix may hold the very control characters being
    // refused.
    const QString shown = DisplayText::escaped(prefix);
    if (prefix.isEmpty())
        return QStringLiteral("the topic prefix is empty");
    if (prefix.contains(QLatin1Char('+')) || prefix.contains(QLatin1Char('#'))
        || std::any_of(prefix.begin(), prefix.end(), isControl))
        return QStringLiteral("the topic prefix \"%1\" holds +, # or a control character, which "
                              "topics may not hold")
            .arg(shown);
    if (prefix.startsWith(QLatin1Char('$')))
        return QStringLiteral("the topic prefix \"%1\" starts with \"$\", which brokers keep for "
                              "their own topics")
            .arg(shown);
    // Counted in UTF-8, as topic() encodes it: 600 times "é" is 600 characters but 1200 bytes,
    // over the limit.
    if (prefix.toUtf8().size() > LongestPrefixBytes)
        return QStringLiteral("the topic prefix is longer than %1 bytes").arg(LongestPrefixBytes);
    return {};
}

bool breaksLines(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'))
        || text.contains(QChar(0));
}

QByteArray topic(const QString &prefix, const char *leaf)
{
    return prefix.toUtf8() + '/' + leaf;
}

// "home/cam 1" becomes "home_cam_1". Different prefixes can share an id, as "a/b" and "a_b" do.
QString nodeId(const QString &prefix)
{
    QString id = prefix;
    for (QChar &c : id) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
            || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
        if (!allowed)
            c = u'_';
    }
    return id;
}

} // namespace MqttTopics
