/*
 * Hashes and verifies passwords in libsodium's argon2id string format. The library is initialised
 * once before first use, and the text is normalised before it is hashed.
 */
#include "Password.h"

#include "common/LxError.h"

#include <sodium.h>

namespace {
void ensureSodium()
{
    // sodium_init runs once per process and its result is kept, so a failure throws again on every
    // later call.
    static const int state = sodium_init();
    if (state < 0)
        throw LxError(QStringLiteral("密码组件初始化失败。"));
}

// Interactive limits: a login should not keep the operator waiting.
constexpr unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
} // namespace

QString NormalizedPassword(const QString& password)
{
    return password.trimmed().toCaseFolded();
}

QString HashPassword(const QString& password)
{
    ensureSodium();
    // The normalised text is hashed as UTF-8; the encoded string libsodium writes is ASCII and
    // NUL-terminated.
    const QByteArray utf8 = NormalizedPassword(password).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()), kOps, kMem,
            crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw LxError(QStringLiteral("计算密码摘要时内存不足。"));
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& password, const QString& storedHash)
{
    ensureSodium();
    const QByteArray hash = storedHash.toLatin1();
    // A value not starting with $argon2, or too long to fit with its terminating NUL, is refused
    // before libsodium is called.
    if (!hash.startsWith("$argon2") || hash.size() >= crypto_pwhash_STRBYTES)
        return false;
    char buf[crypto_pwhash_STRBYTES] = {};
    memcpy(buf, hash.constData(), size_t(hash.size()));
    auto matches = [&buf](const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        return crypto_pwhash_str_verify(buf, utf8.constData(), static_cast<unsigned long long>(utf8.size())) == 0;
    };
    const QString normalized = NormalizedPassword(password);
    const QString trimmed = password.trimmed();
    // "PassWord " is tried as "password" and then as "PassWord"; text typed already folded needs
    // only one check.
    return matches(normalized) || (trimmed != normalized && matches(trimmed));
}
