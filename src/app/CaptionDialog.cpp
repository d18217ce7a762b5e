/*
 * Lets the user edit caption options on a copy held in the widgets. The constructor fills three
 * groups from the given extras, each builder storing its controls in members, and extras() later
 * reads those members back into a fresh value. Nothing is written to the caller's object, so a
 * cancelled dialog needs no undo. Typing in the pattern field runs showPattern(), which renders
 * the fixed moment m_now again and shows or hides the reason a pattern fails. The builders must
 * have run before extras(), which uses the members without a null check.
 */
#include "CaptionDialog.h"

#include "ColorChooser.h"
#include "ColorSwatch.h"
#include "capture/CaptionDateTime.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

template<typename T> T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *note(const QString &text)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// A row whose field is a layout: its label still takes the keyboard to the control.
void addRow(QFormLayout *form, const QString &label, QLayout *field, QWidget *buddy)
{
    auto *shown = new QLabel(label);
    shown->setBuddy(buddy);
    form->addRow(shown, field);
}

} // namespace

CaptionDialog::CaptionDialog(const CaptionExtras &extras, const QDateTime &now, QWidget *parent)
    : QDialog(parent)
    , m_now(now)
{
    setWindowTitle(QStringLiteral("Caption"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(readableGroup(extras));
    layout->addWidget(dateTimeGroup(extras));
    layout->addWidget(secondLineGroup(extras));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Runs last because the first pattern text fired no signal: the line edit gets it in its
    // constructor, before the connection exists. By now the labels also have a parent; a
    // parentless label made visible would open as a window of its own.
    showPattern();
}

// The sizes are known only once the dialog has its style and font: a size taken earlier
// leaves the wrapped notes overlapping the rows below them.
void CaptionDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    layout()->activate();
    // Grows but never shrinks: a dialog of 400 x 300 with a hint of 380 x 350 becomes 400 x 350.
    resize(size().expandedTo(sizeHint()));
}

QGroupBox *CaptionDialog::readableGroup(const CaptionExtras &extras)
{
    // The rows first: they make the controls their labels lead to.
    QLayout *edge = edgeRow(extras);
    QLayout *opacity = opacityRow(extras.bandOpacity);
    auto *group = new QGroupBox(QStringLiteral("Readable on any picture"));
    auto *form = new QFormLayout(group);
    addRow(form, QStringLiteral("&Edge round the lines:"), edge, m_edge);
    addRow(form, QStringLiteral("&Band opacity:"), opacity, m_opacity);
    form->addRow(note(QStringLiteral("At 0 % there is no band and the text stands straight on "
                                     "the picture; an outline keeps it readable there.")));
    return group;
}

// The edge's kind, and its colour in a swatch that takes clicks while there is an edge.
QLayout *CaptionDialog::edgeRow(const CaptionExtras &extras)
{
    m_edge = named(new QComboBox, "cmbCaptionEdge");
    m_edge->addItems({QStringLiteral("Off"), QStringLiteral("Outline"), QStringLiteral("Shadow")});
    // The item order must match the TextEdge values, since the enum value is the index here and
    // the index is cast back in extras(). Off has to stay at 0, because the handler below enables
    // the swatch for indexes above it.
    m_edge->setCurrentIndex(int(extras.edge));
    m_edgeColor = named(new ColorSwatch, "lblOutlineColor");
    m_edgeColor->setColor(extras.edgeColor);
    const int h = m_edgeColor->fontMetrics().height();
    m_edgeColor->setFixedSize(h * 2, h + 4);
    m_edgeColor->setAccessibleName(QStringLiteral("Outline colour"));
    // The initial state is set by hand, as the index was chosen before the handler was connected.
    m_edgeColor->setEnabled(extras.edge != CaptionExtras::TextEdge::Off);
    connect(m_edge, &QComboBox::currentIndexChanged, this,
        [this](int index) { m_edgeColor->setEnabled(index > 0); });
    // A disabled swatch gets no mouse or key events, so the chooser cannot open while the edge is
    // off. A cancelled chooser returns no value and the old colour stays.
    connect(m_edgeColor, &ColorSwatch::clicked, this, [this] {
        if (const std::optional<QColor> chosen = ColorChooser::ask(this))
            m_edgeColor->setColor(*chosen);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(m_edge);
    auto *colourLabel = new QLabel(QStringLiteral("Co&lour:"));
    colourLabel->setBuddy(m_edgeColor);
    row->addWidget(colourLabel);
    row->addWidget(m_edgeColor);
    row->addStretch(1);
    return row;
}

// A slider for the eye and a box for the exact number, each following the other.
QLayout *CaptionDialog::opacityRow(int opacity)
{
    m_opacitySlider = named(new QSlider(Qt::Horizontal), "sldBandOpacity");
    m_opacitySlider->setRange(0, 100);
    m_opacitySlider->setValue(opacity);
    m_opacity = named(new QSpinBox, "spnBandOpacity");
    // The range comes before the value: a spin box starts at 0 to 99 and would cut an opacity of
    // 100 to 99. The slider above has the same default.
    m_opacity->setRange(0, 100);
    m_opacity->setSuffix(QStringLiteral(" %"));
    m_opacity->setValue(opacity);
    // The loop between the two ends by itself, because setValue() with the value already held
    // emits nothing: dragging to 40 sets the box to 40, which sets the slider to 40 and stops
    // there.
    connect(m_opacitySlider, &QSlider::valueChanged, m_opacity, &QSpinBox::setValue);
    connect(m_opacity, &QSpinBox::valueChanged, m_opacitySlider, &QSlider::setValue);
    auto *row = new QHBoxLayout;
    row->addWidget(m_opacitySlider, 1);
    row->addWidget(m_opacity);
    return row;
}

QGroupBox *CaptionDialog::dateTimeGroup(const CaptionExtras &extras)
{
    m_pattern = named(new QLineEdit(extras.dateTimeFormat), "txtDateTimeFormat");
    m_pattern->setPlaceholderText(QStringLiteral("empty: the locale's date and time"));
    m_preview = named(new QLabel, "lblDateTimePreview");
    // Quoted text in a pattern reaches the preview, so markup typed there has to show as
    // characters instead of being rendered.
    m_preview->setTextFormat(Qt::PlainText);
    m_problem = named(new QLabel, "lblDateTimeProblem");
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000;"));
    connect(m_pattern, &QLineEdit::textChanged, this, &CaptionDialog::showPattern);

    auto *group = new QGroupBox(QStringLiteral("Date and time"));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("&Pattern:"), m_pattern);
    form->addRow(QStringLiteral("Today:"), m_preview);
    form->addRow(m_problem);
    form->addRow(note(QStringLiteral(
        "yyyy year, MM month (MMM, MMMM its name), dd day (ddd, dddd its name), HH hour 00-23, "
        "h hour 1-12 with AP for AM/PM, mm minutes, ss seconds; text in 'single quotes' stays "
        "as it is. For example: yyyy-MM-dd HH:mm:ss")));
    return group;
}

QGroupBox *CaptionDialog::secondLineGroup(const CaptionExtras &extras)
{
    m_secondLine = named(new QLineEdit(extras.secondLine), "txtSecondLine");
    m_secondLine->setPlaceholderText(QStringLiteral("the place or the weather"));
    auto *group = new QGroupBox(QStringLiteral("Second line"));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("&Under the title:"), m_secondLine);
    form->addRow(note(QStringLiteral(
        "Shown in the title's band, which grows by a line, while the title's line is on.")));
    return group;
}

// The moment as the capture would stamp it, and why a pattern would not show it.
void CaptionDialog::showPattern()
{
    const QLocale locale = QLocale::system();
    const QString pattern = m_pattern->text();
    m_preview->setText(CaptionDateTime::text(m_now, locale, pattern));
    const std::optional<QString> problem = CaptionDateTime::problem(pattern, locale);
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
}

// Reads the widgets however the dialog was closed, so the caller has to check for acceptance
// first. The texts are returned untrimmed, and the edge colour is kept even with the edge off.
CaptionExtras CaptionDialog::extras() const
{
    CaptionExtras e;
    e.edge = CaptionExtras::TextEdge(m_edge->currentIndex());
    e.edgeColor = m_edgeColor->color();
    e.bandOpacity = m_opacity->value();
    e.dateTimeFormat = m_pattern->text();
    e.secondLine = m_secondLine->text();
    return e;
}
