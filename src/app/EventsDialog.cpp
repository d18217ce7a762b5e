/*
 * Edits the MQTT settings, the broker password and three program hooks in one form. The
 * constructor copies the options into widgets through mqttGroup() and hookGroup(), and
 * mqttOptions(), mqttPassword() and hookOptions() build new values from those widgets on request.
 * Nothing is saved or sent from here: accepting or cancelling only sets the dialog's result, and
 * the caller decides what to do with the values. The hooks share one builder, addHook(), and one
 * reader, commandOf(), with a HookFields pair per hook as the link between them.
 */
#include "EventsDialog.h"

#include "events/HookSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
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

// A row whose field is a layout: its label still takes the keyboard to the text box.
void addRow(QFormLayout *form, const QString &label, QLayout *field, QWidget *buddy)
{
    auto *shown = new QLabel(label);
    shown->setBuddy(buddy);
    form->addRow(shown, field);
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
    layout->addWidget(note(QStringLiteral(
        "A program is started as it is, not through a shell, with one argument per line. It "
        "finds the picture's file in VUESTREL_PICTURE, the time in VUESTREL_TIME and the event "
        "in VUESTREL_EVENT. Past the time limit it is stopped; an event that comes while its "
        "program still runs is skipped, and the status log says so.")));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The sizes are known only once the dialog has its style and font: a size taken earlier
// left the argument boxes overlapping the rows below them.
void EventsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    layout()->activate();
    resize(size().expandedTo(sizeHint()));
}

QGroupBox *EventsDialog::mqttGroup(const MqttOptions &mqtt, const QString &password)
{
    m_mqttEnabled
        = named(new QCheckBox(QStringLiteral("&Send events to an MQTT broker")), "chkMqttEnabled");
    m_mqttEnabled->setChecked(mqtt.enabled);
    m_host = named(new QLineEdit(mqtt.host), "txtMqttHost");
    m_host->setPlaceholderText(QStringLiteral("homeassistant.local"));
    m_port = named(new QSpinBox, "spnMqttPort");
    // The range has to precede the value: a spin box starts with a maximum of 99, so port 1883 set
    // first would be cut to 99. Port 0 cannot be entered.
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
    // The default is shown as a hint only: an emptied field comes back from mqttOptions() as an
    // empty prefix, not as this text.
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
    addRow(form, QStringLiteral("&CA file:"), withBrowse(m_caFile, browseCa), m_caFile);
    form->addRow(QStringLiteral("&User name:"), m_user);
    form->addRow(QStringLiteral("Pass&word:"), m_password);
    form->addRow(QStringLiteral("To&pic prefix:"), m_prefix);
    form->addRow(m_discovery);
    return group;
}

QGroupBox *EventsDialog::hookGroup(const HookOptions &hooks)
{
    auto *group = new QGroupBox(QStringLiteral("Programs to run"));
    auto *grid = new QGridLayout(group);
    // The name passed after the grid goes into the object names, so AfterCapture yields
    // txtHookAfterCapture, txtHookAfterCaptureArguments and cmdBrowseHookAfterCapture.
    m_afterCapture
        = addHook(grid, "AfterCapture", QStringLiteral("After each &capture:"), hooks.afterCapture);
    m_afterUpload
        = addHook(grid, "AfterUpload", QStringLiteral("After each up&load:"), hooks.afterUpload);
    m_onMotion = addHook(grid, "OnMotion", QStringLiteral("On &motion:"), hooks.onMotion);
    m_timeLimit = named(new QSpinBox, "spnHookTimeLimit");
    // One second to one day, 86400 s. Set before the value, which the default maximum of 99 would
    // otherwise cap.
    m_timeLimit->setRange(1, 24 * 3600);
    m_timeLimit->setSuffix(QStringLiteral(" s"));
    m_timeLimit->setValue(hooks.timeLimitSeconds);
    auto *limit = new QLabel(QStringLiteral("Time &limit:"));
    limit->setBuddy(m_timeLimit);
    // Read after the hooks are in, so the limit lands below them, and kept in a variable because
    // the first addWidget() already raises rowCount().
    const int row = grid->rowCount();
    grid->addWidget(limit, row, 0);
    grid->addWidget(m_timeLimit, row, 1, Qt::AlignLeft);
    return group;
}

// Two rows of the grid: the program with its Browse button, and its arguments below it.
EventsDialog::HookFields EventsDialog::addHook(
    QGridLayout *grid, const char *name, const QString &label, const HookCommand &command)
{
    HookFields fields;
    fields.program = new QLineEdit(command.program);
    fields.program->setObjectName(QStringLiteral("txtHook%1").arg(QLatin1String(name)));
    fields.program->setPlaceholderText(QStringLiteral("program"));
    fields.arguments = new QPlainTextEdit(HookSettings::linesFromArguments(command.arguments));
    fields.arguments->setObjectName(QStringLiteral("txtHook%1Arguments").arg(QLatin1String(name)));
    fields.arguments->setPlaceholderText(QStringLiteral("arguments, one per line"));
    // Tab moves on to the next control; otherwise it would type a tab into an argument and hold
    // the keyboard focus in the box.
    fields.arguments->setTabChangesFocus(true);
    // Room for three lines plus 12 pixels: a line spacing of 17 gives 63.
    fields.arguments->setFixedHeight(fields.arguments->fontMetrics().lineSpacing() * 3 + 12);
    auto *browseButton = new QPushButton(QStringLiteral("Browse ..."));
    browseButton->setObjectName(QStringLiteral("cmdBrowseHook%1").arg(QLatin1String(name)));
    // The lambda outlives this call, so it copies the line edit's pointer and the label instead of
    // referring to the local fields.
    QLineEdit *program = fields.program;
    connect(browseButton, &QPushButton::clicked, this,
        [this, program, label] { browse(program, label); });
    auto *shown = new QLabel(label);
    shown->setBuddy(fields.program);
    // Each hook takes two rows from the first unused one: after a hook in rows 1 and 2, rowCount()
    // is 3 and the next uses 3 and 4. The arguments span columns 1 and 2, under both the program
    // and its button.
    const int row = grid->rowCount();
    grid->addWidget(shown, row, 0);
    grid->addWidget(fields.program, row, 1);
    grid->addWidget(browseButton, row, 2);
    grid->addWidget(fields.arguments, row + 1, 1, 1, 2);
    return fields;
}

// Starts the file dialog from the path already entered. A cancelled dialog returns an empty
// string, and the test keeps the old text then.
void EventsDialog::browse(QLineEdit *target, const QString &caption)
{
    const QString chosen = QFileDialog::getOpenFileName(this, caption, target->text());
    if (!chosen.isEmpty())
        target->setText(chosen);
}

// Trims the text fields, so a host made only of blanks comes back empty.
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

// Left untrimmed, unlike the other MQTT texts, as a blank at either end can belong to the
// password.
QString EventsDialog::mqttPassword() const
{
    return m_password->text();
}

// Static because all it needs is in the pair. The program is trimmed here, while the argument
// lines go as typed to HookSettings, which also made them from the list in addHook().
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
