#pragma once

#include "pen/hub/PenHubShell.h"

namespace quorvel::shell {

// The pen hub's view of the shell: translations, the product alert and the sounds. Calls that
// arrive off the main thread are moved onto it.
class ShellPenHub final : public pen::PenHubShell {
public:
    std::string localizedString(std::string_view key) override;
    void showAlert(const std::string& message) override;
    void playSound(pen::SoundEffect effect) override;
};

} // namespace quorvel::shell
