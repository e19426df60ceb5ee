#pragma once

#include <QString>

namespace AutoUpdateKit {

// Checks a package's Ed25519 signature: `signatureBase64` holds the 64-byte
// signature of the file's whole content, `publicKeyPem` the public key as
// PEM text (SubjectPublicKeyInfo). Throws UpdateError::invalidSignature when
// the signature is missing, malformed or does not match,
// UpdateError::invalidConfiguration when the key is not an Ed25519 public
// key, and StepError when the file cannot be read.
void verifyPackageSignature(const QString& filePath, const QString& signatureBase64, const QString& publicKeyPem);

}  // namespace AutoUpdateKit
