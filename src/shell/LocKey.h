#pragma once

#include <optional>
#include <string_view>

class QAbstractButton;
class QLabel;
class QLineEdit;

// A control's text from a translation key, as the interface files set it: the key's text in the
// current language (the key itself when it has none), or a fixed stand-in when no key is given.
namespace quorvel::shell {

void applyLocKey(QLabel& textField, std::optional<std::string_view> key);         // "UnKnownLocalizedText"
void applyLocKey(QLineEdit& secureTextField, std::optional<std::string_view> key);  // its placeholder; "UnKnownPlaceHolder"
void applyLocKey(QAbstractButton& button, std::optional<std::string_view> key);     // "Button"

} // namespace quorvel::shell
