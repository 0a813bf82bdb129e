#pragma once

#include "shell/window/PasswordSheetSetup.h"

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::shell {

// The identifiers of the program's view controllers; a panel's kind is its identifier.
namespace storyboard {
inline constexpr std::string_view noticePopupVC = "noticePopupVC";
inline constexpr std::string_view playerVC = "playerVC";
inline constexpr std::string_view penInfoSVC = "penInfoSVC";
inline constexpr std::string_view managementSVC = "managementSVC";
inline constexpr std::string_view tavoInfoVC = "tavoInfoVC";
inline constexpr std::string_view settingSVC = "settingSVC";
inline constexpr std::string_view penNameSettingVC = "penNameSettingVC";
inline constexpr std::string_view passwordSettingVC = "passwordSettingVC";
inline constexpr std::string_view dataTransferVC = "dataTransferVC";
inline constexpr std::string_view passwordVC = "passwordVC";
inline constexpr std::string_view userAgreementVC = "userAgreementVC";
inline constexpr std::string_view loginVC = "loginVC";
inline constexpr std::string_view mainSVC = "mainSVC";
inline constexpr std::string_view penOfflineDataTransferVC = "penOfflineDataTransferVC";

inline constexpr std::array<std::string_view, 14> identifiers = {
    noticePopupVC,    playerVC,   penInfoSVC,      managementSVC, tavoInfoVC, settingSVC, penNameSettingVC,
    passwordSettingVC, dataTransferVC, passwordVC, userAgreementVC, loginVC,  mainSVC,    penOfflineDataTransferVC};
} // namespace storyboard

// Makes each view controller by its identifier. The program makes one and registers its views'
// makers in it at start; whatever shows a view is handed it. An identifier without a maker makes
// nothing, and its caller goes on without it. Main thread only.
class StoryboardFactory {
public:
    using Maker = std::function<QWidget*()>;
    using PasswordMaker = std::function<QWidget*(std::optional<PenConnectionSetup>)>;

    StoryboardFactory() = default;
    // A maker may hold the factory it is in (a panel makes its sheets through it): handed by
    // reference, never copied.
    StoryboardFactory(const StoryboardFactory&) = delete;
    StoryboardFactory& operator=(const StoryboardFactory&) = delete;

    // False for an identifier that is not one of the program's. An empty maker makes nothing.
    bool registerMaker(std::string_view identifier, Maker maker);
    void registerPasswordMaker(PasswordMaker maker);
    bool hasMaker(std::string_view identifier) const;

    // A new view controller without a parent, its identifier set on it; null without a maker.
    QWidget* instantiate(std::string_view identifier) const;
    // The identifier a view controller was made with; empty for any other widget.
    static std::string identifierOf(const QWidget* widget);

    QWidget* makeNoticePopupVC() const { return instantiate(storyboard::noticePopupVC); }
    QWidget* makePlayerVC() const { return instantiate(storyboard::playerVC); }
    QWidget* makePenInfoSVC() const { return instantiate(storyboard::penInfoSVC); }
    QWidget* makeManagementSVC() const { return instantiate(storyboard::managementSVC); }
    QWidget* makeTavoInfoVC() const { return instantiate(storyboard::tavoInfoVC); }
    QWidget* makeSettingSVC() const { return instantiate(storyboard::settingSVC); }
    QWidget* makePenNameSettingVC() const { return instantiate(storyboard::penNameSettingVC); }
    QWidget* makePasswordSettingVC() const { return instantiate(storyboard::passwordSettingVC); }
    QWidget* makeDataTransferVC() const { return instantiate(storyboard::dataTransferVC); }
    QWidget* makeUserAgreementVC() const { return instantiate(storyboard::userAgreementVC); }
    QWidget* makeLoginVC() const { return instantiate(storyboard::loginVC); }
    QWidget* makeMainSVC() const { return instantiate(storyboard::mainSVC); }
    QWidget* makePenOfflineDataTransferVC() const { return instantiate(storyboard::penOfflineDataTransferVC); }
    QWidget* makePasswordVC(const std::shared_ptr<pen::PenTransport>& controller,
                            pen::PenConnectingType penConnectedType) const;

private:
    std::map<std::string, Maker, std::less<>> makers_;
    PasswordMaker passwordMaker_;
};

} // namespace quorvel::shell
