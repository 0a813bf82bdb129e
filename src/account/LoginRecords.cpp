/*
 * Encodes the stored login entry as JSON with nlohmann, and decodes the service's two replies and
 * the stored entry through platform::decodeJsonObject, whose reader is told for each key whether
 * it is required or optional. entryObject builds the one object that both entry texts share,
 * adding the three token fields only when asked, and prettyText turns an encoding failure into an
 * empty text.
 */
#include "account/LoginRecords.h"

#include "platform/StrictJson.h"

#include <nlohmann/json.hpp>

namespace quorvel::account {

using platform::JsonObjectReader;

namespace {

using nlohmann::json;

// expiresIn goes in as a JSON number because it is an int64_t.
json entryObject(const GoogleAccountData& entry, bool withTokens)
{
    // nlohmann's object keeps its keys sorted, which is the stored order.
    json object = {
        {"email", entry.email},         {"tokenType", entry.tokenType}, {"expiresIn", entry.expiresIn},
        {"scope", entry.scope},         {"createdAt", entry.createdAt}, {"modifiedAt", entry.modifiedAt},
    };
    // Without tokens, accessToken, refreshToken and jti are left out altogether rather than
    // written empty.
    if (withTokens) {
        object["accessToken"] = entry.accessToken;
        object["refreshToken"] = entry.refreshToken;
        object["jti"] = entry.jti;
    }
    // An absent lastVisitData leaves the key out instead of writing null; this matches
    // decodeGoogleAccountData, which reads it as optional.
    if (entry.lastVisitData)
        object["lastVisitData"] = *entry.lastVisitData;
    return object;
}

std::string prettyText(const json& object)
{
    try {
        // An indent of 2 gives the pretty layout. dump throws on a string that is not valid UTF-8,
        // so callers must treat an empty text as failure.
        return object.dump(2);
    } catch (const json::exception&) {
        return {};  // a text that is not UTF-8
    }
}

} // namespace

// The two parts are joined without any check: an empty token type gives a leading blank.
std::string GoogleAccessData::authorization() const
{
    return token_type + " " + access_token;
}

// The braces fill GoogleAccountData in the order its fields are declared (email, accessToken,
// refreshToken, tokenType, expiresIn, jti, scope, lastVisitData, createdAt, modifiedAt).
// Reordering those fields would silently shuffle the strings between them.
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

// All six token fields are required, so a refresh reply without refresh_token or jti does not
// decode.
std::optional<GoogleAccessData> decodeGoogleAccessData(std::string_view text)
{
    return platform::decodeJsonObject<GoogleAccessData>(text, [](JsonObjectReader& reader, GoogleAccessData& data) {
        reader.required("access_token", data.access_token);
        reader.required("refresh_token", data.refresh_token);
        reader.required("token_type", data.token_type);
        reader.required("expires_in", data.expires_in);
        reader.required("jti", data.jti);
        reader.required("scope", data.scope);
    });
}

// Only id, name, email, createdAt and modifiedAt must be present; each of the other fields may be
// missing and stays empty.
std::optional<GoogleLoginUserProfileData> decodeGoogleLoginUserProfileData(std::string_view text)
{
    return platform::decodeJsonObject<GoogleLoginUserProfileData>(text, [](JsonObjectReader& reader, GoogleLoginUserProfileData& data) {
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

// The three token keys are required here, so a toJSONString text decodes back to an equal entry,
// but a toJSONStringWithoutTokens text never decodes.
std::optional<GoogleAccountData> decodeGoogleAccountData(std::string_view text)
{
    return platform::decodeJsonObject<GoogleAccountData>(text, [](JsonObjectReader& reader, GoogleAccountData& data) {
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
