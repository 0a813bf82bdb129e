#pragma once

#include "sync/core/StrictJson.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The records of the audio exchange with the file storage.
namespace quorvel::sync::InkStorageData {

// One stored file of the list: the recording's local file name and its size.
struct ResultElements {
    std::string fileName;
    std::int64_t fileSize = 0;

    bool operator==(const ResultElements&) const = default;
};

// One page of the file list; a token means the list goes on.
struct InkStorageFileListData {
    std::string kind;
    std::optional<std::string> nextPageToken;
    std::int32_t totalElements = 0;
    std::vector<ResultElements> resultElements;

    bool operator==(const InkStorageFileListData&) const = default;
};

// The headers the storage suggests for a transfer; the key is "Content-Type".
struct RequestHeaders {
    std::string contentType;

    bool operator==(const RequestHeaders&) const = default;
};

// A download or upload location for one file.
struct InkStorageFileUploadURLData {
    std::string createdAt;
    std::string expiredAt;
    std::optional<RequestHeaders> requestHeaders;
    std::string requestUri;

    bool operator==(const InkStorageFileUploadURLData&) const = default;
};

// One uploaded recording's metadata: its end in milliseconds since 1970 and the pages linked to it.
struct AudioFileMIMETypeData {
    std::string fileName;
    std::int64_t endTime = 0;
    std::vector<std::string> pages;

    bool operator==(const AudioFileMIMETypeData&) const = default;
};

bool readJson(const json& value, ResultElements& into, std::string& error);
bool readJson(const json& value, InkStorageFileListData& into, std::string& error);
bool readJson(const json& value, RequestHeaders& into, std::string& error);
bool readJson(const json& value, InkStorageFileUploadURLData& into, std::string& error);
bool readJson(const json& value, AudioFileMIMETypeData& into, std::string& error);

void to_json(json& out, const ResultElements& element);
void to_json(json& out, const InkStorageFileListData& list);
void to_json(json& out, const RequestHeaders& headers);
void to_json(json& out, const InkStorageFileUploadURLData& location);
void to_json(json& out, const AudioFileMIMETypeData& metadata);

} // namespace quorvel::sync::InkStorageData
