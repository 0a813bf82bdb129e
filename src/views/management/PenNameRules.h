#pragma once

#include <QString>

#include <optional>
#include <string_view>

// The rules of a pen's name as the name sheet applies them. Characters are counted as a reader sees
// them (grapheme clusters): an emoji or a letter with its accents is one.
namespace quorvel::views {

inline constexpr int penNameLimitCount = 24;

int characterCount(const QString& text);

// The field after an edit, and whether the limit message shows (else the message line empties).
struct PenNameEdit {
    QString text;
    bool showLimit = false;
    bool operator==(const PenNameEdit&) const = default;
};

// A name never starts with a blank: one there trims spaces and tabs from both ends. A name of 25
// or more characters loses its last one, once per edit, and shows the limit message.
PenNameEdit limitPenNameInput(const QString& text);

// What confirming a name does: save it as entered, or show why not.
struct PenNameVerdict {
    bool save = false;
    std::optional<std::string_view> messageKey;
};

// The confirm button: a long name first ("Dialog_nameLimit"), then an empty one ("Dialog_emptyName").
PenNameVerdict confirmPenName(const QString& text);
// The Return key: an empty name first, then a long one.
PenNameVerdict returnPenName(const QString& text);

} // namespace quorvel::views
