/*
 * Builds the live view's settings form in code, fills it from the options it is given and reads
 * the widgets back into a new options value on request. The dialog applies no setting itself: its
 * owner reads options(), and a press of New Key only emits a signal. The link comes in from
 * outside through showLink, which renews the text and the QR code together; the constructor ends
 * with that same call.
 */
#include "LiveViewDialog.h"

#include "QrCode.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox *spinBox(const char *name, int smallest, int largest, int value)
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    // The range must be set before the value: a new QSpinBox spans 0 to 99 and would cut a port of
    // 8080 down to 99. A value outside the range is clamped, so a port of 0 shows as 1.
    box->setRange(smallest, largest);
    box->setValue(value);
    return box;
}

// A file's name with a Browse button beside it that picks it.
QHBoxLayout *withBrowse(QLineEdit *edit, const char *buttonName, const QString &caption)
{
    auto *browse = new QPushButton(QStringLiteral("Browse..."));
    browse->setObjectName(QLatin1String(buttonName));
    // The line edit is the context object, so the connection goes away with it and the lambda
    // cannot run on a deleted edit. Its window is looked up at the click, because the edit is not
    // yet inside the dialog when this row is built.
    QObject::connect(browse, &QPushButton::clicked, edit, [edit, caption] {
        const QString file = QFileDialog::getOpenFileName(edit->window(), caption, edit->text(),
            QStringLiteral("PEM files (*.pem *.crt *.key);;All files (*)"));
        // An empty name means the user cancelled, and the old text stays.
        if (!file.isEmpty())
            edit->setText(file);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return row;
}

} // namespace

LiveViewDialog::LiveViewDialog(const LiveViewOptions &options, const QString &link, QWidget *parent)
    : QDialog(parent)
    , m_enabled(new QCheckBox(QStringLiteral("Live view on")))
    , m_reach(new QComboBox)
    , m_address(new QLineEdit(options.address))
    , m_port(spinBox("spnPort", 1, 65535, options.port))
    , m_viewers(spinBox("spnViewers", 1, 256, options.maxViewers))
    , m_rate(spinBox("spnRate", 1, 30, options.framesPerSecond))
    , m_captions(new QCheckBox(QStringLiteral("Captions on the live view")))
    , m_certificate(new QLineEdit(options.certificateFile))
    , m_privateKey(new QLineEdit(options.privateKeyFile))
    , m_link(new QLineEdit)
    , m_qr(new QLabel)
{
    setWindowTitle(QStringLiteral("Live View"));
    m_enabled->setObjectName(QStringLiteral("chkLiveView"));
    m_enabled->setChecked(options.enabled);
    m_reach->setObjectName(QStringLiteral("cmbReach"));
    // The order must match the values of LiveViewOptions::Reach, because the index is cast to and
    // from that enum here and in options(). A new entry needs its place in both.
    m_reach->addItems({QStringLiteral("This computer only"), QStringLiteral("The local network"),
        QStringLiteral("This address:")});
    m_reach->setCurrentIndex(int(options.reach));
    m_address->setObjectName(QStringLiteral("txtAddress"));
    // The starting state is set by hand, since the handler below is connected too late to see the
    // setCurrentIndex above.
    m_address->setEnabled(options.reach == LiveViewOptions::Reach::Address);
    connect(m_reach, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_address->setEnabled(index == int(LiveViewOptions::Reach::Address));
    });
    m_captions->setObjectName(QStringLiteral("chkCaptions"));
    m_captions->setChecked(options.captions);
    m_certificate->setObjectName(QStringLiteral("txtCertificate"));
    m_certificate->setPlaceholderText(QStringLiteral("certificate (PEM), for HTTPS"));
    m_privateKey->setObjectName(QStringLiteral("txtPrivateKey"));
    m_privateKey->setPlaceholderText(QStringLiteral("private key (PEM), for HTTPS"));
    m_link->setObjectName(QStringLiteral("txtLink"));
    m_link->setReadOnly(true);
    // The sample has a long IPv4 address, a five-digit port and a 32-character key, so the field's
    // width follows the font in use rather than a fixed number of pixels.
    m_link->setMinimumWidth(m_link->fontMetrics().horizontalAdvance(
        QStringLiteral("http://192.168.100.100:65535/?key=0123456789abcdef0123456789abcdef")));
    m_qr->setObjectName(QStringLiteral("lblQrCode"));

    auto *where = new QHBoxLayout;
    where->addWidget(m_reach);
    where->addWidget(m_address);
    auto *form = new QFormLayout;
    form->addRow(m_enabled);
    form->addRow(QStringLiteral("Watched from:"), where);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Most viewers:"), m_viewers);
    form->addRow(QStringLiteral("Frames per second:"), m_rate);
    form->addRow(m_captions);
    form->addRow(QStringLiteral("HTTPS certificate:"),
        withBrowse(m_certificate, "cmdBrowseCertificate", QStringLiteral("HTTPS Certificate")));
    form->addRow(QStringLiteral("HTTPS private key:"),
        withBrowse(m_privateKey, "cmdBrowsePrivateKey", QStringLiteral("HTTPS Private Key")));

    auto *copy = new QPushButton(QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("cmdCopyLink"));
    connect(copy, &QPushButton::clicked, this, &LiveViewDialog::copyLink);
    auto *newKey = new QPushButton(QStringLiteral("New Key"));
    newKey->setObjectName(QStringLiteral("cmdNewKey"));
    // One signal is forwarded to another. The link on show does not change until showLink is
    // called with a new one.
    connect(newKey, &QPushButton::clicked, this, &LiveViewDialog::newKeyRequested);
    auto *linkRow = new QHBoxLayout;
    linkRow->addWidget(m_link, 1);
    linkRow->addWidget(copy);
    linkRow->addWidget(newKey);
    form->addRow(QStringLiteral("Link:"), linkRow);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    // The widgets and rows above were created without a parent. Joining the layout installed on
    // the dialog gives them one, and the dialog then deletes them.
    layout->addLayout(form);
    layout->addWidget(m_qr, 0, Qt::AlignHCenter);
    layout->addWidget(buttons);
    showLink(link);
}

// Reads only the widgets, so it gives the same answer whether the dialog was accepted or not. The
// address is returned even while its field is disabled, so choosing another reach does not lose
// it. Blanks around the address and file names are dropped, as they easily come along when text is
// pasted.
LiveViewOptions LiveViewDialog::options() const
{
    LiveViewOptions o;
    o.enabled = m_enabled->isChecked();
    o.reach = LiveViewOptions::Reach(m_reach->currentIndex());
    o.address = m_address->text().trimmed();
    o.port = m_port->value();
    o.maxViewers = m_viewers->value();
    o.framesPerSecond = m_rate->value();
    o.captions = m_captions->isChecked();
    o.certificateFile = m_certificate->text().trimmed();
    o.privateKeyFile = m_privateKey->text().trimmed();
    return o;
}

// The link carries the key: it is shown here, where the user asked for it, and nowhere else.
void LiveViewDialog::showLink(const QString &link)
{
    m_link->setText(link);
    m_link->setPlaceholderText(QStringLiteral("the live view is off"));
    // An empty link is never encoded: the null image leads to a null pixmap and a hidden label. A
    // link for which no code image comes back hides the label in the same way, while its text
    // stays readable.
    const QImage code = link.isEmpty() ? QImage() : QrCode::image(link);
    m_qr->setPixmap(QPixmap::fromImage(code));
    m_qr->setVisible(!code.isNull());
}

void LiveViewDialog::copyLink()
{
    // With no link to copy, the clipboard keeps what it already holds.
    if (!m_link->text().isEmpty())
        QGuiApplication::clipboard()->setText(m_link->text());
}
