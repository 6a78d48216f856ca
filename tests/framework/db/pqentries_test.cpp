#include <gtest/gtest.h>
#include <libpq-fe.h>

#include "tests/support/loadedlibraries.h"

namespace {

// Taken before the tests' main runs, before any test could have connected.
const bool loadedAtStart = testsupport::libraryLoaded("libpq.so");

} // namespace

TEST(PostgreSqlClient, OpenedAtTheFirstCallNotAtStart) {
    EXPECT_FALSE(loadedAtStart);
    // A probe of a port nobody listens on: the client answers, not the entry.
    const char* keywords[] = {"host", "port", "connect_timeout", nullptr};
    const char* values[] = {"127.0.0.1", "1", "1", nullptr};
    PGconn* conn = PQconnectStartParams(keywords, values, 0);
    ASSERT_NE(conn, nullptr);
    EXPECT_TRUE(testsupport::libraryLoaded("libpq.so"));
    EXPECT_NE(PQstatus(conn), CONNECTION_OK);
    PQfinish(conn);
}
