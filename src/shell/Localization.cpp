/*
 * Installs one translation table at a time into the application and looks texts up by id. A
 * function-local static holds the installed translator and its code. setLanguage resolves the
 * requested code to a table and does nothing when that table is already installed. It removes the
 * old translator only after the new one has loaded.
 */
#include "shell/Localization.h"

#include "platform/Trace.h"

#include <QCoreApplication>
#include <QTranslator>

#include <memory>

namespace quorvel::shell {
namespace {

struct Installed {
    std::unique_ptr<QTranslator> translator;
    std::string code;
};

Installed& installed()
{
    static Installed state;
    return state;
}

std::string tableFor(std::string_view code, const QLocale& system)
{
    if (code == "en" || code == "ko")
        return std::string(code);
    // Any other code, such as "fr", follows the system: a Korean locale gives "ko", any other
    // gives "en".
    return system.language() == QLocale::Korean ? "ko" : "en";
}

} // namespace

QString localized(std::string_view key)
{
    const std::string id(key);
    // qtTrId answers the id itself when no table has it.
    return qtTrId(id.c_str());
}

std::string localizedText(std::string_view key)
{
    return localized(key).toStdString();
}

void setLanguage(std::string_view code, const QLocale& system)
{
    const std::string table = tableFor(code, system);
    Installed& state = installed();
    if (state.translator && state.code == table)
        return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/i18n/quorvel_%1.qm").arg(QString::fromStdString(table)))) {
        // A table that fails to load leaves the current translator and code in place.
        platform::trace("setLanguage: no table for", table);
        return;
    }
    if (state.translator)
        QCoreApplication::removeTranslator(state.translator.get());
    QCoreApplication::installTranslator(translator.get());
    state = {std::move(translator), table};
}

std::string currentLanguage()
{
    return installed().code;
}

void removeLanguage()
{
    Installed& state = installed();
    if (!state.translator)
        return;
    QCoreApplication::removeTranslator(state.translator.get());
    state = {};
}

} // namespace quorvel::shell
