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
</context>
</TS>
