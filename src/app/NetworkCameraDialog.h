#pragma once

#include "video/NetworkCameraSettings.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class NetworkCameraDevice;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Options > Network Camera: the V4L2 device or a network camera (its address, user name,
// password and RTSP transport), with a Test that opens the camera and says what it sends or
// why it cannot be used.
class NetworkCameraDialog : public QDialog
{
    Q_OBJECT
public:
    NetworkCameraDialog(
        const NetworkCameraOptions &options, const QString &password, QWidget *parent = nullptr);
    ~NetworkCameraDialog() override;

    NetworkCameraOptions options() const;
    QString password() const;

private:
    void test();
    void checkTest();
    void endTest(const QString &result);

    QRadioButton *m_device;
    QRadioButton *m_network;
    QLineEdit *m_address;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QComboBox *m_transport;
    QPushButton *m_test;
    QLabel *m_result;
    std::unique_ptr<NetworkCameraDevice> m_tried;
    QTimer m_poll;
    int m_polls = 0;
};
