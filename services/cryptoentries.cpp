// The crypto library's functions the program calls (the archives' AES
// members, the clerk password hash), opened at the first call
// (platform/systemlibrary.h). Without it they fail as the library does
// when it cannot start: no context, 0.
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include "platform/systemlibrary.h"

namespace {

// Built once, by whichever entry is called first, even when threads race to it; the entries below
// share this one library object.
platform::SystemLibrary& cryptoLibrary() {
    static platform::SystemLibrary library(CORVIX_CRYPTO_SONAME);
    return library;
}

} // namespace

extern "C" {

// The fallback is 1 because 0 means equal here: without the library a comparison must read as a
// mismatch, so that a check built on it fails instead of passing.
int CRYPTO_memcmp(const void* in_a, const void* in_b, size_t len) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), CRYPTO_memcmp, 1, in_a, in_b, len);
}

// The empty third argument is the result of a void function. Without the library
// EVP_CIPHER_CTX_new gave null, so there is nothing to release.
void EVP_CIPHER_CTX_free(EVP_CIPHER_CTX* c) { SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_CIPHER_CTX_free, , c); }

EVP_CIPHER_CTX* EVP_CIPHER_CTX_new(void) { SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_CIPHER_CTX_new, nullptr); }

int EVP_CIPHER_CTX_set_padding(EVP_CIPHER_CTX* c, int pad) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_CIPHER_CTX_set_padding, 0, c, pad);
}

// A result of 1 means success, so the fallback 0 reads as failure; the caller has to test it
// before using any output.
int EVP_EncryptInit_ex(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, ENGINE* impl, const unsigned char* key, const unsigned char* iv) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_EncryptInit_ex, 0, ctx, cipher, impl, key, iv);
}

int EVP_EncryptUpdate(EVP_CIPHER_CTX* ctx, unsigned char* out, int* outl, const unsigned char* in, int inl) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_EncryptUpdate, 0, ctx, out, outl, in, inl);
}

void EVP_MAC_CTX_free(EVP_MAC_CTX* ctx) { SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_MAC_CTX_free, , ctx); }

EVP_MAC_CTX* EVP_MAC_CTX_new(EVP_MAC* mac) { SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_MAC_CTX_new, nullptr, mac); }

// The MAC calls go in order: fetch, new context, init with the key and parameters, update as often
// as there is data, then final. The fetched object and the context are each freed by the caller.
EVP_MAC* EVP_MAC_fetch(OSSL_LIB_CTX* libctx, const char* algorithm, const char* properties) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_MAC_fetch, nullptr, libctx, algorithm, properties);
}

int EVP_MAC_final(EVP_MAC_CTX* ctx, unsigned char* out, size_t* outl, size_t outsize) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_MAC_final, 0, ctx, out, outl, outsize);
}

void EVP_MAC_free(EVP_MAC* mac) { SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_MAC_free, , mac); }

int EVP_MAC_init(EVP_MAC_CTX* ctx, const unsigned char* key, size_t keylen, const OSSL_PARAM params[]) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_MAC_init, 0, ctx, key, keylen, params);
}

int EVP_MAC_update(EVP_MAC_CTX* ctx, const unsigned char* data, size_t datalen) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_MAC_update, 0, ctx, data, datalen);
}

int EVP_PBE_scrypt(const char* pass, size_t passlen, const unsigned char* salt, size_t saltlen, uint64_t N, uint64_t r, uint64_t p, uint64_t maxmem, unsigned char* key, size_t keylen) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_PBE_scrypt, 0, pass, passlen, salt, saltlen, N, r, p, maxmem, key, keylen);
}

// The three cipher getters return constants that belong to the library and are not freed.
const EVP_CIPHER* EVP_aes_128_ecb(void) { SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_aes_128_ecb, nullptr); }

const EVP_CIPHER* EVP_aes_192_ecb(void) { SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_aes_192_ecb, nullptr); }

const EVP_CIPHER* EVP_aes_256_ecb(void) { SYSTEM_LIBRARY_CALL(cryptoLibrary(), EVP_aes_256_ecb, nullptr); }

// Returned by value, so the fallback is a zeroed struct. Its null key is also what ends a
// parameter array, so an array built without the library reads as empty.
OSSL_PARAM OSSL_PARAM_construct_end(void) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), OSSL_PARAM_construct_end, OSSL_PARAM{});
}

// The parameter keeps a pointer to buf and does not copy the text, so buf has to outlive its use.
OSSL_PARAM OSSL_PARAM_construct_utf8_string(const char* key, char* buf, size_t bsize) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), OSSL_PARAM_construct_utf8_string, OSSL_PARAM{}, key, buf, bsize);
}

int PKCS5_PBKDF2_HMAC_SHA1(const char* pass, int passlen, const unsigned char* salt, int saltlen, int iter, int keylen, unsigned char* out) {
    SYSTEM_LIBRARY_CALL(cryptoLibrary(), PKCS5_PBKDF2_HMAC_SHA1, 0, pass, passlen, salt, saltlen, iter, keylen, out);
}

} // extern "C"
