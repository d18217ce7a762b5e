#pragma once

#include "TimeLapseCommandLine.h"

#include "archive/TimeLapseEncoder.h"

#include <QElapsedTimer>

#include <cstdio>

// The headless time-lapse: chooses the pictures, encodes them on this thread (the encoder
// has threads of its own) and draws a progress bar on standard error when that is a
// terminal. Ctrl+C or SIGTERM stop it between two frames, leaving no file.
class TimeLapseCommand
{
public:
    explicit TimeLapseCommand(const TimeLapseCommandLine &line);

    int exec(); // the exit status

    // "[#####     ] 120/300  0:12 left"
    static QString progressBar(qint64 done, qint64 total, qint64 elapsedMs, int width = 30);

private:
    QStringList choosePictures() const;
    void report(const TimeLapseEncoder::Progress &progress);

    TimeLapseCommandLine m_line;
    bool m_terminal;
    QElapsedTimer m_clock;
    qint64 m_lastDrawMs = -1000;
};
