#pragma once
#include <QString>

// Passwords, recovery answers and account-set passwords are kept only as
// argon2id hashes (libsodium's crypto_pwhash_str format). Operators have
// always been let in without regard to letter case or surrounding blanks,
// so what is hashed and checked is the normalised form below.

// The most characters a password box takes, at login as where a password
// is set: a longer one could be stored but never typed in again.
inline constexpr int kPasswordWidth = 20;

// Trimmed, then case-folded ("PassWord " -> "password").
QString NormalizedPassword(const QString& password);
// Hash of the normalised password. Throws LxError when the hashing library
// cannot be used.
QString HashPassword(const QString& password);
// True when `password` matches `storedHash`. Hashes written before passwords
// were case-folded hold the trimmed text as typed; they still match that
// text. A stored value that is not a hash never matches.
bool VerifyPassword(const QString& password, const QString& storedHash);
