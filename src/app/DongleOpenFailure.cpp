#include "app/DongleOpenFailure.h"

#include "shell/Localization.h"

namespace quorvel::app {
namespace {

DongleOpenFailure::Reason reasonOf(const std::error_code& error)
{
    using Reason = DongleOpenFailure::Reason;
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return Reason::Refused;
    // Busy: another program opened it for itself alone; would block: it holds the line's lock.
    if (error == std::errc::device_or_resource_busy || error == std::errc::operation_would_block
        || error == std::errc::resource_unavailable_try_again)
        return Reason::Busy;
    // No node by that name: it never was there, or went before the open; either way it is not there.
    if (error == std::errc::no_such_file_or_directory)
        return Reason::Missing;
    // The node is there but no device answers behind it: it was unplugged while being opened.
    if (error == std::errc::no_such_device || error == std::errc::no_such_device_or_address
        || error == std::errc::io_error)
        return Reason::Gone;
    return Reason::Failed;
}

} // namespace

std::optional<DongleOpenFailure> DongleOpenFailure::of(const std::optional<std::string>& node,
                                                       const std::optional<std::error_code>& error,
                                                       const std::string& usbDevice)
{
    if (!node)
        return DongleOpenFailure{Reason::NoSerialDevice, usbDevice, {}};
    if (!error)
        return std::nullopt;
    return DongleOpenFailure{reasonOf(*error), *node, error->message()};
}

QString dongleOpenFailureText(const DongleOpenFailure& failure)
{
    const QString device = QString::fromStdString(failure.device);
    switch (failure.reason) {
    case DongleOpenFailure::Reason::NoSerialDevice:
        return shell::localized("Dialog_dongleNoSerialDevice").arg(device);
    case DongleOpenFailure::Reason::Refused:
        return shell::localized("Dialog_dongleAccessDenied").arg(device);
    case DongleOpenFailure::Reason::Busy:
        return shell::localized("Dialog_dongleBusy").arg(device);
    case DongleOpenFailure::Reason::Missing:
        return shell::localized("Dialog_dongleMissing").arg(device);
    case DongleOpenFailure::Reason::Gone:
        return shell::localized("Dialog_dongleGone").arg(device);
    case DongleOpenFailure::Reason::Failed:
        break;
    }
    return shell::localized("Dialog_dongleOpenFailed").arg(device, QString::fromStdString(failure.detail));
}

} // namespace quorvel::app
