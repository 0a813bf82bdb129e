<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Quorvel</name>
    <message id="Dialog_OK">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="Dialog_Cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="Dialog_batteryLow">
        <source>The pen's battery is low (%d%%). Please charge it soon.</source>
        <translation>The pen's battery is low (%d%%). Please charge it soon.</translation>
    </message>
    <message id="Dialog_allPenDisconnected">
        <source>All pens have been disconnected.</source>
        <translation>All pens have been disconnected.</translation>
    </message>
    <message id="Tavo_transcribing_PenData">
        <source>Transferring pen data…</source>
        <translation>Transferring pen data…</translation>
    </message>
    <message id="Tavo_transcribing_AudioData">
        <source>Converting recordings…</source>
        <translation>Converting recordings…</translation>
    </message>
    <message id="Tavo_data_synchronize">
        <source>Saving strokes…</source>
        <translation>Saving strokes…</translation>
    </message>
    <message id="Tavo_dataTransferError_requestRetry">
        <source>The data could not be transferred (%@). Please try again.</source>
        <translation>The data could not be transferred (%@). Please try again.</translation>
    </message>
    <message id="Error_InkServer_loginInfoNotFound">
        <source>Your sign-in details were not found. Please sign in again.</source>
        <translation>Your sign-in details were not found. Please sign in again.</translation>
    </message>
    <message id="Error_InkServer_decodingError">
        <source>The data from the server could not be read.</source>
        <translation>The data from the server could not be read.</translation>
    </message>
    <message id="Error_InkServer_refreshToken_expired">
        <source>Your sign-in has expired. Please sign in again.</source>
        <translation>Your sign-in has expired. Please sign in again.</translation>
    </message>
    <message id="Error_InkServer_networkOffline">
        <source>You are not connected to the internet.</source>
        <translation>You are not connected to the internet.</translation>
    </message>
    <message id="Error_InkServer_cannotConnectToServer">
        <source>Could not connect to the server.</source>
        <translation>Could not connect to the server.</translation>
    </message>
    <message id="Error_InkServer_connectionTimeOut">
        <source>The connection to the server timed out.</source>
        <translation>The connection to the server timed out.</translation>
    </message>
    <message id="Error_InkServer_undefined_errorCode">
        <source>An unknown error occurred (code %d).</source>
        <translation>An unknown error occurred (code %d).</translation>
    </message>
    <message id="Error_InkServer_synchronize_Fail_exceededRetryCount">
        <source>Synchronisation stopped after too many retries: %@</source>
        <translation>Synchronisation stopped after too many retries: %@</translation>
    </message>
    <message id="Fail_Handle_Create">
        <source>creating your cloud storage</source>
        <translation>creating your cloud storage</translation>
    </message>
    <message id="Fail_Stroke_Download">
        <source>downloading strokes</source>
        <translation>downloading strokes</translation>
    </message>
    <message id="Fail_Stroke_Upload">
        <source>uploading strokes</source>
        <translation>uploading strokes</translation>
    </message>
    <message id="Fail_DataPointer_Update">
        <source>updating the synchronisation position</source>
        <translation>updating the synchronisation position</translation>
    </message>
    <message id="Fail_AudioFile_Download">
        <source>downloading recordings</source>
        <translation>downloading recordings</translation>
    </message>
    <message id="Fail_AudioFile_Upload">
        <source>uploading recordings</source>
        <translation>uploading recordings</translation>
    </message>
    <message id="Fail_Metadata_Update">
        <source>updating recording details</source>
        <translation>updating recording details</translation>
    </message>
    <message id="Tavo_dataTransfer_title">
        <source>Importing from the recorder</source>
        <translation>Importing from the recorder</translation>
    </message>
    <message id="Dialog_Tavo_transferCancel">
        <source>Stop the import? Nothing is removed from the recorder.</source>
        <translation>Stop the import? Nothing is removed from the recorder.</translation>
    </message>
    <message id="Dialog_Tavo_dataIsEmpty">
        <source>There is nothing on the recorder to import.</source>
        <translation>There is nothing on the recorder to import.</translation>
    </message>
    <message id="Tavo_dataTransferError_checksum">
        <source>A pen data file on the recorder is damaged. Nothing was imported, and the recorder keeps all its files.</source>
        <translation>A pen data file on the recorder is damaged. Nothing was imported, and the recorder keeps all its files.</translation>
    </message>
    <message id="Tavo_dataTransfer_complete">
        <source>Import complete</source>
        <translation>Import complete</translation>
    </message>
    <message id="Tavo_dataTransfer_saveLocation">
        <source>The recordings were saved in:</source>
        <translation>The recordings were saved in:</translation>
    </message>
    <message id="Tavo_dataTransfer_deviceKept">
        <source>The recorder's files were kept, because not everything could be saved safely.</source>
        <translation>The recorder's files were kept, because not everything could be saved safely.</translation>
    </message>
    <message id="Tavo_dataTransfer_skipped">
        <source>%1 strokes without dots were not imported.</source>
        <translation>%1 strokes without dots were not imported.</translation>
    </message>
    <message id="Tavo_dataTransfer_alreadyStored">
        <source>%1 strokes were imported before and were not stored again.</source>
        <translation>%1 strokes were imported before and were not stored again.</translation>
    </message>
    <message id="Tavo_dataTransfer_filesKept">
        <source>%1 pen data files held no stroke to import and stay on the recorder.</source>
        <translation>%1 pen data files held no stroke to import and stay on the recorder.</translation>
    </message>
    <message id="StatusBar_Open">
        <source>Open Quorvel</source>
        <translation>Open Quorvel</translation>
    </message>
    <message id="StatusBar_Setting">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="StatusBar_Quit">
        <source>Quit Quorvel</source>
        <translation>Quit Quorvel</translation>
    </message>
    <message id="Menu_About">
        <source>About Quorvel</source>
        <translation>About Quorvel</translation>
    </message>
    <message id="About_terms">
        <source>Terms of Use</source>
        <translation>Terms of Use</translation>
    </message>
    <message id="About_privacy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="About_eula">
        <source>License Agreement</source>
        <translation>License Agreement</translation>
    </message>
    <message id="About_openSource">
        <source>Open Source Licenses</source>
        <translation>Open Source Licenses</translation>
    </message>
    <message id="quorvel_termsURL">
        <source>https://quorvel.app/en/terms</source>
        <translation>https://quorvel.app/en/terms</translation>
    </message>
    <message id="quorvel_privacyURL">
        <source>https://quorvel.app/en/privacy</source>
        <translation>https://quorvel.app/en/privacy</translation>
    </message>
    <message id="quorvel_eulaURL">
        <source>https://quorvel.app/en/eula</source>
        <translation>https://quorvel.app/en/eula</translation>
    </message>
    <message id="quorvel_openSourceURL">
        <source>https://quorvel.app/en/open-source</source>
        <translation>https://quorvel.app/en/open-source</translation>
    </message>
    <message id="Dialog_databaseOpenFailed">
        <source>Quorvel cannot open its database and will quit.</source>
        <translation>Quorvel cannot open its database and will quit.</translation>
    </message>
    <message id="Dialog_connectionFail">
        <source>The pen could not be connected. Make sure it is switched on and close by, then try again.</source>
        <translation>The pen could not be connected. Make sure it is switched on and close by, then try again.</translation>
    </message>
    <message id="Dialog_connectionFailedOverThreeTimes">
        <source>The pen could not be connected three times in a row. Switch the pen off and on again, then try once more.</source>
        <translation>The pen could not be connected three times in a row. Switch the pen off and on again, then try once more.</translation>
    </message>
    <message id="Dialog_bluetoothUnavailable">
        <source>Bluetooth is off or missing, so the pen cannot be connected. Switch Bluetooth on or plug in a Bluetooth adapter, then try again.</source>
        <translation>Bluetooth is off or missing, so the pen cannot be connected. Switch Bluetooth on or plug in a Bluetooth adapter, then try again.</translation>
    </message>
    <message id="Dialog_notSupportingPen">
        <source>This pen is not supported.</source>
        <translation>This pen is not supported.</translation>
    </message>
    <message id="Dialog_disconnected">
        <source>The pen has been disconnected.</source>
        <translation>The pen has been disconnected.</translation>
    </message>
    <message id="Dialog_Google_Login_undefined_error">
        <source>Google sign-in did not succeed (error %d). Please try again.</source>
        <translation>Google sign-in did not succeed (error %d). Please try again.</translation>
    </message>
    <message id="Dialog_Apple_Login_undefined_error">
        <source>Apple sign-in did not succeed (error %d). Please try again.</source>
        <translation>Apple sign-in did not succeed (error %d). Please try again.</translation>
    </message>
    <message id="Dialog_Login_NotKept">
        <source>Your sign-in could not be saved: the keyring refused it. Unlock or create a keyring, then sign in again.</source>
        <translation>Your sign-in could not be saved: the keyring refused it. Unlock or create a keyring, then sign in again.</translation>
    </message>
    <message id="Dialog_Google_Login_Failed">
        <source>Google sign-in could not reach the account service. Check your connection and try again.</source>
        <translation>Google sign-in could not reach the account service. Check your connection and try again.</translation>
    </message>
    <message id="Dialog_Apple_Login_Failed">
        <source>Apple sign-in could not reach the account service. Check your connection and try again.</source>
        <translation>Apple sign-in could not reach the account service. Check your connection and try again.</translation>
    </message>
    <message id="Dialog_Google_Login_Decoding_Failed">
        <source>Google sign-in received an answer Quorvel cannot read. Please try again later.</source>
        <translation>Google sign-in received an answer Quorvel cannot read. Please try again later.</translation>
    </message>
    <message id="Dialog_Apple_Login_Decoding_Failed">
        <source>Apple sign-in received an answer Quorvel cannot read. Please try again later.</source>
        <translation>Apple sign-in received an answer Quorvel cannot read. Please try again later.</translation>
    </message>
    <message id="Dialog_requestChromeDownload">
        <source>Links open best in Google Chrome. Its download page is now open in your browser.</source>
        <translation>Links open best in Google Chrome. Its download page is now open in your browser.</translation>
    </message>
    <message id="userLogout">
        <source>Sign out</source>
        <translation>Sign out</translation>
    </message>
    <message id="serviceInfoURL">
        <source>https://quorvel.app/en/service</source>
        <translation>https://quorvel.app/en/service</translation>
    </message>
    <message id="Login_title">
        <source>Sign in to Quorvel</source>
        <translation>Sign in to Quorvel</translation>
    </message>
    <message id="Login_serviceInfo">
        <source>About the service</source>
        <translation>About the service</translation>
    </message>
    <message id="Login_google">
        <source>Sign in with Google</source>
        <translation>Sign in with Google</translation>
    </message>
    <message id="Login_apple">
        <source>Sign in with Apple</source>
        <translation>Sign in with Apple</translation>
    </message>
    <message id="Login_guest">
        <source>Continue as guest</source>
        <translation>Continue as guest</translation>
    </message>
    <message id="LeftPanel_SmartPen">
        <source>Smart Pens</source>
        <translation>Smart Pens</translation>
    </message>
    <message id="LeftPanel_Tavo">
        <source>Tavo</source>
        <translation>Tavo</translation>
    </message>
    <message id="LeftPanel_Settings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="LeftPanel_FAQ">
        <source>Help Center</source>
        <translation>Help Center</translation>
    </message>
    <message id="LeftPanel_Ombrith">
        <source>Ombrith</source>
        <translation>Ombrith</translation>
    </message>
    <message id="LeftPanel_ombrithHelpButton_toolTip">
        <source>Connect the Ombrith browser extension to put your pages and their text on the clipboard.</source>
        <translation>Connect the Ombrith browser extension to put your pages and their text on the clipboard.</translation>
    </message>
    <message id="Setting_synchronizeHelpButton_toopTip">
        <source>Learn how your notes are synchronised with the cloud.</source>
        <translation>Learn how your notes are synchronised with the cloud.</translation>
    </message>
    <message id="PenRegister_title">
        <source>Register a Pen</source>
        <translation>Register a Pen</translation>
    </message>
    <message id="PenRegister_message">
        <source>Turn on your pen and keep it near this computer. Choose it in the list, then click Connect.</source>
        <translation>Turn on your pen and keep it near this computer. Choose it in the list, then click Connect.</translation>
    </message>
    <message id="PenRegister_searching">
        <source>Searching for pens…</source>
        <translation>Searching for pens…</translation>
    </message>
    <message id="PenRegister_penNotFound">
        <source>No pen was found.
Check that your pen is on and nearby, then search again.</source>
        <translation>No pen was found.
Check that your pen is on and nearby, then search again.</translation>
    </message>
    <message id="PenRegister_bluetoothUnavailable">
        <source>Bluetooth is off or missing.
Switch Bluetooth on or plug in a Bluetooth adapter.
The search then starts by itself.</source>
        <translation>Bluetooth is off or missing.
Switch Bluetooth on or plug in a Bluetooth adapter.
The search then starts by itself.</translation>
    </message>
    <message id="PenRegister_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="PenRegister_rescan">
        <source>Search Again</source>
        <translation>Search Again</translation>
    </message>
    <message id="PenRegister_connect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="Management_title">
        <source>Smart Pens</source>
        <translation>Smart Pens</translation>
    </message>
    <message id="Management_calibration">
        <source>Calibrate Dongle Pen</source>
        <translation>Calibrate Dongle Pen</translation>
    </message>
    <message id="Dialog_dongleAccessDenied">
        <source>Quorvel may not open the USB pen dongle at %1. Install the dongle's access rule with scripts/install-desktop-entry (it asks for the administrator password), then unplug the dongle and plug it in again.</source>
        <translation>%1 is a USB pen dongle that Quorvel may not open. Install the dongle's access rule with scripts/install-desktop-entry (it asks for the administrator password), then unplug the dongle and plug it in again.</translation>
    </message>
    <message id="Dialog_dongleBusy">
        <source>Another program is using the USB pen dongle at %1, so Quorvel cannot open it. Close that program, then unplug the dongle and plug it in again. If the desktop's modem manager keeps taking it, install the dongle's rule with scripts/install-desktop-entry.</source>
        <translation>Another program is using the USB pen dongle at %1, so Quorvel cannot open it. Close that program, then unplug the dongle and plug it in again. If the desktop's modem manager keeps taking it, install the dongle's rule with scripts/install-desktop-entry.</translation>
    </message>
    <message id="Dialog_dongleGone">
        <source>The USB pen dongle at %1 went away while Quorvel was opening it. Plug it in again.</source>
        <translation>The USB pen dongle at %1 went away while Quorvel was opening it. Plug it in again.</translation>
    </message>
    <message id="Dialog_dongleMissing">
        <source>There is no USB pen dongle at %1, so Quorvel cannot open it. Unplug the dongle and plug it in again.</source>
        <translation>There is no USB pen dongle at %1, so Quorvel cannot open it. Unplug the dongle and plug it in again.</translation>
    </message>
    <message id="Dialog_dongleNoSerialDevice">
        <source>The USB pen dongle at %1 shows no serial device, so Quorvel cannot reach it. Unplug the dongle and plug it in again.</source>
        <translation>The USB pen dongle at %1 shows no serial device, so Quorvel cannot reach it. Unplug the dongle and plug it in again.</translation>
    </message>
    <message id="Dialog_dongleOpenFailed">
        <source>Quorvel could not open the USB pen dongle at %1: %2. Unplug the dongle and plug it in again.</source>
        <translation>Quorvel could not open the USB pen dongle at %1: %2. Unplug the dongle and plug it in again.</translation>
    </message>
    <message id="Management_deviceSearch">
        <source>Search for Pens</source>
        <translation>Search for Pens</translation>
    </message>
    <message id="Management_penDataTransfer">
        <source>Pen Data</source>
        <translation>Pen Data</translation>
    </message>
    <message id="Management_noPen">
        <source>No pen is registered yet.
Search for your pen to register it.</source>
        <translation>No pen is registered yet.
Search for your pen to register it.</translation>
    </message>
    <message id="Management_disconnect">
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message id="Management_deregister">
        <source>Deregister</source>
        <translation>Deregister</translation>
    </message>
    <message id="Quorvel_Button_connect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="Quorvel_Button_connecting">
        <source>Connecting…</source>
        <translation>Connecting…</translation>
    </message>
    <message id="pen_battery_charging">
        <source>Charging</source>
        <translation>Charging</translation>
    </message>
    <message id="Dialog_checkDisconnect">
        <source>Disconnect this pen?</source>
        <translation>Disconnect this pen?</translation>
    </message>
    <message id="Dialog_checkUnRegister">
        <source>Deregister this pen? It will be removed from your pens.</source>
        <translation>Deregister this pen? It will be removed from your pens.</translation>
    </message>
    <message id="PenNameSetting_title">
        <source>Rename Pen</source>
        <translation>Rename Pen</translation>
    </message>
    <message id="PenNameSetting_placeholder">
        <source>Pen name</source>
        <translation>Pen name</translation>
    </message>
    <message id="PenNameSetting_close">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="PenNameSetting_confirm">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="Dialog_nameLimit">
        <source>A pen name can have at most 24 characters.</source>
        <translation>A pen name can have at most 24 characters.</translation>
    </message>
    <message id="Dialog_emptyName">
        <source>Please enter a name.</source>
        <translation>Please enter a name.</translation>
    </message>
    <message id="PasswordSetting_title">
        <source>Pen Password</source>
        <translation>Pen Password</translation>
    </message>
    <message id="PasswordSetting_close">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="PasswordSetting_confirm">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="PenRegister_currentPassword">
        <source>Enter the pen's current password.</source>
        <translation>Enter the pen's current password.</translation>
    </message>
    <message id="PenRegister_newPassword">
        <source>Enter a new 4-digit password, or leave it empty to stop using one.</source>
        <translation>Enter a new 4-digit password, or leave it empty to stop using one.</translation>
    </message>
    <message id="PenRegister_confirmNewPassword">
        <source>Enter the new password again.</source>
        <translation>Enter the new password again.</translation>
    </message>
    <message id="Dialog_passwordEmpty">
        <source>Please enter the password.</source>
        <translation>Please enter the password.</translation>
    </message>
    <message id="Dialog_passwordCountLimit">
        <source>The password has 4 digits.</source>
        <translation>The password has 4 digits.</translation>
    </message>
    <message id="Dialog_passwordNotAllow">
        <source>This password cannot be used. Please choose another one.</source>
        <translation>This password cannot be used. Please choose another one.</translation>
    </message>
    <message id="Dialog_passwordIncorrect">
        <source>The password is incorrect.</source>
        <translation>The password is incorrect.</translation>
    </message>
    <message id="Dialog_passwordConfirmError">
        <source>The passwords do not match.</source>
        <translation>The passwords do not match.</translation>
    </message>
    <message id="Dialog_passwordNotUse">
        <source>Stop using a password for this pen?</source>
        <translation>Stop using a password for this pen?</translation>
    </message>
    <message id="Dialog_passwordChangeFail">
        <source>The pen did not take the new password. Please try again.</source>
        <translation>The pen did not take the new password. Please try again.</translation>
    </message>
    <message id="PenInfo_title">
        <source>Pen Information</source>
        <translation>Pen Information</translation>
    </message>
    <message id="PenInfo_back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="PenInfo_name">
        <source>Pen Name</source>
        <translation>Pen Name</translation>
    </message>
    <message id="PenInfo_rename">
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message id="PenInfo_macAddress">
        <source>MAC Address</source>
        <translation>MAC Address</translation>
    </message>
    <message id="PenInfo_battery">
        <source>Battery</source>
        <translation>Battery</translation>
    </message>
    <message id="PenInfo_storage">
        <source>Storage</source>
        <translation>Storage</translation>
    </message>
    <message id="PenInfo_firmware">
        <source>Firmware</source>
        <translation>Firmware</translation>
    </message>
    <message id="PenInfo_firmwareUpdate">
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message id="PenInfo_password">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="PenInfo_changePassword">
        <source>Change</source>
        <translation>Change</translation>
    </message>
    <message id="PenInfo_disconnect">
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message id="PenInfo_offlineData">
        <source>Stored Notes</source>
        <translation>Stored Notes</translation>
    </message>
    <message id="Dialog_nameChangeSuccess">
        <source>The pen's name has been changed.</source>
        <translation>The pen's name has been changed.</translation>
    </message>
    <message id="Dialog_passwordChangeSuccess">
        <source>The pen's password has been changed.</source>
        <translation>The pen's password has been changed.</translation>
    </message>
    <message id="OfflineData_title">
        <source>Notes stored in the pen</source>
        <translation>Notes stored in the pen</translation>
    </message>
    <message id="OfflineData_selectAll">
        <source>Select all</source>
        <translation>Select all</translation>
    </message>
    <message id="OfflineData_transfer">
        <source>Move to this computer</source>
        <translation>Move to this computer</translation>
    </message>
    <message id="OfflineData_pageCount">
        <source>Pages: %1</source>
        <translation>Pages: %1</translation>
    </message>
    <message id="OfflineData_moving">
        <source>Moving…</source>
        <translation>Moving…</translation>
    </message>
    <message id="OfflineData_moved">
        <source>Moved, and deleted from the pen</source>
        <translation>Moved, and deleted from the pen</translation>
    </message>
    <message id="OfflineData_saveFailed">
        <source>A note could not be saved. It stays in the pen and is still selected: try again.</source>
        <translation>A note could not be saved. It stays in the pen and is still selected: try again.</translation>
    </message>
    <message id="OfflineData_penLost">
        <source>The pen disconnected, so the transfer stopped. The notes already moved are kept; the others stay in the pen.</source>
        <translation>The pen disconnected, so the transfer stopped. The notes already moved are kept; the others stay in the pen.</translation>
    </message>
    <message id="PenInfo_firmwareUpdateTo">
        <source>Update to %1</source>
        <translation>Update to %1</translation>
    </message>
    <message id="PenFirmware_title">
        <source>Pen firmware update</source>
        <translation>Pen firmware update</translation>
    </message>
    <message id="PenFirmware_confirm">
        <source>Update the pen's firmware to version %1? Keep the pen near the computer and charged until the update ends.</source>
        <translation>Update the pen's firmware to version %1? Keep the pen near the computer and charged until the update ends.</translation>
    </message>
    <message id="PenFirmware_downloading">
        <source>Downloading firmware version %1…</source>
        <translation>Downloading firmware version %1…</translation>
    </message>
    <message id="PenFirmware_starting">
        <source>Waiting for the pen to accept the update…</source>
        <translation>Waiting for the pen to accept the update…</translation>
    </message>
    <message id="PenFirmware_transferring">
        <source>Sending the firmware to the pen. Keep the pen near the computer.</source>
        <translation>Sending the firmware to the pen. Keep the pen near the computer.</translation>
    </message>
    <message id="PenFirmware_success">
        <source>The pen's firmware is now version %1.</source>
        <translation>The pen's firmware is now version %1.</translation>
    </message>
    <message id="PenFirmware_refused">
        <source>The pen did not accept the update. Its firmware is unchanged.</source>
        <translation>The pen did not accept the update. Its firmware is unchanged.</translation>
    </message>
    <message id="PenFirmware_disconnected">
        <source>The pen disconnected during the firmware update. Connect it again and retry the update.</source>
        <translation>The pen disconnected during the firmware update. Connect it again and retry the update.</translation>
    </message>
    <message id="PenFirmware_downloadFailed">
        <source>The firmware could not be downloaded. Nothing was sent to the pen.</source>
        <translation>The firmware could not be downloaded. Nothing was sent to the pen.</translation>
    </message>
    <message id="PenFirmware_startFailed">
        <source>The pen could not start the update (error %1). Its firmware is unchanged.</source>
        <translation>The pen could not start the update (error %1). Its firmware is unchanged.</translation>
    </message>
    <message id="PenFirmware_noAnswer">
        <source>The pen stopped answering, so the update was stopped. If the pen already had all of the firmware, it may still finish the update; this window then shows the new version. Otherwise keep the pen near the computer and retry the update.</source>
        <translation>The pen stopped answering, so the update was stopped. If the pen already had all of the firmware, it may still finish the update; this window then shows the new version. Otherwise keep the pen near the computer and retry the update.</translation>
    </message>
    <message id="PenFirmware_cancelled">
        <source>The update was cancelled. If the pen already had all of the firmware, it may still finish the update; this window then shows the new version.</source>
        <translation>The update was cancelled. If the pen already had all of the firmware, it may still finish the update; this window then shows the new version.</translation>
    </message>
    <message id="PenFirmware_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="HIDCalibration_guide">
        <source>Tap the centre of each target with the pen, one after the other.</source>
        <translation>Tap the centre of each target with the pen, one after the other.</translation>
    </message>
    <message id="HIDCalibration_reset">
        <source>Reset calibration</source>
        <translation>Reset calibration</translation>
    </message>
    <message id="Dialog_connectionSuccess">
        <source>The pen is connected.</source>
        <translation>The pen is connected.</translation>
    </message>
    <message id="Dialog_storageLow">
        <source>The pen's storage is almost full (%d%% free). Please move the notes stored in the pen soon.</source>
        <translation>The pen's storage is almost full (%d%% free). Please move the notes stored in the pen soon.</translation>
    </message>
    <message id="Dialog_passwordWrongInitPenData">
        <source>A wrong password was entered 10 times. The pen will be reset and the data stored in it erased.</source>
        <translation>A wrong password was entered 10 times. The pen will be reset and the data stored in it erased.</translation>
    </message>
    <message id="Dialog_passwordWrong">
        <source>Wrong password (%d of 10 tries).</source>
        <translation>Wrong password (%d of 10 tries).</translation>
    </message>
    <message id="PasswordVC_title">
        <source>Pen password</source>
        <translation>Pen password</translation>
    </message>
    <message id="PasswordVC_message">
        <source>This pen is protected by a password. Enter its 4-digit password to connect it.</source>
        <translation>This pen is protected by a password. Enter its 4-digit password to connect it.</translation>
    </message>
    <message id="PasswordVC_placeholder">
        <source>4 digits</source>
        <translation>4 digits</translation>
    </message>
    <message id="PasswordVC_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="PasswordVC_confirm">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="Setting_title">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="Setting_section_general">
        <source>General</source>
        <translation>General</translation>
    </message>
    <message id="Setting_startUpProgram">
        <source>Start Quorvel when you log in</source>
        <translation>Start Quorvel when you log in</translation>
    </message>
    <message id="Setting_minimizeWhenClose">
        <source>Keep Quorvel running when its window is closed</source>
        <translation>Keep Quorvel running when its window is closed</translation>
    </message>
    <message id="Setting_minimizeWhenClose_noTray">
        <source>This desktop has no system tray, so closing the window quits Quorvel.</source>
        <translation>This desktop has no system tray, so closing the window quits Quorvel.</translation>
    </message>
    <message id="Setting_goToTavoInfo">
        <source>Show the Tavo panel when the device is connected</source>
        <translation>Show the Tavo panel when the device is connected</translation>
    </message>
    <message id="Setting_language">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="Setting_section_notification">
        <source>Notifications</source>
        <translation>Notifications</translation>
    </message>
    <message id="Setting_noticeDeviceConnection">
        <source>Notify me when a pen connects or disconnects</source>
        <translation>Notify me when a pen connects or disconnects</translation>
    </message>
    <message id="Setting_noticeBatteryLevel">
        <source>Warn me when a pen's battery is low</source>
        <translation>Warn me when a pen's battery is low</translation>
    </message>
    <message id="Setting_noticeBGM">
        <source>Play sounds</source>
        <translation>Play sounds</translation>
    </message>
    <message id="Setting_section_saveLocation">
        <source>Recordings</source>
        <translation>Recordings</translation>
    </message>
    <message id="Setting_saveLocation">
        <source>Save location</source>
        <translation>Save location</translation>
    </message>
    <message id="Setting_section_dataSync">
        <source>Synchronisation</source>
        <translation>Synchronisation</translation>
    </message>
    <message id="Setting_autoSynchronize">
        <source>Synchronise automatically</source>
        <translation>Synchronise automatically</translation>
    </message>
    <message id="Setting_synchronizeNow">
        <source>Sync Now</source>
        <translation>Sync Now</translation>
    </message>
    <message id="Sync_signInAgain">
        <source>Sign in again</source>
        <translation>Sign in again</translation>
    </message>
    <message id="Setting_lastSync_Running">
        <source>Synchronising…</source>
        <translation>Synchronising…</translation>
    </message>
    <message id="Setting_lastSync_Success">
        <source>Last synchronised</source>
        <translation>Last synchronised</translation>
    </message>
    <message id="Setting_lastSync_Fail">
        <source>Last attempt failed</source>
        <translation>Last attempt failed</translation>
    </message>
    <message id="Setting_no_data_sync_history">
        <source>Not synchronised yet</source>
        <translation>Not synchronised yet</translation>
    </message>
    <message id="Setting_notSupportingToGuest">
        <source>Not available in guest mode</source>
        <translation>Not available in guest mode</translation>
    </message>
    <message id="Setting_dataSync_NotSupportToGuest">
        <source>Sign in to synchronise your notes.</source>
        <translation>Sign in to synchronise your notes.</translation>
    </message>
    <message id="Setting_startUpProgram_failed">
        <source>Quorvel could not change whether it starts at login: %@</source>
        <translation>Quorvel could not change whether it starts at login: %@</translation>
    </message>
    <message id="synchronizeHelpURL">
        <source>https://quorvel.app/en/help/sync</source>
        <translation>https://quorvel.app/en/help/sync</translation>
    </message>
    <message id="FAQURL">
        <source>https://quorvel.app/en/faq</source>
        <translation>https://quorvel.app/en/faq</translation>
    </message>
    <message id="ombrithURL">
        <source>https://quorvel.app/en/ombrith</source>
        <translation>https://quorvel.app/en/ombrith</translation>
    </message>
    <message id="ombrithHelpURL">
        <source>https://quorvel.app/en/help/ombrith</source>
        <translation>https://quorvel.app/en/help/ombrith</translation>
    </message>
    <message id="Dialog_Tavo_permission">
        <source>Quorvel needs your permission to read and write “%@”. In the next window, choose the device itself and click Allow.</source>
        <translation>Quorvel needs your permission to read and write “%@”. In the next window, choose the device itself and click Allow.</translation>
    </message>
    <message id="Dialog_Tavo_WrongPermission">
        <source>That folder is not “%@” itself. Click Tavo again and choose the device.</source>
        <translation>That folder is not “%@” itself. Click Tavo again and choose the device.</translation>
    </message>
    <message id="allowPermission">
        <source>Allow</source>
        <translation>Allow</translation>
    </message>
    <message id="Dialog_Tavo_permission_request_panel_message">
        <source>Choose the Tavo device so that Quorvel can import its notes and recordings.</source>
        <translation>Choose the Tavo device so that Quorvel can import its notes and recordings.</translation>
    </message>
    <message id="UserAgreement_windowTitle">
        <source>Terms of Use</source>
        <translation>Terms of Use</translation>
    </message>
    <message id="UserAgreement_EULA_rtf">
        <source>UserAgreement_EULA_en</source>
        <translation>UserAgreement_EULA_en</translation>
    </message>
    <message id="UserAgreement_Terms_rtf">
        <source>UserAgreement_Terms_en</source>
        <translation>UserAgreement_Terms_en</translation>
    </message>
    <message id="UserAgreement_Privacy_rtf">
        <source>UserAgreement_Privacy_en</source>
        <translation>UserAgreement_Privacy_en</translation>
    </message>
    <message id="UserAgreement_agree">
        <source>Agree</source>
        <translation>Agree</translation>
    </message>
    <message id="UserAgreement_disagree">
        <source>Disagree</source>
        <translation>Disagree</translation>
    </message>
    <message id="Dialog_NetworkError">
        <source>Quorvel cannot reach its service. Please check your network connection and start Quorvel again.</source>
        <translation>Quorvel cannot reach its service. Please check your network connection and start Quorvel again.</translation>
    </message>
    <message id="Dialog_NewVersionExist">
        <source>A new version of Quorvel is available. Download it now?</source>
        <translation>A new version of Quorvel is available. Download it now?</translation>
    </message>
    <message id="Dialog_DownloadingNewVersion">
        <source>Downloading the new version…</source>
        <translation>Downloading the new version…</translation>
    </message>
    <message id="Dialog_UpdateError">
        <source>The new version could not be downloaded. Please try again later.</source>
        <translation>The new version could not be downloaded. Please try again later.</translation>
    </message>
    <message id="Dialog_UpdateFinished">
        <source>The new version is in your Downloads folder. Quorvel will now close so you can install it.</source>
        <translation>The new version is in your Downloads folder. Quorvel will now close so you can install it.</translation>
    </message>
    <message id="Quorvel_Not_Support">
        <source>This version of Quorvel is no longer supported. Please get the current program from its download page.</source>
        <translation>This version of Quorvel is no longer supported. Please get the current program from its download page.</translation>
    </message>
    <message id="Dialog_Direct_Link">
        <source>Open Download Page</source>
        <translation>Open Download Page</translation>
    </message>
    <message id="LoginWeb_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="TavoInfo_title">
        <source>Tavo recorder</source>
        <translation>Tavo recorder</translation>
    </message>
    <message id="TavoInfo_noDevice">
        <source>No Tavo recorder is connected</source>
        <translation>No Tavo recorder is connected</translation>
    </message>
    <message id="TavoInfo_noDevice_message">
        <source>Connect the recorder to this computer with its USB cable. Its notes and recordings can then be imported here.</source>
        <translation>Connect the recorder to this computer with its USB cable. Its notes and recordings can then be imported here.</translation>
    </message>
    <message id="TavoInfo_storage">
        <source>Storage</source>
        <translation>Storage</translation>
    </message>
    <message id="TavoInfo_firmwareVersion">
        <source>Firmware version</source>
        <translation>Firmware version</translation>
    </message>
    <message id="TavoInfo_firmwareUpdate">
        <source>Put the offered firmware on the recorder</source>
        <translation>Put the offered firmware on the recorder</translation>
    </message>
    <message id="TavoInfo_firmwareOffered">
        <source>Another firmware is offered for the recorder</source>
        <translation>Another firmware is offered for the recorder</translation>
    </message>
    <message id="TavoInfo_import">
        <source>Import data</source>
        <translation>Import data</translation>
    </message>
    <message id="TavoInfo_removeAllData">
        <source>Delete recorder data</source>
        <translation>Delete recorder data</translation>
    </message>
    <message id="TavoInfo_eject">
        <source>Eject</source>
        <translation>Eject</translation>
    </message>
    <message id="TavoInfo_conversionUnavailable">
        <source>Recordings cannot be converted: the media plugin is missing.</source>
        <translation>Recordings cannot be converted: the media plugin is missing.</translation>
    </message>
    <message id="Dialog_Tavo_checkTransfer">
        <source>Import the notes and recordings from the recorder? Once they are saved, they are deleted from the recorder.</source>
        <translation>Import the notes and recordings from the recorder? Once they are saved, they are deleted from the recorder.</translation>
    </message>
    <message id="Dialog_Tavo_removeAllData">
        <source>Delete all notes and recordings on the recorder? Anything not imported yet is lost.</source>
        <translation>Delete all notes and recordings on the recorder? Anything not imported yet is lost.</translation>
    </message>
    <message id="Dialog_Tavo_removeAllData_failed">
        <source>The recorder's data could not all be deleted. Check that the recorder is still connected and try again.</source>
        <translation>The recorder's data could not all be deleted. Check that the recorder is still connected and try again.</translation>
    </message>
    <message id="Dialog_Tavo_confirmFWUpdate">
        <source>Copy the offered firmware onto the recorder?</source>
        <translation>Copy the offered firmware onto the recorder?</translation>
    </message>
    <message id="Dialog_Taveo_FWUpdate_Success">
        <source>The firmware has been copied onto the recorder.</source>
        <translation>The firmware has been copied onto the recorder.</translation>
    </message>
    <message id="Dialog_Taveo_FWUpdate_Failed">
        <source>The firmware could not be copied onto the recorder. Please try again.</source>
        <translation>The firmware could not be copied onto the recorder. Please try again.</translation>
    </message>
    <message id="StatusBar_NotebookPages">
        <source>Notebook pages</source>
        <translation>Notebook pages</translation>
    </message>
    <message id="NotebookPages_title">
        <source>Notebook pages</source>
        <translation>Notebook pages</translation>
    </message>
    <message id="NotebookPages_pdfUnavailable">
        <source>Notebook pages cannot be shown: the PDF plugin (quorvel-pdf.so) beside Quorvel is missing or cannot be opened. Reinstall Quorvel to show them.</source>
        <translation>Notebook pages cannot be shown: the PDF plugin (quorvel-pdf.so) beside Quorvel is missing or cannot be opened. Reinstall Quorvel to show them.</translation>
    </message>
    <message id="LoginWeb_runsAsRoot">
        <source>No web browser could be opened, and sign-in inside Quorvel cannot run while Quorvel runs as the root user: its web view does not start as root. Quit Quorvel and start it again as your own user, not as root or with sudo, then try again.</source>
        <translation>No web browser could be opened, and sign-in inside Quorvel cannot run while Quorvel runs as the root user: its web view does not start as root. Quit Quorvel and start it again as your own user, not as root or with sudo, then try again.</translation>
    </message>
    <message id="LoginWeb_unavailable">
        <source>No web browser could be opened, and sign-in inside Quorvel is not available: its web view plugin (quorvel-webview.so) is missing or cannot be opened. Install a web browser or reinstall Quorvel, then try again.</source>
        <translation>No web browser could be opened, and sign-in inside Quorvel is not available: its web view plugin (quorvel-webview.so) is missing or cannot be opened. Install a web browser or reinstall Quorvel, then try again.</translation>
    </message>
</context>
</TS>
