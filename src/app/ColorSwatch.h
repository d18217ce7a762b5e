#pragma once

#include <QColor>
#include <QLabel>

// A small coloured label that stands for a caption colour. It reacts only to the user:
// a left click, or Space or Enter while it has the keyboard focus.
class ColorSwatch : public QLabel
{
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget *parent = nullptr);

    QColor color() const;
    void setColor(const QColor &color);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
