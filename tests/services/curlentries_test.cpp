/*
 * Checks that libcurl is loaded into the process by the first call to it and not at program start,
 * by searching the loaded objects before and after curl_easy_init. The rest passes different kinds
 * of arguments through the curl functions and checks the answers, without making a transfer.
 */
#include <gtest/gtest.h>
#include <curl/curl.h>
#include <link.h>
#include <string>

namespace {

bool transferLibraryLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::string(info->dlpi_name).find("/libcurl.so") != std::string::npos)
                *static_cast<bool*>(data) = true;
            // Zero keeps the walk going; the result travels through `data` because the callback
            // can capture nothing.
            return 0;
        },
        &found);
    return found;
}

// Taken before the tests' main runs, before any test could have called it.
const bool loadedAtStart = transferLibraryLoaded();

} // namespace

TEST(TransferLibrary, OpenedAtTheFirstCallNotAtStart) {
    EXPECT_FALSE(loadedAtStart);
    CURL* curl = curl_easy_init();
    ASSERT_NE(curl, nullptr);
    EXPECT_TRUE(transferLibraryLoaded());
    // Every kind of option value reaches the library as given.
    char error[CURL_ERROR_SIZE] = {};
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_URL, "tftp://127.0.0.1:1/none"), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 1L), CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(5)), CURLE_OK);
    // The plus turns the lambda into a plain function pointer, which a variadic call needs.
    EXPECT_EQ(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t, size_t n, void*) { return n; }),
              CURLE_OK);
    EXPECT_EQ(curl_easy_setopt(curl, CURLoption(999), 1L), CURLE_UNKNOWN_OPTION);
    // Starts at -1 so that the 0 below must have come from the library.
    long code = -1;
    EXPECT_EQ(curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(curl_easy_strerror(CURLE_UNKNOWN_OPTION), "An unknown option was passed in to libcurl");
    curl_slist* list = curl_slist_append(nullptr, "RCPT TO:<a@b>");
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list->data, "RCPT TO:<a@b>");
    curl_slist_free_all(list);
    curl_easy_reset(curl);
    curl_easy_cleanup(curl);
}
