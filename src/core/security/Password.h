#pragma once
#include <QString>

// Passwords, recovery answers and account-set passwords are kept only as
// argon2id hashes (libsodium's crypto_pwhash_str format).

// Throws LxError when the hashing library cannot be used.
QString HashPassword(const QString& password);
// True when `password` matches `storedHash`. A stored value that is not a
// hash never matches.
bool VerifyPassword(const QString& password, const QString& storedHash);
