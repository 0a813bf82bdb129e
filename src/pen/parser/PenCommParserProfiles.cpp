// The parser's profile requests. Passwords are never traced.
#include "pen/parser/PenCommParser.h"

#include "platform/Trace.h"

namespace quorvel::pen {

// This is the common path of all six profile requests. It traces a header, the title and the
// profile name, then runs the optional details. The packet is checked only after tracing, so a
// refused request still leaves its trace; the password is never passed to the trace.
void PenCommParser::sendProfileRequest(std::string_view title, std::string_view name, const std::optional<Bytes>& packet,
                                       const std::function<void()>& details)
{
    platform::trace("---------- PenCommParser ----------");
    platform::trace(title);
    platform::trace("• ProFileName: ", name);
    if (details)
        details();
    // A nullopt packet means the request builder refused the input. Nothing is sent and the caller
    // is not told.
    if (!packet) {
        platform::trace("Profile request refused: more entries or bytes than one request holds");
        return;
    }
    // The weak transport is locked only for this call. If the transport is gone, the packet is
    // dropped with just a trace.
    const std::shared_ptr<PenTransport> transport = transport_.lock();
    if (!transport) {
        platform::trace("No pen transport; request dropped");
        return;
    }
    transport->sendPenPacket(*packet);
}

void PenCommParser::createProfile(std::string_view name, const requests::ProfilePassword& password)
{
    // The packet is built before sendProfileRequest runs, and the password goes only to the
    // builder. The same holds for the delete and write requests.
    sendProfileRequest("• CreateProfile [0x41]", name, requests::createProfile(name, password));
}

void PenCommParser::deleteProfile(std::string_view name, const requests::ProfilePassword& password)
{
    sendProfileRequest("• DeleteProfile [0x41]", name, requests::deleteProfile(name, password));
}

void PenCommParser::getProfileInfo(std::string_view name)
{
    sendProfileRequest("• GetProfileInfo [0x41]", name, requests::getProfileInfo(name));
}

void PenCommParser::writeProfileValue(std::string_view name, const requests::ProfilePassword& password,
                                      const requests::ProfileValues& data)
{
    // The lambda captures by reference, which holds because sendProfileRequest calls it before
    // returning. Only each value's size is traced, never its bytes.
    sendProfileRequest("• WriteProfileValue [0x41]", name, requests::writeProfileValue(name, password, data), [&] {
        for (const auto& [key, value] : data)
            platform::trace("• Data: ", key, value.size(), "bytes");
        platform::trace("Profile key write");
    });
}

void PenCommParser::readProfileValue(std::string_view name, const std::vector<std::string>& keys)
{
    // The keys are traced even when the builder refuses the request, because details run before
    // the packet check.
    sendProfileRequest("• ReadProfileValue [0x41]", name, requests::readProfileValue(name, keys), [&] {
        for (const std::string& key : keys)
            platform::trace("• Keys: ", key);
    });
}

void PenCommParser::deleteProfileValue(std::string_view name, const requests::ProfilePassword& password,
                                       const std::vector<std::string>& keys)
{
    sendProfileRequest("• DeleteProfileValue [0x41]", name, requests::deleteProfileValue(name, password, keys), [&] {
        for (const std::string& key : keys)
            platform::trace("• Keys: ", key);
    });
}

} // namespace quorvel::pen
