/*
 * Turns the maker's firmware list into an update offer for one pen. lookUp fetches the list
 * through the firmware client and hands a decoded answer to penFirmwareOffer, which picks that
 * model's entry. port wraps lookUp as the callable the information panels take.
 */
#include "app/PenFirmwareCatalog.h"

#include "platform/Trace.h"

namespace quorvel::app {

std::optional<views::PenFirmwareOffer> penFirmwareOffer(const recorder::FirmwareInfoData& list,
                                                        const std::string& model, const std::string& penVersion)
{
    const auto entry = list.find(model);
    // Versions are compared as plain strings, so any difference, an older listed version included,
    // yields an offer. A model missing from the list yields none.
    if (entry == list.end() || entry->second.common.version == penVersion)
        return std::nullopt;
    const recorder::Common& common = entry->second.common;
    return views::PenFirmwareOffer{model, common.version, common.location, common.size};
}

PenFirmwareCatalog::PenFirmwareCatalog(QNetworkAccessManager& network, QUrl listUrl)
    : client_(network, std::move(listUrl))
{
}

void PenFirmwareCatalog::lookUp(const std::string& model, const std::string& penVersion,
                                std::function<void(std::optional<views::PenFirmwareOffer>)> done)
{
    client_.requestFirmwareList([model, penVersion, done = std::move(done)](recorder::FirmwareListAnswer answer) {
        // Any answer that was not decoded ends as nullopt, which the caller cannot tell apart from
        // "no update".
        if (answer.kind != recorder::FirmwareListAnswer::Kind::decoded) {
            platform::trace("Pen firmware list not had:", static_cast<int>(answer.kind));
            done(std::nullopt);
            return;
        }
        done(penFirmwareOffer(answer.list, model, penVersion));
    });
}

views::PenFirmwareLookUp PenFirmwareCatalog::port()
{
    // Captures this, so the catalog must outlive every panel that holds the callable.
    return [this](const std::string& model, const std::string& penVersion,
                  std::function<void(std::optional<views::PenFirmwareOffer>)> done) {
        lookUp(model, penVersion, std::move(done));
    };
}

} // namespace quorvel::app
