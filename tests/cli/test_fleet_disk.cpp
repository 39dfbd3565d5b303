#include "cli/fleet_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// One lane's work waits on another lane's, which can only run beside it;
// each lane's own work and what follows it keep their order.
TEST(FleetDisk, LanesRunSideBySideEachInItsOwnOrder) {
    std::vector<std::string> followed; // on this thread only
    std::promise<void> second_ran;
    auto second = second_ran.get_future();
    std::atomic<bool> waited_in_vain = false;
    std::vector<int> lane1; // touched by lane 1's work alone
    {
        FleetDisk disk(2);
        disk.post(
            1,
            [&] {
                if (second.wait_for(10s) != std::future_status::ready) waited_in_vain = true;
                lane1.push_back(1);
            },
            [&] { followed.push_back("1a"); });
        disk.post(1, [&] { lane1.push_back(2); }, [&] { followed.push_back("1b"); });
        disk.post(2, [&] { second_ran.set_value(); }, [&] { followed.push_back("2"); });
        disk.drain();
        EXPECT_TRUE(disk.idle());
    }
    EXPECT_FALSE(waited_in_vain) << "lane 2 waited behind lane 1";
    EXPECT_EQ(lane1, (std::vector<int>{1, 2}));
    // Lane 2's end and lane 1's first may come in either order.
    ASSERT_EQ(followed.size(), 3u);
    EXPECT_LT(std::find(followed.begin(), followed.end(), "1a"),
              std::find(followed.begin(), followed.end(), "1b"));
    EXPECT_NE(std::find(followed.begin(), followed.end(), "2"), followed.end());
}

TEST(FleetDisk, WhatFollowsRunsOnlyInFinished) {
    FleetDisk disk(1);
    std::promise<void> done;
    auto ran = done.get_future();
    bool followed = false;
    disk.post(1, [&] { done.set_value(); }, [&] { followed = true; });
    ran.wait();
    std::this_thread::sleep_for(10ms); // the work's end is recorded after it returns
    EXPECT_FALSE(followed);
    EXPECT_FALSE(disk.idle());
    disk.drain();
    EXPECT_TRUE(followed);
}

} // namespace
