#pragma once

#include "pen/dongle/USBDevice.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

// The program's fixed service values. Each enum converts both ways by its exact raw value:
// rawValue(case), and fromRawValue<Enum>(raw) giving none for any raw value not in its table.
// The service addresses, the application key and the client values are not here: they are
// configuration (platform::ServiceConfiguration).
namespace quorvel::shell {

// The platform's modal-response codes that end a sheet or an alert.
enum class SheetResponse { Cancel, OK, AlertFirstButtonReturn, AlertSecondButtonReturn, AlertThirdButtonReturn, Stop, Abort, Continue };
enum class TessamLoginType { Google, Apple };
enum class MimeTypeEnum { m4a };
enum class MetaDataContentTypeEnum { strokeExist, strokeNotExist };
enum class TessamHIDDongleIdentifier { vendorID, productID };
// Names of the ink-store and file-storage requests; they hold no URL.
enum class InkServerURL {
    getDataPointerUsingUserHnadleURLString,
    updateUserDataReadPointUsingHandleAndDataPointerURLString,
    sendUserStrokeDataToInkServerURLString,
    getUserStrokeDataFromInkServerToLocalDBURLString,
    baseURLString,
    createUserDataHandleURLString,
    reissueAccessTokenUsingRefreshTokenURLString,
};
enum class InkStorageURL {
    getFileDownloadURLFromInkStorageURLString,
    updateMetaDataFromInkStorageURLString,
    getFileInformationListFromInkStorageURLString,
    createInkStorageUploadURLString,
};

template <typename Enum>
struct RawValues;

template <>
struct RawValues<SheetResponse> {
    using Raw = int;
    static constexpr std::array<std::pair<SheetResponse, int>, 8> table{{
        {SheetResponse::Cancel, 0},
        {SheetResponse::OK, 1},
        {SheetResponse::AlertFirstButtonReturn, 1000},
        {SheetResponse::AlertSecondButtonReturn, 1001},
        {SheetResponse::AlertThirdButtonReturn, 1002},
        {SheetResponse::Stop, -1000},
        {SheetResponse::Abort, -1001},
        {SheetResponse::Continue, -1002},
    }};
};

template <>
struct RawValues<MimeTypeEnum> {
    using Raw = std::string_view;
    static constexpr std::array<std::pair<MimeTypeEnum, std::string_view>, 1> table{{{MimeTypeEnum::m4a, "audio/m4a"}}};
};

template <>
struct RawValues<MetaDataContentTypeEnum> {
    using Raw = std::string_view;
    static constexpr std::array<std::pair<MetaDataContentTypeEnum, std::string_view>, 2> table{{
        {MetaDataContentTypeEnum::strokeExist, "audio/vnd.tessam.voice+m4a; related=stroke"},
        {MetaDataContentTypeEnum::strokeNotExist, "audio/vnd.tessam.voice+m4a"},
    }};
};

template <>
struct RawValues<TessamHIDDongleIdentifier> {
    using Raw = std::uint16_t;
    static constexpr std::array<std::pair<TessamHIDDongleIdentifier, std::uint16_t>, 2> table{{
        {TessamHIDDongleIdentifier::vendorID, pen::dongle::TessamHIDDongleIdentifier::vendorID},
        {TessamHIDDongleIdentifier::productID, pen::dongle::TessamHIDDongleIdentifier::productID},
    }};
};

template <typename Enum>
constexpr typename RawValues<Enum>::Raw rawValue(Enum value)
{
    for (const auto& [known, raw] : RawValues<Enum>::table) {
        if (known == value)
            return raw;
    }
    return {};  // unreachable: every case has a row
}

template <typename Enum>
constexpr std::optional<Enum> fromRawValue(typename RawValues<Enum>::Raw raw)
{
    for (const auto& [known, value] : RawValues<Enum>::table) {
        if (value == raw)
            return known;
    }
    return std::nullopt;
}

} // namespace quorvel::shell
