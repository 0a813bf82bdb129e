/*
 * Keeps a map from view identifier to maker and stamps every made widget with its identifier in a
 * dynamic property, which identifierOf reads back. The password sheet has its own maker, fed with
 * a setup derived from the pen transport.
 */
#include "shell/window/StoryboardFactory.h"

#include "platform/Trace.h"

#include <algorithm>

namespace quorvel::shell {
namespace {

constexpr char kIdentifierProperty[] = "storyboardIdentifier";

bool isIdentifier(std::string_view identifier)
{
    // A linear search over the fourteen known identifiers.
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
    // passwordVC is refused because its maker takes a setup and goes through
    // registerPasswordMaker; a second maker for an identifier replaces the first.
    if (!isIdentifier(identifier) || identifier == storyboard::passwordVC)
        return false;
    makers_.insert_or_assign(std::string(identifier), std::move(maker));
    return true;
}

void StoryboardFactory::registerPasswordMaker(PasswordMaker maker)
{
    passwordMaker_ = std::move(maker);
}

bool StoryboardFactory::hasMaker(std::string_view identifier) const
{
    if (identifier == storyboard::passwordVC)
        return bool(passwordMaker_);
    const auto found = makers_.find(identifier);
    // An entry that holds an empty function counts as no maker.
    return found != makers_.end() && found->second;
}

QWidget* StoryboardFactory::instantiate(std::string_view identifier) const
{
    // The std::less<> comparator lets a string_view look up the string keys without building a
    // string.
    const auto found = makers_.find(identifier);
    if (found == makers_.end() || !found->second) {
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
                                           pen::PenConnectingType penConnectedType) const
{
    if (!passwordMaker_) {
        platform::trace("StoryboardFactory: no view controller for", storyboard::passwordVC);
        return nullptr;
    }
    // The maker is called even when the setup is nullopt, so it must cope with a controller of the
    // wrong kind.
    return named(passwordMaker_(passwordSheetSetup(controller, penConnectedType)), storyboard::passwordVC);
}

} // namespace quorvel::shell
