/*
 * Lists the modes a capture device reports and applies the one picked. The constructor takes a
 * copy of the list, fillTable() turns entry n into row n, and selectedMode() uses the selected row
 * as an index back into the copy, so the table must not be sorted or filtered. accept() is the one
 * place here that changes the device, reached by OK and by a double click alike. The capture is
 * held by reference and must outlive the dialog.
 */
#include "FormatDialog.h"

#include "program/DisplayText.h"
#include "video/VideoCapture.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Reads the code from its lowest byte up: 0x56595559 gives 59, 55, 59, 56 in hex, which is YUYV.
// Trimming drops the blanks that pad shorter codes.
QString fourCc(quint32 code)
{
    QString text;
    for (int shift = 0; shift < 32; shift += 8)
        text += QChar(char((code >> shift) & 0xff));
    return text.trimmed();
}

} // namespace

FormatDialog::FormatDialog(VideoCapture &capture, QWidget *parent)
    : QDialog(parent)
    , m_capture(capture)
    , m_modes(capture.modes())
{
    setWindowTitle(QStringLiteral("Format"));
    setModal(true);

    m_table = new QTableWidget(0, 3);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Pixel format"),
        QStringLiteral("Frame size"), QStringLiteral("Frame rate")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    fillTable();

    m_message = new QLabel;
    m_message->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    // With no modes there is no row to choose, so OK stays off for good.
    m_ok->setEnabled(!m_modes.isEmpty());
    connect(buttons, &QDialogButtonBox::accepted, this, &FormatDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &FormatDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
    resize(480, 360);
}

void FormatDialog::fillTable()
{
    m_table->setRowCount(int(m_modes.size()));
    for (int row = 0; row < m_modes.size(); ++row) {
        const VideoMode &mode = m_modes.at(row);
        const QString format
            = QStringLiteral("%1 (%2)").arg(mode.formatName, fourCc(mode.pixelFormat));
        const QString size
            = QStringLiteral("%1 × %2").arg(mode.size.width()).arg(mode.size.height());
        m_table->setItem(row, 0, new QTableWidgetItem(format));
        m_table->setItem(row, 1, new QTableWidgetItem(size));
        m_table->setItem(row, 2, new QTableWidgetItem(rateText(mode)));
    }
    // Needs the rows in place, since it selects one and scrolls to its item.
    selectMode(m_capture.currentMode());
}

QString FormatDialog::rateText(const VideoMode &mode)
{
    const double fps = mode.framesPerSecond();
    // Four significant digits: 29.97 stays 29.97 and 30 shows as 30. Without a positive rate the
    // cell says unknown.
    return fps > 0 ? QStringLiteral("%1 fps").arg(QString::number(fps, 'g', 4))
                   : QStringLiteral("unknown");
}

// The exact mode if it is listed, else the same format and size at another rate: a driver
// may report the interval in force differently from the list.
int FormatDialog::rowOf(const VideoMode &mode) const
{
    const int exact = int(m_modes.indexOf(mode));
    if (exact >= 0)
        return exact;
    // With several rates at that format and size, the first listed row wins.
    for (int row = 0; row < m_modes.size(); ++row) {
        const VideoMode &listed = m_modes.at(row);
        if (listed.pixelFormat == mode.pixelFormat && listed.size == mode.size)
            return row;
    }
    return -1;
}

void FormatDialog::selectMode(const VideoMode &mode)
{
    const int row = rowOf(mode);
    if (row < 0) {
        m_table->clearSelection();
        return;
    }
    m_table->selectRow(row);
    m_table->scrollToItem(m_table->item(row, 0));
}

std::optional<VideoMode> FormatDialog::selectedMode() const
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return m_modes.at(rows.first().row());
}

QString FormatDialog::message() const
{
    return m_message->text();
}

void FormatDialog::accept()
{
    const std::optional<VideoMode> mode = selectedMode();
    // Closing as rejected tells the caller that nothing was applied.
    if (!mode) {
        QDialog::reject();
        return;
    }
    const VideoResult<QSize> applied = m_capture.applyMode(*mode);
    if (!applied) {
        // Returning without closing leaves the table usable, so another mode can be tried;
        // message() gives out this same escaped text.
        m_message->setText(DisplayText::escaped(applied.error()));
        return;
    }
    QDialog::accept();
}
