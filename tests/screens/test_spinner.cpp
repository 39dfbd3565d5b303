/*
 * Five calls from phase zero show the mark's four-step cycle and its wrap.
 */
#include "screens/transfers/transfer_box.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Spinner, TurnsFromStartUp) {
    spinner_phase = 0;
    std::string marks;
    for (int i = 0; i < 5; ++i)
        marks += spinner();
    EXPECT_EQ(marks, "\\|/-\\");
}

} // namespace
