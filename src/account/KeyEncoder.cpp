/*
 * Turns an account text into a folder name. makeAESKeyAndIV checks the fixed key and IV texts and
 * copies their bytes, aesCrypt runs OpenSSL's AES-CBC with them, and the ciphertext is
 * Base64-encoded. Every step reports failure as an empty optional after a trace line, and
 * encryptedUserDirectoryName stops at the first failure.
 */
#include "account/KeyEncoder.h"

#include "platform/Trace.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace quorvel::account {
namespace {
using platform::trace;

// Counted in characters of the UTF-8 text, as the texts were always counted.
bool isKeyTextLength(std::string_view text)
{
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), which is one per
    // character; "é" is two bytes but counts once.
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    return characters == 16 || characters == 32;
}

const EVP_CIPHER* cipherForKey(std::size_t length)
{
    switch (length) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
    default: return nullptr;
    }
}

// EVP_EncodeBlock writes 4 characters for every 3 bytes, padded with "=", and then a terminating
// NUL, so the buffer holds one extra byte that the resize drops; 32 bytes give 4 * 11 = 44
// characters.
std::string base64(const ByteData& bytes)
{
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(std::max(written, 0)));
    return text;
}
} // namespace

// The result holds bytes and the check counted characters, so a 16-character text with one
// two-byte character gives 17 bytes, which aesCrypt's key-size check then rejects.
std::optional<std::pair<ByteData, ByteData>> makeAESKeyAndIV(std::string_view key, std::string_view iv)
{
    if (!isKeyTextLength(key)) {
        trace("makeAESKeyAndIV: key length error");
        return std::nullopt;
    }
    if (!isKeyTextLength(iv)) {
        trace("makeAESKeyAndIV: iv length error");
        return std::nullopt;
    }
    return std::pair{ByteData(key.begin(), key.end()), ByteData(iv.begin(), iv.end())};
}

std::optional<ByteData> aesCrypt(const std::optional<ByteData>& data, CryptOperation operation, const ByteData& key,
                                 const ByteData& iv)
{
    if (!data) {
        trace("aesCrypt: no data");
        return std::nullopt;
    }
    const EVP_CIPHER* cipher = cipherForKey(key.size());
    if (!cipher || iv.size() < 16) {
        trace("aesCrypt: key or iv size error");
        return std::nullopt;
    }
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  EVP_CIPHER_CTX_free);
    if (!context)
        return std::nullopt;
    const int encrypt = operation == CryptOperation::encrypt ? 1 : 0;
    // With padding, encryption adds between 1 and 16 bytes, so 16 spare bytes always suffice; a
    // 16-byte input encrypts to 32 bytes, with one whole block of padding.
    ByteData output(data->size() + 16);
    int written = 0;
    int finished = 0;
    // Padding is on by default: PKCS #7.
    const bool ok = EVP_CipherInit_ex(context.get(), cipher, nullptr, key.data(), iv.data(), encrypt) == 1 &&
                    EVP_CipherUpdate(context.get(), output.data(), &written, data->data(),
                                     static_cast<int>(data->size())) == 1 &&
                    EVP_CipherFinal_ex(context.get(), output.data() + written, &finished) == 1;
    if (!ok) {
        trace("aesCrypt: cipher failed");
        return std::nullopt;
    }
    // Only the bytes that Update and Final actually wrote are kept; on decryption this also strips
    // the padding.
    output.resize(static_cast<std::size_t>(written + finished));
    return output;
}

std::optional<std::string> encryptedUserDirectoryName(std::string_view account)
{
    // The guest's folder is "Guest" itself, unencrypted.
    if (account == "Guest")
        return std::string(account);
    const auto keyAndIV = makeAESKeyAndIV(kFolderNameKey, kFolderNameIV);
    if (!keyAndIV)
        return std::nullopt;
    const auto encrypted =
        aesCrypt(ByteData(account.begin(), account.end()), CryptOperation::encrypt, keyAndIV->first, keyAndIV->second);
    if (!encrypted)
        return std::nullopt;
    std::string name = base64(*encrypted);
    // Only "/" is replaced; "+" and "=" stay in the name.
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

} // namespace quorvel::account
