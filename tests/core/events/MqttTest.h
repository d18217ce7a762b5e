#pragma once

#include <QObject>

// The MQTT events against a real broker (Debian's mosquitto on loopback), read back with the
// real client mosquitto_sub: what arrives and with which retained flag, Home Assistant's
// discovery, logins and TLS, brokers that refuse, fall silent, go away or take only small
// messages, commands from the hub; and the settings that choose the broker.
class MqttTest : public QObject
{
    Q_OBJECT
private slots:
    void messagesArriveWithTheirRetainedFlags_data();
    void messagesArriveWithTheirRetainedFlags();
    void discoveryCarriesHomeAssistantsFields();
    void discoveryOffWithdrawsTheEntities();
    void refusedLoginGivesOneLine_data();
    void refusedLoginGivesOneLine();
    void tlsRefusesBrokersItCannotCheck_data();
    void tlsRefusesBrokersItCannotCheck();
    void silentListenerCountsAsLost_data();
    void silentListenerCountsAsLost();
    void reconnectsAfterTheBrokerRestarts();
    void snapshotTooLargeForTheBrokerIsSkipped();
    void commandsFromTheHub();
    void refusesTextsThatCannotBeSent_data();
    void refusesTextsThatCannotBeSent();
    void settingsKeepTheirGroup();
    void passwordStaysInTheKeyring();
};
