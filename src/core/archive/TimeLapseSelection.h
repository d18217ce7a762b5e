#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The archived pictures a time-lapse is made of: those taken from `from` up to (not
// including) `to`, oldest first, every Nth of them. Only the folders that the archive's
// index places in that time are listed.
namespace TimeLapseSelection {

QStringList pictures(const QString &root, const QString &pattern, const QDateTime &from,
    const QDateTime &to, int every = 1);

} // namespace TimeLapseSelection
