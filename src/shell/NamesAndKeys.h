#pragma once

#include "platform/SyncKeys.h"

#include <string_view>

// The program's one table of notification names, their user-info keys and the user-defaults keys.
// The texts are part of what is stored and posted: keep them exactly as they are, misspellings included.
namespace quorvel::shell {

namespace notification {
inline constexpr std::string_view penSettingRequestFinished = "penSettingRequestFinished";
inline constexpr std::string_view restartBatteryLevelTimer = "restartBatteryLevelTimer";
inline constexpr std::string_view restartInkServerSyncTimer = "restartInkServerSyncTimer";
inline constexpr std::string_view invalidateInkServerSyncTimer = "invalidateInkServerSyncTimer";
inline constexpr std::string_view penRegisterVCRegistNewPen = "penRegisterVCRegistNewPen";
inline constexpr std::string_view mainSVCDisconnectPenAndPreventAutoConnect = "mainSVCDisconnectPenAndPreventAutoConnect";
inline constexpr std::string_view mainSVCDisconnectedPenTryConnect = "mainSVCDisconnectedPenTryConnect";
inline constexpr std::string_view mainSVCDeregisterPen = "mainSVCDeregisterPen";
inline constexpr std::string_view penListChanged = "penListChanged";
inline constexpr std::string_view managementTableShouldReload = "managementTableShouldReload";
inline constexpr std::string_view startPenConnectingAnimation = "startPenConnectingAnimation";
inline constexpr std::string_view stopPenConnectingAnimation = "stopPenConnectingAnimation";
inline constexpr std::string_view enablePenSearchButton = "enablePenSearchButton";
inline constexpr std::string_view disablePenSearchButton = "disablePenSearchButton";
inline constexpr std::string_view connectingTryPenIsExist = "connectingTryPenIsExist";
inline constexpr std::string_view connectingTryPenIsNotExist = "connectingTryPenIsNotExist";
inline constexpr std::string_view penBatteryInfoShouldReload = "penBatteryInfoShouldReload";
inline constexpr std::string_view penBatteryInfoShouldReloadAndSelectQuickAccessVCTable =
    "penBatteryInfoShouldReloadAndSelectQuickAccessVCTable";
inline constexpr std::string_view openSettingMenu = "openSettingMenu";
inline constexpr std::string_view leftPanelTitleLanguageShouldChange = "leftPanelTitleLanguageShouldChange";
using platform::syncKeys::notification::inkServerSynchronizeStateChanged;
inline constexpr std::string_view splitViewItemChangedToPenInfo = "splitViewItemChangedToPenInfo";
inline constexpr std::string_view penSelectionShouldRemove = "penSelectionShouldRemove";
inline constexpr std::string_view penNameChanged = "penNameChanged";
inline constexpr std::string_view penBatteryReloadAndSelectPen = "penBatteryReloadAndSelectPen";
inline constexpr std::string_view OmbrithClientConnected = "OmbrithClientConnected";
inline constexpr std::string_view OmbrithClientDisonnected = "OmbrithClientDisonnected";
inline constexpr std::string_view profileStructNotification = "profileStructNotification";
inline constexpr std::string_view enablePenDataTransferButton = "enablePenDataTransferButton";
inline constexpr std::string_view disablePenDataTransferButton = "disablePenDataTransferButton";
inline constexpr std::string_view penSubNameChanged = "penSubNameChanged";
inline constexpr std::string_view playerVCInitAudioPlayer = "playerVCInitAudioPlayer";
inline constexpr std::string_view TavoDataInitialized = "TavoDataInitialized";
inline constexpr std::string_view checkSumErrorDetector = "checkSumErrorDetector";
} // namespace notification

// Keys of the notifications' user info.
namespace userInfoKey {
inline constexpr std::string_view selectedMac = "selectedMac";
inline constexpr std::string_view disconnectPenMac = "disconnectPenMac";
inline constexpr std::string_view disconnectedPenMac = "disconnectedPenMac";
inline constexpr std::string_view deregisterPenMac = "deregisterPenMac";
inline constexpr std::string_view connectingTryMac = "connectingTryMac";
using platform::syncKeys::userInfoKey::syncState;
inline constexpr std::string_view mac = "mac";
inline constexpr std::string_view Mac = "Mac";  // "penSubNameChanged" alone
inline constexpr std::string_view ombrithDict = "ombrithDict";
} // namespace userInfoKey

// Keys of the user defaults. The pen passwords and the login entry's tokens are credentials: they live
// in the credential store (see penPasswordKey and CredentialStore), never in the settings file.
namespace defaultsKey {
inline constexpr std::string_view lastLoginAccount = "lastLoginAccount";
// In the settings: "Guest", and the login entry without its tokens; the whole entry is in the
// credential store under the same key.
inline constexpr std::string_view loginAccountsInfo = "loginAccountsInfo";
// The signed-in account's login type (TessamLoginType: 0 Google, 1 Apple), for its token refresh.
inline constexpr std::string_view lastLoginType = "lastLoginType";
inline constexpr std::string_view isStartUpProgram = "isStartUpProgram";
inline constexpr std::string_view isCancelButtonMinimizeApplication = "isCancelButtonMinimizeApplication";
inline constexpr std::string_view goToTavoVCWhenTavoConnected = "goToTavoVCWhenTavoConnected";
inline constexpr std::string_view isAutoSynchronizeOn = "isAutoSynchronizeOn";
inline constexpr std::string_view notiWhenDeviceConnected = "notiWhenDeviceConnected";
inline constexpr std::string_view isBattryLevelNotiOn = "isBattryLevelNotiOn";
inline constexpr std::string_view isBGMOn = "isBGMOn";
inline constexpr std::string_view supportingAppLanguage = "supportingAppLanguage";
inline constexpr std::string_view defaultLanguageDefined = "defaultLanguageDefined";
inline constexpr std::string_view terminateAfterSynchronize = "terminateAfterSynchronize";
using platform::syncKeys::defaultsKey::inkServerSynchronizeState;
inline constexpr std::string_view isInkServerSynchronizeStateObserving = "isInkServerSynchronizeStateObserving";
using platform::syncKeys::defaultsKey::inkServerSynchronize_FailReaseon;
inline constexpr std::string_view lastSynchronizedDate_Success = "lastSynchronizedDate_Success";
using platform::syncKeys::defaultsKey::lastSynchronizedDate_Fail;
inline constexpr std::string_view isDisconnectAllPen = "isDisconnectAllPen";
inline constexpr std::string_view isDisconnectedWhenWindowMinimized = "isDisconnectedWhenWindowMinimized";
inline constexpr std::string_view isPasswordVCConnectingPenIsDisconnected = "isPasswordVCConnectingPenIsDisconnected";
inline constexpr std::string_view isUserAgreedTermsOfUse = "isUserAgreedTermsOfUse";
inline constexpr std::string_view userIdFromAgreementServer = "userIdFromAgreementServer";
inline constexpr std::string_view noteDataLastUpdatedDate = "noteDataLastUpdatedDate";
inline constexpr std::string_view noteDataDestination = "noteDataDestination";
inline constexpr std::string_view tavoPenDataDestination = "tavoPenDataDestination";
inline constexpr std::string_view isTavoDataInitialized = "isTavoDataInitialized";
inline constexpr std::string_view isTavoDataTransfered = "isTavoDataTransfered";
inline constexpr std::string_view alreadyRequestedChromeDownload = "alreadyRequestedChromeDownload";
} // namespace defaultsKey

// The window frame's autosave name.
inline constexpr std::string_view SavedWindowFrame = "SavedWindowFrame";
// What "lastLoginAccount" means when it is absent, and the guest's own account text.
inline constexpr std::string_view Guest = "Guest";

} // namespace quorvel::shell
