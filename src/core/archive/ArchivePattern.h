#pragma once

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <optional>
#include <utility>

// The name of an archived picture, made from the capture time by a pattern of strftime
// fields ("%Y/%m/%d/%H%M%S.jpg"). The result always lies inside the archive folder: a
// pattern whose result is absolute, climbs with "..", or names a hidden file or folder
// (where the archive keeps its own files) is refused.
class ArchivePattern
{
public:
    struct Expanded
    {
        QString path; // relative to the archive folder, '/'-separated
        QString error; // why the pattern was refused; empty when path is good
    };

    explicit ArchivePattern(const QString &pattern);

    Expanded expand(const QDateTime &moment) const;
    // The name for the nth picture of one second: "name.jpg", "name-1.jpg", "name-2.jpg"...
    static QString numbered(const QString &path, int n);
    // True when a relative path could have been made by this pattern, with or without a
    // same-second number. Files that could not are never counted or removed.
    bool matches(const QString &relativePath) const;
    // Orders two of our pictures taken at the same recorded time (a disk that keeps times to
    // the second or coarser, a clock that could not be corrected): by name, and the pictures of
    // one second in the order they were taken: "a.jpg", "a-1.jpg" ... "a-9.jpg", "a-10.jpg".
    bool namedBefore(const QString &a, const QString &b) const;

private:
    std::pair<QString, qint64> sameSecondKey(const QString &relativePath) const;

    QString m_pattern;
    QRegularExpression m_shape;
};
