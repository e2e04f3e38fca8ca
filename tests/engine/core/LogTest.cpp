/*
 * Checks that reading the log through a cursor returns the lines added since and advances that
 * cursor alone, leaving a copied cursor behind.
 */
#include "engine/base/Log.h"

#include <gtest/gtest.h>

TEST(Log, SinceReturnsOnlyNewLinesPerCursor) {
    rv::Log::clear();
    std::size_t a = 0;
    rv::Log::since(a);
    rv::log("one");
    rv::log("two");
    std::size_t b = a;
    EXPECT_EQ(rv::Log::since(a), (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(rv::Log::since(a).empty());
    rv::log("three");
    EXPECT_EQ(rv::Log::since(b), (std::vector<std::string>{"one", "two", "three"}));
}
