#pragma once

#include <QDialog>
#include <QPixmap>

#include <memory>

namespace Ui {
class frmAbout;
}

// The About window: the program's picture, a credit line and the release. It has no
// actions of its own; the user closes it with its close box.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    ~frmAbout() override;

    // The credit line followed by "    Version: " and the release.
    static QString statusText();

    // Where the About window's outer top-left goes so that it stands centred over the
    // main window, both measured outside their frames.
    static QPoint centredPosition(const QRect &mainOuter, const QSize &aboutOuter);
    void centreOver(const QWidget *mainWindow);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTwipsLayout();
    QSize outerSize(const QWidget *mainWindow) const;

    std::unique_ptr<Ui::frmAbout> ui;
    QPixmap m_background;
};
