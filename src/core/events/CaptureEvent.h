#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// One capture cycle as the events tell the world about it.
struct CaptureEvent
{
    QDateTime time;
    QString fileName; // the JPEG's name, no folder
    QByteArray jpeg;
    std::optional<bool> uploaded; // nullopt: uploads are off
};
