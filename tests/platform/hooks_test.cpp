#include <gtest/gtest.h>
#include <algorithm>

#include "platform/hooks.h"

namespace {

bool listed(const std::vector<QString>& names, const char* name) {
    return std::find(names.begin(), names.end(), QString::fromLatin1(name)) != names.end();
}

struct Owner {
    platform::Hook<int(int)> twice{"test.twice"};
};

} // namespace

// A hook is listed by its name while it lives, empty until filled; a copy
// takes what fills it, never its name, and leaves the list when it goes.
TEST(Hooks, ListedByNameAndEmptyUntilFilled) {
    {
        Owner o;
        EXPECT_TRUE(listed(platform::HookNames(), "test.twice"));
        EXPECT_TRUE(listed(platform::EmptyHooks(), "test.twice"));
        EXPECT_FALSE(o.twice);

        o.twice = [](int v) { return 2 * v; };
        EXPECT_FALSE(listed(platform::EmptyHooks(), "test.twice"));
        EXPECT_EQ(o.twice(21), 42);

        Owner reset;
        o = reset;  // filled from an empty one: empty again, same name
        EXPECT_FALSE(o.twice);
        EXPECT_STREQ(o.twice.name(), "test.twice");
        EXPECT_TRUE(listed(platform::EmptyHooks(), "test.twice"));
    }
    EXPECT_FALSE(listed(platform::HookNames(), "test.twice"));

    int seen = 0;
    platform::ObjectHook<int> object{"test.object"};
    EXPECT_TRUE(listed(platform::EmptyHooks(), "test.object"));
    object.install(&seen);
    EXPECT_EQ(object.get(), &seen);
    EXPECT_FALSE(listed(platform::EmptyHooks(), "test.object"));
}
