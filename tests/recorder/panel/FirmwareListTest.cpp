/*
 * Table-driven tests for three firmware helpers. decodeFirmwareList parses the JSON list into
 * entries keyed by model, each with a common record, and rejects the whole list over any bad
 * entry. firmwareFileUrl appends a listed location to a base URL, percent-encoding each segment
 * and rejecting unusable ones. firmwareFileName picks the file name for a download, from
 * Content-Disposition or from the URL's last segment.
 */
#include "recorder/panel/FirmwareList.h"
#include "recorder/panel/FirmwareNames.h"

#include <gtest/gtest.h>

using namespace quorvel::recorder;

namespace {
// One model entry with the four members the decoder requires: version, location, an integer size
// and build.
const char* kEntry = R"({"COMMON":{"version":"1.0.6","location":"KTR/fw.bin","size":12,"build":"b7"}})";
}

TEST(FirmwareList, EveryEntryIsReadStrictlyOrTheWholeListFails)
{
    const std::string entry = kEntry;
    const struct {
        const char* name;
        std::string body;
        bool decodes;
    } cases[] = {
        {"one model", "{\"KTR-M700\":" + entry + "}", true},
        {"two models, extra members", "{\"KTR-M700\":" + entry + R"(,"OTHER":{"COMMON":{"version":"2","location":"o","size":1,"build":"","x":1},"y":[]}})", true},
        {"no models", "{}", true},
        {"another model without COMMON", "{\"KTR-M700\":" + entry + R"(,"OTHER":{"common":{}}})", false},
        {"size as text", R"({"KTR-M700":{"COMMON":{"version":"1","location":"a","size":"12","build":""}}})", false},
        {"size with a fraction", R"({"KTR-M700":{"COMMON":{"version":"1","location":"a","size":12.5,"build":""}}})", false},
        {"a member missing", R"({"KTR-M700":{"COMMON":{"version":"1","location":"a","size":12}}})", false},
        {"a member null", R"({"KTR-M700":{"COMMON":{"version":null,"location":"a","size":12,"build":""}}})", false},
        {"an array", "[" + entry + "]", false},
        {"not JSON", "<html>", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        std::string why;
        const auto list = decodeFirmwareList(c.body, why);
        EXPECT_EQ(list.has_value(), c.decodes) << c.name << ": " << why;
        // The reason text is filled exactly when decoding fails.
        EXPECT_EQ(why.empty(), c.decodes) << c.name;
    }
    std::string why;
    const auto list = decodeFirmwareList("{\"KTR-M700\":" + entry + "}", why);
    ASSERT_TRUE(list);
    const Common& common = list->at("KTR-M700").common;
    EXPECT_EQ(common.version, "1.0.6");
    EXPECT_EQ(common.location, "KTR/fw.bin");
    EXPECT_EQ(common.size, 12);
    EXPECT_EQ(common.build, "b7");
}

TEST(FirmwareList, TheLocationStaysBelowTheBaseSegmentBySegment)
{
    const std::string base = "https://firmware.example/resource/fw20";
    const struct {
        std::string_view location;
        std::optional<const char*> url;
    } cases[] = {
        {"KTR-M700/fw_1.0.6.bin", "https://firmware.example/resource/fw20/KTR-M700/fw_1.0.6.bin"},
        {"fw 1.0.6.bin", "https://firmware.example/resource/fw20/fw%201.0.6.bin"},
        {"a?b#c%d", "https://firmware.example/resource/fw20/a%3Fb%23c%25d"},
        {"펌웨어.bin", "https://firmware.example/resource/fw20/%ED%8E%8C%EC%9B%A8%EC%96%B4.bin"},
        {"../../etc/passwd", std::nullopt},
        {"KTR/./fw.bin", std::nullopt},
        {"/fw.bin", std::nullopt},
        {"KTR//fw.bin", std::nullopt},
        {"", std::nullopt},
        {"KTR\\fw.bin", std::nullopt},
        {"fw\n.bin", std::nullopt},
        {std::string_view("fw\0.bin", 7), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto url = firmwareFileUrl(base, c.location);
        ASSERT_EQ(url.has_value(), c.url.has_value()) << c.location;
        if (url) {
            EXPECT_EQ(url->toEncoded().toStdString(), *c.url) << c.location;
        }
    }
}

TEST(FirmwareList, TheFileTakesOnlyASafeLeafOfTheAnswersName)
{
    const QUrl url(QStringLiteral("https://firmware.example/resource/fw20/KTR/fw%201.0.6.bin"));
    const struct {
        const char* disposition;
        std::optional<const char*> name;
    } cases[] = {
        {"", "fw 1.0.6.bin"},
        {"attachment", "fw 1.0.6.bin"},
        {"attachment; filename=\"KTR_1.0.6.bin\"", "KTR_1.0.6.bin"},
        {"attachment; filename=KTR.bin; size=12", "KTR.bin"},
        {"attachment; filename=\"a\\\"b;c.bin\"", std::nullopt},  // a quote is no name character
        {"attachment; filename=\"a;b.bin\"", "a;b.bin"},
        {"attachment; filename=\"../../evil.bin\"", "evil.bin"},
        {"attachment; filename*=UTF-8''%ED%8E%8C.bin; filename=\"plain.bin\"", "펌.bin"},
        {"attachment; filename=\"plain.bin\"; FILENAME*=utf-8'en'x%20y.bin", "x y.bin"},
        {"attachment; filename=\"..\"", std::nullopt},
        {"attachment; filename=\"a:b\"", std::nullopt},
        {"attachment; filename=\".hidden\"", std::nullopt},
        {"attachment; filename=\"dir/\"", std::nullopt},
        {"attachment; filename=\"a\\\\b\"", std::nullopt},
        {"attachment; filename=\"\"", std::nullopt},
        {"attachment; filename*=UTF-8''a%0Ab", std::nullopt},
        {"attachment; filename*=UTF-8''%FF.bin", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto name = firmwareFileName(QByteArray(c.disposition), url);
        ASSERT_EQ(name.has_value(), c.name.has_value()) << c.disposition;
        if (name) {
            EXPECT_EQ(*name, *c.name) << c.disposition;
        }
    }
    // A URL ending in a slash has no leaf, so there is no name. An encoded "../" in the last
    // segment still reduces to x.bin.
    EXPECT_EQ(firmwareFileName({}, QUrl(QStringLiteral("https://firmware.example/resource/fw20/"))), std::nullopt);
    EXPECT_EQ(firmwareFileName({}, QUrl(QStringLiteral("https://firmware.example/a/..%2F..%2Fx.bin"))), "x.bin");
}
