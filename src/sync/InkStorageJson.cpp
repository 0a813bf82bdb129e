/*
 * Converts the file-storage records between JSON and their structs. Each readJson chains the
 * record's members through one JsonObjectReader, marking each as required or optional, and returns
 * ok() as its result. Each to_json builds the object from the members and adds the optional ones
 * only when they hold a value, so a written record reads back with the same keys.
 */
#include "sync/InkStorageRecords.h"

namespace quorvel::sync::InkStorageData {

bool readJson(const json& value, ResultElements& into, std::string& error)
{
    return JsonObjectReader(value, error).required("fileName", into.fileName).required("fileSize", into.fileSize).ok();
}

bool readJson(const json& value, InkStorageFileListData& into, std::string& error)
{
    // Only nextPageToken may be absent; kind, totalElements and the resultElements list must all
    // be there.
    return JsonObjectReader(value, error)
        .required("kind", into.kind)
        .optional("nextPageToken", into.nextPageToken)
        .required("totalElements", into.totalElements)
        .required("resultElements", into.resultElements)
        .ok();
}

bool readJson(const json& value, RequestHeaders& into, std::string& error)
{
    return JsonObjectReader(value, error).required("Content-Type", into.contentType).ok();
}

bool readJson(const json& value, InkStorageFileUploadURLData& into, std::string& error)
{
    // The headers are optional, while both timestamps and the request URI are required.
    return JsonObjectReader(value, error)
        .required("createdAt", into.createdAt)
        .required("expiredAt", into.expiredAt)
        .optional("requestHeaders", into.requestHeaders)
        .required("requestUri", into.requestUri)
        .ok();
}

bool readJson(const json& value, AudioFileMIMETypeData& into, std::string& error)
{
    // All three members are required, including the page list.
    return JsonObjectReader(value, error)
        .required("fileName", into.fileName)
        .required("endTime", into.endTime)
        .required("pages", into.pages)
        .ok();
}

void to_json(json& out, const ResultElements& element)
{
    out = json{{"fileName", element.fileName}, {"fileSize", element.fileSize}};
}

void to_json(json& out, const InkStorageFileListData& list)
{
    out = json{{"kind", list.kind}, {"totalElements", list.totalElements}, {"resultElements", list.resultElements}};
    // An absent token leaves the key out instead of writing null, which marks the last page of the
    // list.
    if (list.nextPageToken)
        out["nextPageToken"] = *list.nextPageToken;
}

void to_json(json& out, const RequestHeaders& headers)
{
    out = json{{"Content-Type", headers.contentType}};
}

void to_json(json& out, const InkStorageFileUploadURLData& location)
{
    out = json{{"createdAt", location.createdAt}, {"expiredAt", location.expiredAt}, {"requestUri", location.requestUri}};
    // Left out when absent, matching the optional read of "requestHeaders" above.
    if (location.requestHeaders)
        out["requestHeaders"] = *location.requestHeaders;
}

void to_json(json& out, const AudioFileMIMETypeData& metadata)
{
    out = json{{"fileName", metadata.fileName}, {"endTime", metadata.endTime}, {"pages", metadata.pages}};
}

} // namespace quorvel::sync::InkStorageData
