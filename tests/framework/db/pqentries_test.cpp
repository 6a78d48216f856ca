#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <link.h>
#include <string>

namespace {

bool clientLibraryLoaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name && std::string(info->dlpi_name).find("/libpq.so") != std::string::npos)
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

// Taken before the tests' main runs, before any test could have connected.
const bool loadedAtStart = clientLibraryLoaded();

} // namespace

TEST(PostgreSqlClient, OpenedAtTheFirstCallNotAtStart) {
    EXPECT_FALSE(loadedAtStart);
    // A probe of a port nobody listens on: the client answers, not the entry.
    const char* keywords[] = {"host", "port", "connect_timeout", nullptr};
    const char* values[] = {"127.0.0.1", "1", "1", nullptr};
    PGconn* conn = PQconnectStartParams(keywords, values, 0);
    ASSERT_NE(conn, nullptr);
    EXPECT_TRUE(clientLibraryLoaded());
    EXPECT_NE(PQstatus(conn), CONNECTION_OK);
    PQfinish(conn);
}
