#include "AutoUpdateKit/PackageSignature.h"

#include "AutoUpdateKit/UpdateError.h"

#include <QByteArray>
#include <QFile>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace AutoUpdateKit {

namespace {

constexpr qsizetype kSignatureSize = 64;

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Reading a key leaves OpenSSL's error queue for this thread behind, which it
// frees only when the thread ends. The verification runs on a pool thread that
// may end after OpenSSL's own clean-up at exit, and the queue would be lost:
// free it when done (the next call makes a new one).
struct ThreadStateRelease {
    ThreadStateRelease() = default;
    ThreadStateRelease(const ThreadStateRelease&) = delete;
    ThreadStateRelease& operator=(const ThreadStateRelease&) = delete;
    ~ThreadStateRelease() { OPENSSL_thread_stop(); }
};

std::unique_ptr<EVP_PKEY, PkeyFree> readPublicKey(const QString& pem)
{
    const QByteArray text = pem.toUtf8();
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(text.constData(), static_cast<int>(text.size())));
    if (!bio)
        throw UpdateError::invalidConfiguration();
    std::unique_ptr<EVP_PKEY, PkeyFree> key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        throw UpdateError::invalidConfiguration();
    return key;
}

}  // namespace

void verifyPackageSignature(const QString& filePath, const QString& signatureBase64, const QString& publicKeyPem)
{
    const ThreadStateRelease release;
    const auto key = readPublicKey(publicKeyPem);

    const auto decoded =
        QByteArray::fromBase64Encoding(signatureBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kSignatureSize)
        throw UpdateError::invalidSignature();

    // Ed25519 signs the whole message at once: map the file rather than read it into memory.
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw StepError::file(QStringLiteral("Cannot open %1: %2").arg(filePath, file.errorString()));
    const qint64 size = file.size();
    const uchar* content = nullptr;
    static const uchar kEmpty = 0;
    if (size > 0) {
        content = file.map(0, size);
        if (!content)
            throw StepError::file(QStringLiteral("Cannot read %1: %2").arg(filePath, file.errorString()));
    } else {
        content = &kEmpty;
    }

    std::unique_ptr<EVP_MD_CTX, MdCtxFree> context(EVP_MD_CTX_new());
    const bool valid =
        context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(decoded.decoded.constData()),
                         static_cast<size_t>(decoded.decoded.size()), content, static_cast<size_t>(size)) == 1;
    if (!valid)
        throw UpdateError::invalidSignature();
}

}  // namespace AutoUpdateKit
