#include "shell/controls/Theme.h"

#include <QDir>
#include <QFile>

#include <array>
#include <utility>

namespace quorvel::shell {
namespace {

// A light content area beside a dark left panel; the blue is the one accent.
constexpr std::array<std::pair<std::string_view, QRgb>, 19> kColors{{
    {"#Apple_Blue", qRgb(0x00, 0x7A, 0xFF)},     // played part of the audio player's track
    {"#Bg1", qRgb(0xF5, 0xF6, 0xF8)},            // window and settings background
    {"#Bg2", qRgb(0xFF, 0xFF, 0xFF)},            // panels, rows, text on dark or blue
    {"#Bg3", qRgb(0xEC, 0xF1, 0xFF)},            // hovered row
    {"#Black10%", qRgba(0x00, 0x00, 0x00, 0x1A)},  // pressed button overlay
    {"#Btn2", qRgb(0x2B, 0x2F, 0x36)},           // black button
    {"#Btn3", qRgb(0x2F, 0x6B, 0xFF)},           // blue button, and the black one hovered
    {"#Btn4", qRgb(0xC9, 0xCE, 0xD6)},           // disabled button
    {"#F1", qRgb(0x1F, 0x23, 0x29)},             // body text
    {"#F3", qRgb(0x55, 0x5B, 0x66)},             // secondary text
    {"#F4", qRgb(0x2F, 0x6B, 0xFF)},             // link-like action text
    {"#F5", qRgb(0xD6, 0x3B, 0x2F)},             // error text
    {"#L1", qRgb(0x9D, 0xB6, 0xFF)},             // hovered row border
    {"#L2", qRgb(0xD5, 0xD9, 0xE0)},             // borders and dividers
    {"#LNB_Bg1", qRgb(0x23, 0x27, 0x2E)},        // left panel
    {"#LNB_Bg2", qRgb(0x31, 0x36, 0x3F)},        // left panel, selected
    {"#LNB_F2", qRgb(0x9A, 0xA0, 0xA9)},         // left panel text
    {"#LNB_F3", qRgb(0xFF, 0xFF, 0xFF)},         // left panel text, selected
    {"#LNB_L1", qRgb(0x46, 0x4C, 0x56)},         // left panel lines
}};

QString iconPath(std::string_view name)
{
    return QStringLiteral(":/icons/") + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
           QStringLiteral(".svg");
}

} // namespace

std::optional<QColor> Theme::color(std::string_view name)
{
    for (const auto& [known, rgba] : kColors) {
        if (known == name)
            return QColor::fromRgba(rgba);
    }
    return std::nullopt;
}

std::optional<QIcon> Theme::icon(std::string_view name)
{
    // Names are looked up in the resources only: one without a file, or with a path in it, is unknown.
    if (name.empty() || name.find('/') != std::string_view::npos || !QFile::exists(iconPath(name)))
        return std::nullopt;
    return QIcon(iconPath(name));
}

std::vector<std::string_view> Theme::colorNames()
{
    std::vector<std::string_view> names;
    for (const auto& entry : kColors)
        names.push_back(entry.first);
    return names;
}

std::vector<std::string_view> Theme::iconNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> found;
        for (const QString& file : QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name))
            found.push_back(file.chopped(4).toStdString());
        return found;
    }();
    return {names.begin(), names.end()};
}

} // namespace quorvel::shell
