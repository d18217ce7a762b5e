#pragma once

#include "video/VideoControl.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QFormLayout;
class VideoCapture;

// The device's own settings, built from the control list the device reports: a slider for
// a number, a check box for on/off, a drop-down for a menu and a push button for an action.
// Every change goes to the device at once, and the editors then show what the device
// reports back, because drivers clamp and round and one control can switch another off.
class SourceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SourceDialog(VideoCapture &capture, QWidget *parent = nullptr);

    // The editor of one control (slider, check box, drop-down or button), or nullptr.
    QWidget *editor(quint32 controlId) const { return m_editors.value(controlId); }
    // Why the last change did not reach the device; empty after a change that did.
    QString message() const;

private:
    void addControl(QFormLayout *form, const VideoControl &control);
    QWidget *makeSlider(const VideoControl &control);
    QWidget *makeCheckBox(const VideoControl &control);
    QWidget *makeMenu(const VideoControl &control);
    QWidget *makeButton(const VideoControl &control);
    void apply(quint32 id, qint32 value);
    void refresh();
    void showControl(const VideoControl &control);
    void showValue(quint32 id, qint32 value);

    VideoCapture &m_capture;
    QHash<quint32, QWidget *> m_editors;
    QHash<quint32, QWidget *> m_rows; // what is enabled or disabled with the control
    QHash<quint32, QLabel *> m_sliderValues;
    QLabel *m_message = nullptr;
};
