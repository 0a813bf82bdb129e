#pragma once

#include "pen/wire/AnswerRecords.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>

namespace quorvel::pen {

// How a pen is reached; travels with every dot and message a pen delegate receives.
enum class PenConnectingType : std::uint8_t { BT = 0, HID = 1 };

constexpr std::optional<PenConnectingType> penConnectingTypeFromRaw(std::uint8_t raw)
{
    if (raw > 1)
        return std::nullopt;
    return static_cast<PenConnectingType>(raw);
}

// The link to one pen, as its protocol parser sees it: the Bluetooth transport and the USB dongle
// controller both implement it, and tests use a fake.
class PenTransport {
public:
    virtual ~PenTransport() = default;

    virtual PenConnectingType connectingType() const = 0;
    // The pen's MAC address as lowercase hex text without separators ("" while unknown).
    virtual std::string macAddress() const = 0;
    // Sends one unframed packet; the transport frames it (and wraps it, for the dongle). Never blocks.
    virtual void sendPenPacket(std::span<const std::uint8_t> packet) = 0;
    virtual void disconnect() = 0;

    // The pen's last settings answer: stored by its parser on the parsing queue, read from any thread.
    void keepPenSetting(const PenSettingStruct& setting)
    {
        std::lock_guard lock(penSettingMutex_);
        penSetting_ = setting;
    }
    std::optional<PenSettingStruct> penSetting() const
    {
        std::lock_guard lock(penSettingMutex_);
        return penSetting_;
    }
    // A link that goes down forgets the settings of the pen it carried.
    void forgetPenSetting()
    {
        std::lock_guard lock(penSettingMutex_);
        penSetting_.reset();
    }

private:
    mutable std::mutex penSettingMutex_;
    std::optional<PenSettingStruct> penSetting_;
};

} // namespace quorvel::pen
