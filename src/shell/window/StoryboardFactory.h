#pragma once

#include "shell/window/PasswordSheetSetup.h"

#include <QWidget>

#include <array>
#include <functional>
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

// Makes each view controller by its identifier. The view folders register their makers when the
// program starts; an identifier without a maker makes nothing, and its caller goes on without it.
// Main thread only.
class StoryboardFactory {
public:
    using Maker = std::function<QWidget*()>;
    using PasswordMaker = std::function<QWidget*(std::optional<PenConnectionSetup>)>;

    // False for an identifier that is not one of the program's.
    static bool registerMaker(std::string_view identifier, Maker maker);
    static void registerPasswordMaker(PasswordMaker maker);
    static bool hasMaker(std::string_view identifier);
    // Tests start from an empty factory.
    static void removeAllMakers();

    // A new view controller without a parent, its identifier set on it; null without a maker.
    static QWidget* instantiate(std::string_view identifier);
    // The identifier a view controller was made with; empty for any other widget.
    static std::string identifierOf(const QWidget* widget);

    static QWidget* makeNoticePopupVC() { return instantiate(storyboard::noticePopupVC); }
    static QWidget* makePlayerVC() { return instantiate(storyboard::playerVC); }
    static QWidget* makePenInfoSVC() { return instantiate(storyboard::penInfoSVC); }
    static QWidget* makeManagementSVC() { return instantiate(storyboard::managementSVC); }
    static QWidget* makeTavoInfoVC() { return instantiate(storyboard::tavoInfoVC); }
    static QWidget* makeSettingSVC() { return instantiate(storyboard::settingSVC); }
    static QWidget* makePenNameSettingVC() { return instantiate(storyboard::penNameSettingVC); }
    static QWidget* makePasswordSettingVC() { return instantiate(storyboard::passwordSettingVC); }
    static QWidget* makeDataTransferVC() { return instantiate(storyboard::dataTransferVC); }
    static QWidget* makeUserAgreementVC() { return instantiate(storyboard::userAgreementVC); }
    static QWidget* makeLoginVC() { return instantiate(storyboard::loginVC); }
    static QWidget* makeMainSVC() { return instantiate(storyboard::mainSVC); }
    static QWidget* makePenOfflineDataTransferVC() { return instantiate(storyboard::penOfflineDataTransferVC); }
    static QWidget* makePasswordVC(const std::shared_ptr<pen::PenTransport>& controller,
                                   pen::PenConnectingType penConnectedType);
};

} // namespace quorvel::shell
