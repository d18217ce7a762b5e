#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class VideoCapture;

// The live picture of the video component. Frames are drawn at their own size in the
// top-left corner; only the newest one is kept, and painting never waits for the device.
// While the window is minimised nothing is drawn; the newest frame appears on restore.
// A lost source shows as a dark picture with a notice until frames come again.
class LiveView : public QWidget
{
    Q_OBJECT
public:
    explicit LiveView(QWidget *parent = nullptr);

    // nullptr (the default) means no device: the view shows a neutral background.
    void setCapture(VideoCapture *capture);
    VideoCapture *capture() const;

    QImage frame() const { return m_frame; }
    bool isLost() const { return m_lost; }
    static QString lostText() { return QStringLiteral("Video source lost"); }

public slots:
    void showFrame(const QImage &frame);
    void showLost();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool windowMinimised() const;
    void watchWindow();
    void paintLost(QPainter &painter);
    void redraw();

    QPointer<VideoCapture> m_capture;
    QPointer<QWidget> m_watchedWindow;
    QImage m_frame;
    bool m_lost = false;
};
