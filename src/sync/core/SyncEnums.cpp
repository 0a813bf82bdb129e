/*
 * Maps each synchronisation enum to its fixed text and back. Each enum has one constant table of
 * value and text pairs. Two generic linear searches serve every lookup, and each public function
 * picks its table.
 */
#include "sync/core/SyncEnums.h"

#include <array>
#include <utility>

namespace quorvel::sync {
namespace {

// N is the exact count of entries, so a table with a missing or extra pair does not compile
// against its declared size.
template <typename Enum, std::size_t N>
using Texts = std::array<std::pair<Enum, std::string_view>, N>;

// Six failure kinds, each under its own name.
constexpr Texts<SyncError, 6> kSyncErrors{{
    {SyncError::googleLoginInfoNotFoundError, "googleLoginInfoNotFoundError"},
    {SyncError::decodingError, "decodingError"},
    {SyncError::refreshTokenExpiredError, "refreshTokenExpiredError"},
    {SyncError::nsError, "nsError"},
    {SyncError::httpResponseError, "httpResponseError"},
    {SyncError::dataError, "dataError"},
}};

// The stored and looked-up texts of the seven request kinds. These texts also serve as text keys
// when a dataError reason is shown.
constexpr Texts<SyncFailDataEnum, 7> kFailReasons{{
    {SyncFailDataEnum::handleDataFail, "Fail_Handle_Create"},
    {SyncFailDataEnum::strokeDownloadFail, "Fail_Stroke_Download"},
    {SyncFailDataEnum::strokeUploadFail, "Fail_Stroke_Upload"},
    {SyncFailDataEnum::dataPointerUpdateFail, "Fail_DataPointer_Update"},
    {SyncFailDataEnum::audioFileDownloadFail, "Fail_AudioFile_Download"},
    {SyncFailDataEnum::audioFileUploadFail, "Fail_AudioFile_Upload"},
    {SyncFailDataEnum::metadataUpdateFail, "Fail_Metadata_Update"},
}};

// The four states as they are stored and posted.
constexpr Texts<InkServerSynchronizeState, 4> kStates{{
    {InkServerSynchronizeState::none, "none"},
    {InkServerSynchronizeState::running, "running"},
    {InkServerSynchronizeState::finished, "finished"},
    {InkServerSynchronizeState::error, "error"},
}};

// The two content types as they are written into recording metadata.
constexpr Texts<MetaDataContentTypeEnum, 2> kContentTypes{{
    {MetaDataContentTypeEnum::strokeExist, "audio/vnd.tessam.voice+m4a; related=stroke"},
    {MetaDataContentTypeEnum::strokeNotExist, "audio/vnd.tessam.voice+m4a"},
}};

// A first-match scan. A value with no entry yields an empty view, not an error.
template <typename Enum, std::size_t N>
std::string_view textOf(const Texts<Enum, N>& texts, Enum value)
{
    for (const auto& [candidate, name] : texts)
        if (candidate == value)
            return name;
    return {};
}

// An exact, case-sensitive match. For example "running" gives running, while "Running" or an empty
// text gives nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> valueOf(const Texts<Enum, N>& texts, std::string_view text)
{
    for (const auto& [value, name] : texts)
        if (name == text)
            return value;
    return std::nullopt;
}

} // namespace

// syncErrorFromText("nsError") returns SyncError::nsError; an unknown text returns nullopt, which
// the failure reader treats as a bad record.
std::string_view text(SyncError error) { return textOf(kSyncErrors, error); }
std::optional<SyncError> syncErrorFromText(std::string_view text) { return valueOf(kSyncErrors, text); }

// For example strokeUploadFail gives "Fail_Stroke_Upload", and that text gives strokeUploadFail
// back.
std::string_view text(SyncFailDataEnum reason) { return textOf(kFailReasons, reason); }
std::optional<SyncFailDataEnum> syncFailDataFromText(std::string_view text) { return valueOf(kFailReasons, text); }

std::string_view text(InkServerSynchronizeState state) { return textOf(kStates, state); }
std::optional<InkServerSynchronizeState> synchronizeStateFromText(std::string_view text)
{
    return valueOf(kStates, text);
}

std::string_view text(MetaDataContentTypeEnum type) { return textOf(kContentTypes, type); }
std::optional<MetaDataContentTypeEnum> metaDataContentTypeFromText(std::string_view text)
{
    return valueOf(kContentTypes, text);
}

} // namespace quorvel::sync
