#pragma once

#include "capture/CaptionExtras.h"

#include <QDateTime>
#include <QDialog>

class ColorSwatch;
class QComboBox;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QSlider;
class QSpinBox;

// Options > Caption: what the captions offer beyond the caption group of the window: an
// outline or shadow round the lines, the band's opacity, the user's own date and time
// pattern (shown for the moment the dialog opened, as it is typed) and a second line under
// the title.
class CaptionDialog : public QDialog
{
    Q_OBJECT
public:
    CaptionDialog(const CaptionExtras &extras, const QDateTime &now, QWidget *parent = nullptr);

    CaptionExtras extras() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGroupBox *readableGroup(const CaptionExtras &extras);
    QLayout *edgeRow(const CaptionExtras &extras);
    QLayout *opacityRow(int opacity);
    QGroupBox *dateTimeGroup(const CaptionExtras &extras);
    QGroupBox *secondLineGroup(const CaptionExtras &extras);
    void showPattern();

    QDateTime m_now;
    QComboBox *m_edge = nullptr;
    ColorSwatch *m_edgeColor = nullptr;
    QSlider *m_opacitySlider = nullptr;
    QSpinBox *m_opacity = nullptr;
    QLineEdit *m_pattern = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_problem = nullptr;
    QLineEdit *m_secondLine = nullptr;
};
