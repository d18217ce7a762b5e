#pragma once

#include "video/VideoMode.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class VideoCapture;

// Every pixel format × frame size × frame rate the device offers, one row each, with the
// mode in force selected. OK asks the device for the chosen mode and closes; should the
// device refuse, the dialog stays open and says why. Cancel, or OK with no row selected,
// changes nothing.
class FormatDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FormatDialog(VideoCapture &capture, QWidget *parent = nullptr);

    std::optional<VideoMode> selectedMode() const;
    // Selects that mode's row, or one of the same format and size; an unlisted one, none.
    void selectMode(const VideoMode &mode);
    // Why the device refused the last choice.
    QString message() const;

public slots:
    void accept() override;

private:
    void fillTable();
    int rowOf(const VideoMode &mode) const;
    static QString rateText(const VideoMode &mode);

    VideoCapture &m_capture;
    QList<VideoMode> m_modes; // in the order of the table's rows
    QTableWidget *m_table = nullptr;
    QLabel *m_message = nullptr;
    QPushButton *m_ok = nullptr;
};
