#include "frmMain.h"
#include "ui_frmMain.h"

#include "ColorChooser.h"
#include "DesktopSupport.h"
#include "MaximiseRefusal.h"
#include "NamedComboAccessible.h"
#include "PasswordMaskStyle.h"
#include "Sounds.h"
#include "StatusLogModel.h"
#include "SwatchAccessible.h"
#include "commands/HelpLinks.h"
#include "commands/MailLinks.h"
#include "events/EventHub.h"
#include "live/LiveFeed.h"
#include "motion/MotionWatch.h"
#include "program/Profile.h"
#include "publish/PictureUpload.h"
#include "publish/ProtocolText.h"
#include "publish/UploadJob.h"
#include "publish/VideoPublishing.h"
#include "publish/ftp/FtpUploadSequence.h"
#include "settings/DesignedControls.h"
#include "video/CameraSession.h"
#include "video/VideoDeviceFactory.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMouseEvent>

// The pictures live in a static library; make sure they are linked in.
static void initResources()
{
    Q_INIT_RESOURCE(vuestrel);
}

// The window's own accessible interfaces: swatches are buttons, and its lists ("cmb...")
// are announced by their names.
static QAccessibleInterface *accessibleFor(const QString &className, QObject *object)
{
    if (className == QLatin1String("ColorSwatch"))
        return new SwatchAccessible(static_cast<ColorSwatch *>(object));
    auto *list = qobject_cast<QComboBox *>(object);
    if (list && list->objectName().startsWith(QLatin1String("cmb")))
        return new NamedComboAccessible(list);
    return nullptr;
}

// The user name and password go into protocol lines, where a line break or NUL would be
// refused: one pasted there is dropped as it arrives, so a password copied with its newline
// still works. One read from the settings file stays, for the upload to refuse with a reason.
static void dropProtocolBreaks(QLineEdit *box)
{
    const QString text = box->text();
    const QString kept = ProtocolText::withoutForbidden(text);
    if (kept == text)
        return;
    const qsizetype cursor
        = ProtocolText::withoutForbidden(text.left(box->cursorPosition())).size();
    box->setText(kept);
    box->setCursorPosition(int(cursor));
}

frmMain::frmMain(Options options, QWidget *parent)
    : QMainWindow(parent,
        // Only the hints given: without CustomizeWindowHint a window manager is told that
        // the window may be maximised, whatever else is asked. Title bars that offer it all
        // the same are answered by MaximiseRefusal.
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint
            | Qt::MSWindowsFixedSizeDialogHint)
    , ui(std::make_unique<Ui::frmMain>())
    , m_options(std::move(options))
    , m_statusLog(new StatusLogModel(this))
    , m_camera(std::make_unique<CameraSession>(
          qEnvironmentVariable(VideoDeviceFactory::environmentVariable), true))
    , m_vx(&m_camera->video())
    , m_upload(new UploadJob(m_options.transferLimits, this))
    , m_videoUpload(new UploadJob(m_options.transferLimits, this))
    , m_sounds(new Sounds(this))
{
    initResources();
    static const bool accessibleInstalled = (QAccessible::installFactory(accessibleFor), true);
    Q_UNUSED(accessibleInstalled);
    ui->setupUi(this);
    setWindowTitle(programTitle());
    new MaximiseRefusal(this);
    scaleDesignToScreen();
    applyDesignFont();
    fitTextControls();
    ui->lstStatus->setModel(m_statusLog);
    ui->Frame1->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    ui->Frame2->setStyleSheet(QStringLiteral("QGroupBox { font-weight: bold; }"));
    auto *mask = new PasswordMaskStyle(this);
    for (QLineEdit *box : {ui->txtPassword, ui->txtHTMLPsw})
        box->setStyle(mask);
    fillDesignedLists();
    m_timer1.setInterval(1000);
    setFixedSize(size());
    wireEvents();
}

frmMain::~frmMain() = default;

// The lists and swatches start as designed; loading the settings then selects and colours.
void frmMain::fillDesignedLists()
{
    auto fill = [](QComboBox *list, const QStringList &entries) {
        const QSignalBlocker quiet(list); // filling is not a user's choice
        list->clear();
        list->addItems(entries);
        list->setCurrentIndex(-1);
    };
    auto numbers = [](const QList<int> &values) {
        QStringList texts;
        for (int v : values)
            texts << QString::number(v);
        return texts;
    };
    fill(ui->cmbFontName, {DesignedControls::fontName()});
    fill(ui->cmbFontSize, numbers(DesignedControls::fontSizes()));
    fill(ui->cmbFrames, numbers(DesignedControls::frameSizes()));
    fill(ui->cmbInterval, DesignedControls::intervals());
    ui->lblFGColor->setColor(DesignedControls::textColor());
    ui->lblBGColor->setColor(DesignedControls::swatchColor());
    ui->lblFrameColor->setColor(DesignedControls::swatchColor());
}

// Every control uses the designed dialog font. Where it is not installed, a face with
// the same metrics as Arial keeps the labels that are spaced to stand over their lists
// in place; failing that, the desktop's sans-serif face.
void frmMain::applyDesignFont()
{
    const QString design = QStringLiteral("MS Sans Serif");
    QFont::insertSubstitutions(
        design, {QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    QFont font(design);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    setFont(font);
    menuBar()->setFont(font);
}

// Which event runs which procedure, all in one place.
void frmMain::wireEvents()
{
    connect(&m_timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    connect(ui->cmdStart, &QPushButton::clicked, this, &frmMain::cmdStart_Click);
    connect(ui->cmdReset, &QPushButton::clicked, this, &frmMain::cmdReset_Click);
    connect(ui->cmbInterval, &QComboBox::currentIndexChanged, this, &frmMain::cmbInterval_Click);
    connect(ui->cmdSend, &QPushButton::clicked, this, &frmMain::cmdSend_Click);
    connect(m_upload, &UploadJob::sent, this, [this] { UpdateStatus(PictureUpload::sentLine()); });
    connect(m_upload, &UploadJob::finished, this, &frmMain::uploadFinished);
    connect(m_videoUpload, &UploadJob::sent, this,
        [this] { UpdateStatus(VideoPublishing::sentLine()); });
    connect(m_videoUpload, &UploadJob::finished, this, &frmMain::videoUploadFinished);
    connect(ui->txtTitle, &QLineEdit::returnPressed, this, [this] {
        if (ui->chkTestMode->value() == 1)
            cmdSend_Click();
    });
    for (QLineEdit *box : {ui->txtTitle, ui->txtServer, ui->txtFolder, ui->txtUser, ui->txtPassword,
             ui->txtImageFile, ui->txtHTMLfile})
        box->installEventFilter(this);
    for (QLineEdit *box : {ui->txtUser, ui->txtPassword})
        connect(box, &QLineEdit::textEdited, this, [box] { dropProtocolBreaks(box); });
    ui->lstStatus->viewport()->installEventFilter(this);
    wireCaptionOptions();
    wireMenus();
    wireCommands();
    wireVideo();
    wireMotion();
    wireLiveView();
    wireEventHub();
}

void frmMain::wireCaptionOptions()
{
    // The font and the other options are read from the controls when a capture runs, so a
    // change needs no action of its own before the capture it may trigger.
    for (ToggleCheckBox *box :
        {ui->chkTopCaption, ui->chkBottomCaption, ui->chkSplit, ui->chkReverse, ui->chkBold,
            ui->chkItalic, ui->chkUnderScore, ui->chkCentered, ui->chkTransparent, ui->chkFrame})
        connect(box, &QCheckBox::stateChanged, this, &frmMain::AutoRefresh);
    for (QComboBox *list : {ui->cmbFontName, ui->cmbFontSize, ui->cmbFrames})
        connect(list, &QComboBox::currentIndexChanged, this, &frmMain::AutoRefresh);
    for (ColorSwatch *swatch : {ui->lblFGColor, ui->lblBGColor, ui->lblFrameColor})
        connect(swatch, &ColorSwatch::clicked, this, [this, swatch] {
            chooseColor(swatch);
            AutoRefresh();
        });
}

void frmMain::wireMenus()
{
    connect(ui->mnuExit, &QAction::triggered, this, &QWidget::close);
    connect(ui->mnuSource, &QAction::triggered, this, &frmMain::mnuSource_Click);
    connect(ui->mnuFormat, &QAction::triggered, this, &frmMain::mnuFormat_Click);
    connect(ui->mnuNetworkCamera, &QAction::triggered, this, &frmMain::mnuNetworkCamera_Click);
    connect(ui->mnuArchive, &QAction::triggered, this, &frmMain::mnuArchive_Click);
    connect(ui->mnuPublishing, &QAction::triggered, this, &frmMain::mnuPublishing_Click);
    connect(ui->mnuCaption, &QAction::triggered, this, &frmMain::mnuCaption_Click);
    connect(ui->mnuPopUp160, &QAction::triggered, this, [this] { setFrameSizeFromMenu(160, 120); });
    connect(ui->mnuPopUp240, &QAction::triggered, this, [this] { setFrameSizeFromMenu(240, 180); });
    connect(ui->mnuPopUp320, &QAction::triggered, this, [this] { setFrameSizeFromMenu(320, 240); });
}

void frmMain::wireCommands()
{
    connect(ui->mnuSaveAsBMP, &QAction::triggered, this, [this] { saveAs(QStringLiteral("bmp")); });
    connect(ui->mnuSaveAsGIF, &QAction::triggered, this, [this] { saveAs(QStringLiteral("gif")); });
    connect(ui->mnuSaveAsJPG, &QAction::triggered, this, [this] { saveAs(QStringLiteral("jpg")); });
    connect(ui->mnuCopy, &QAction::triggered, this, &frmMain::mnuCopy_Click);
    connect(ui->mnuCopyWebCam, &QAction::triggered, this, &frmMain::mnuCopyWebCam_Click);
    connect(ui->mnuPrint, &QAction::triggered, this, &frmMain::mnuPrint_Click);
    connect(ui->mnuEmailDefault, &QAction::triggered, this, &frmMain::mnuEmailDefault_Click);
    connect(ui->cmdSendEmail, &QPushButton::clicked, this, &frmMain::mnuEmailDefault_Click);
    connect(ui->mnuLocalSingle, &QAction::triggered, this, &frmMain::mnuLocalSingle_Click);
    connect(ui->mnuOnlineSingle, &QAction::triggered, this, &frmMain::mnuOnlineSingle_Click);
    // The desktop's opener reports no reason of its own; 31 stands for "no program could
    // open the address".
    const QString errorNumber = QStringLiteral("  Error 31");
    const QString title = programTitle();
    connect(ui->mnuEmailAuthor, &QAction::triggered, this, [this] {
        openHelpLink(MailLinks::author(), QStringLiteral("Error sending email!"),
            QStringLiteral("Send Email to Author"), QMessageBox::Warning);
    });
    const QString noSite = QStringLiteral("Could not locate web site!") + errorNumber;
    connect(ui->mnushareware, &QAction::triggered, this, [=, this] {
        openHelpLink(HelpLinks::fullEditionSite(), noSite, title, QMessageBox::NoIcon);
    });
    connect(ui->mnuFreeware, &QAction::triggered, this,
        [=, this] { openHelpLink(HelpLinks::programSite(), noSite, title, QMessageBox::NoIcon); });
    connect(ui->mnuOnlineHelp, &QAction::triggered, this, [=, this] {
        openHelpLink(HelpLinks::onlineHelp(),
            QStringLiteral("Something went wrong, but I don't know what!") + errorNumber, title,
            QMessageBox::Warning);
    });
    connect(ui->mnuOnlineUpdate, &QAction::triggered, this, &frmMain::mnuOnlineUpdate_Click);
    connect(ui->mnuAbout, &QAction::triggered, this, &frmMain::mnuAbout_Click);
}

// The device's own reports go to the status log as they happen.
void frmMain::wireVideo()
{
    ui->VX->setCapture(m_vx);
    connect(m_vx, &VideoCapture::sourceLost, this, &frmMain::UpdateStatus);
    connect(m_vx, &VideoCapture::sourceReconnected, this, &frmMain::UpdateStatus);
}

void frmMain::openHelpLink(
    const QUrl &url, const QString &failureText, const QString &title, QMessageBox::Icon icon)
{
    if (m_options.urlOpener(url))
        return;
    QMessageBox box(icon, title, failureText, QMessageBox::Ok, this);
    box.exec();
}

void frmMain::AutoRefresh()
{
    if (ui->chkTestMode->value() == 1)
        cmdSend_Click();
}

// Cancel keeps the swatch.
void frmMain::chooseColor(ColorSwatch *swatch)
{
    if (const std::optional<QColor> chosen = ColorChooser::ask(this))
        swatch->setColor(*chosen);
}

void frmMain::SelectAll()
{
    if (auto *box = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
        box->setSelection(0, int(box->text().size()));
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    // Queued, so that a mouse click that gave the focus does not undo the selection.
    if (event->type() == QEvent::FocusIn && qobject_cast<QLineEdit *>(watched))
        QMetaObject::invokeMethod(this, &frmMain::SelectAll, Qt::QueuedConnection);
    if (event->type() == QEvent::MouseButtonRelease && watched == ui->lstStatus->viewport()) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton)
            ui->mnuPopUp->popup(mouse->globalPosition().toPoint());
    }
    return QMainWindow::eventFilter(watched, event);
}

// The window manager's frame arrives some time after the window is shown, and changes
// with the window's state: the outer size is fitted to it again each time.
bool frmMain::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    switch (event->type()) {
    case QEvent::Show:
        m_frameSizeReported = DesktopSupport::reportsFrameSize();
        fitOuterSize();
        break;
    case QEvent::ShowToParent: // Qt's own title bar on Wayland is made by now, and no event says so
    case QEvent::Move:
    case QEvent::WindowStateChange:
        fitOuterSize();
        break;
    default:
        break;
    }
    return handled;
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!m_shutDown) {
        m_shutDown = true;
        m_upload->abort(); // an upload under way must not hold the program open
        m_videoUpload->abort();
        Form_Unload();
    }
    event->accept();
}

// A named profile's window says which camera's it is.
QString frmMain::programTitle()
{
    const QString name = QStringLiteral("Vuestrel-Divo");
    return Profile::isDefault() ? name : QStringLiteral("%1 (%2)").arg(name, Profile::name());
}
