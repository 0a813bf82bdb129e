#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The account service's two sign-in replies and the login entry kept from them. Replies are decoded
// strictly: a required key that is missing, or any key of the wrong type, and the reply does not
// decode. Keys the records do not name are ignored.
namespace quorvel::account {

// The token reply of the code exchange and of the token refresh.
struct GoogleAccessData {
    std::string access_token;
    std::string refresh_token;
    std::string token_type;
    std::int64_t expires_in = 0;
    std::string jti;
    std::string scope;

    // The Authorization header's value: the token type, one blank, the access token, unchanged.
    std::string authorization() const;

    friend bool operator==(const GoogleAccessData&, const GoogleAccessData&) = default;
};

// The profile reply; only email, lastVisitData, createdAt and modifiedAt are kept in the entry.
struct GoogleLoginUserProfileData {
    std::string id;
    std::optional<std::string> password;
    std::string name;
    std::string email;
    std::optional<std::string> birthday;
    std::optional<std::string> gender;
    std::optional<std::string> nationality;
    std::optional<std::int64_t> visitCount;
    std::optional<std::string> lastVisitData;
    std::string createdAt;
    std::string modifiedAt;
    std::optional<bool> allowedPushMessage;
    std::optional<bool> canShared;
};

// The stored login entry of a signed-in account.
struct GoogleAccountData {
    std::string email;
    std::string accessToken;
    std::string refreshToken;
    std::string tokenType;
    std::int64_t expiresIn = 0;
    std::string jti;
    std::string scope;
    std::optional<std::string> lastVisitData;
    std::string createdAt;
    std::string modifiedAt;

    // The entry after a sign-in: the tokens from the token reply, the rest from the profile.
    static GoogleAccountData make(const GoogleLoginUserProfileData& profile, const GoogleAccessData& access);

    // Pretty JSON with sorted keys ("accessToken" first, "tokenType" last), "expiresIn" a number and
    // no "lastVisitData" when there is none; the empty text when it cannot be encoded.
    std::string toJSONString() const;
    // The same without accessToken, refreshToken and jti: what may stand in the settings file.
    std::string toJSONStringWithoutTokens() const;

    std::string authorization() const;  // tokenType, one blank, accessToken

    friend bool operator==(const GoogleAccountData&, const GoogleAccountData&) = default;
};

std::optional<GoogleAccessData> decodeGoogleAccessData(std::string_view json);
std::optional<GoogleLoginUserProfileData> decodeGoogleLoginUserProfileData(std::string_view json);
std::optional<GoogleAccountData> decodeGoogleAccountData(std::string_view json);

} // namespace quorvel::account
