// The ring the traffic queue keeps its records in: first in, first out
// through wrap-arounds and growth, and iteration from the front.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "traffic/record_ring.h"

namespace {

std::vector<std::string> lf_contents(const RecordRing<std::string>& ring) {
    return std::vector<std::string>(ring.begin(), ring.end());
}

TEST(RecordRing, KeepsTheOrderThroughWrapAndGrowth) {
    RecordRing<std::string> ring;
    std::vector<std::string> expected;  // what the ring must hold, front first
    int next = 0;
    // Steps of (records in, records out): the front moves round the ring
    // before and while it grows.
    const std::pair<int, int> steps[] = {{10, 7}, {12, 9}, {5, 0}, {30, 20}, {3, 10}, {100, 40}, {0, 74}};
    for (const auto& [in, out] : steps) {
        for (int i = 0; i < in; ++i) {
            ring.push_back(std::string(40, 'a') + std::to_string(next));  // beyond the small-text size
            expected.push_back(std::string(40, 'a') + std::to_string(next++));
        }
        for (int i = 0; i < out; ++i) {
            ASSERT_FALSE(ring.empty());
            EXPECT_EQ(ring.front(), expected.front());
            ring.pop_front();
            expected.erase(expected.begin());
        }
        ASSERT_EQ(ring.size(), expected.size());
        EXPECT_EQ(lf_contents(ring), expected);
    }
    EXPECT_TRUE(ring.empty());
}

TEST(RecordRing, ClearEmptiesAndKeepsTheRoom) {
    RecordRing<std::string> ring;
    ring.reserve(100);
    const std::size_t room = ring.capacity();
    EXPECT_GE(room, 100u);
    for (int i = 0; i < 70; ++i) ring.push_back(std::to_string(i));
    ring.pop_front();
    ring.clear();
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.begin(), ring.end());
    EXPECT_EQ(ring.capacity(), room);
    ring.push_back("again");
    EXPECT_EQ(lf_contents(ring), std::vector<std::string>{"again"});
}

}  // namespace
