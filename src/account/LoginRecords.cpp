#include "account/LoginRecords.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace quorvel::account {
namespace {

using nlohmann::json;

// Reads one member into `out`. A required member must be present; any member that is present must
// have the field's type (null counts as absent for an optional one).
class StrictReader {
public:
    explicit StrictReader(const json& object) : object_(object) {}

    bool ok() const { return ok_; }

    template <typename T>
    void required(const char* key, T& out)
    {
        const auto found = object_.find(key);
        if (found == object_.end() || !read(*found, out))
            ok_ = false;
    }

    template <typename T>
    void optional(const char* key, std::optional<T>& out)
    {
        const auto found = object_.find(key);
        if (found == object_.end() || found->is_null())
            return;
        T value{};
        if (read(*found, value))
            out = std::move(value);
        else
            ok_ = false;
    }

private:
    static bool read(const json& value, std::string& out)
    {
        if (!value.is_string())
            return false;
        out = value.get<std::string>();
        return true;
    }

    static bool read(const json& value, std::int64_t& out)
    {
        if (value.is_number_unsigned()) {
            const auto number = value.get<std::uint64_t>();
            if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return false;
            out = static_cast<std::int64_t>(number);
            return true;
        }
        if (!value.is_number_integer())
            return false;
        out = value.get<std::int64_t>();
        return true;
    }

    static bool read(const json& value, bool& out)
    {
        if (!value.is_boolean())
            return false;
        out = value.get<bool>();
        return true;
    }

    const json& object_;
    bool ok_ = true;
};

// The record from a text that is a UTF-8 JSON object whose members pass `fill`'s reads.
template <typename Record, typename Fill>
std::optional<Record> decodeStrictly(std::string_view text, Fill fill)
{
    const json object = json::parse(text.begin(), text.end(), nullptr, false);
    if (object.is_discarded() || !object.is_object())
        return std::nullopt;
    Record record;
    StrictReader reader(object);
    fill(reader, record);
    return reader.ok() ? std::optional(std::move(record)) : std::nullopt;
}

json entryObject(const GoogleAccountData& entry, bool withTokens)
{
    // nlohmann's object keeps its keys sorted, which is the stored order.
    json object = {
        {"email", entry.email},         {"tokenType", entry.tokenType}, {"expiresIn", entry.expiresIn},
        {"scope", entry.scope},         {"createdAt", entry.createdAt}, {"modifiedAt", entry.modifiedAt},
    };
    if (withTokens) {
        object["accessToken"] = entry.accessToken;
        object["refreshToken"] = entry.refreshToken;
        object["jti"] = entry.jti;
    }
    if (entry.lastVisitData)
        object["lastVisitData"] = *entry.lastVisitData;
    return object;
}

std::string prettyText(const json& object)
{
    try {
        return object.dump(2);
    } catch (const json::exception&) {
        return {};  // a text that is not UTF-8
    }
}

} // namespace

std::string GoogleAccessData::authorization() const
{
    return token_type + " " + access_token;
}

GoogleAccountData GoogleAccountData::make(const GoogleLoginUserProfileData& profile, const GoogleAccessData& access)
{
    return {profile.email, access.access_token, access.refresh_token, access.token_type, access.expires_in,
            access.jti,    access.scope,        profile.lastVisitData, profile.createdAt, profile.modifiedAt};
}

std::string GoogleAccountData::toJSONString() const
{
    return prettyText(entryObject(*this, true));
}

std::string GoogleAccountData::toJSONStringWithoutTokens() const
{
    return prettyText(entryObject(*this, false));
}

std::string GoogleAccountData::authorization() const
{
    return tokenType + " " + accessToken;
}

std::optional<GoogleAccessData> decodeGoogleAccessData(std::string_view text)
{
    return decodeStrictly<GoogleAccessData>(text, [](StrictReader& reader, GoogleAccessData& data) {
        reader.required("access_token", data.access_token);
        reader.required("refresh_token", data.refresh_token);
        reader.required("token_type", data.token_type);
        reader.required("expires_in", data.expires_in);
        reader.required("jti", data.jti);
        reader.required("scope", data.scope);
    });
}

std::optional<GoogleLoginUserProfileData> decodeGoogleLoginUserProfileData(std::string_view text)
{
    return decodeStrictly<GoogleLoginUserProfileData>(text, [](StrictReader& reader, GoogleLoginUserProfileData& data) {
        reader.required("id", data.id);
        reader.optional("password", data.password);
        reader.required("name", data.name);
        reader.required("email", data.email);
        reader.optional("birthday", data.birthday);
        reader.optional("gender", data.gender);
        reader.optional("nationality", data.nationality);
        reader.optional("visitCount", data.visitCount);
        reader.optional("lastVisitData", data.lastVisitData);
        reader.required("createdAt", data.createdAt);
        reader.required("modifiedAt", data.modifiedAt);
        reader.optional("allowedPushMessage", data.allowedPushMessage);
        reader.optional("canShared", data.canShared);
    });
}

std::optional<GoogleAccountData> decodeGoogleAccountData(std::string_view text)
{
    return decodeStrictly<GoogleAccountData>(text, [](StrictReader& reader, GoogleAccountData& data) {
        reader.required("email", data.email);
        reader.required("accessToken", data.accessToken);
        reader.required("refreshToken", data.refreshToken);
        reader.required("tokenType", data.tokenType);
        reader.required("expiresIn", data.expiresIn);
        reader.required("jti", data.jti);
        reader.required("scope", data.scope);
        reader.optional("lastVisitData", data.lastVisitData);
        reader.required("createdAt", data.createdAt);
        reader.required("modifiedAt", data.modifiedAt);
    });
}

} // namespace quorvel::account
