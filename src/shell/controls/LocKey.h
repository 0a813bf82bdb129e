#pragma once

#include <optional>
#include <string_view>

class QAbstractButton;
class QLabel;
class QLineEdit;

// A control's text from a translation key, as the interface files set it: the key's text in the
// current language (the key itself when it has none), or a fixed stand-in when no key is given.
namespace quorvel::shell {

// A text field shows the text ("UnKnownLocalizedText" without a key), a secure text field takes it as
// its placeholder ("UnKnownPlaceHolder"), a button as its title ("Button").
void applyLocKey(QLabel& textField, std::optional<std::string_view> key);
void applyLocKey(QLineEdit& secureTextField, std::optional<std::string_view> key);
void applyLocKey(QAbstractButton& button, std::optional<std::string_view> key);

} // namespace quorvel::shell
