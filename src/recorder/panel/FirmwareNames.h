#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>
#include <string>
#include <string_view>

// Where a firmware file is fetched from and the name it takes on the device: both come from the
// maker's servers, so neither may reach beyond its folder.
namespace quorvel::recorder {

// `location`'s '/'-separated segments, each percent-encoded, below `base`. None when a segment is
// empty, "." or "..", or holds '\', NUL or another control character.
std::optional<QUrl> firmwareFileUrl(std::string_view base, std::string_view location);

// The answer's file name: Content-Disposition's filename ("filename*" in UTF-8 first), else the
// address's last segment; then its last '/'-separated component. None unless that is a safe leaf name.
std::optional<std::string> firmwareFileName(const QByteArray& contentDisposition, const QUrl& url);

} // namespace quorvel::recorder
