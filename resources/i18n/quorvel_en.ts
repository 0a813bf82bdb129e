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
</context>
</TS>
