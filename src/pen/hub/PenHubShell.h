#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::pen {

enum class SoundEffect : std::uint8_t { connected, disconnected, lowBattery };

// The application shell's services that the pen hub calls, on the main thread. The shell
// implements them with its alert, its sound helper and its translations; tests use a fake.
class PenHubShell {
public:
    virtual ~PenHubShell() = default;

    // The localised text of a key of the "Localizable" table.
    virtual std::string localizedString(std::string_view key) = 0;
    // The modal, product-titled alert; returns when the user has closed it.
    virtual void showAlert(const std::string& message) = 0;
    virtual void playSound(SoundEffect effect) = 0;
};

} // namespace quorvel::pen
