#pragma once

#include "recorder/panel/FirmwareList.h"
#include "recorder/panel/TavoFirmwareClient.h"
#include "views/peninfo/PenFirmwareOffer.h"

#include <QUrl>

#include <optional>
#include <string>

class QNetworkAccessManager;

namespace quorvel::app {

// The maker's offer for a pen model in its firmware list: the entry of that model when its version
// is not the one the pen runs (versions are compared as texts, as for the recording device).
std::optional<views::PenFirmwareOffer> penFirmwareOffer(const recorder::FirmwareInfoData& list,
                                                        const std::string& model, const std::string& penVersion);

// The pens' look-ups in the firmware list "firmware_all_3.json" that the recording device's panel
// reads, through the same reader. One request at a time: a newer look-up drops the one under way.
// Main thread; lives as long as the panels it serves.
class PenFirmwareCatalog {
public:
    PenFirmwareCatalog(QNetworkAccessManager& network, QUrl listUrl);

    void lookUp(const std::string& model, const std::string& penVersion,
                std::function<void(std::optional<views::PenFirmwareOffer>)> done);
    // lookUp() as the information panels take it.
    views::PenFirmwareLookUp port();

private:
    recorder::TavoFirmwareClient client_;
};

} // namespace quorvel::app
