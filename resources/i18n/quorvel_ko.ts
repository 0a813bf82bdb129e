<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>Quorvel</name>
    <message id="Dialog_OK">
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message id="Dialog_Cancel">
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message id="Dialog_batteryLow">
        <source>The pen's battery is low (%d%%). Please charge it soon.</source>
        <translation>펜의 배터리가 부족합니다(%d%%). 곧 충전해 주세요.</translation>
    </message>
    <message id="Dialog_allPenDisconnected">
        <source>All pens have been disconnected.</source>
        <translation>모든 펜의 연결이 끊어졌습니다.</translation>
    </message>
    <message id="Tavo_transcribing_PenData">
        <source>Transferring pen data…</source>
        <translation>펜 데이터를 전송하는 중…</translation>
    </message>
    <message id="Tavo_transcribing_AudioData">
        <source>Converting recordings…</source>
        <translation>녹음 파일을 변환하는 중…</translation>
    </message>
    <message id="Tavo_data_synchronize">
        <source>Saving strokes…</source>
        <translation>필기 데이터를 저장하는 중…</translation>
    </message>
    <message id="Tavo_dataTransferError_requestRetry">
        <source>The data could not be transferred (%@). Please try again.</source>
        <translation>데이터를 전송하지 못했습니다(%@). 다시 시도해 주세요.</translation>
    </message>
    <message id="Error_InkServer_loginInfoNotFound">
        <source>Your sign-in details were not found. Please sign in again.</source>
        <translation>로그인 정보를 찾을 수 없습니다. 다시 로그인해 주세요.</translation>
    </message>
    <message id="Error_InkServer_decodingError">
        <source>The data from the server could not be read.</source>
        <translation>서버에서 받은 데이터를 읽을 수 없습니다.</translation>
    </message>
    <message id="Error_InkServer_refreshToken_expired">
        <source>Your sign-in has expired. Please sign in again.</source>
        <translation>로그인이 만료되었습니다. 다시 로그인해 주세요.</translation>
    </message>
    <message id="Error_InkServer_networkOffline">
        <source>You are not connected to the internet.</source>
        <translation>인터넷에 연결되어 있지 않습니다.</translation>
    </message>
    <message id="Error_InkServer_cannotConnectToServer">
        <source>Could not connect to the server.</source>
        <translation>서버에 연결할 수 없습니다.</translation>
    </message>
    <message id="Error_InkServer_connectionTimeOut">
        <source>The connection to the server timed out.</source>
        <translation>서버 연결 시간이 초과되었습니다.</translation>
    </message>
    <message id="Error_InkServer_undefined_errorCode">
        <source>An unknown error occurred (code %d).</source>
        <translation>알 수 없는 오류가 발생했습니다(코드 %d).</translation>
    </message>
    <message id="Error_InkServer_synchronize_Fail_exceededRetryCount">
        <source>Synchronisation stopped after too many retries: %@</source>
        <translation>재시도 횟수를 초과하여 동기화를 중단했습니다: %@</translation>
    </message>
    <message id="Fail_Handle_Create">
        <source>creating your cloud storage</source>
        <translation>클라우드 저장소 만들기</translation>
    </message>
    <message id="Fail_Stroke_Download">
        <source>downloading strokes</source>
        <translation>필기 내려받기</translation>
    </message>
    <message id="Fail_Stroke_Upload">
        <source>uploading strokes</source>
        <translation>필기 올리기</translation>
    </message>
    <message id="Fail_DataPointer_Update">
        <source>updating the synchronisation position</source>
        <translation>동기화 위치 갱신</translation>
    </message>
    <message id="Fail_AudioFile_Download">
        <source>downloading recordings</source>
        <translation>녹음 파일 내려받기</translation>
    </message>
    <message id="Fail_AudioFile_Upload">
        <source>uploading recordings</source>
        <translation>녹음 파일 올리기</translation>
    </message>
    <message id="Fail_Metadata_Update">
        <source>updating recording details</source>
        <translation>녹음 정보 갱신</translation>
    </message>
    <message id="Tavo_dataTransfer_title">
        <source>Importing from the recorder</source>
        <translation>녹음기에서 가져오는 중</translation>
    </message>
    <message id="Dialog_Tavo_transferCancel">
        <source>Stop the import? Nothing is removed from the recorder.</source>
        <translation>가져오기를 중단할까요? 녹음기의 데이터는 지워지지 않습니다.</translation>
    </message>
    <message id="Dialog_Tavo_dataIsEmpty">
        <source>There is nothing on the recorder to import.</source>
        <translation>녹음기에 가져올 데이터가 없습니다.</translation>
    </message>
    <message id="Tavo_dataTransferError_checksum">
        <source>A pen data file on the recorder is damaged. Nothing was imported, and the recorder keeps all its files.</source>
        <translation>녹음기의 펜 데이터 파일이 손상되었습니다. 아무것도 가져오지 않았으며 녹음기의 파일은 모두 그대로 있습니다.</translation>
    </message>
    <message id="Tavo_dataTransfer_complete">
        <source>Import complete</source>
        <translation>가져오기 완료</translation>
    </message>
    <message id="Tavo_dataTransfer_saveLocation">
        <source>The recordings were saved in:</source>
        <translation>녹음 파일이 저장된 위치:</translation>
    </message>
    <message id="Tavo_dataTransfer_deviceKept">
        <source>The recorder's files were kept, because not everything could be saved safely.</source>
        <translation>모든 데이터를 안전하게 저장하지 못해 녹음기의 파일을 지우지 않았습니다.</translation>
    </message>
    <message id="Tavo_dataTransfer_skipped">
        <source>%1 strokes without dots were not imported.</source>
        <translation>점이 없는 필기 %1개는 가져오지 않았습니다.</translation>
    </message>
    <message id="Tavo_dataTransfer_alreadyStored">
        <source>%1 strokes were imported before and were not stored again.</source>
        <translation>이미 가져온 필기 %1개는 다시 저장하지 않았습니다.</translation>
    </message>
    <message id="Tavo_dataTransfer_filesKept">
        <source>%1 pen data files held no stroke to import and stay on the recorder.</source>
        <translation>가져올 필기가 없는 펜 데이터 파일 %1개는 녹음기에 그대로 있습니다.</translation>
    </message>
    <message id="StatusBar_Open">
        <source>Open Quorvel</source>
        <translation>Quorvel 열기</translation>
    </message>
    <message id="StatusBar_Setting">
        <source>Settings</source>
        <translation>설정</translation>
    </message>
    <message id="StatusBar_Quit">
        <source>Quit Quorvel</source>
        <translation>Quorvel 종료</translation>
    </message>
    <message id="Menu_About">
        <source>About Quorvel</source>
        <translation>Quorvel 정보</translation>
    </message>
    <message id="About_terms">
        <source>Terms of Use</source>
        <translation>이용약관</translation>
    </message>
    <message id="About_privacy">
        <source>Privacy Policy</source>
        <translation>개인정보 처리방침</translation>
    </message>
    <message id="About_eula">
        <source>License Agreement</source>
        <translation>사용권 계약</translation>
    </message>
    <message id="About_openSource">
        <source>Open Source Licenses</source>
        <translation>오픈소스 라이선스</translation>
    </message>
    <message id="quorvel_termsURL">
        <source>https://quorvel.app/en/terms</source>
        <translation>https://quorvel.app/ko/terms</translation>
    </message>
    <message id="quorvel_privacyURL">
        <source>https://quorvel.app/en/privacy</source>
        <translation>https://quorvel.app/ko/privacy</translation>
    </message>
    <message id="quorvel_eulaURL">
        <source>https://quorvel.app/en/eula</source>
        <translation>https://quorvel.app/ko/eula</translation>
    </message>
    <message id="quorvel_openSourceURL">
        <source>https://quorvel.app/en/open-source</source>
        <translation>https://quorvel.app/ko/open-source</translation>
    </message>
    <message id="Dialog_databaseOpenFailed">
        <source>Quorvel cannot open its database and will quit.</source>
        <translation>Quorvel 데이터베이스를 열 수 없어 프로그램을 종료합니다.</translation>
    </message>
    <message id="Dialog_connectionFail">
        <source>The pen could not be connected. Make sure it is switched on and close by, then try again.</source>
        <translation>펜을 연결하지 못했습니다. 펜이 켜져 있고 가까이 있는지 확인한 후 다시 시도해 주세요.</translation>
    </message>
    <message id="Dialog_connectionFailedOverThreeTimes">
        <source>The pen could not be connected three times in a row. Switch the pen off and on again, then try once more.</source>
        <translation>펜 연결에 세 번 이상 실패했습니다. 펜을 껐다가 다시 켠 후 다시 시도해 주세요.</translation>
    </message>
    <message id="Dialog_bluetoothUnavailable">
        <source>Bluetooth is off or missing, so the pen cannot be connected. Switch Bluetooth on or plug in a Bluetooth adapter, then try again.</source>
        <translation>블루투스가 꺼져 있거나 없어서 펜을 연결할 수 없습니다. 블루투스를 켜거나 블루투스 어댑터를 연결한 후 다시 시도해 주세요.</translation>
    </message>
    <message id="Dialog_notSupportingPen">
        <source>This pen is not supported.</source>
        <translation>지원하지 않는 펜입니다.</translation>
    </message>
    <message id="Dialog_disconnected">
        <source>The pen has been disconnected.</source>
        <translation>펜의 연결이 끊어졌습니다.</translation>
    </message>
    <message id="Dialog_Google_Login_undefined_error">
        <source>Google sign-in did not succeed (error %d). Please try again.</source>
        <translation>Google 로그인에 실패했습니다(오류 %d). 다시 시도해 주세요.</translation>
    </message>
    <message id="Dialog_Apple_Login_undefined_error">
        <source>Apple sign-in did not succeed (error %d). Please try again.</source>
        <translation>Apple 로그인에 실패했습니다(오류 %d). 다시 시도해 주세요.</translation>
    </message>
    <message id="Dialog_Login_NotKept">
        <source>Your sign-in could not be saved: the keyring refused it. Unlock or create a keyring, then sign in again.</source>
        <translation>로그인 정보를 저장하지 못했습니다. 키링이 저장을 거부했습니다. 키링을 잠금 해제하거나 새로 만든 뒤 다시 로그인해 주세요.</translation>
    </message>
    <message id="Dialog_Google_Login_Failed">
        <source>Google sign-in could not reach the account service. Check your connection and try again.</source>
        <translation>Google 로그인 중 계정 서버에 연결하지 못했습니다. 네트워크 연결을 확인한 뒤 다시 시도해 주세요.</translation>
    </message>
    <message id="Dialog_Apple_Login_Failed">
        <source>Apple sign-in could not reach the account service. Check your connection and try again.</source>
        <translation>Apple 로그인 중 계정 서버에 연결하지 못했습니다. 네트워크 연결을 확인한 뒤 다시 시도해 주세요.</translation>
    </message>
    <message id="Dialog_Google_Login_Decoding_Failed">
        <source>Google sign-in received an answer Quorvel cannot read. Please try again later.</source>
        <translation>Google 로그인 응답을 읽을 수 없습니다. 잠시 후 다시 시도해 주세요.</translation>
    </message>
    <message id="Dialog_Apple_Login_Decoding_Failed">
        <source>Apple sign-in received an answer Quorvel cannot read. Please try again later.</source>
        <translation>Apple 로그인 응답을 읽을 수 없습니다. 잠시 후 다시 시도해 주세요.</translation>
    </message>
    <message id="Dialog_requestChromeDownload">
        <source>Links open best in Google Chrome. Its download page is now open in your browser.</source>
        <translation>링크는 Google Chrome에서 가장 잘 열립니다. 브라우저에서 Chrome 다운로드 페이지를 열었습니다.</translation>
    </message>
    <message id="userLogout">
        <source>Sign out</source>
        <translation>로그아웃</translation>
    </message>
    <message id="serviceInfoURL">
        <source>https://quorvel.app/en/service</source>
        <translation>https://quorvel.app/ko/service</translation>
    </message>
    <message id="Login_title">
        <source>Sign in to Quorvel</source>
        <translation>Quorvel에 로그인</translation>
    </message>
    <message id="Login_serviceInfo">
        <source>About the service</source>
        <translation>서비스 소개</translation>
    </message>
    <message id="Login_google">
        <source>Sign in with Google</source>
        <translation>Google로 로그인</translation>
    </message>
    <message id="Login_apple">
        <source>Sign in with Apple</source>
        <translation>Apple로 로그인</translation>
    </message>
    <message id="Login_guest">
        <source>Continue as guest</source>
        <translation>게스트로 시작하기</translation>
    </message>
    <message id="LeftPanel_SmartPen">
        <source>Smart Pens</source>
        <translation>스마트펜</translation>
    </message>
    <message id="LeftPanel_Tavo">
        <source>Tavo</source>
        <translation>Tavo</translation>
    </message>
    <message id="LeftPanel_Settings">
        <source>Settings</source>
        <translation>설정</translation>
    </message>
    <message id="LeftPanel_FAQ">
        <source>Help Center</source>
        <translation>고객센터</translation>
    </message>
    <message id="LeftPanel_Ombrith">
        <source>Ombrith</source>
        <translation>Ombrith</translation>
    </message>
    <message id="LeftPanel_ombrithHelpButton_toolTip">
        <source>Connect the Ombrith browser extension to put your pages and their text on the clipboard.</source>
        <translation>Ombrith 브라우저 확장 프로그램을 연결하면 페이지와 텍스트를 클립보드에 담을 수 있습니다.</translation>
    </message>
    <message id="Setting_synchronizeHelpButton_toopTip">
        <source>Learn how your notes are synchronised with the cloud.</source>
        <translation>노트가 클라우드와 동기화되는 방식을 알아보세요.</translation>
    </message>
    <message id="PenRegister_title">
        <source>Register a Pen</source>
        <translation>펜 등록</translation>
    </message>
    <message id="PenRegister_message">
        <source>Turn on your pen and keep it near this computer. Choose it in the list, then click Connect.</source>
        <translation>펜을 켜고 컴퓨터 가까이에 두세요. 목록에서 펜을 선택한 뒤 연결을 누르세요.</translation>
    </message>
    <message id="PenRegister_searching">
        <source>Searching for pens…</source>
        <translation>펜을 찾는 중…</translation>
    </message>
    <message id="PenRegister_penNotFound">
        <source>No pen was found.
Check that your pen is on and nearby, then search again.</source>
        <translation>펜을 찾지 못했습니다.
펜이 켜져 있고 가까이 있는지 확인한 뒤 다시 검색하세요.</translation>
    </message>
    <message id="PenRegister_bluetoothUnavailable">
        <source>Bluetooth is off or missing.
Switch Bluetooth on or plug in a Bluetooth adapter.
The search then starts by itself.</source>
        <translation>블루투스가 꺼져 있거나 없습니다.
블루투스를 켜거나 블루투스 어댑터를 연결하세요.
그러면 검색이 자동으로 시작됩니다.</translation>
    </message>
    <message id="PenRegister_close">
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message id="PenRegister_rescan">
        <source>Search Again</source>
        <translation>다시 검색</translation>
    </message>
    <message id="PenRegister_connect">
        <source>Connect</source>
        <translation>연결</translation>
    </message>
    <message id="Management_title">
        <source>Smart Pens</source>
        <translation>스마트펜</translation>
    </message>
    <message id="Management_calibration">
        <source>Calibrate Dongle Pen</source>
        <translation>동글 펜 보정</translation>
    </message>
    <message id="Dialog_dongleAccessDenied">
        <source>Quorvel may not open the USB pen dongle at %1. Install the dongle's access rule with scripts/install-desktop-entry (it asks for the administrator password), then unplug the dongle and plug it in again.</source>
        <translation>Quorvel이 %1에 있는 USB 펜 동글을 열 권한이 없습니다. scripts/install-desktop-entry로 동글 접근 규칙을 설치한 다음(관리자 암호를 묻습니다), 동글을 뽑았다가 다시 꽂아 주세요.</translation>
    </message>
    <message id="Dialog_dongleBusy">
        <source>Another program is using the USB pen dongle at %1, so Quorvel cannot open it. Close that program, then unplug the dongle and plug it in again. If the desktop's modem manager keeps taking it, install the dongle's rule with scripts/install-desktop-entry.</source>
        <translation>다른 프로그램이 %1에 있는 USB 펜 동글을 사용하고 있어 Quorvel이 열 수 없습니다. 그 프로그램을 닫은 다음 동글을 뽑았다가 다시 꽂아 주세요. 데스크톱의 모뎀 관리자가 계속 동글을 가져가면 scripts/install-desktop-entry로 동글 규칙을 설치해 주세요.</translation>
    </message>
    <message id="Dialog_dongleGone">
        <source>The USB pen dongle at %1 went away while Quorvel was opening it. Plug it in again.</source>
        <translation>Quorvel이 %1에 있는 USB 펜 동글을 여는 사이에 동글이 사라졌습니다. 동글을 다시 꽂아 주세요.</translation>
    </message>
    <message id="Dialog_dongleMissing">
        <source>There is no USB pen dongle at %1, so Quorvel cannot open it. Unplug the dongle and plug it in again.</source>
        <translation>%1에 USB 펜 동글이 없어 Quorvel이 열 수 없습니다. 동글을 뽑았다가 다시 꽂아 주세요.</translation>
    </message>
    <message id="Dialog_dongleNoSerialDevice">
        <source>The USB pen dongle at %1 shows no serial device, so Quorvel cannot reach it. Unplug the dongle and plug it in again.</source>
        <translation>%1에 있는 USB 펜 동글에 시리얼 장치가 보이지 않아 Quorvel이 연결할 수 없습니다. 동글을 뽑았다가 다시 꽂아 주세요.</translation>
    </message>
    <message id="Dialog_dongleOpenFailed">
        <source>Quorvel could not open the USB pen dongle at %1: %2. Unplug the dongle and plug it in again.</source>
        <translation>Quorvel이 %1에 있는 USB 펜 동글을 열지 못했습니다: %2. 동글을 뽑았다가 다시 꽂아 주세요.</translation>
    </message>
    <message id="Management_deviceSearch">
        <source>Search for Pens</source>
        <translation>펜 검색</translation>
    </message>
    <message id="Management_penDataTransfer">
        <source>Pen Data</source>
        <translation>펜 데이터</translation>
    </message>
    <message id="Management_noPen">
        <source>No pen is registered yet.
Search for your pen to register it.</source>
        <translation>등록된 펜이 없습니다.
펜을 검색하여 등록하세요.</translation>
    </message>
    <message id="Management_disconnect">
        <source>Disconnect</source>
        <translation>연결 해제</translation>
    </message>
    <message id="Management_deregister">
        <source>Deregister</source>
        <translation>등록 해제</translation>
    </message>
    <message id="Quorvel_Button_connect">
        <source>Connect</source>
        <translation>연결</translation>
    </message>
    <message id="Quorvel_Button_connecting">
        <source>Connecting…</source>
        <translation>연결 중…</translation>
    </message>
    <message id="pen_battery_charging">
        <source>Charging</source>
        <translation>충전 중</translation>
    </message>
    <message id="Dialog_checkDisconnect">
        <source>Disconnect this pen?</source>
        <translation>이 펜의 연결을 해제하시겠습니까?</translation>
    </message>
    <message id="Dialog_checkUnRegister">
        <source>Deregister this pen? It will be removed from your pens.</source>
        <translation>이 펜의 등록을 해제하시겠습니까? 펜 목록에서 삭제됩니다.</translation>
    </message>
    <message id="PenNameSetting_title">
        <source>Rename Pen</source>
        <translation>펜 이름 변경</translation>
    </message>
    <message id="PenNameSetting_placeholder">
        <source>Pen name</source>
        <translation>펜 이름</translation>
    </message>
    <message id="PenNameSetting_close">
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message id="PenNameSetting_confirm">
        <source>Save</source>
        <translation>저장</translation>
    </message>
    <message id="Dialog_nameLimit">
        <source>A pen name can have at most 24 characters.</source>
        <translation>펜 이름은 최대 24자까지 입력할 수 있습니다.</translation>
    </message>
    <message id="Dialog_emptyName">
        <source>Please enter a name.</source>
        <translation>이름을 입력하세요.</translation>
    </message>
    <message id="PasswordSetting_title">
        <source>Pen Password</source>
        <translation>펜 비밀번호</translation>
    </message>
    <message id="PasswordSetting_close">
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message id="PasswordSetting_confirm">
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message id="PenRegister_currentPassword">
        <source>Enter the pen's current password.</source>
        <translation>펜의 현재 비밀번호를 입력하세요.</translation>
    </message>
    <message id="PenRegister_newPassword">
        <source>Enter a new 4-digit password, or leave it empty to stop using one.</source>
        <translation>새 비밀번호 4자리를 입력하세요. 비워 두면 비밀번호를 사용하지 않습니다.</translation>
    </message>
    <message id="PenRegister_confirmNewPassword">
        <source>Enter the new password again.</source>
        <translation>새 비밀번호를 한 번 더 입력하세요.</translation>
    </message>
    <message id="Dialog_passwordEmpty">
        <source>Please enter the password.</source>
        <translation>비밀번호를 입력하세요.</translation>
    </message>
    <message id="Dialog_passwordCountLimit">
        <source>The password has 4 digits.</source>
        <translation>비밀번호는 숫자 4자리입니다.</translation>
    </message>
    <message id="Dialog_passwordNotAllow">
        <source>This password cannot be used. Please choose another one.</source>
        <translation>사용할 수 없는 비밀번호입니다. 다른 비밀번호를 입력하세요.</translation>
    </message>
    <message id="Dialog_passwordIncorrect">
        <source>The password is incorrect.</source>
        <translation>비밀번호가 올바르지 않습니다.</translation>
    </message>
    <message id="Dialog_passwordConfirmError">
        <source>The passwords do not match.</source>
        <translation>비밀번호가 일치하지 않습니다.</translation>
    </message>
    <message id="Dialog_passwordNotUse">
        <source>Stop using a password for this pen?</source>
        <translation>이 펜에 비밀번호를 사용하지 않으시겠습니까?</translation>
    </message>
    <message id="Dialog_passwordChangeFail">
        <source>The pen did not take the new password. Please try again.</source>
        <translation>펜에 새 비밀번호를 적용하지 못했습니다. 다시 시도하세요.</translation>
    </message>
    <message id="PenInfo_title">
        <source>Pen Information</source>
        <translation>펜 정보</translation>
    </message>
    <message id="PenInfo_back">
        <source>Back</source>
        <translation>뒤로</translation>
    </message>
    <message id="PenInfo_name">
        <source>Pen Name</source>
        <translation>펜 이름</translation>
    </message>
    <message id="PenInfo_rename">
        <source>Rename</source>
        <translation>이름 변경</translation>
    </message>
    <message id="PenInfo_macAddress">
        <source>MAC Address</source>
        <translation>MAC 주소</translation>
    </message>
    <message id="PenInfo_battery">
        <source>Battery</source>
        <translation>배터리</translation>
    </message>
    <message id="PenInfo_storage">
        <source>Storage</source>
        <translation>저장 공간</translation>
    </message>
    <message id="PenInfo_firmware">
        <source>Firmware</source>
        <translation>펌웨어</translation>
    </message>
    <message id="PenInfo_firmwareUpdate">
        <source>Update</source>
        <translation>업데이트</translation>
    </message>
    <message id="PenInfo_password">
        <source>Password</source>
        <translation>비밀번호</translation>
    </message>
    <message id="PenInfo_changePassword">
        <source>Change</source>
        <translation>변경</translation>
    </message>
    <message id="PenInfo_disconnect">
        <source>Disconnect</source>
        <translation>연결 해제</translation>
    </message>
    <message id="PenInfo_offlineData">
        <source>Stored Notes</source>
        <translation>저장된 노트</translation>
    </message>
    <message id="Dialog_nameChangeSuccess">
        <source>The pen's name has been changed.</source>
        <translation>펜 이름이 변경되었습니다.</translation>
    </message>
    <message id="Dialog_passwordChangeSuccess">
        <source>The pen's password has been changed.</source>
        <translation>펜 비밀번호가 변경되었습니다.</translation>
    </message>
    <message id="OfflineData_title">
        <source>Notes stored in the pen</source>
        <translation>펜에 저장된 노트</translation>
    </message>
    <message id="OfflineData_selectAll">
        <source>Select all</source>
        <translation>전체 선택</translation>
    </message>
    <message id="OfflineData_transfer">
        <source>Move to this computer</source>
        <translation>컴퓨터로 가져오기</translation>
    </message>
    <message id="OfflineData_pageCount">
        <source>Pages: %1</source>
        <translation>%1 페이지</translation>
    </message>
    <message id="OfflineData_moving">
        <source>Moving…</source>
        <translation>가져오는 중…</translation>
    </message>
    <message id="OfflineData_moved">
        <source>Moved, and deleted from the pen</source>
        <translation>가져온 후 펜에서 삭제됨</translation>
    </message>
    <message id="OfflineData_saveFailed">
        <source>A note could not be saved. It stays in the pen and is still selected: try again.</source>
        <translation>노트를 저장하지 못했습니다. 노트는 펜에 그대로 있고 선택된 상태입니다. 다시 시도해 주세요.</translation>
    </message>
    <message id="OfflineData_penLost">
        <source>The pen disconnected, so the transfer stopped. The notes already moved are kept; the others stay in the pen.</source>
        <translation>펜 연결이 끊어져 가져오기를 멈췄습니다. 이미 가져온 노트는 저장되었고, 나머지 노트는 펜에 그대로 있습니다.</translation>
    </message>
    <message id="PenInfo_firmwareUpdateTo">
        <source>Update to %1</source>
        <translation>%1(으)로 업데이트</translation>
    </message>
    <message id="PenFirmware_title">
        <source>Pen firmware update</source>
        <translation>펜 펌웨어 업데이트</translation>
    </message>
    <message id="PenFirmware_confirm">
        <source>Update the pen's firmware to version %1? Keep the pen near the computer and charged until the update ends.</source>
        <translation>펜 펌웨어를 %1 버전으로 업데이트할까요? 업데이트가 끝날 때까지 펜을 컴퓨터 가까이에 두고 충전된 상태로 유지해 주세요.</translation>
    </message>
    <message id="PenFirmware_downloading">
        <source>Downloading firmware version %1…</source>
        <translation>펌웨어 %1 버전을 내려받는 중…</translation>
    </message>
    <message id="PenFirmware_starting">
        <source>Waiting for the pen to accept the update…</source>
        <translation>펜이 업데이트를 받아들이기를 기다리는 중…</translation>
    </message>
    <message id="PenFirmware_transferring">
        <source>Sending the firmware to the pen. Keep the pen near the computer.</source>
        <translation>펜에 펌웨어를 보내는 중입니다. 펜을 컴퓨터 가까이에 두세요.</translation>
    </message>
    <message id="PenFirmware_success">
        <source>The pen's firmware is now version %1.</source>
        <translation>펜 펌웨어가 %1 버전으로 업데이트되었습니다.</translation>
    </message>
    <message id="PenFirmware_refused">
        <source>The pen did not accept the update. Its firmware is unchanged.</source>
        <translation>펜이 업데이트를 받아들이지 않았습니다. 펌웨어는 바뀌지 않았습니다.</translation>
    </message>
    <message id="PenFirmware_disconnected">
        <source>The pen disconnected during the firmware update. Connect it again and retry the update.</source>
        <translation>펌웨어 업데이트 중에 펜 연결이 끊어졌습니다. 펜을 다시 연결한 뒤 업데이트를 다시 시도해 주세요.</translation>
    </message>
    <message id="PenFirmware_downloadFailed">
        <source>The firmware could not be downloaded. Nothing was sent to the pen.</source>
        <translation>펌웨어를 내려받지 못했습니다. 펜에는 아무것도 보내지 않았습니다.</translation>
    </message>
    <message id="PenFirmware_startFailed">
        <source>The pen could not start the update (error %1). Its firmware is unchanged.</source>
        <translation>펜이 업데이트를 시작하지 못했습니다(오류 %1). 펌웨어는 바뀌지 않았습니다.</translation>
    </message>
    <message id="PenFirmware_noAnswer">
        <source>The pen stopped answering, so the update was stopped. If the pen already had all of the firmware, it may still finish the update; this window then shows the new version. Otherwise keep the pen near the computer and retry the update.</source>
        <translation>펜이 응답하지 않아 업데이트를 멈췄습니다. 펜이 펌웨어를 이미 모두 받았다면 업데이트를 마칠 수도 있으며, 그러면 이 창에 새 버전이 표시됩니다. 그렇지 않으면 펜을 컴퓨터 가까이에 두고 업데이트를 다시 시도해 주세요.</translation>
    </message>
    <message id="PenFirmware_cancelled">
        <source>The update was cancelled. If the pen already had all of the firmware, it may still finish the update; this window then shows the new version.</source>
        <translation>업데이트를 취소했습니다. 펜이 펌웨어를 이미 모두 받았다면 업데이트를 마칠 수도 있으며, 그러면 이 창에 새 버전이 표시됩니다.</translation>
    </message>
    <message id="PenFirmware_close">
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message id="HIDCalibration_guide">
        <source>Tap the centre of each target with the pen, one after the other.</source>
        <translation>펜으로 각 표적의 가운데를 차례로 눌러 주세요.</translation>
    </message>
    <message id="HIDCalibration_reset">
        <source>Reset calibration</source>
        <translation>보정 초기화</translation>
    </message>
    <message id="Dialog_connectionSuccess">
        <source>The pen is connected.</source>
        <translation>펜이 연결되었습니다.</translation>
    </message>
    <message id="Dialog_storageLow">
        <source>The pen's storage is almost full (%d%% free). Please move the notes stored in the pen soon.</source>
        <translation>펜의 저장 공간이 거의 찼습니다(%d%% 남음). 펜에 저장된 노트를 곧 옮겨 주세요.</translation>
    </message>
    <message id="Dialog_passwordWrongInitPenData">
        <source>A wrong password was entered 10 times. The pen will be reset and the data stored in it erased.</source>
        <translation>비밀번호를 10회 잘못 입력했습니다. 펜이 초기화되고 펜에 저장된 데이터가 삭제됩니다.</translation>
    </message>
    <message id="Dialog_passwordWrong">
        <source>Wrong password (%d of 10 tries).</source>
        <translation>비밀번호가 틀렸습니다(%d/10회).</translation>
    </message>
    <message id="PasswordVC_title">
        <source>Pen password</source>
        <translation>펜 비밀번호</translation>
    </message>
    <message id="PasswordVC_message">
        <source>This pen is protected by a password. Enter its 4-digit password to connect it.</source>
        <translation>비밀번호가 설정된 펜입니다. 연결하려면 숫자 4자리 비밀번호를 입력해 주세요.</translation>
    </message>
    <message id="PasswordVC_placeholder">
        <source>4 digits</source>
        <translation>숫자 4자리</translation>
    </message>
    <message id="PasswordVC_close">
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message id="PasswordVC_confirm">
        <source>OK</source>
        <translation>확인</translation>
    </message>
    <message id="Setting_title">
        <source>Settings</source>
        <translation>설정</translation>
    </message>
    <message id="Setting_section_general">
        <source>General</source>
        <translation>일반</translation>
    </message>
    <message id="Setting_startUpProgram">
        <source>Start Quorvel when you log in</source>
        <translation>로그인할 때 Quorvel 시작</translation>
    </message>
    <message id="Setting_minimizeWhenClose">
        <source>Keep Quorvel running when its window is closed</source>
        <translation>창을 닫아도 Quorvel 계속 실행</translation>
    </message>
    <message id="Setting_minimizeWhenClose_noTray">
        <source>This desktop has no system tray, so closing the window quits Quorvel.</source>
        <translation>이 데스크톱에는 시스템 트레이가 없어서 창을 닫으면 Quorvel이 종료됩니다.</translation>
    </message>
    <message id="Setting_goToTavoInfo">
        <source>Show the Tavo panel when the device is connected</source>
        <translation>Tavo를 연결하면 Tavo 화면 보기</translation>
    </message>
    <message id="Setting_language">
        <source>Language</source>
        <translation>언어</translation>
    </message>
    <message id="Setting_section_notification">
        <source>Notifications</source>
        <translation>알림</translation>
    </message>
    <message id="Setting_noticeDeviceConnection">
        <source>Notify me when a pen connects or disconnects</source>
        <translation>펜 연결 및 연결 해제 알림</translation>
    </message>
    <message id="Setting_noticeBatteryLevel">
        <source>Warn me when a pen's battery is low</source>
        <translation>펜 배터리 부족 알림</translation>
    </message>
    <message id="Setting_noticeBGM">
        <source>Play sounds</source>
        <translation>효과음 재생</translation>
    </message>
    <message id="Setting_section_saveLocation">
        <source>Recordings</source>
        <translation>녹음 파일</translation>
    </message>
    <message id="Setting_saveLocation">
        <source>Save location</source>
        <translation>저장 위치</translation>
    </message>
    <message id="Setting_section_dataSync">
        <source>Synchronisation</source>
        <translation>동기화</translation>
    </message>
    <message id="Setting_autoSynchronize">
        <source>Synchronise automatically</source>
        <translation>자동 동기화</translation>
    </message>
    <message id="Setting_synchronizeNow">
        <source>Sync Now</source>
        <translation>지금 동기화</translation>
    </message>
    <message id="Sync_signInAgain">
        <source>Sign in again</source>
        <translation>다시 로그인</translation>
    </message>
    <message id="Setting_lastSync_Running">
        <source>Synchronising…</source>
        <translation>동기화 중…</translation>
    </message>
    <message id="Setting_lastSync_Success">
        <source>Last synchronised</source>
        <translation>마지막 동기화</translation>
    </message>
    <message id="Setting_lastSync_Fail">
        <source>Last attempt failed</source>
        <translation>마지막 동기화 실패</translation>
    </message>
    <message id="Setting_no_data_sync_history">
        <source>Not synchronised yet</source>
        <translation>아직 동기화한 적이 없습니다</translation>
    </message>
    <message id="Setting_notSupportingToGuest">
        <source>Not available in guest mode</source>
        <translation>게스트 모드에서는 사용할 수 없습니다</translation>
    </message>
    <message id="Setting_dataSync_NotSupportToGuest">
        <source>Sign in to synchronise your notes.</source>
        <translation>노트를 동기화하려면 로그인하세요.</translation>
    </message>
    <message id="Setting_startUpProgram_failed">
        <source>Quorvel could not change whether it starts at login: %@</source>
        <translation>로그인할 때 자동 실행 설정을 바꾸지 못했습니다: %@</translation>
    </message>
    <message id="synchronizeHelpURL">
        <source>https://quorvel.app/en/help/sync</source>
        <translation>https://quorvel.app/ko/help/sync</translation>
    </message>
    <message id="FAQURL">
        <source>https://quorvel.app/en/faq</source>
        <translation>https://quorvel.app/ko/faq</translation>
    </message>
    <message id="ombrithURL">
        <source>https://quorvel.app/en/ombrith</source>
        <translation>https://quorvel.app/ko/ombrith</translation>
    </message>
    <message id="ombrithHelpURL">
        <source>https://quorvel.app/en/help/ombrith</source>
        <translation>https://quorvel.app/ko/help/ombrith</translation>
    </message>
    <message id="Dialog_Tavo_permission">
        <source>Quorvel needs your permission to read and write “%@”. In the next window, choose the device itself and click Allow.</source>
        <translation>Quorvel이 “%@”의 파일을 읽고 쓰려면 권한이 필요합니다. 다음 창에서 기기를 선택하고 허용을 누르세요.</translation>
    </message>
    <message id="Dialog_Tavo_WrongPermission">
        <source>That folder is not “%@” itself. Click Tavo again and choose the device.</source>
        <translation>선택한 폴더는 “%@” 기기가 아닙니다. Tavo를 다시 누르고 기기를 선택하세요.</translation>
    </message>
    <message id="allowPermission">
        <source>Allow</source>
        <translation>허용</translation>
    </message>
    <message id="Dialog_Tavo_permission_request_panel_message">
        <source>Choose the Tavo device so that Quorvel can import its notes and recordings.</source>
        <translation>Quorvel이 노트와 녹음 파일을 가져올 수 있도록 Tavo 기기를 선택하세요.</translation>
    </message>
    <message id="UserAgreement_windowTitle">
        <source>Terms of Use</source>
        <translation>이용약관</translation>
    </message>
    <message id="UserAgreement_EULA_rtf">
        <source>UserAgreement_EULA_en</source>
        <translation>UserAgreement_EULA_ko</translation>
    </message>
    <message id="UserAgreement_Terms_rtf">
        <source>UserAgreement_Terms_en</source>
        <translation>UserAgreement_Terms_ko</translation>
    </message>
    <message id="UserAgreement_Privacy_rtf">
        <source>UserAgreement_Privacy_en</source>
        <translation>UserAgreement_Privacy_ko</translation>
    </message>
    <message id="UserAgreement_agree">
        <source>Agree</source>
        <translation>동의</translation>
    </message>
    <message id="UserAgreement_disagree">
        <source>Disagree</source>
        <translation>동의 안 함</translation>
    </message>
    <message id="Dialog_NetworkError">
        <source>Quorvel cannot reach its service. Please check your network connection and start Quorvel again.</source>
        <translation>서비스에 연결할 수 없습니다. 네트워크 연결을 확인한 후 Quorvel을 다시 시작해 주세요.</translation>
    </message>
    <message id="Dialog_NewVersionExist">
        <source>A new version of Quorvel is available. Download it now?</source>
        <translation>Quorvel의 새 버전이 있습니다. 지금 다운로드할까요?</translation>
    </message>
    <message id="Dialog_DownloadingNewVersion">
        <source>Downloading the new version…</source>
        <translation>새 버전을 다운로드하는 중…</translation>
    </message>
    <message id="Dialog_UpdateError">
        <source>The new version could not be downloaded. Please try again later.</source>
        <translation>새 버전을 다운로드하지 못했습니다. 나중에 다시 시도해 주세요.</translation>
    </message>
    <message id="Dialog_UpdateFinished">
        <source>The new version is in your Downloads folder. Quorvel will now close so you can install it.</source>
        <translation>새 버전이 다운로드 폴더에 저장되었습니다. 설치할 수 있도록 Quorvel을 종료합니다.</translation>
    </message>
    <message id="Quorvel_Not_Support">
        <source>This version of Quorvel is no longer supported. Please get the current program from its download page.</source>
        <translation>이 버전의 Quorvel은 더 이상 지원되지 않습니다. 다운로드 페이지에서 최신 프로그램을 받아 주세요.</translation>
    </message>
    <message id="Dialog_Direct_Link">
        <source>Open Download Page</source>
        <translation>다운로드 페이지 열기</translation>
    </message>
    <message id="LoginWeb_close">
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message id="TavoInfo_title">
        <source>Tavo recorder</source>
        <translation>Tavo 녹음기</translation>
    </message>
    <message id="TavoInfo_noDevice">
        <source>No Tavo recorder is connected</source>
        <translation>연결된 Tavo 녹음기가 없습니다</translation>
    </message>
    <message id="TavoInfo_noDevice_message">
        <source>Connect the recorder to this computer with its USB cable. Its notes and recordings can then be imported here.</source>
        <translation>USB 케이블로 녹음기를 이 컴퓨터에 연결하세요. 연결하면 여기에서 노트와 녹음 파일을 가져올 수 있습니다.</translation>
    </message>
    <message id="TavoInfo_storage">
        <source>Storage</source>
        <translation>저장 공간</translation>
    </message>
    <message id="TavoInfo_firmwareVersion">
        <source>Firmware version</source>
        <translation>펌웨어 버전</translation>
    </message>
    <message id="TavoInfo_firmwareUpdate">
        <source>Put the offered firmware on the recorder</source>
        <translation>제공되는 펌웨어를 녹음기에 저장</translation>
    </message>
    <message id="TavoInfo_firmwareOffered">
        <source>Another firmware is offered for the recorder</source>
        <translation>녹음기용 다른 펌웨어가 있습니다</translation>
    </message>
    <message id="TavoInfo_import">
        <source>Import data</source>
        <translation>데이터 가져오기</translation>
    </message>
    <message id="TavoInfo_removeAllData">
        <source>Delete recorder data</source>
        <translation>녹음기 데이터 삭제</translation>
    </message>
    <message id="TavoInfo_eject">
        <source>Eject</source>
        <translation>꺼내기</translation>
    </message>
    <message id="TavoInfo_conversionUnavailable">
        <source>Recordings cannot be converted: the media plugin is missing.</source>
        <translation>녹음을 변환할 수 없습니다: 미디어 플러그인이 없습니다.</translation>
    </message>
    <message id="Dialog_Tavo_checkTransfer">
        <source>Import the notes and recordings from the recorder? Once they are saved, they are deleted from the recorder.</source>
        <translation>녹음기의 노트와 녹음 파일을 가져올까요? 저장이 끝나면 녹음기에서는 삭제됩니다.</translation>
    </message>
    <message id="Dialog_Tavo_removeAllData">
        <source>Delete all notes and recordings on the recorder? Anything not imported yet is lost.</source>
        <translation>녹음기의 노트와 녹음 파일을 모두 삭제할까요? 아직 가져오지 않은 데이터는 사라집니다.</translation>
    </message>
    <message id="Dialog_Tavo_removeAllData_failed">
        <source>The recorder's data could not all be deleted. Check that the recorder is still connected and try again.</source>
        <translation>녹음기의 데이터를 모두 삭제하지 못했습니다. 녹음기가 연결되어 있는지 확인한 뒤 다시 시도하세요.</translation>
    </message>
    <message id="Dialog_Tavo_confirmFWUpdate">
        <source>Copy the offered firmware onto the recorder?</source>
        <translation>제공되는 펌웨어를 녹음기에 복사할까요?</translation>
    </message>
    <message id="Dialog_Taveo_FWUpdate_Success">
        <source>The firmware has been copied onto the recorder.</source>
        <translation>펌웨어를 녹음기에 복사했습니다.</translation>
    </message>
    <message id="Dialog_Taveo_FWUpdate_Failed">
        <source>The firmware could not be copied onto the recorder. Please try again.</source>
        <translation>펌웨어를 녹음기에 복사하지 못했습니다. 다시 시도하세요.</translation>
    </message>
    <message id="StatusBar_NotebookPages">
        <source>Notebook pages</source>
        <translation>노트북 페이지</translation>
    </message>
    <message id="NotebookPages_title">
        <source>Notebook pages</source>
        <translation>노트북 페이지</translation>
    </message>
    <message id="NotebookPages_pdfUnavailable">
        <source>Notebook pages cannot be shown: the PDF plugin (quorvel-pdf.so) beside Quorvel is missing or cannot be opened. Reinstall Quorvel to show them.</source>
        <translation>노트북 페이지를 표시할 수 없습니다. Quorvel과 함께 있어야 하는 PDF 플러그인(quorvel-pdf.so)이 없거나 열 수 없습니다. 페이지를 보려면 Quorvel을 다시 설치하세요.</translation>
    </message>
    <message id="LoginWeb_runsAsRoot">
        <source>No web browser could be opened, and sign-in inside Quorvel cannot run while Quorvel runs as the root user: its web view does not start as root. Quit Quorvel and start it again as your own user, not as root or with sudo, then try again.</source>
        <translation>웹 브라우저를 열 수 없고, Quorvel이 root 사용자로 실행 중이어서 Quorvel 안에서 로그인할 수도 없습니다. 웹 보기는 root로 시작되지 않습니다. Quorvel을 종료하고 root나 sudo가 아닌 본인 사용자 계정으로 다시 실행한 뒤 다시 시도하세요.</translation>
    </message>
    <message id="LoginWeb_unavailable">
        <source>No web browser could be opened, and sign-in inside Quorvel is not available: its web view plugin (quorvel-webview.so) is missing or cannot be opened. Install a web browser or reinstall Quorvel, then try again.</source>
        <translation>웹 브라우저를 열 수 없고, Quorvel 안에서 로그인할 수도 없습니다. 웹 보기 플러그인(quorvel-webview.so)이 없거나 열 수 없습니다. 웹 브라우저를 설치하거나 Quorvel을 다시 설치한 뒤 다시 시도하세요.</translation>
    </message>
</context>
</TS>
