/*
 * Builds the packets a scripted pen sends. event() and answer() frame a payload with its command
 * byte, an error code for answers, and a 16-bit little-endian length. The helpers fill each
 * payload in the layout its command uses and then frame it.
 */
#include "fakes/PenPackets.h"

namespace quorvel::fakes::packets {

using pen::appendLE;
using pen::Bytes;

Bytes event(pen::CMD cmd, const Bytes& payload)
{
    Bytes packet{pen::rawValue(cmd)};
    appendLE(packet, static_cast<std::uint16_t>(payload.size()));
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

Bytes answer(pen::CMD cmd, std::uint8_t errorCode, const Bytes& payload)
{
    Bytes packet{pen::rawValue(cmd), errorCode};
    appendLE(packet, static_cast<std::uint16_t>(payload.size()));
    packet.insert(packet.end(), payload.begin(), payload.end());
    return packet;
}

Bytes penDown(std::int64_t time, std::uint8_t tip, std::uint32_t argb)
{
    // The payload opens with 0x01, then the time, the tip and the colour.
    Bytes payload{0x01};
    appendLE(payload, time);
    payload.push_back(tip);
    appendLE(payload, argb);
    return event(pen::CMD::EVENT_NEW_PEN_DOWN, payload);
}

Bytes penUp(std::int64_t time)
{
    Bytes payload{0x01};
    appendLE(payload, time);
    // Pads the payload with zeros to 19 bytes after the leading 0x01 and the time.
    payload.resize(19, 0);
    return event(pen::CMD::EVENT_NEW_PEN_UP, payload);
}

Bytes pageAddress(std::uint8_t section, std::uint32_t owner, std::uint32_t note, std::uint32_t page)
{
    Bytes payload;
    // The section goes in the top byte and the owner's low 24 bits below it, so section 3 and
    // owner 27 give 0x0300001B.
    appendLE(payload, (static_cast<std::uint32_t>(section) << 24) | (owner & 0xFFFFFF));
    appendLE(payload, note);
    appendLE(payload, page);
    return event(pen::CMD::EVENT_NEW_PEN_NEWID, payload);
}

Bytes dot(std::uint8_t timeDelta, std::uint16_t force, std::uint16_t x, std::uint16_t y)
{
    Bytes payload{timeDelta};
    appendLE(payload, force);
    appendLE(payload, x);
    appendLE(payload, y);
    for (std::uint8_t byte : {0, 0, 90, 90, 0, 0}) // hundredths, tilts, twist
        payload.push_back(byte);
    return event(pen::CMD::EVENT_NEW_PEN_DOT, payload);
}

Bytes settingsAnswer(const Settings& settings)
{
    Bytes payload(64, 0);
    payload[0] = settings.locked ? 1 : 0;
    payload[1] = 10;
    payload[2] = settings.retryCount;
    // maxPressure is split little-endian over bytes 13 and 14, so 1023 gives 0xFF then 0x03; bytes
    // not set stay 0.
    payload[13] = static_cast<std::uint8_t>(settings.maxPressure);
    payload[14] = static_cast<std::uint8_t>(settings.maxPressure >> 8);
    payload[20] = settings.battery;
    return answer(pen::CMD::RES_PEN_STATE, 0, payload);
}

} // namespace quorvel::fakes::packets
