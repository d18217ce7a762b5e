/*
 * Builds a form of editors from the controls a capture device reports and keeps the two in step.
 * The constructor makes one row per control, and the maps, keyed by control id, find its editor,
 * row and slider number again later. A user's change runs through apply(), which sends it to the
 * device, reads all controls back and shows them with signals blocked, so that showing a value
 * never counts as a change. The capture is held by reference and must outlive the dialog.
 */
#include "SourceDialog.h"

#include "program/DisplayText.h"
#include "video/VideoCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

using Kind = VideoControl::Kind;

SourceDialog::SourceDialog(VideoCapture &capture, QWidget *parent)
    : QDialog(parent)
    , m_capture(capture)
{
    setWindowTitle(QStringLiteral("Source"));
    setModal(true);

    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    const QList<VideoControl> controls = capture.controls();
    for (const VideoControl &control : controls)
        addControl(form, control);
    if (controls.isEmpty())
        form->addRow(new QLabel(QStringLiteral("The video source offers no settings.")));

    // Cameras with many controls would otherwise make the dialog taller than the screen.
    auto *scroll = new QScrollArea;
    // Lets the page follow the width of the scroll area, so sliders stretch with the dialog.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);

    m_message = new QLabel;
    m_message->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so it arrives here as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
}

QString SourceDialog::message() const
{
    return m_message->text();
}

void SourceDialog::addControl(QFormLayout *form, const VideoControl &control)
{
    QWidget *row = nullptr;
    switch (control.kind) {
    case Kind::Integer:
        row = makeSlider(control);
        break;
    case Kind::Boolean:
        row = makeCheckBox(control);
        break;
    case Kind::Menu:
        row = makeMenu(control);
        break;
    case Kind::Button:
        row = makeButton(control);
        break;
    }
    // The make functions have entered the editor in m_editors by now. The name set here also
    // serves apply(), which reads it back for its failure message.
    m_editors.value(control.id)->setAccessibleName(control.name);
    m_rows.insert(control.id, row);
    // For a slider the row is the box holding both slider and number, so the two grey out
    // together.
    row->setEnabled(control.enabled());
    form->addRow(control.kind == Kind::Button ? QString() : control.name + u':', row);
}

QWidget *SourceDialog::makeSlider(const VideoControl &control)
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(control.minimum, control.maximum);
    const int step = std::max(1, control.step);
    slider->setSingleStep(step);
    // A page is about a tenth of the range, cut down to whole steps but never below one step. For
    // 0 to 255 with step 10: 255 / 10 = 25, 25 / 10 * 10 = 20. The step was raised to at least 1
    // above, which keeps this from dividing by zero.
    slider->setPageStep(std::max(step, (control.maximum - control.minimum) / 10 / step * step));
    slider->setValue(control.value);
    auto *value = new QLabel(QString::number(control.value));
    // Room for a sign and five digits, so the slider does not change length as the number grows.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-00000")));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Connected only after the range and value are set; otherwise building the dialog would
    // already send values to the device.
    connect(slider, &QSlider::valueChanged, this, [this, id = control.id](int v) { apply(id, v); });

    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(slider, 1);
    layout->addWidget(value);
    m_editors.insert(control.id, slider);
    m_sliderValues.insert(control.id, value);
    return row;
}

QWidget *SourceDialog::makeCheckBox(const VideoControl &control)
{
    auto *box = new QCheckBox;
    box->setChecked(control.value != 0);
    connect(box, &QCheckBox::toggled, this, [this, id = control.id](bool on) { apply(id, on); });
    m_editors.insert(control.id, box);
    return box;
}

QWidget *SourceDialog::makeMenu(const VideoControl &control)
{
    auto *list = new QComboBox;
    for (const VideoControl::MenuItem &item : control.menuItems)
        list->addItem(item.name, item.value);
    // A value that is in no menu item gives index -1, which leaves the list with nothing selected.
    list->setCurrentIndex(list->findData(control.value));
    // The device is sent the item's stored value, not its position in the list, as the two may
    // differ.
    connect(list, &QComboBox::currentIndexChanged, this, [this, list, id = control.id](int index) {
        if (index >= 0)
            apply(id, list->itemData(index).toInt());
    });
    m_editors.insert(control.id, list);
    return list;
}

QWidget *SourceDialog::makeButton(const VideoControl &control)
{
    auto *button = new QPushButton(control.name);
    button->setAutoDefault(false); // Enter must not fire a device action by accident
    // An action carries no value of its own, so 0 is sent.
    connect(button, &QPushButton::clicked, this, [this, id = control.id] { apply(id, 0); });
    m_editors.insert(control.id, button);
    return button;
}

// Sends one change and brings the editors in line with the device. The refresh comes before the
// check for failure, so a refused change also puts the editor back to what the device reports.
void SourceDialog::apply(quint32 id, qint32 value)
{
    const VideoResult<qint32> readBack = m_capture.setControl(id, value);
    // Other controls may have changed with this one (defaults restored, automatic modes
    // switching manual ones off), so everything is read again.
    refresh();
    if (!readBack) {
        const QString name = m_editors.value(id)->accessibleName();
        m_message->setText(
            DisplayText::escaped(QStringLiteral("%1: %2").arg(name, readBack.error())));
        return;
    }
    m_message->clear();
    // The value returned by the change itself is shown last, over the one the refresh found.
    showValue(id, readBack.value());
}

// Updates existing rows only: showControl() skips an id that had no row when the dialog was built,
// and no row is added or removed.
void SourceDialog::refresh()
{
    for (const VideoControl &control : m_capture.controls())
        showControl(control);
}

void SourceDialog::showControl(const VideoControl &control)
{
    if (QWidget *row = m_rows.value(control.id)) {
        row->setEnabled(control.enabled());
        showValue(control.id, control.value);
    }
}

// Shows a value without sending it to the device again.
void SourceDialog::showValue(quint32 id, qint32 value)
{
    QWidget *editor = m_editors.value(id);
    if (!editor)
        return;
    // Without this, setting the editor would emit its change signal and call apply() again from
    // within apply().
    const QSignalBlocker quiet(editor);
    if (auto *slider = qobject_cast<QSlider *>(editor)) {
        slider->setValue(value);
        // The number beside the slider is written only here after construction, also while the
        // user drags, since each step of the drag ends in showValue().
        m_sliderValues.value(id)->setText(QString::number(value));
    } else if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        box->setChecked(value != 0);
    } else if (auto *list = qobject_cast<QComboBox *>(editor)) {
        // Push buttons match none of the branches, as they have no value to show.
        list->setCurrentIndex(list->findData(value));
    }
}
