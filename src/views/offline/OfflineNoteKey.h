#pragma once

#include <cstdint>
#include <string>
#include <tuple>

namespace quorvel::views {

// One note stored in a pen: the pen's plain MAC address and the note's section, owner and number,
// as the pen's note list gives them.
struct OfflineNoteKey {
    std::string mac;
    std::uint8_t section = 0;
    std::uint32_t owner = 0;
    std::uint32_t note = 0;

    friend bool operator==(const OfflineNoteKey&, const OfflineNoteKey&) = default;
    // An order for sets and maps (no <compare> here: the Qt headers that include this one go through moc).
    friend bool operator<(const OfflineNoteKey& a, const OfflineNoteKey& b)
    {
        return std::tie(a.mac, a.section, a.owner, a.note) < std::tie(b.mac, b.section, b.owner, b.note);
    }
};

} // namespace quorvel::views
