#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The account folder name: the account text encrypted with a fixed key and IV, in Base64. This
// only keeps the address out of a folder listing; it protects nothing, since anyone can read the
// key here. The key, the IV and the bytes must never change, or accounts lose their folders.
namespace quorvel::account {

using ByteData = std::vector<std::uint8_t>;

inline constexpr std::string_view kFolderNameKey = "OrchidLampForDeskEditionQuillKey";
inline constexpr std::string_view kFolderNameIV = "qetlxhapbimsdwcu";

enum class CryptOperation : int { encrypt = 0, decrypt = 1 };

// Nothing beyond the two functions below; kept as the unit's name.
class KeyEncoder {};

// The UTF-8 bytes of a key text and an IV text, each 16 or 32 characters; nothing otherwise.
std::optional<std::pair<ByteData, ByteData>> makeAESKeyAndIV(std::string_view key, std::string_view iv);

// AES in CBC mode with PKCS #7 padding; the key length picks AES-128, -192 or -256 and only the
// first 16 IV bytes count. Nothing for an absent input, another key length, a short IV, or a
// decryption whose length or padding does not check.
std::optional<ByteData> aesCrypt(const std::optional<ByteData>& data, CryptOperation operation, const ByteData& key,
                                 const ByteData& iv);

// "Guest" for the guest; otherwise the standard Base64 text of the account's encryption, with
// "/" made "_" so it can name a folder. Nothing when the encryption gives nothing.
std::optional<std::string> encryptedUserDirectoryName(std::string_view account);

} // namespace quorvel::account
