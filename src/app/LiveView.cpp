#include "LiveView.h"

#include "video/VideoCapture.h"

#include <QEvent>
#include <QPainter>

namespace {

const QColor lostBackground(24, 24, 24);
const QColor lostForeground(235, 235, 235);

} // namespace

LiveView::LiveView(QWidget *parent)
    : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Live picture"));
    // Every pixel is painted each time, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void LiveView::setCapture(VideoCapture *capture)
{
    if (m_capture)
        disconnect(m_capture, nullptr, this, nullptr);
    m_capture = capture;
    m_frame = capture ? capture->previewFrame() : QImage();
    m_lost = capture && capture->isLost();
    if (capture) {
        connect(capture, &VideoCapture::frameReady, this, &LiveView::showFrame);
        connect(capture, &VideoCapture::sourceLost, this, &LiveView::showLost);
    }
    redraw();
}

VideoCapture *LiveView::capture() const
{
    return m_capture;
}

void LiveView::showFrame(const QImage &frame)
{
    // The image is shared, not copied; a newer frame simply replaces it, so frames that
    // arrive faster than the window paints are dropped rather than queued.
    m_frame = frame;
    m_lost = false;
    redraw();
}

void LiveView::showLost()
{
    m_lost = true;
    m_frame = QImage();
    redraw();
}

void LiveView::redraw()
{
    if (!windowMinimised())
        update();
}

bool LiveView::windowMinimised() const
{
    return window()->isMinimized();
}

void LiveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_lost) {
        paintLost(painter);
        return;
    }
    const QColor neutral = palette().color(QPalette::Window);
    if (m_frame.isNull()) {
        painter.fillRect(rect(), neutral);
        return;
    }
    painter.drawImage(0, 0, m_frame);
    // Only the strips the frame leaves uncovered, so the picture is not painted twice.
    painter.fillRect(m_frame.width(), 0, width() - m_frame.width(), height(), neutral);
    painter.fillRect(0, m_frame.height(), m_frame.width(), height() - m_frame.height(), neutral);
}

void LiveView::paintLost(QPainter &painter)
{
    painter.fillRect(rect(), lostBackground);
    painter.setPen(lostForeground);
    painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, lostText());
}

void LiveView::showEvent(QShowEvent *event)
{
    watchWindow(); // the window is known for certain only once the view is shown
    QWidget::showEvent(event);
}

void LiveView::watchWindow()
{
    QWidget *top = window();
    if (top == m_watchedWindow || top == this)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    top->installEventFilter(this);
}

void LiveView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && isWindow())
        redraw(); // the view is a window of its own
    QWidget::changeEvent(event);
}

bool LiveView::eventFilter(QObject *watched, QEvent *event)
{
    // Coming back from the task bar: show the newest frame at once, not at the next one.
    if (watched == m_watchedWindow && event->type() == QEvent::WindowStateChange)
        redraw();
    return QWidget::eventFilter(watched, event);
}
