#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::bridge {

// One stroke of the page the extension sends; only its presence and shape matter to the bridge.
struct KSFStrkeDataModel {
    std::int64_t version = 0;
    std::string strokeUUID;
    std::optional<std::int64_t> deleteFlag;
    std::optional<std::string> writeId;
    std::int64_t color = 0;
    float thickness = 0;
    std::int64_t penTipType = 0;
    std::int64_t strokeType = 0;
    std::string mac;
    std::int64_t startTime = 0;
    std::int64_t updated = 0;
    std::int64_t dotCount = 0;
    std::string dots;
};

// The page of a command.
struct KSFPageDataModel {
    std::int64_t section = 0;
    std::int64_t owner = 0;
    std::int64_t bookCode = 0;
    std::int64_t pageNumber = 0;
    std::string noteUUID;
    std::optional<std::vector<KSFStrkeDataModel>> strokes;
};

// A command from the extension. Of it only "transparentBgWithStrokes" (a Base64 image) and
// "transcribedText" reach the clipboard; the rest must be there for the command to decode.
struct WebSocketCMDModel {
    std::string cmd;
    std::string transcribedText;
    std::string backgroundImage;
    std::vector<double> backgroundRect;
    std::string backgroundImageWithStrokes;
    std::string transparentBgWithStrokes;
    KSFPageDataModel ksfPageData;
};

// The reply to a command.
struct WebSocketResponseCMDModel {
    std::string cmd;
    bool result = false;
    std::string message;
};

// A decoded command, or the description of the first member that did not decode.
struct WebSocketCMDDecoding {
    std::optional<WebSocketCMDModel> model;
    std::string failure;
};

// Decodes a parsed message strictly; strings are moved out of `message`.
WebSocketCMDDecoding decodeWebSocketCMDModel(nlohmann::json& message);

// The reply as compact JSON: {"cmd":…,"result":…,"message":…}.
std::string jsonString(const WebSocketResponseCMDModel& reply);

} // namespace quorvel::bridge
