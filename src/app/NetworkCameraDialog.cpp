/*
 * Builds the form that chooses between the local and a network camera, and lets the user try the
 * network one before accepting. A test opens a device of its own from the fields as they stand,
 * and a timer then polls it until it is lost, a frame arrives or the time runs out. Each of these
 * outcomes goes through endTest, which drops the device and enables the button again. The password
 * is handed back apart from the other options.
 */
#include "NetworkCameraDialog.h"

#include "video/NetworkCameraDevice.h"
#include "video/VideoDeviceFactory.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int PollMs = 100;
constexpr int LongestTestMs = 12'000; // the open is bounded at 10 s; then it has failed

QLineEdit *edit(const char *name, const QString &text)
{
    auto *line = new QLineEdit(text);
    line->setObjectName(QLatin1String(name));
    return line;
}

} // namespace

NetworkCameraDialog::NetworkCameraDialog(
    const NetworkCameraOptions &options, const QString &password, QWidget *parent)
    : QDialog(parent)
    , m_device(new QRadioButton(QStringLiteral("The camera on this computer (V4L2)")))
    , m_network(new QRadioButton(QStringLiteral("A network camera")))
    , m_address(edit("txtCameraAddress", options.address))
    , m_user(edit("txtCameraUser", options.user))
    , m_password(edit("txtCameraPassword", password))
    , m_transport(new QComboBox)
    , m_test(new QPushButton(QStringLiteral("Test")))
    , m_result(new QLabel)
{
    setWindowTitle(QStringLiteral("Network Camera"));
    // Radio buttons with the same parent exclude each other, so once both are in the dialog
    // options() needs to ask only m_network.
    m_device->setObjectName(QStringLiteral("optDeviceCamera"));
    m_network->setObjectName(QStringLiteral("optNetworkCamera"));
    (options.use ? m_network : m_device)->setChecked(true);
    m_address->setPlaceholderText(QStringLiteral("rtsp://192.168.1.20:554/stream1"));
    m_address->setMinimumWidth(m_address->fontMetrics().horizontalAdvance(
        QStringLiteral("rtsp://192.168.100.100:554/cam/realmonitor?channel=1")));
    m_password->setEchoMode(QLineEdit::Password);
    m_transport->setObjectName(QStringLiteral("cmbTransport"));
    // The order matters: index 1 means UDP both in the line below and in options().
    m_transport->addItems({QStringLiteral("RTSP over TCP"), QStringLiteral("RTSP over UDP")});
    m_transport->setCurrentIndex(options.overUdp ? 1 : 0);
    m_test->setObjectName(QStringLiteral("cmdTestCamera"));
    m_result->setObjectName(QStringLiteral("lblTestResult"));
    m_result->setWordWrap(true);
    connect(m_test, &QPushButton::clicked, this, &NetworkCameraDialog::test);
    connect(&m_poll, &QTimer::timeout, this, &NetworkCameraDialog::checkTest);

    auto *note = new QLabel(QStringLiteral(
        "The frame size chosen in the program scales the camera's picture: the camera sends "
        "the size it is set to. Source and Format are for the camera on this computer."));
    note->setWordWrap(true);
    auto *testRow = new QHBoxLayout;
    testRow->addWidget(m_test);
    testRow->addWidget(m_result, 1);
    auto *form = new QFormLayout;
    form->addRow(m_device);
    form->addRow(m_network);
    form->addRow(QStringLiteral("Address:"), m_address);
    form->addRow(QStringLiteral("User name:"), m_user);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QStringLiteral("Transport:"), m_transport);
    form->addRow(testRow);
    auto *layout = new QVBoxLayout(this);
    // From here on the dialog owns the form's widgets, which had no parent until now.
    layout->addLayout(form);
    layout->addWidget(note);
    // An empty variable counts as unset. It is looked up once, while the dialog is built, and the
    // fields stay editable under the notice.
    if (!qEnvironmentVariable(VideoDeviceFactory::environmentVariable).isEmpty()) {
        auto *overridden = new QLabel(
            QStringLiteral("VUESTREL_VIDEO is set: it chooses the camera for as long as it is."));
        overridden->setObjectName(QStringLiteral("lblChosenElsewhere"));
        overridden->setWordWrap(true);
        layout->addWidget(overridden);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Defined here, where NetworkCameraDevice is a complete type that m_tried can delete. Closing the
// dialog for good during a test destroys the device under test as well.
NetworkCameraDialog::~NetworkCameraDialog() = default;

NetworkCameraOptions NetworkCameraDialog::options() const
{
    NetworkCameraOptions o;
    o.use = m_network->isChecked();
    o.address = m_address->text().trimmed();
    o.user = m_user->text().trimmed();
    o.overUdp = m_transport->currentIndex() == 1;
    return o;
}

QString NetworkCameraDialog::password() const
{
    // Returned as typed, unlike the address and user name, because a blank can be part of a
    // password.
    return m_password->text();
}

// Opens the camera as it would be used, on the camera's own thread; the dialog polls it.
void NetworkCameraDialog::test()
{
    const NetworkCameraOptions o = options();
    NetworkStream::Options stream;
    stream.rtspOverUdp = o.overUdp;
    m_tried = std::make_unique<NetworkCameraDevice>(o.address, o.user, password(), stream);
    // A refusal known at once ends the test before the timer has started. Later failures show up
    // only when checkTest asks the device.
    if (const VideoStatus opened = m_tried->open(); !opened) {
        endTest(opened.error());
        return;
    }
    m_tried->startStreaming();
    // Stays disabled until endTest, so two tests cannot overlap and replace the device being
    // polled.
    m_test->setEnabled(false);
    m_result->setText(QStringLiteral("Connecting ..."));
    // Each test counts from zero, or a second one would inherit the first one's waiting time and
    // give up early.
    m_polls = 0;
    m_poll.start(PollMs);
}

void NetworkCameraDialog::checkTest()
{
    ++m_polls;
    // Loss is checked before the frame, so a camera that delivered a picture and then failed is
    // reported as failed.
    if (m_tried->isLost()) {
        endTest(m_tried->problem());
        return;
    }
    if (!m_tried->newestFrame().image.isNull()) {
        // "H264 640x480": what the camera sends, before the program scales it.
        endTest(QStringLiteral("Works: %1").arg(m_tried->info().busInfo));
        return;
    }
    // Time is counted in polls: at 100 ms each, poll 120 gives exactly 12,000 and goes on waiting,
    // and poll 121 ends the test after about 12.1 seconds.
    if (m_polls * PollMs > LongestTestMs)
        endTest(QStringLiteral("No picture came"));
}

void NetworkCameraDialog::endTest(const QString &result)
{
    // The timer must not go on without the device, because checkTest uses m_tried without testing
    // it for null. Stopping a timer that was never started does nothing, which suits the early
    // exit in test().
    m_poll.stop();
    m_tried.reset();
    m_result->setText(result);
    m_test->setEnabled(true);
}
