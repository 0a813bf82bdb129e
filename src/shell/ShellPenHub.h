#pragma once

#include "pen/hub/PenHubShell.h"

#include <memory>

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::shell {

class Alerts;
class SoundOutput;

// The pen hub's view of the shell: translations, the product alert and the sounds. Calls that
// arrive off the main thread are moved onto it.
class ShellPenHub final : public pen::PenHubShell {
public:
    // The sounds play on `sounds` and follow the "isBGMOn" setting of these defaults; the product alert
    // shows through `alerts`.
    ShellPenHub(std::shared_ptr<const platform::UserDefaults> defaults, Alerts& alerts,
                std::shared_ptr<SoundOutput> sounds);

    std::string localizedString(std::string_view key) override;
    void showAlert(const std::string& message) override;
    void playSound(pen::SoundEffect effect) override;

private:
    const std::shared_ptr<const platform::UserDefaults> defaults_;
    Alerts& alerts_;
    const std::shared_ptr<SoundOutput> sounds_;
};

} // namespace quorvel::shell
