/*
 * Turns a password into a self-describing text and checks an entered password against such a text.
 * hash_password draws a salt, runs it with the password through derive and joins iterations, salt
 * and hash into one string. password_matches goes the other way: parse_hashed takes those values
 * back out of the stored text and derive repeats the computation with them, so entries with
 * differing iteration counts can be checked side by side. Stored text without the prefix is
 * compared as it stands.
 */
#include "control/services/security/password_hash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <vector>

namespace shell {
namespace {

constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr int kMaxIterations = 10'000'000;  // keeps a forged entry from hanging the check

std::string to_hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

// Takes digits of either case and fails on an odd length or any other character. Each pair makes
// one byte: "a7" gives 10 * 16 + 7 = 167. Empty text gives an empty vector, which parse_hashed
// turns away.
std::optional<std::vector<uint8_t>> from_hex(const std::string& text) {
    if (text.size() % 2) return std::nullopt;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = text[k];
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                return std::nullopt;
            value = value * 16 + digit;
        }
        out.push_back(static_cast<uint8_t>(value));
    }
    return out;
}

std::optional<std::vector<uint8_t>> derive(const std::string& password, const std::vector<uint8_t>& salt,
                                           int iterations, size_t length) {
    std::vector<uint8_t> out(length);
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), static_cast<int>(length),
                          out.data()) != 1)
        return std::nullopt;
    return out;
}

struct HashedForm {
    int iterations = 0;
    std::vector<uint8_t> salt;
    std::vector<uint8_t> hash;
};

// The caller must have checked the prefix, since it is cut off by length alone. For the rest
// "1000$ab$cd", a is 4 and b is 7, so the salt is the 2 characters from 5 and the hash starts at
// 8.
std::optional<HashedForm> parse_hashed(const std::string& stored) {
    const std::string prefix = kPasswordHashPrefix;
    const std::string rest = stored.substr(prefix.size());
    const size_t a = rest.find('$');
    const size_t b = a == std::string::npos ? a : rest.find('$', a + 1);
    if (b == std::string::npos) return std::nullopt;
    HashedForm form;
    try {
        size_t used = 0;
        form.iterations = std::stoi(rest.substr(0, a), &used);
        // std::stoi stops at the first character that is no digit, so "10x$" would pass as 10;
        // here used is 2 but a is 3.
        if (used != a) return std::nullopt;
    } catch (...) {
        // An empty or too large number makes std::stoi throw.
        return std::nullopt;
    }
    auto salt = from_hex(rest.substr(a + 1, b - a - 1));
    auto hash = from_hex(rest.substr(b + 1));
    if (!salt || !hash || salt->empty() || hash->empty()) return std::nullopt;
    if (form.iterations < 1 || form.iterations > kMaxIterations) return std::nullopt;
    form.salt = std::move(*salt);
    form.hash = std::move(*hash);
    return form;
}

// Equal-time comparison of two byte strings of possibly different lengths.
bool same_bytes(const void* a, size_t a_len, const void* b, size_t b_len) {
    // CRYPTO_memcmp takes one length for both sides, so unequal lengths are settled first.
    if (a_len != b_len) return false;
    return a_len == 0 || CRYPTO_memcmp(a, b, a_len) == 0;
}

}  // namespace

bool is_hashed_password(const std::string& stored) { return stored.rfind(kPasswordHashPrefix, 0) == 0; }

std::optional<std::string> hash_password(const std::string& password, int iterations) {
    std::vector<uint8_t> salt(kSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return std::nullopt;
    auto hash = derive(password, salt, iterations, kHashBytes);
    if (!hash) return std::nullopt;
    return std::string(kPasswordHashPrefix) + std::to_string(iterations) + "$" + to_hex(salt) + "$" + to_hex(*hash);
}

bool password_matches(const std::string& stored, const std::string& entered) {
    if (!is_hashed_password(stored)) return same_bytes(stored.data(), stored.size(), entered.data(), entered.size());
    auto form = parse_hashed(stored);
    if (!form) return false;  // a damaged entry admits nobody
    auto hash = derive(entered, form->salt, form->iterations, form->hash.size());
    return hash && same_bytes(hash->data(), hash->size(), form->hash.data(), form->hash.size());
}

}  // namespace shell
