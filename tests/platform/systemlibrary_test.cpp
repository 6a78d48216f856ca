#include <gtest/gtest.h>
#include <string>

#include "platform/systemlibrary.h"

using platform::SystemLibrary;

namespace {

extern "C" const char* StandInName();

// Made at the first call and kept until the process ends, so the library is not reopened for each
// entry call.
SystemLibrary& standIn() {
    static SystemLibrary library("libStandInPath.so");
    return library;
}

// An entry of the stand-in's own name and declaration, as the folders write
// theirs; it answers null when the library cannot be reached.
const char* standInName() { SYSTEM_LIBRARY_CALL(standIn(), StandInName, nullptr); }

} // namespace

TEST(SystemLibrary, AnEntryCallsTheLibrarysFunctionOfItsName) {
    const char* name = standInName();
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name, "StandInPath");
    EXPECT_EQ(standIn().symbol("StandInName"), standIn().symbol("StandInName"));
}

TEST(SystemLibrary, AMissingLibraryOrFunctionAnswersNullAndALibraryIsNamedOnce) {
    struct Case {
        const char* soname;
        const char* function;
        const char* said;  // what the error output names, once per library
    } cases[] = {
        {"libcorvix-not-installed.so.7", "Anything", "libcorvix-not-installed.so.7 cannot be loaded: "},
        {"libStandInPath.so", "NoSuchFunction", "libStandInPath.so has no NoSuchFunction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        SystemLibrary library(c.soname);
        testing::internal::CaptureStderr();
        EXPECT_EQ(library.symbol(c.function), nullptr);
        const std::string first = testing::internal::GetCapturedStderr();
        // rfind from position 0 can match only at the start, so the message must begin with this
        // text, while the loader's reason may follow.
        EXPECT_EQ(first.rfind(c.said, 0), 0u) << first;
        testing::internal::CaptureStderr();
        EXPECT_EQ(library.symbol(c.function), nullptr);
        const std::string second = testing::internal::GetCapturedStderr();
        if (std::string(c.function) == "Anything") {
            EXPECT_EQ(second, "");
        }
    }
}
