#include "app/SettingSplitViewController.h"

#include "app/LoginItem.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "shell/window/Alerts.h"
#include "shell/AppLanguage.h"
#include "shell/desktop/DesktopOpener.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/window/RightItemHost.h"
#include "shell/Settings.h"
#include "shell/window/StoryboardFactory.h"
#include "shell/TextHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>

namespace quorvel::app {
namespace {
namespace keys = shell::defaultsKey;
namespace names = shell::notification;

// Only a left click that ends over the view counts, as on a button.
bool isClick(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* release = static_cast<QMouseEvent*>(event);
    const auto* view = qobject_cast<QWidget*>(watched);
    return release->button() == Qt::LeftButton && view && view->rect().contains(release->position().toPoint());
}
} // namespace

SettingSplitViewController::SettingSplitViewController(SettingPaneServices services, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
    // Only the exact text "Guest" makes the guest's pane; no account at all is a signed-in pane.
    , isGuestPane_(services_.defaults.stringForKey(keys::lastLoginAccount) == shell::Guest)
    , alive_(std::make_shared<SettingSplitViewController*>(this))
{
    setObjectName(QStringLiteral("settingSplitViewController"));
    buildOutlets();
    for (const Switch& entry : switches_) {
        connect(entry.checkBox, &QCheckBox::clicked, this, [this, &entry](bool on) { switchClicked(entry, on); });
        // A click on the label is a click on its box: one recogniser each, for the pane's life.
        entry.textField->installEventFilter(this);
    }
    saveLocationTextField_->installEventFilter(this);
    connect(languagePopUpButton_, &QComboBox::activated, this,
            [this](int index) { changeLanguage(languagePopUpButton_->itemText(index)); });
    connect(synchronizeNowButton_, &QPushButton::clicked, this, &SettingSplitViewController::synchronizeNow);
    connect(signInAgainButton_, &QPushButton::clicked, this, [this] {
        if (services_.signInAgain)
            services_.signInAgain();
    });
    connect(synchronizeHelpButton_, &QPushButton::clicked, this, &SettingSplitViewController::openSynchronizeHelp);
    retranslate();
}

SettingSplitViewController::~SettingSplitViewController()
{
    alive_.reset();
    stateObservation_.reset();
}

const QStringList& SettingSplitViewController::supportingLanguageArray()
{
    static const QStringList languages{QStringLiteral("한국어 (KR)"), QStringLiteral("ENGLISH (EN)")};
    return languages;
}

void SettingSplitViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored by the system shows its content again; that is no new appearance.
    if (!event->spontaneous())
        viewWillAppear();
}

void SettingSplitViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        stateObservation_.reset();
}

void SettingSplitViewController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        if (!isGuestPane() && isVisible())
            showSynchronizeState();
    }
    QWidget::changeEvent(event);
}

bool SettingSplitViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (!isClick(watched, event))
        return QWidget::eventFilter(watched, event);
    if (watched == saveLocationTextField_) {
        openSaveLocation();
        return true;
    }
    for (const Switch& entry : switches_) {
        if (watched == entry.textField) {
            entry.checkBox->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingSplitViewController::viewWillAppear()
{
    setUpSaveLocationTextField();
    setUpLanguagePopUpButton();
    loadCheckBoxStates();
    setUpMinimizeWhenClosed();
    setUpSynchronizeArea();
    if (services_.loadBookmarks)
        services_.loadBookmarks();
}

std::optional<QString> SettingSplitViewController::saveLocationPath() const
{
    // Read as the recorder reads it: the stored URL keeps a space of the path as it is.
    const auto folder = shell::tavoPenDataDestination(services_.defaults);
    if (!folder)
        return std::nullopt;
    return QString::fromStdString(folder->string());
}

void SettingSplitViewController::setUpSaveLocationTextField()
{
    QFont font = saveLocationTextField_->font();
    if (isGuestPane()) {
        font.setUnderline(false);
        saveLocationTextField_->setFont(font);
        saveLocationTextField_->setText(shell::localized("Setting_notSupportingToGuest"));
        saveLocationTextField_->setEnabled(false);
        return;
    }
    const auto path = saveLocationPath();
    font.setUnderline(path.has_value());
    saveLocationTextField_->setFont(font);
    saveLocationTextField_->setText(path.value_or(QString()));
    if (path)
        saveLocationTextField_->setCursor(Qt::PointingHandCursor);
}

void SettingSplitViewController::openSaveLocation()
{
    if (isGuestPane())
        return;
    if (const auto path = saveLocationPath()) {
        if (!services_.opener.openFolder(*path))
            platform::trace("The recording folder cannot be opened");
    }
}

void SettingSplitViewController::setUpLanguagePopUpButton()
{
    languagePopUpButton_->clear();
    languagePopUpButton_->addItems(supportingLanguageArray());
    const bool english = shell::storedAppLanguage(services_.defaults) == shell::AppLanguageEnum::English;
    languagePopUpButton_->setCurrentIndex(english ? 1 : 0);
}

void SettingSplitViewController::changeLanguage(const QString& title)
{
    // Choosing the language already set applies it again and reloads the pane all the same.
    const auto language = title == supportingLanguageArray().front() ? shell::AppLanguageEnum::Korean
                                                                       : shell::AppLanguageEnum::English;
    services_.defaults.set(keys::supportingAppLanguage, static_cast<std::int64_t>(language));
    if (services_.setLanguage)
        services_.setLanguage(shell::languageCode(language));
    services_.defaults.synchronize();
    // Not inside this pane's own action: the new pane comes on the next turn.
    platform::postToMain([alive = std::weak_ptr(alive_)] {
        if (const auto pane = alive.lock())
            (*pane)->reloadSettingPane();
    });
    services_.notifications.post(names::leftPanelTitleLanguageShouldChange);
}

void SettingSplitViewController::reloadSettingPane()
{
    // A new pane in the new language takes this one's place, which is deleted.
    if (shell::RightItemHost* host = shell::rightItemOf(*this))
        host->install(shell::storyboard::settingSVC);
}

void SettingSplitViewController::loadCheckBoxStates()
{
    for (const Switch& entry : switches_)
        entry.checkBox->setChecked(services_.defaults.boolForKey(entry.key));
    // Start at login shows what the desktop will do: whether the autostart entry is there.
    switches_[0].checkBox->setChecked(services_.loginItem.isEnabled());
}

void SettingSplitViewController::setUpMinimizeWhenClosed()
{
    const bool hasTray = !services_.hasTray || services_.hasTray();
    // Without a tray closing the window quits whatever is stored: the box shows that and takes no
    // clicks, and the stored choice waits for a desktop with a tray.
    const Switch& minimize = switches_[1];
    minimize.checkBox->setEnabled(hasTray);
    minimize.textField->setEnabled(hasTray);
    minimize.textField->setCursor(hasTray ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!hasTray)
        minimize.checkBox->setChecked(false);
    minimizeWhenClosedNoTrayTextField_->setVisible(!hasTray);
}

void SettingSplitViewController::switchClicked(const Switch& changed, bool on)
{
    if (changed.key == keys::isStartUpProgram) {
        setStartUpProgram(on);
        return;
    }
    services_.defaults.set(changed.key, on);
    services_.defaults.synchronize();
    if (changed.key == keys::isAutoSynchronizeOn)
        services_.notifications.post(on ? names::restartInkServerSyncTimer : names::invalidateInkServerSyncTimer);
}

void SettingSplitViewController::setStartUpProgram(bool on)
{
    const std::optional<QString> failure = services_.loginItem.setEnabled(on);
    if (!failure) {
        services_.defaults.set(keys::isStartUpProgram, on);
        services_.defaults.synchronize();
        return;
    }
    // The box and the setting go back to what the desktop will really do.
    const bool holds = services_.loginItem.isEnabled();
    switches_[0].checkBox->setChecked(holds);
    services_.defaults.set(keys::isStartUpProgram, holds);
    services_.defaults.synchronize();
    platform::trace("Start at login could not be changed: " + failure->toStdString());
    services_.alerts.showAlert(QString::fromStdString(
        shell::formatWithText(shell::localizedText("Setting_startUpProgram_failed"), failure->toStdString())));
}

} // namespace quorvel::app
