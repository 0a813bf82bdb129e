/*
 * Carries one parser report as a kind plus a variant payload. Each static factory pairs a kind
 * with the one payload type it carries, and of() builds the kinds without a payload using
 * std::monostate. A receiver switches on kind first and only then reads the payload with
 * payloadIf. The kind has to be checked because int, float and PenPasswordChangeStruct each serve
 * two kinds, so the held type alone does not tell which report arrived.
 */
#pragma once

#include "pen/wire/AnswerRecords.h"
#include "pen/wire/LiveRecords.h"
#include "pen/wire/OffLineData.h"
#include "pen/wire/PenTypes.h"
#include "pen/wire/ProfileStruct.h"

#include <cstdint>
#include <variant>

namespace quorvel::pen {

// What a pen's parser reports to its delegate: a kind, and the payload that kind carries.
struct ZorPenMessage {
    // The comment after each kind names the payload type its factory stores; kinds without such a
    // comment get std::monostate through of().
    enum class Kind : std::uint8_t {
        PEN_PASSWORD_REQUEST,      // PenPasswordStruct
        PEN_SETTING_INFO,          // PenSettingStruct
        PEN_SETUP_SUCCESS,         // PenSetupType
        PEN_SETUP_FAILURE,         // ErrorCode
        PASSWORD_SETUP_SUCCESS,    // PenPasswordChangeStruct
        PASSWORD_SETUP_FAILURE,    // PenPasswordChangeStruct
        EVENT_LOW_BATTERY,         // int (battery level)
        EVENT_POWER_OFF,           // PenPowerOffReason
        PEN_FW_UPGRADE_STATUS,     // float (percent)
        OFFLINE_DATA_NOTE_LIST,    // OfflineNoteList
        OFFLINE_DATA_PAGE_LIST,    // OfflinePageList
        OFFLINE_DATA_SEND_STATUS,  // float (percent)
        OFFLINE_DATA_SEND_SUCCESS, // OffLineData
        PEN_PROFILE,               // ProfileStruct
        EVENT_DOT_ERROR,           // DotError
        PEN_AUTHORIZED,
        PEN_FW_UPGRADE_SUCCESS,
        PEN_FW_UPGRADE_FAILURE,    // int: the error code the pen answered the start with, when it did
        PEN_FW_UPGRADE_SUSPEND,
        OFFLINE_DATA_SEND_START,
        OFFLINE_DATA_SEND_FAILURE,
        PEN_CONNECTION_FAILURE_BTDUPLICATE,
    };
    using Payload = std::variant<std::monostate, PenPasswordStruct, PenSettingStruct, PenSetupType, ErrorCode,
                                 PenPasswordChangeStruct, int, PenPowerOffReason, float, OfflineNoteList,
                                 OfflinePageList, OffLineData, ProfileStruct, DotError>;

    // A default-constructed message therefore reads as PEN_AUTHORIZED with an empty (monostate)
    // payload.
    Kind kind = Kind::PEN_AUTHORIZED;
    Payload payload;

    // The braced return sets kind and builds the variant from the argument; the factory's exact
    // parameter type decides which alternative is stored.
    static ZorPenMessage penPasswordRequest(PenPasswordStruct value) { return {Kind::PEN_PASSWORD_REQUEST, std::move(value)}; }
    static ZorPenMessage penSettingInfo(PenSettingStruct value) { return {Kind::PEN_SETTING_INFO, std::move(value)}; }
    static ZorPenMessage penSetupSuccess(PenSetupType value) { return {Kind::PEN_SETUP_SUCCESS, value}; }
    static ZorPenMessage penSetupFailure(ErrorCode value) { return {Kind::PEN_SETUP_FAILURE, value}; }
    static ZorPenMessage passwordSetupSuccess(PenPasswordChangeStruct value) { return {Kind::PASSWORD_SETUP_SUCCESS, value}; }
    static ZorPenMessage passwordSetupFailure(PenPasswordChangeStruct value) { return {Kind::PASSWORD_SETUP_FAILURE, value}; }
    // Stored as int, the same alternative PEN_FW_UPGRADE_FAILURE uses, so only kind tells a
    // battery level from an error code.
    static ZorPenMessage eventLowBattery(int level) { return {Kind::EVENT_LOW_BATTERY, level}; }
    static ZorPenMessage eventPowerOff(PenPowerOffReason reason) { return {Kind::EVENT_POWER_OFF, reason}; }
    static ZorPenMessage penFwUpgradeStatus(float percent) { return {Kind::PEN_FW_UPGRADE_STATUS, percent}; }
    // A failure built with of(PEN_FW_UPGRADE_FAILURE) carries no code, so payloadIf<int>() returns
    // null for it and a receiver must allow for both forms.
    static ZorPenMessage penFwUpgradeStartError(int errorCode) { return {Kind::PEN_FW_UPGRADE_FAILURE, errorCode}; }
    static ZorPenMessage offlineDataNoteList(OfflineNoteList value) { return {Kind::OFFLINE_DATA_NOTE_LIST, std::move(value)}; }
    static ZorPenMessage offlineDataPageList(OfflinePageList value) { return {Kind::OFFLINE_DATA_PAGE_LIST, std::move(value)}; }
    // The percent shares the float alternative with PEN_FW_UPGRADE_STATUS.
    static ZorPenMessage offlineDataSendStatus(float percent) { return {Kind::OFFLINE_DATA_SEND_STATUS, percent}; }
    static ZorPenMessage offlineDataSendSuccess(OffLineData value) { return {Kind::OFFLINE_DATA_SEND_SUCCESS, std::move(value)}; }
    static ZorPenMessage penProfile(ProfileStruct value) { return {Kind::PEN_PROFILE, std::move(value)}; }
    static ZorPenMessage eventDotError(DotError value) { return {Kind::EVENT_DOT_ERROR, value}; }
    // The kinds without a payload.
    static ZorPenMessage of(Kind kind) { return {kind, std::monostate{}}; }

    // The payload, when it has this type.
    template <typename T>
    const T* payloadIf() const { return std::get_if<T>(&payload); }
};

} // namespace quorvel::pen
