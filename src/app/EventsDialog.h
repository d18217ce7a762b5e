/*
 * Declares a dialog that takes its settings by const reference, holds them only in widgets and
 * returns new values, so the caller's options change only if the caller stores the results.
 */
#pragma once

#include "events/HookOptions.h"
#include "events/MqttOptions.h"

#include <QDialog>

class QCheckBox;
class QFormLayout;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// Options > Events: the MQTT broker that hears of motion and captures (and may ask for one),
// and the programs run after a capture, after an upload and on motion.
class EventsDialog : public QDialog
{
    Q_OBJECT
public:
    EventsDialog(const MqttOptions &mqtt, const QString &mqttPassword, const HookOptions &hooks,
        QWidget *parent = nullptr);

    // These read the widgets at the time of the call, so use them after acceptance and before the
    // dialog is destroyed.
    MqttOptions mqttOptions() const;
    QString mqttPassword() const;
    HookOptions hookOptions() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The two inputs of one hook. Both pointers are borrowed: Qt's parent-child ownership deletes
    // the widgets with the dialog.
    struct HookFields
    {
        QLineEdit *program;
        QPlainTextEdit *arguments;
    };

    QGroupBox *mqttGroup(const MqttOptions &mqtt, const QString &password);
    QGroupBox *hookGroup(const HookOptions &hooks);
    HookFields addHook(
        QGridLayout *grid, const char *name, const QString &label, const HookCommand &command);
    void browse(QLineEdit *target, const QString &caption);
    static HookCommand commandOf(const HookFields &fields);

    QCheckBox *m_mqttEnabled = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QCheckBox *m_tls = nullptr;
    QLineEdit *m_caFile = nullptr;
    QLineEdit *m_user = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_prefix = nullptr;
    QCheckBox *m_discovery = nullptr;
    // The braces start both pointers at null; the constructor fills them before hookOptions() can
    // be called.
    HookFields m_afterCapture{};
    HookFields m_afterUpload{};
    HookFields m_onMotion{};
    QSpinBox *m_timeLimit = nullptr;
};
