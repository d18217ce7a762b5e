#pragma once

#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

// Keeps a fixed-size window out of the maximised state, whoever asks for it. Some title
// bars offer the state to every window (Qt's own on Wayland does); a compositor that is
// asked then insists on the screen's size, which a fixed-size window cannot take.
class MaximiseRefusal : public QObject
{
    Q_OBJECT
public:
    // Watches the window from its first showing on; lives as long as the window.
    explicit MaximiseRefusal(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refuse(Qt::WindowState state);

    QWidget *m_window;
    QPointer<QWindow> m_watched;
};
