#pragma once

#include <QObject>

// Names of archived pictures: strftime fields, the same-second number, and the patterns
// that would leave the archive folder.
class ArchivePatternTest : public QObject
{
    Q_OBJECT
private slots:
    void expands_data();
    void expands();
    void numbered_data();
    void numbered();
    void recognisesOwnFiles_data();
    void recognisesOwnFiles();
};
