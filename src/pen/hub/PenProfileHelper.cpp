/*
 * Drives the exchange that keeps a pen's name in its own profile. Requests go out through the
 * checked profile operations on the pen's parser. Each PEN_PROFILE answer returns through
 * handlePenProfileMessage, and parsePenProfileInformation picks the next request from its type and
 * status. Writes the helper starts itself are counted per MAC address under mutex_.
 */
#include "pen/hub/PenProfileHelper.h"

#include "pen/hub/ProfileOperations.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"

namespace quorvel::pen {
namespace {

// The same on every installation: a pen's name profile must open for each of them.
constexpr std::string_view kDefaultProfilePassword = "Qv7pR2nm";

// Names for the traces only; the trailing return covers a value outside the listed enumerators.
std::string_view typeName(ProfileType type)
{
    switch (type) {
    case ProfileType::Create: return "Create";
    case ProfileType::Delete: return "Delete";
    case ProfileType::Info: return "Info";
    case ProfileType::KeyWrite: return "KeyWrite";
    case ProfileType::KeyRead: return "KeyRead";
    case ProfileType::KeyDelete: return "KeyDelete";
    case ProfileType::NotDefined: return "NotDefined";
    }
    return "NotDefined";
}

std::string_view statusName(ProfileStatus status)
{
    switch (status) {
    case ProfileStatus::Success: return "Success";
    case ProfileStatus::Fail: return "Fail";
    case ProfileStatus::Exist: return "Exist";
    case ProfileStatus::None: return "None";
    case ProfileStatus::NoKey: return "NoKey";
    case ProfileStatus::NoPermission: return "NoPermission";
    case ProfileStatus::BufferSizeDifference: return "BufferSizeDifference";
    case ProfileStatus::NotDefined: return "NotDefined";
    }
    return "NotDefined";
}

// Runs a checked profile operation of the pen; a refusal is traced with the operation's wording.
template <typename Operation>
void sendChecked(const PenLink& controller, std::string_view errorTrace, Operation&& operation)
{
    // Without a parser the request cannot be sent; this is traced like a refused check and nothing
    // else happens.
    if (!controller.parser) {
        platform::trace(errorTrace, "the pen has no parser");
        return;
    }
    // The error is traced by name and not returned, so callers cannot tell a refused request from
    // a sent one.
    if (const auto error = operation(*controller.parser))
        platform::trace(errorTrace, profileErrorName(*error));
}

} // namespace

// A null store of names is allowed and can be set later; a null `defaults` becomes an empty
// in-memory one, so the account and password fall back to their defaults.
PenProfileHelper::PenProfileHelper(std::shared_ptr<RegisteredPenNames> registeredPens,
                                   std::shared_ptr<const platform::UserDefaults> defaults,
                                   platform::NotificationCenter* notifications)
    : defaults_(defaults ? std::move(defaults) : std::make_shared<platform::InMemoryUserDefaults>())
    , notifications_(notifications)
    , registeredPens_(std::move(registeredPens))
{
}

std::string PenProfileHelper::signedInAccount() const
{
    return defaults_->stringForKey("lastLoginAccount").value_or("Guest");
}

void PenProfileHelper::setRegisteredPens(std::shared_ptr<RegisteredPenNames> registeredPens)
{
    std::lock_guard lock(mutex_);
    registeredPens_ = std::move(registeredPens);
}

Bytes PenProfileHelper::profilePassword() const
{
    // A byte value is used as it is and a text value gives its bytes; an absent value or any other
    // type gives the built-in default.
    const platform::Value value = defaults_->value(kProfilePasswordKey);
    if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value))
        return *bytes;
    const std::string_view text =
        std::holds_alternative<std::string>(value) ? std::string_view(std::get<std::string>(value)) : kDefaultProfilePassword;
    return Bytes(text.begin(), text.end());
}

void PenProfileHelper::requestPenProfileInformation(const PenLink& controller)
{
    const std::string mac = controller.macAddress();
    // Clearing the allowance first lets this authorisation's answers start one write of their own
    // again.
    resetAllowance(mac);
    platform::trace("* Request pen profile information of mac: ", mac);
    sendChecked(controller, "* Request pen profile information error: ",
                [](PenParserPort& parser) { return checked::requestProfileInfo(parser, kProfileName); });
}

void PenProfileHelper::requestPenProfileCreate(const PenLink& controller)
{
    platform::trace("* Request pen profile create of mac: ", controller.macAddress());
    sendChecked(controller, "* Request pen profile create error: ", [this](PenParserPort& parser) {
        return checked::createProfile(parser, kProfileName, profilePassword());
    });
}

void PenProfileHelper::requestPenProfileName(const PenLink& controller)
{
    platform::trace("* Request pen profile name of mac: ", controller.macAddress());
    sendChecked(controller, "* Request pen profile name error: ", [](PenParserPort& parser) {
        return checked::readProfileValue(parser, kProfileName, {std::string(kNameKey)});
    });
}

void PenProfileHelper::setPenProfileName(std::string_view name, const PenLink& controller)
{
    // The user's rename is written directly and not counted; clearing the allowance lets a later
    // answer start one more write.
    resetAllowance(controller.macAddress());
    writeName(name, controller);
}

void PenProfileHelper::writeName(std::string_view name, const PenLink& controller)
{
    platform::trace("* Set pen profile name of mac: ", controller.macAddress(), " to: ", name);
    // `name` is a view captured by value; the operation runs before writeName returns, so the text
    // it views is still alive.
    sendChecked(controller, "* Set pen profile name error: ", [this, name](PenParserPort& parser) {
        const requests::ProfileValues data{{std::string(kNameKey), Bytes(name.begin(), name.end())}};
        return checked::writeProfileValue(parser, kProfileName, profilePassword(), data);
    });
}

void PenProfileHelper::writeNameOnItsOwn(std::string_view name, const PenLink& controller)
{
    const std::string mac = controller.macAddress();
    {
        std::lock_guard lock(mutex_);
        // operator[] starts an unseen MAC at zero. With kAutomaticWritesPerAsk at 1 the first call
        // raises the count to 1 and writes; a second before the next reset finds 1 >= 1 and stops.
        int& writes = automaticWrites_[mac];
        if (writes >= kAutomaticWritesPerAsk) {
            platform::trace("* Pen profile name not written again: the pen refused the last write. mac: ", mac);
            return;
        }
        ++writes;
    }
    // The write goes out after the lock is released, so the parser is never called while mutex_ is
    // held.
    writeName(name, controller);
}

void PenProfileHelper::resetAllowance(const std::string& macAddress)
{
    std::lock_guard lock(mutex_);
    automaticWrites_.erase(macAddress);
}

void PenProfileHelper::handlePenProfileMessage(const PenLink& controller, const ZorPenMessage& message)
{
    platform::trace("=============== SET PEN PROFILE MESSAGE ===============");
    const auto* profile = message.payloadIf<ProfileStruct>();
    // Both the message kind and a ProfileStruct payload are needed; anything else is only traced.
    if (message.kind != ZorPenMessage::Kind::PEN_PROFILE || !profile) {
        platform::trace("* Not defined msg");
        return;
    }
    platform::trace("* PEN_PROFILE. profile: ", profile->name, typeName(profile->profileType), statusName(profile->status));
    parsePenProfileInformation(profile->status, profile->profileType, profile->data, controller);
}

void PenProfileHelper::parsePenProfileInformation(ProfileStatus status, ProfileType type,
                                                  const ProfileStruct::Data& data, const PenLink& controller)
{
    platform::trace("--------------- Pen profile information parser ---------------");
    platform::trace("profile type: ", typeName(type));
    platform::trace("profile status: ", statusName(status));
    // Trace of a pen without the name key: Info/NoKey writes the advertised name (count 1); the
    // pen answers KeyWrite, which reads the name back; if the write was refused, KeyRead/NoKey
    // calls writeNameOnItsOwn again, which now stops, so the exchange ends.
    switch (type) {
    case ProfileType::Create:
        platform::trace("* Profile create");
        writeNameOnItsOwn(controller.advertisedSubName, controller);
        break;
    case ProfileType::Info:
        platform::trace("* Profile Info");
        // None means no profile: it is created, and its Create answer writes the advertised name.
        // Every other status, Fail included, reads the name.
        if (status == ProfileStatus::None) {
            platform::trace("* Profile not exist");
            requestPenProfileCreate(controller);
        } else if (status == ProfileStatus::NoKey) {
            platform::trace("* Profile name not exist");
            writeNameOnItsOwn(controller.advertisedSubName, controller);
        } else {
            requestPenProfileName(controller);
        }
        break;
    case ProfileType::KeyWrite:
        platform::trace("* Profile Key write");
        requestPenProfileName(controller);
        break;
    case ProfileType::KeyRead:
        platform::trace("* Profile Key read");
        parsePenProfileKey(status, data, controller);
        break;
    case ProfileType::Delete:
        platform::trace("* Profile delete");
        break;
    case ProfileType::KeyDelete:
        platform::trace("* Profile Key delete");
        break;
    case ProfileType::NotDefined:
        platform::trace("* Not defined profile type");
        break;
    }
}

void PenProfileHelper::parsePenProfileKey(ProfileStatus status, const ProfileStruct::Data& data,
                                          const PenLink& controller)
{
    platform::trace("--------------- Pen profile key parser ---------------");
    // The store pointer is copied under the lock and used after it, so setRegisteredPens may
    // replace it meanwhile without affecting this answer.
    std::shared_ptr<RegisteredPenNames> registeredPens;
    {
        std::lock_guard lock(mutex_);
        registeredPens = registeredPens_;
    }
    const std::string mac = controller.macAddress();
    if (status == ProfileStatus::NoKey) {
        platform::trace("* Profile name not exist");
        // The stored sub-name for the signed-in account is offered back to the pen; with no store,
        // or no record, the empty string is passed on.
        const std::string subName = registeredPens ? registeredPens->getPenSubName(mac, signedInAccount()) : std::string();
        writeNameOnItsOwn(subName, controller);
        return;
    }
    // No data at all ends the answer silently; other data kinds are traced below.
    if (std::holds_alternative<std::monostate>(data))
        return;
    const auto* keyRead = std::get_if<ProfileStruct::KeyRead>(&data);
    if (!keyRead) {
        platform::trace("* Profile Key read data not exist");
        return;
    }
    const auto entry = keyRead->keyValue.find(std::string(kNameKey));
    if (entry == keyRead->keyValue.end()) {
        platform::trace("* Profile key nName not eixst");
        return;
    }
    // Zero bytes are padding; anything that is not UTF-8 gives "" and changes nothing.
    std::string name = bytesToString(entry->second);
    if (name.empty())
        return;
    platform::trace("* Pen profile name: ", name);
    // The store is changed on the main thread; the lambda holds its own copy of the store pointer,
    // and the account is read now, on the calling thread.
    platform::postToMain([registeredPens, mac, name = std::move(name), account = signedInAccount()] {
        if (registeredPens)
            registeredPens->changeSubNamePen(mac, name, account);
        else
            platform::trace("* Pen profile name not stored: no registered-pen functions");
    });
    // Next on the main thread, after the name is stored.
    if (notifications_)
        notifications_->postOnMain("managementTableShouldReload");
}

} // namespace quorvel::pen
