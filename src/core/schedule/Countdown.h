#pragma once

#include <QtGlobal>

// The repeating countdown between timed captures, as plain state: the window owns the
// one-second timer, the controls and the program state the countdown counts in (its length
// and what is left), and asks this what each tick means.
class Countdown
{
public:
    struct Tick
    {
        bool dropped = false; // a cycle was under way: the tick changed nothing
        bool warn = false; // five seconds are left
        bool capture = false; // the countdown ran out: a picture is due now
    };

    // Counts in the caller's own `length` and `left`, in seconds.
    Countdown(qint32 &length, qint32 &left);

    // A new length, counted from the start.
    void set(qint32 seconds);
    qint32 length() const { return m_length; }
    qint32 left() const { return m_left; }

    bool running() const { return m_running; }
    void start();
    void stop(); // also ends a pause

    // A Capture click holds a running countdown still while its cycle runs; whatever the user
    // does to the countdown meanwhile is what holds afterwards. resume() is true when the
    // countdown should tick again.
    void pause() { m_paused = true; }
    bool resume();

    // One second has passed. A tick that falls due while a cycle is under way is dropped,
    // never nested: at most one picture a tick, whatever the length (0 and less included).
    Tick tick(bool cycleRunning);

private:
    qint32 &m_length;
    qint32 &m_left;
    bool m_running = false;
    bool m_paused = false;
};
