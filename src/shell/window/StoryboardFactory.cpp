#include "shell/window/StoryboardFactory.h"

#include "platform/Trace.h"

#include <algorithm>
#include <map>

namespace quorvel::shell {
namespace {

constexpr char kIdentifierProperty[] = "storyboardIdentifier";

struct Makers {
    std::map<std::string, StoryboardFactory::Maker, std::less<>> byIdentifier;
    StoryboardFactory::PasswordMaker password;
};

Makers& makers()
{
    static Makers registered;
    return registered;
}

bool isIdentifier(std::string_view identifier)
{
    return std::ranges::find(storyboard::identifiers, identifier) != storyboard::identifiers.end();
}

QWidget* named(QWidget* made, std::string_view identifier)
{
    if (made)
        made->setProperty(kIdentifierProperty, QByteArray(identifier.data(), qsizetype(identifier.size())));
    return made;
}

} // namespace

bool StoryboardFactory::registerMaker(std::string_view identifier, Maker maker)
{
    if (!isIdentifier(identifier) || identifier == storyboard::passwordVC)
        return false;
    makers().byIdentifier.insert_or_assign(std::string(identifier), std::move(maker));
    return true;
}

void StoryboardFactory::registerPasswordMaker(PasswordMaker maker)
{
    makers().password = std::move(maker);
}

bool StoryboardFactory::hasMaker(std::string_view identifier)
{
    if (identifier == storyboard::passwordVC)
        return bool(makers().password);
    return makers().byIdentifier.contains(identifier);
}

void StoryboardFactory::removeAllMakers()
{
    makers() = {};
}

QWidget* StoryboardFactory::instantiate(std::string_view identifier)
{
    const auto found = makers().byIdentifier.find(identifier);
    if (found == makers().byIdentifier.end() || !found->second) {
        platform::trace("StoryboardFactory: no view controller for", identifier);
        return nullptr;
    }
    return named(found->second(), identifier);
}

std::string StoryboardFactory::identifierOf(const QWidget* widget)
{
    return widget ? widget->property(kIdentifierProperty).toByteArray().toStdString() : std::string();
}

QWidget* StoryboardFactory::makePasswordVC(const std::shared_ptr<pen::PenTransport>& controller,
                                           pen::PenConnectingType penConnectedType)
{
    if (!makers().password) {
        platform::trace("StoryboardFactory: no view controller for", storyboard::passwordVC);
        return nullptr;
    }
    return named(makers().password(passwordSheetSetup(controller, penConnectedType)), storyboard::passwordVC);
}

} // namespace quorvel::shell
