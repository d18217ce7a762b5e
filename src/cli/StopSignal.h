#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

// Turns SIGINT and SIGTERM into a Qt signal on the event loop, so that an interrupted
// run ends between cycles with its files complete. A signal handler may do next to
// nothing, so it only writes a byte into a socket that the event loop watches.
class StopSignal : public QObject
{
    Q_OBJECT
public:
    explicit StopSignal(QObject *parent = nullptr);
    ~StopSignal() override;

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void stopRequested();

private:
    static void handle(int signal);
    void drain();

    std::unique_ptr<QSocketNotifier> m_notifier;
};
