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
</context>
</TS>
