#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <atomic>
#include <memory>

// Turns SIGINT and SIGTERM into a Qt signal on the event loop, so that an interrupted
// run ends between cycles with its files complete. A signal handler may do next to
// nothing, so it only raises a flag and writes a byte into a socket that the event loop
// watches. Work that blocks the event loop (an upload) watches the flag itself.
class StopSignal : public QObject
{
    Q_OBJECT
public:
    explicit StopSignal(QObject *parent = nullptr);
    ~StopSignal() override;

    bool isInstalled() const { return m_notifier != nullptr; }
    // Raised by the first SIGINT or SIGTERM and never lowered again; safe to read from any
    // thread at any time.
    static const std::atomic_bool &flag();
    static bool requested() { return flag().load(); }

signals:
    void stopRequested();

private:
    static void handle(int signal);
    void drain();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
