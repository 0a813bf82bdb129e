/*
 * Builds the About window: the program name, a selectable version line, and four buttons that each
 * open a localized web page through the DesktopOpener by their key. The button texts come from
 * retranslate, which runs at the end of the constructor and again on each language change. The
 * version line is set only once, from the texts passed in.
 */
#include "app/AboutViewController.h"

#include "shell/AppVersion.h"
#include "shell/desktop/DesktopOpener.h"
#include "shell/Localization.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel::app {

AboutViewController::AboutViewController(shell::DesktopOpener& opener, VersionTexts version, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      opener_(opener)
{
    setObjectName(QStringLiteral("aboutViewController"));
    setWindowTitle(QString());

    auto* name = new QLabel(QStringLiteral("Quorvel"), this);
    QFont nameFont = name->font();
    // The name label is 1.6 times the default size; a 10 pt font becomes 16 pt.
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->setAlignment(Qt::AlignCenter);

    versionTextField_ = new QLabel(versionLine(version), this);
    versionTextField_->setObjectName(QStringLiteral("versionTextField"));
    versionTextField_->setAlignment(Qt::AlignCenter);
    versionTextField_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const auto linkButton = [this](const char* objectName, const char* urlKey) {
        auto* button = new QPushButton(this);
        button->setObjectName(QLatin1String(objectName));
        button->setMinimumWidth(220);
        // Each urlKey is a string literal from the calls below, so the captured pointer stays
        // valid for the button's life.
        connect(button, &QPushButton::clicked, this, [this, urlKey] { openLocalizedURL(urlKey); });
        return button;
    };
    termsButton_ = linkButton("termsOfUseButton", "quorvel_termsURL");
    privacyButton_ = linkButton("privacyPolicyButton", "quorvel_privacyURL");
    eulaButton_ = linkButton("licenseButton", "quorvel_eulaURL");
    openSourceButton_ = linkButton("openSourceLibraryButton", "quorvel_openSourceURL");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 24);
    layout->setSpacing(8);
    layout->addWidget(name);
    layout->addWidget(versionTextField_);
    layout->addSpacing(12);
    for (QPushButton* button : {termsButton_, privacyButton_, eulaButton_, openSourceButton_})
        layout->addWidget(button);
    // No resizing: the pane has one size, as its buttons need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    retranslate();
}

// A part the app cannot report stays empty, and versionLine supplies its default.
AboutViewController::VersionTexts AboutViewController::programVersion()
{
    const auto text = [](const std::optional<std::string>& value) -> std::optional<QString> {
        if (!value)
            return std::nullopt;
        return QString::fromStdString(*value);
    };
    return {text(shell::getAppVersion()), text(shell::getAppBuildVersion())};
}

QString AboutViewController::versionLine(const VersionTexts& version)
{
    const QString shortVersion = version.shortVersion.value_or(QStringLiteral("1.0.0.0"));
    const QString build = version.build.value_or(QStringLiteral("1"));
    return QStringLiteral("Version %1 (%2)").arg(shortVersion, build);
}

void AboutViewController::openLocalizedURL(const char* key)
{
    opener_.openLocalizedWebPage(key);
}

void AboutViewController::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base handler still runs for every event, including the language change.
    QWidget::changeEvent(event);
}

void AboutViewController::retranslate()
{
    termsButton_->setText(shell::localized("About_terms"));
    privacyButton_->setText(shell::localized("About_privacy"));
    eulaButton_->setText(shell::localized("About_eula"));
    openSourceButton_->setText(shell::localized("About_openSource"));
}

} // namespace quorvel::app
