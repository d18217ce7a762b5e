#pragma once

#include <QList>
#include <QSize>
#include <QString>

// What follows "test:" in a device choice. Options are separated by ',' or ':'; the sizes
// of "sizes=" are a comma list themselves, so a bare size after it belongs to it.
//   sizes=160x120,320x240   accept only these sizes
//   lost=A-B                unplugged from second A to second B after the first opening
//   still                   the bars stand still, with mild sensor noise and no counter
//   object=A-B              a grey square (about 5% of the picture) crosses from A to B
//   light=A-B               the whole picture brightens by 40% and back between A and B
// Seconds may have fractions.
struct TestPatternOptions
{
    // A stretch of time after the first opening, in milliseconds; empty when from >= to.
    struct Span
    {
        qint64 fromMs = 0;
        qint64 toMs = 0;
        bool contains(qint64 ms) const { return ms >= fromMs && ms < toMs; }
        bool isEmpty() const { return fromMs >= toMs; }
    };

    QList<QSize> sizes; // empty: any size in range
    Span lost;
    bool still = false;
    Span object;
    Span light;
    QString error; // why the text was refused; empty when every option was understood

    bool ok() const { return error.isEmpty(); }
    static TestPatternOptions parse(const QString &text);
};
