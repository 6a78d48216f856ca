/*
 * Checks that libcurl and libcrypto are absent from the process at start and present once one of
 * their functions has been called, and that calls made this way give the library's real results.
 * The load state at start is kept in two constants, so the order in which the tests run does not
 * affect it. Each test then makes a first call, looks for the library again and goes on to check
 * arguments and results.
 */
#include <gtest/gtest.h>
#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "tests/support/loadedlibraries.h"

namespace {

// Taken before the tests' main runs, before any test could have called them.
const bool transferLoadedAtStart = testsupport::libraryLoaded("libcurl.so");
const bool cryptoLoadedAtStart = testsupport::libraryLoaded("libcrypto.so");

} // namespace

TEST(TransferLibrary, OpenedAtTheFirstCallNotAtStart) {
    EXPECT_FALSE(transferLoadedAtStart);
    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    EXPECT_TRUE(testsupport::libraryLoaded("libcurl.so"));
    // Every kind of option value reaches the library as given.
    char error[CURL_ERROR_SIZE] = {};
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, "tftp://127.0.0.1:1/none"), CURLE_OK);
    // The option values are variadic, so the L suffix matters: libcurl reads a long here, and a
    // curl_off_t for the next option.
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 1L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(5)), CURLE_OK);
    // The plus turns the lambda into a plain function pointer, which a variadic call can pass.
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t, size_t n, void*) { return n; }),
              CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLoption(999), 1L), CURLE_UNKNOWN_OPTION);
    long code = -1;
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
    // The code began as -1, so 0 shows that the library wrote it; no transfer has been made.
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(curl_easy_strerror(CURLE_UNKNOWN_OPTION), "An unknown option was passed in to libcurl");
    curl_slist* list = curl_slist_append(nullptr, "RCPT TO:<a@b>");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->data, "RCPT TO:<a@b>");
    curl_slist_free_all(list);
    curl_easy_reset(curl);
    curl_easy_cleanup(curl);
}

TEST(CryptoLibrary, OpenedAtTheFirstCallNotAtStart) {
    EXPECT_FALSE(cryptoLoadedAtStart);
    // A known digest through the entries: PBKDF2-HMAC-SHA1 of "password",
    // salt "salt", one round, 20 bytes.
    unsigned char key[20] = {};
    ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1("password", 8, reinterpret_cast<const unsigned char*>("salt"), 4, 1, 20, key), 1);
    EXPECT_TRUE(testsupport::libraryLoaded("libcrypto.so"));
    const unsigned char expected[20] = {0x0c, 0x60, 0xc8, 0x0f, 0x96, 0x1f, 0x0e, 0x71, 0xf3, 0xa9,
                                        0xb5, 0x24, 0xaf, 0x60, 0x12, 0x06, 0x2f, 0xe0, 0x37, 0xa6};
    EXPECT_EQ(CRYPTO_memcmp(key, expected, 20), 0);
    // One changed bit in the last of the 20 bytes must be noticed, so the comparison has to reach
    // the end.
    key[19] ^= 1;
    EXPECT_NE(CRYPTO_memcmp(key, expected, 20), 0);
}
