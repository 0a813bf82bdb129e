/*
 * Sets a control's text, placeholder or title from an optional translation key through
 * localized(), using a fixed Latin-1 literal per control kind when no key is given.
 */
#include "shell/controls/LocKey.h"

#include "shell/Localization.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace quorvel::shell {
namespace {
QString textFor(std::optional<std::string_view> key, const char* standIn)
{
    return key ? localized(*key) : QString::fromLatin1(standIn);
}
} // namespace

void applyLocKey(QLabel& textField, std::optional<std::string_view> key)
{
    textField.setText(textFor(key, "UnKnownLocalizedText"));
}

void applyLocKey(QLineEdit& secureTextField, std::optional<std::string_view> key)
{
    secureTextField.setPlaceholderText(textFor(key, "UnKnownPlaceHolder"));
}

void applyLocKey(QAbstractButton& button, std::optional<std::string_view> key)
{
    button.setText(textFor(key, "Button"));
}

} // namespace quorvel::shell
