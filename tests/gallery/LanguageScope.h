#pragma once

#include "gallery/WidgetTests.h"
#include "shell/Localization.h"

#include <QLocale>

#include <string>
#include <string_view>

namespace quorvel::test {

// The interface language while it lives, for a test that reads the texts of one table in a program
// whose other tests read the keys or the other table: every test of a program runs in one process.
// When it goes, the language before it is back, also after a failed assertion. Made without a code it
// only keeps the earlier one, for a fixture whose code under test switches the language itself.
class LanguageScope {
public:
    LanguageScope() : previous_(shell::currentLanguage()) {}
    explicit LanguageScope(std::string_view code, const QLocale& system = QLocale::system()) : LanguageScope()
    {
        widgetApplication();
        shell::setLanguage(code, system);
    }
    ~LanguageScope()
    {
        if (previous_.empty())
            shell::removeLanguage();
        else
            shell::setLanguage(previous_);
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    std::string previous_;
};

} // namespace quorvel::test
