/*
 * Decodes an extension command into WebSocketCMDModel with StrictJsonReader. It descends into
 * ksfPageData and then into each of its strokes, using readers that share one failure string and
 * carry paths such as ksfPageData.strokes[2]. A failure at any depth leaves the model empty and
 * returns only the message. Replies go the other way and are written with their keys in a fixed
 * order.
 */
#include "bridge/WebSocketCommandRecords.h"

#include "bridge/StrictJsonReader.h"

namespace quorvel::bridge {
namespace {

void decodeStroke(nlohmann::json& object, std::string path, std::string& failure, KSFStrkeDataModel& stroke)
{
    // A stroke comes from an array and can be any JSON value, so its type is checked here. The
    // page was already checked by requiredObject.
    if (!object.is_object())
        return StrictJsonReader::fail(failure, path, "is not an object");
    StrictJsonReader read(object, std::move(path), failure);
    read.required("version", stroke.version);
    read.required("strokeUUID", stroke.strokeUUID);
    read.optional("deleteFlag", stroke.deleteFlag);
    read.optional("writeId", stroke.writeId);
    read.required("color", stroke.color);
    read.required("thickness", stroke.thickness);
    read.required("penTipType", stroke.penTipType);
    read.required("strokeType", stroke.strokeType);
    read.required("mac", stroke.mac);
    read.required("startTime", stroke.startTime);
    read.required("updated", stroke.updated);
    read.required("dotCount", stroke.dotCount);
    read.required("dots", stroke.dots);
}

void decodePage(nlohmann::json& object, std::string path, std::string& failure, KSFPageDataModel& page)
{
    StrictJsonReader read(object, std::move(path), failure);
    read.required("section", page.section);
    read.required("owner", page.owner);
    read.required("bookCode", page.bookCode);
    read.required("pageNumber", page.pageNumber);
    read.required("noteUUID", page.noteUUID);
    nlohmann::json* strokes = read.optionalArray("strokes");
    if (!strokes)
        return;
    const std::string strokesPath = read.pathOf("strokes");
    // A strokes array that is present, even an empty one, gives an engaged list; an absent or null
    // one leaves page.strokes empty.
    auto& list = page.strokes.emplace();
    list.reserve(strokes->size());
    for (nlohmann::json& element : *strokes) {
        // The index is taken before emplace_back, so it is this element's position.
        const std::string elementPath = strokesPath + '[' + std::to_string(list.size()) + ']';
        decodeStroke(element, elementPath, failure, list.emplace_back());
        // The first bad stroke stops the loop; the command that holds it is then discarded by the
        // caller.
        if (!failure.empty())
            return;
    }
}

} // namespace

WebSocketCMDDecoding decodeWebSocketCMDModel(nlohmann::json& message)
{
    WebSocketCMDDecoding decoding;
    if (!message.is_object()) {
        decoding.failure = "The command is not a JSON object.";
        return decoding;
    }
    WebSocketCMDModel command;
    StrictJsonReader read(message, "", decoding.failure);
    read.required("cmd", command.cmd);
    read.required("transcribedText", command.transcribedText);
    read.required("backgroundImage", command.backgroundImage);
    read.required("backgroundRect", command.backgroundRect);
    read.required("backgroundImageWithStrokes", command.backgroundImageWithStrokes);
    read.required("transparentBgWithStrokes", command.transparentBgWithStrokes);
    // requiredObject returns null after any earlier failure, so the page is then skipped.
    if (nlohmann::json* page = read.requiredObject("ksfPageData"))
        decodePage(*page, "ksfPageData", decoding.failure, command.ksfPageData);
    // The model is filled only when every member at every depth decoded.
    if (decoding.failure.empty())
        decoding.model = std::move(command);
    return decoding;
}

std::string jsonString(const WebSocketResponseCMDModel& reply)
{
    // Ordered, so the reply reads as the extension's documentation shows it.
    nlohmann::ordered_json object;
    object["cmd"] = reply.cmd;
    object["result"] = reply.result;
    object["message"] = reply.message;
    // Invalid UTF-8 in the strings is replaced instead of making dump throw.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace quorvel::bridge
