#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace quorvel::app {

// What a later start asks of the running instance: one line over the instance socket.
struct InstanceRequest {
    enum class Kind { activate, open };
    Kind kind = Kind::activate;
    QString url;  // for open: the link, percent-encoded

    friend bool operator==(const InstanceRequest&, const InstanceRequest&) = default;
};

// Lines longer than this (newline included) are not read.
inline constexpr qsizetype kMaxInstanceLineBytes = 8 * 1024;

// "activate\n" or "open <url>\n"; a link that would not fit in a line is dropped for activate.
QByteArray instanceRequestLine(const InstanceRequest& request);
// One received line without its newline; nothing for anything but the two forms.
std::optional<InstanceRequest> parseInstanceRequest(QByteArrayView line);

// The request of a start with these arguments: the first link of the program's scheme opens it,
// anything else only activates.
InstanceRequest requestFromArguments(const QStringList& arguments);

} // namespace quorvel::app
