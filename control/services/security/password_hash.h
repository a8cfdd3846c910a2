#pragma once
// Salted one-way form of the administrator password.
//
// Stored form: "$pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a
// random salt of 16 bytes and a PBKDF2-HMAC-SHA-256 result of 32 bytes. Text
// without the prefix is a password kept in the clear by earlier versions.

#include <optional>
#include <string>

namespace shell {

inline constexpr const char* kPasswordHashPrefix = "$pbkdf2-sha256$";
inline constexpr int kPasswordIterations = 100000;

bool is_hashed_password(const std::string& stored);

// A new stored form of `password` with a fresh random salt; nullopt when the
// system cannot supply random bytes.
std::optional<std::string> hash_password(const std::string& password, int iterations = kPasswordIterations);

// Whether `entered` matches the stored form (hashed or clear). Comparison
// takes the same time whatever the position of the first difference.
bool password_matches(const std::string& stored, const std::string& entered);

}  // namespace shell
