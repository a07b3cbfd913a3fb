#pragma once
// OpenSSL's libcrypto opened at its first use, not at every program start: a pin or a capture
// start seals no secret and hashes no download, and loading the library costs a start
// milliseconds of relocation.

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "core/error.hpp"

namespace brivanta::platform {

// Every libcrypto function the program calls.
#define BRIVANTA_CRYPTO_FUNCTIONS(X)                                                               \
    X(EVP_CIPHER_CTX_ctrl)                                                                         \
    X(EVP_CIPHER_CTX_free)                                                                         \
    X(EVP_CIPHER_CTX_new)                                                                          \
    X(EVP_DecryptFinal_ex)                                                                         \
    X(EVP_DecryptInit_ex)                                                                          \
    X(EVP_DecryptUpdate)                                                                           \
    X(EVP_Digest)                                                                                  \
    X(EVP_DigestFinal_ex)                                                                          \
    X(EVP_DigestInit_ex)                                                                           \
    X(EVP_DigestUpdate)                                                                            \
    X(EVP_EncryptFinal_ex)                                                                         \
    X(EVP_EncryptInit_ex)                                                                          \
    X(EVP_EncryptUpdate)                                                                           \
    X(EVP_MD_CTX_free)                                                                             \
    X(EVP_MD_CTX_new)                                                                              \
    X(EVP_aes_256_gcm)                                                                             \
    X(EVP_sha256)                                                                                  \
    X(OPENSSL_cleanse)                                                                             \
    X(RAND_bytes)

// The functions, each of its own declared type.
struct CryptoLibrary {
#define BRIVANTA_CRYPTO_SLOT(name) decltype(&::name) name = nullptr;
    BRIVANTA_CRYPTO_FUNCTIONS(BRIVANTA_CRYPTO_SLOT)
#undef BRIVANTA_CRYPTO_SLOT
};

// Loads libcrypto once per process (later calls give the first call's answer); the error says
// which library or function is missing.
core::Result<void> load_crypto();

// The functions, loading them at the first call. When the library could not be loaded, every
// function fails without touching its arguments (0, OpenSSL's failure, or null), so a caller that
// checks results, as every caller does, fails soundly; entries call load_crypto() to say why.
const CryptoLibrary& crypto();

} // namespace brivanta::platform
