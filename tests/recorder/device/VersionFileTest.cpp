/*
 * Tests the reading of the device's version file. tavoVersionTextFileParser takes the text and
 * returns the value of the last SoftwareVersion item. readTavoVersionFile reads System/ver.txt
 * under a volume root and refuses files that are too large, not UTF-8, or a pipe.
 */
#include "recorder/device/VersionFile.h"

#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace quorvel::recorder;
using quorvel::store::test::TempDir;
using quorvel::store::test::writeFile;

TEST(TavoVersionFile, TheSoftwareVersionItemIsReadAsTheDeviceWritesIt)
{
    const struct {
        const char* name;
        std::string_view text;
        std::optional<std::string> version;
    } cases[] = {
        {"two items", "[HardwareVersion]2.0\n[SoftwareVersion]1.0.5\n", "1.0.5"},
        {"carriage returns", "[HardwareVersion]2.0\r\n[SoftwareVersion]1.0.5\r\n", "1.0.5"},
        {"a blank after the bracket", "[SoftwareVersion] 1.2.3", "1.2.3"},
        {"blanks inside the name", "[Soft ware Version]x", "x"},
        {"the last of two", "[SoftwareVersion]1.0.4\n[SoftwareVersion]1.0.6", "1.0.6"},
        {"a line without a bracket skipped", "SoftwareVersion1.0\n[SoftwareVersion]1.0.7\n[MAC", "1.0.7"},
        {"only lines without a bracket", "[SoftwareVersion\n1.0.8", std::nullopt},
        {"after a second bracket ignored", "[SoftwareVersion]1.0]beta]x", "1.0"},
        {"markup is a text like any", "[SoftwareVersion]<b>1</b>", "<b>1</b>"},
        {"an empty value", "[SoftwareVersion]", ""},
        {"Unicode line separator", "[DevName]KTR\xE2\x80\xA8[SoftwareVersion]2.1", "2.1"},
        {"another item only", "[HardwareVersion]2.0", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tavoVersionTextFileParser(c.text), c.version) << c.name;
}

TEST(TavoVersionFile, OnlyASmallPlainUtf8FileIsRead)
{
    TempDir volume;
    const fs::path file = volume.path() / "System" / "ver.txt";
    // A missing file gives nullopt, while an empty file gives an empty text.
    EXPECT_EQ(readTavoVersionFile(volume.path()), std::nullopt) << "missing";

    writeFile(file, "");
    EXPECT_EQ(readTavoVersionFile(volume.path()), std::string());

    // A file of exactly maxTavoVersionFileBytes is still read, but 1 MiB is refused.
    const std::string largest(maxTavoVersionFileBytes, 'x');
    writeFile(file, largest);
    EXPECT_EQ(readTavoVersionFile(volume.path()), largest);

    writeFile(file, std::string(1 << 20, 'x'));
    EXPECT_EQ(readTavoVersionFile(volume.path()), std::nullopt) << "1 MiB";

    writeFile(file, "[SoftwareVersion]1.0\xFF");
    EXPECT_EQ(readTavoVersionFile(volume.path()), std::nullopt) << "not UTF-8";

    // A pipe in its place would wait for a writer: refused at once.
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    EXPECT_EQ(readTavoVersionFile(volume.path()), std::nullopt) << "a pipe";
}
