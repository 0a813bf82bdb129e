/*
 * Maps an export failure's errno to the retry alert's code: device errors, no errno at all, or
 * anything else.
 */
#include "recorder/media/RecordingExporter.h"

#include <cerrno>

namespace quorvel::recorder {

std::string exportFailureCode(const ExportFailure& failure)
{
    switch (failure.error) {
    case EIO:
    case ENXIO:
    case ENODEV:
        return "250";
    case 0:
        return "288";
    default:
        return "undefined";
    }
}

} // namespace quorvel::recorder
