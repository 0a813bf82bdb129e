#pragma once

#include "platform/Value.h"
#include "shell/AppLanguage.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <string>

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::app {

// What the settings pane says about the cloud synchronisation, from the state and the dates the
// synchronisation keeps in the user defaults. Dates are shown in the given time zone: English ones
// in an English (US) locale, Korean ones in the user's locale.
class SyncStateDisplay {
public:
    struct Texts {
        QString state;
        QString error;
        bool operator==(const Texts&) const = default;
    };

    // `errorReason` gives the text of the kept failure; it is asked only for the state "error".
    SyncStateDisplay(QLocale userLocale, QTimeZone timeZone, std::function<std::string()> errorReason);

    // Reads "inkServerSynchronizeState", the two dates (a value of another kind counts as none) and
    // the interface language.
    Texts texts(const platform::UserDefaults& defaults) const;
    QString dateText(platform::Timestamp date, shell::AppLanguageEnum language) const;

private:
    QLocale userLocale_;
    QTimeZone timeZone_;
    std::function<std::string()> errorReason_;
};

} // namespace quorvel::app
