#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace quorvel::shell {
class DesktopOpener;
}

namespace quorvel::app {

// The about pane, a small window of its own: the version line and four buttons that open the maker's
// pages, whose addresses are texts of the current language. It can be closed, not minimised or zoomed.
class AboutViewController final : public QWidget {
public:
    struct VersionTexts {
        std::optional<QString> shortVersion;
        std::optional<QString> build;
    };

    AboutViewController(shell::DesktopOpener& opener, VersionTexts version, QWidget* parent = nullptr);

    // The program's version and build number as compiled in.
    static VersionTexts programVersion();
    // "Version <short> (<build>)", with "1.0.0.0" and "1" standing in for missing texts.
    static QString versionLine(const VersionTexts& version);
    // Opens the page whose address is the key's text in the current language.
    void openLocalizedURL(const char* key);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    shell::DesktopOpener& opener_;
    QLabel* versionTextField_ = nullptr;
    QPushButton* termsButton_ = nullptr;
    QPushButton* privacyButton_ = nullptr;
    QPushButton* eulaButton_ = nullptr;
    QPushButton* openSourceButton_ = nullptr;
};

} // namespace quorvel::app
