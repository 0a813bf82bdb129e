#pragma once

#include <QLocale>
#include <QString>

#include <string>
#include <string_view>

// The interface language. Every user-visible text is a key of the translation tables
// (resources/i18n/quorvel_<code>.ts, id-based: the id is the key); a key without a text shows itself.
// Views build their texts with localized() and rebuild them on QEvent::LanguageChange.
namespace quorvel::shell {

QString localized(std::string_view key);
std::string localizedText(std::string_view key);  // UTF-8, for the Qt-free layers

// "en" and "ko" switch to their table; any other code follows the system's language (Korean or
// English, English when neither). Main thread; widgets get a LanguageChange event.
void setLanguage(std::string_view code, const QLocale& system = QLocale::system());
// The table in use, "en" or "ko"; empty while none is installed and every text shows its key.
std::string currentLanguage();
// Back to no table, as before the first setLanguage: for whoever switched for a while and puts back.
void removeLanguage();
} // namespace quorvel::shell
