#include "frmMain.h"
#include "ui_frmMain.h"

#include "DesktopSupport.h"
#include "WindowGeometry.h"
#include "archive/ArchiveSettings.h"
#include "capture/CaptionSettings.h"
#include "capture/StoredCaptureSettings.h"
#include "live/LiveViewSettings.h"
#include "publish/PublishingSettings.h"
#include "settings/CredentialStore.h"
#include "settings/SettingsConversion.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsReader.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTable.h"

#include <QFontDatabase>

using namespace SettingsConversion;

void frmMain::Settings(const QString &task)
{
    if (task == QLatin1String("get")) {
        loadSettings();
        restorePosition();
    } else {
        saveSettings();
    }
}

// Each key stands alone: a value that cannot be read, converted or taken by its control
// leaves the control as it was, and loading goes on. A plain password left in the settings
// file by an older run is taken too; the next save moves it into the keyring.
void frmMain::loadSettings()
{
    // What a damaged file would give is not what the user chose; the window still starts,
    // with the designed values, and says so.
    if (const std::optional<QString> problem = SettingsFile::problem()) {
        m_settingsProblem
            = QStringLiteral("Settings could not be read from %1 (%2); defaults are in use")
                  .arg(SettingsFile::path(), *problem);
        for (const SettingKey &key : SettingsTable::keys())
            assignSetting(key, key.defaultText);
        return;
    }
    SettingsReader reader;
    for (const SettingKey &key : SettingsTable::keys()) {
        if (const std::optional<QString> text = reader.text(key))
            assignSetting(key, *text);
    }
    m_archiveOptions = ArchiveSettings::read();
    m_captionExtras = CaptionSettings::read();
    m_liveOptions = LiveViewSettings::read();
    m_publishingOptions = PublishingSettings::read();
    m_keyringReachable = m_keyringReachable && reader.keyringReachable();
}

bool frmMain::assignSetting(const SettingKey &key, const QString &text)
{
    const QLocale locale = QLocale::system();
    switch (key.kind) {
    case SettingKind::Position: {
        const std::optional<float> twips = toPosition(text, locale);
        if (twips)
            setWindowEdge(key.boundTo, *twips);
        return twips.has_value();
    }
    case SettingKind::Text:
    case SettingKind::ProtectedText:
        if (key.boundTo == QLatin1String("SelectedFontName"))
            m_state.SelectedFontName = text;
        else
            findChild<QLineEdit *>(key.boundTo)->setText(text);
        return true;
    default: {
        const std::optional<qint32> value = toWhole(key.kind, text, locale);
        return value && assignWhole(key, *value);
    }
    }
}

bool frmMain::assignWhole(const SettingKey &key, qint32 value)
{
    switch (key.kind) {
    case SettingKind::Colour:
        findChild<ColorSwatch *>(key.boundTo)->setColor(fromColorRef(value));
        return true;
    case SettingKind::Check:
        return findChild<ToggleCheckBox *>(key.boundTo)->setValue(value);
    case SettingKind::Index: {
        auto *list = findChild<QComboBox *>(key.boundTo);
        if (value >= list->count())
            return false;
        list->setCurrentIndex(value);
        return true;
    }
    default:
        setStateNumber(key.boundTo, value);
        return true;
    }
}

void frmMain::saveSettings()
{
    // A file that could not be read is set aside, not written over: it may still hold
    // what the user wants back.
    SettingsStore store(SettingsStore::Access::Write);
    // Wayland keeps a window's position from it: what Qt reports there is no position.
    const bool positionShown
        = !isMinimized() && !isMaximized() && DesktopSupport::reportsWindowPositions();
    for (const QString &name : SettingsTable::saveOrder()) {
        const SettingKey &key = *SettingsTable::find(name);
        if (key.kind == SettingKind::Position && !positionShown)
            continue; // the stored position from before stays
        if (key.kind == SettingKind::ProtectedText)
            saveProtected(store, key.key, settingText(key));
        else
            store.write(key.key, settingText(key));
    }
    QStringList ours;
    for (const SettingKey &key : SettingsTable::keys())
        ours << key.key;
    store.keepOnly(ours);
    store.sync();
}

// The plain copy goes only once the keyring holds the password; without a keyring the
// password is not written anywhere.
void frmMain::saveProtected(SettingsStore &store, const QString &key, const QString &text)
{
    if (CredentialStore().write(key, text))
        store.remove(key);
    else
        m_keyringReachable = false;
}

QString frmMain::settingText(const SettingKey &key) const
{
    switch (key.kind) {
    case SettingKind::Position:
        return positionText(windowEdge(key.boundTo), QLocale::system());
    case SettingKind::Text:
    case SettingKind::ProtectedText:
        if (key.key == QLatin1String("SelectedFontName"))
            return ui->cmbFontName->currentIndex() < 0 ? QString() : ui->cmbFontName->currentText();
        return findChild<QLineEdit *>(key.boundTo)->text();
    case SettingKind::Colour:
        return QString::number(toColorRef(findChild<ColorSwatch *>(key.boundTo)->color()));
    case SettingKind::Check:
        return QString::number(findChild<ToggleCheckBox *>(key.boundTo)->value());
    case SettingKind::Index:
        return QString::number(findChild<QComboBox *>(key.boundTo)->currentIndex());
    default:
        return QString::number(stateNumber(key.boundTo));
    }
}

// Both edges are read before the window is moved (restorePosition()).
void frmMain::setWindowEdge(const QString &edge, float twips)
{
    QPoint position = m_storedPosition.value_or(pos());
    if (edge == QLatin1String("MainLeft"))
        position.setX(WindowGeometry::toPixels(twips, twipsPerPixelX()));
    else
        position.setY(WindowGeometry::toPixels(twips, twipsPerPixelY()));
    m_storedPosition = position;
}

float frmMain::windowEdge(const QString &edge) const
{
    if (edge == QLatin1String("MainLeft"))
        return float(x()) * twipsPerPixelX();
    return float(y()) * twipsPerPixelY();
}

namespace {

// The program state items kept as 32-bit whole numbers; "Layout" is the one 16-bit item.
qint32 ProgramState::*wholeField(const QString &name)
{
    static const std::pair<const char *, qint32 ProgramState::*> fields[]
        = {{"Interval", &ProgramState::Interval}, {"ImageCount", &ProgramState::ImageCount},
            {"SettingsIndex", &ProgramState::SettingsIndex}, {"iWidth", &ProgramState::iWidth},
            {"iHeight", &ProgramState::iHeight}};
    for (const auto &[field, member] : fields) {
        if (name == QLatin1String(field))
            return member;
    }
    return nullptr;
}

} // namespace

qint32 frmMain::stateNumber(const QString &name) const
{
    if (name == QLatin1String("Layout"))
        return m_state.Layout;
    const auto field = wholeField(name);
    return field ? m_state.*field : 0;
}

void frmMain::setStateNumber(const QString &name, qint32 value)
{
    if (name == QLatin1String("Layout"))
        m_state.Layout = qint16(value);
    else if (const auto field = wholeField(name))
        m_state.*field = value;
}

// Completes the loading: the countdown shows its full length, the font list holds the
// installed fonts, and the stored font is selected when it is there in exactly that case,
// or else the installed face that the font system draws in its place.
void frmMain::ApplySettings()
{
    SetTime(m_state.Interval);
    fillFontList();
    const QString entry = StoredCaptureSettings::listedFontName(m_state.SelectedFontName);
    for (int i = 0; i < ui->cmbFontName->count() && !entry.isEmpty(); ++i) {
        if (ui->cmbFontName->itemText(i) == entry) {
            ui->cmbFontName->setCurrentIndex(i);
            break;
        }
    }
}

// Sorted with letter case ignored; the designed entry stays, so a font that is both the
// designed entry and installed stands twice.
void frmMain::fillFontList()
{
    QComboBox *list = ui->cmbFontName;
    for (const QString &family : QFontDatabase::families()) {
        int at = list->count();
        for (int i = 0; i < list->count(); ++i) {
            if (QString::compare(list->itemText(i), family, Qt::CaseInsensitive) > 0) {
                at = i;
                break;
            }
        }
        list->insertItem(at, family);
    }
}

bool frmMain::ClearRegistry()
{
    SettingsStore store(SettingsStore::Access::Write);
    const bool deleted = store.removeSection();
    store.sync();
    const CredentialStore keyring;
    for (const SettingKey &key : SettingsTable::keys()) {
        if (key.kind == SettingKind::ProtectedText)
            keyring.remove(key.key);
    }
    return deleted;
}
