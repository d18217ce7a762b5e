#include "EventsDialog.h"

#include "events/HookSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

template<typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A text box with a Browse button beside it, for a file name.
QHBoxLayout *withBrowse(QLineEdit *edit, QPushButton *button)
{
    auto *row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(button);
    return row;
}

QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

EventsDialog::EventsDialog(
    const MqttOptions &mqtt, const QString &mqttPassword, const HookOptions &hooks, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Events"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mqttGroup(mqtt, mqttPassword));
    layout->addWidget(hookGroup(hooks));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QGroupBox *EventsDialog::mqttGroup(const MqttOptions &mqtt, const QString &password)
{
    m_mqttEnabled
        = named(new QCheckBox(QStringLiteral("&Send events to an MQTT broker")), "chkMqttEnabled");
    m_mqttEnabled->setChecked(mqtt.enabled);
    m_host = named(new QLineEdit(mqtt.host), "txtMqttHost");
    m_host->setPlaceholderText(QStringLiteral("homeassistant.local"));
    m_port = named(new QSpinBox, "spnMqttPort");
    m_port->setRange(1, 65535);
    m_port->setValue(mqtt.port);
    m_tls = named(new QCheckBox(QStringLiteral("Use &TLS (the broker's certificate is checked)")),
        "chkMqttTls");
    m_tls->setChecked(mqtt.tls);
    m_caFile = named(new QLineEdit(mqtt.caFile), "txtMqttCaFile");
    m_caFile->setPlaceholderText(QStringLiteral("the system's certificate authorities"));
    auto *browseCa = named(new QPushButton(QStringLiteral("Browse ...")), "cmdBrowseMqttCaFile");
    connect(browseCa, &QPushButton::clicked, this,
        [this] { browse(m_caFile, QStringLiteral("Certificate authority of the broker")); });
    m_user = named(new QLineEdit(mqtt.user), "txtMqttUser");
    m_password = named(new QLineEdit(password), "txtMqttPassword");
    m_password->setEchoMode(QLineEdit::Password);
    m_prefix = named(new QLineEdit(mqtt.topicPrefix), "txtMqttTopicPrefix");
    m_prefix->setPlaceholderText(MqttOptions::defaultTopicPrefix());
    m_discovery = named(new QCheckBox(QStringLiteral("Announce the camera to &Home Assistant")),
        "chkMqttDiscovery");
    m_discovery->setChecked(mqtt.discovery);

    auto *group = new QGroupBox(QStringLiteral("Home hub (MQTT)"));
    auto *form = new QFormLayout(group);
    form->addRow(m_mqttEnabled);
    form->addRow(QStringLiteral("&Broker:"), m_host);
    form->addRow(QStringLiteral("P&ort:"), m_port);
    form->addRow(m_tls);
    form->addRow(QStringLiteral("&CA file:"), withBrowse(m_caFile, browseCa));
    form->addRow(QStringLiteral("&User name:"), m_user);
    form->addRow(QStringLiteral("Pass&word:"), m_password);
    form->addRow(QStringLiteral("To&pic prefix:"), m_prefix);
    form->addRow(m_discovery);
    return group;
}

QGroupBox *EventsDialog::hookGroup(const HookOptions &hooks)
{
    auto *group = new QGroupBox(QStringLiteral("Programs to run"));
    auto *form = new QFormLayout(group);
    m_afterCapture
        = addHook(form, "AfterCapture", QStringLiteral("After each &capture:"), hooks.afterCapture);
    m_afterUpload
        = addHook(form, "AfterUpload", QStringLiteral("After each up&load:"), hooks.afterUpload);
    m_onMotion = addHook(form, "OnMotion", QStringLiteral("On &motion:"), hooks.onMotion);
    m_timeLimit = named(new QSpinBox, "spnHookTimeLimit");
    m_timeLimit->setRange(1, 24 * 3600);
    m_timeLimit->setSuffix(QStringLiteral(" s"));
    m_timeLimit->setValue(hooks.timeLimitSeconds);
    form->addRow(QStringLiteral("Time &limit:"), m_timeLimit);
    form->addRow(note(QStringLiteral(
        "A program is started as it is, not through a shell, with one argument per line. It "
        "finds the picture's file in VUESTREL_PICTURE, the time in VUESTREL_TIME and the event "
        "in VUESTREL_EVENT. Past the time limit it is stopped; an event that comes while its "
        "program still runs is skipped, and the status log says so.")));
    return group;
}

EventsDialog::HookFields EventsDialog::addHook(
    QFormLayout *form, const char *name, const QString &label, const HookCommand &command)
{
    HookFields fields;
    fields.program = new QLineEdit(command.program);
    fields.program->setObjectName(QStringLiteral("txtHook%1").arg(QLatin1String(name)));
    fields.program->setPlaceholderText(QStringLiteral("program"));
    fields.arguments = new QPlainTextEdit(HookSettings::linesFromArguments(command.arguments));
    fields.arguments->setObjectName(QStringLiteral("txtHook%1Arguments").arg(QLatin1String(name)));
    fields.arguments->setPlaceholderText(QStringLiteral("arguments, one per line"));
    fields.arguments->setTabChangesFocus(true);
    fields.arguments->setFixedHeight(fields.arguments->fontMetrics().lineSpacing() * 3 + 12);
    auto *browseButton = new QPushButton(QStringLiteral("Browse ..."));
    browseButton->setObjectName(QStringLiteral("cmdBrowseHook%1").arg(QLatin1String(name)));
    QLineEdit *program = fields.program;
    connect(browseButton, &QPushButton::clicked, this,
        [this, program, label] { browse(program, label); });
    auto *column = new QVBoxLayout;
    column->addLayout(withBrowse(fields.program, browseButton));
    column->addWidget(fields.arguments);
    form->addRow(label, column);
    if (auto *shown = qobject_cast<QLabel *>(form->labelForField(column)))
        shown->setBuddy(fields.program);
    return fields;
}

void EventsDialog::browse(QLineEdit *target, const QString &caption)
{
    const QString chosen = QFileDialog::getOpenFileName(this, caption, target->text());
    if (!chosen.isEmpty())
        target->setText(chosen);
}

MqttOptions EventsDialog::mqttOptions() const
{
    MqttOptions o;
    o.enabled = m_mqttEnabled->isChecked();
    o.host = m_host->text().trimmed();
    o.port = m_port->value();
    o.tls = m_tls->isChecked();
    o.caFile = m_caFile->text().trimmed();
    o.user = m_user->text().trimmed();
    o.topicPrefix = m_prefix->text().trimmed();
    o.discovery = m_discovery->isChecked();
    return o;
}

QString EventsDialog::mqttPassword() const
{
    return m_password->text();
}

HookCommand EventsDialog::commandOf(const HookFields &fields)
{
    return {fields.program->text().trimmed(),
        HookSettings::argumentsFromLines(fields.arguments->toPlainText())};
}

HookOptions EventsDialog::hookOptions() const
{
    HookOptions o;
    o.afterCapture = commandOf(m_afterCapture);
    o.afterUpload = commandOf(m_afterUpload);
    o.onMotion = commandOf(m_onMotion);
    o.timeLimitSeconds = m_timeLimit->value();
    return o;
}
