#pragma once

#include <QObject>
#include <QTemporaryDir>

#include <memory>

class MqttBrokerProcess;

// vuestrel-capture's events, as a home hub and the user's programs get them: a real broker
// on loopback, read with mosquitto_sub, and small scripts as the programs.
class CommandEventsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void singleCaptureReachesBrokerAndProgram();
    void captureOnCommandAndOfflineWhenKilled();
    void motionIsTold();

private:
    void useBroker(const MqttBrokerProcess &broker);

    std::unique_ptr<QTemporaryDir> m_dir;
};
