#pragma once
// Random identifiers, codes and constant-time comparison (libsodium underneath).
#include <string>
#include <string_view>

namespace zandel::service {

// Must run once before any other function here (main and the tests call it).
void initialiseSecrets();

// 128 random bits as 32 lower-case hex digits: account, chat, share identifiers.
std::string randomIdentifier();

// A UUID version 4 text.
std::string randomUuid();

// Six decimal digits, uniformly drawn ("000000" to "999999").
std::string randomSixDigitCode();

// Compares two texts in time that depends only on their lengths.
bool constantTimeEquals(std::string_view a, std::string_view b);

// Argon2id password hash in libsodium's text form; empty on failure (out of memory).
std::string hashPassword(std::string_view password);
bool verifyPassword(const std::string& storedHash, std::string_view password);

// Hex of the SHA-256 of a text: for keys that are looked up but never stored in the clear.
std::string sha256Hex(std::string_view text);

} // namespace zandel::service
