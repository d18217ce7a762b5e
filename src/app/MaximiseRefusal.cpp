#include "MaximiseRefusal.h"

#include "DesktopSupport.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

MaximiseRefusal::MaximiseRefusal(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    window->installEventFilter(this);
}

// The native window exists from the first showing on; a new one may follow a platform change.
bool MaximiseRefusal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show
        && m_watched != m_window->windowHandle()) {
        m_watched = m_window->windowHandle();
        connect(m_watched, &QWindow::windowStateChanged, this, &MaximiseRefusal::refuse);
    }
    return QObject::eventFilter(watched, event);
}

// Called at once when the state is asked for, before the compositor has answered: a Wayland
// compositor is told to forget the request in the same breath, so it never sends the
// screen-sized state that would end the connection. Elsewhere the window manager's change
// is undone once it has arrived.
void MaximiseRefusal::refuse(Qt::WindowState state)
{
    if (state != Qt::WindowMaximized && state != Qt::WindowFullScreen)
        return;
    if (DesktopSupport::withdrawState(m_watched, state)) {
        m_watched->setWindowStates(m_watched->windowStates() & ~state);
        return;
    }
    QMetaObject::invokeMethod(
        m_watched,
        [window = m_watched, state] { window->setWindowStates(window->windowStates() & ~state); },
        Qt::QueuedConnection);
}
