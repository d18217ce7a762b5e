#pragma once

#include "live/LiveViewOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// Options > Live View: whether and where the camera can be watched over the network, and
// the link (with its key) to give to a browser, a player or a phone.
class LiveViewDialog : public QDialog
{
    Q_OBJECT
public:
    LiveViewDialog(const LiveViewOptions &options, const QString &link, QWidget *parent = nullptr);

    LiveViewOptions options() const;
    void showLink(const QString &link); // empty: the live view is off

signals:
    void newKeyRequested();

private:
    void copyLink();

    QCheckBox *m_enabled;
    QComboBox *m_reach;
    QLineEdit *m_address;
    QSpinBox *m_port;
    QSpinBox *m_viewers;
    QSpinBox *m_rate;
    QCheckBox *m_captions;
    QLineEdit *m_certificate;
    QLineEdit *m_privateKey;
    QLineEdit *m_link;
    QLabel *m_qr;
};
