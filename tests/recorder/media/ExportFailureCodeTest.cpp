/*
 * Checks how exportFailureCode turns a failure's errno into a code string: EIO, ENXIO and ENODEV
 * give "250", zero gives "288", and each other errno listed gives "undefined".
 */
#include "recorder/media/RecordingExporter.h"

#include <gtest/gtest.h>

#include <cerrno>

using quorvel::recorder::exportFailureCode;

TEST(ExportFailureCode, AFailingOrVanishedDeviceIs250NoErrorIs288AnythingElseUndefined)
{
    struct Case {
        int error;
        const char* code;
    };
    for (const Case& c : {Case{EIO, "250"}, Case{ENXIO, "250"}, Case{ENODEV, "250"}, Case{0, "288"},
                          Case{ENOENT, "undefined"}, Case{EEXIST, "undefined"}, Case{ENOSPC, "undefined"},
                          Case{EACCES, "undefined"}})
        EXPECT_EQ(exportFailureCode({c.error, "x"}), c.code) << c.error;
}
