#pragma once

#include <QDateTime>
#include <QRegularExpression>
#include <QString>

#include <optional>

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

private:
    QString m_pattern;
    QRegularExpression m_shape;
};
