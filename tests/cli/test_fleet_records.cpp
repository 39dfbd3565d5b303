// Which tags of a roster the ledger shows done: a write of the row's image
// as it is now, then a matching read-back on the same port, for that roster.
#include "cli/fleet_records.h"
#include "ledger/record.h"

#include <gtest/gtest.h>

namespace {

// Images made with the same argument are equal, so the argument stands for the plan: another value
// is a changed row.
Image image_with(uint8_t byte4) {
    Image image{};
    image[4] = byte4;
    image[60] = 'X'; // the name, which is not the plan
    return image;
}

// Only row A follows the argument; row B keeps 7. The path is the default roster of Records, so a
// transfer belongs to this roster unless a test says otherwise.
Roster roster_of(uint8_t a_byte) {
    Roster roster;
    roster.path = "/jobs/brigade.csv";
    roster.rows.push_back({2, "A", "/jobs/plan.ch", 0, image_with(a_byte), ""});
    roster.rows.push_back({3, "B", "/jobs/plan.ch", 0, image_with(7), ""});
    return roster;
}

// Builds a ledger in memory, in the order of the calls and with rising ids, since the verdict on a
// tag depends on what came after what.
class Records {
  public:
    // The begun record and its result; none for a transfer cut off.
    void transfer(const char* action, const std::string& tag, const char* outcome,
                  const Image& image, const std::string& device = "/dev/ttyUSB0",
                  const std::string& roster = "/jobs/brigade.csv") {
        Record begun;
        begun.id = ++id_;
        begun.kind = record_begun;
        begun.action = action;
        begun.tag = tag;
        begun.roster = roster;
        begun.device = device;
        records.push_back(begun);
        if (!outcome) return;
        // Copying the begun record keeps action, tag, roster and device the same in both, and
        // result.begun ties the pair together by id.
        Record result = begun;
        result.id = ++id_;
        result.kind = record_result;
        result.begun = begun.id;
        result.outcome = outcome;
        result.reason = std::string(outcome) == outcome_done ? "" : "why";
        result.image.assign(image.begin(), image.end());
        records.push_back(result);
    }
    // A whole round on one radio: read, write, read-back. Read and write succeed; the outcome of
    // the read-back alone can be chosen, and the image read first holds 0, which matches neither
    // row.
    void radio(const std::string& tag, const Image& written, const char* verified = outcome_done,
               const std::string& device = "/dev/ttyUSB0",
               const std::string& roster = "/jobs/brigade.csv") {
        transfer(action_read, tag, outcome_done, image_with(0), device, roster);
        transfer(action_write, tag, outcome_done, written, device, roster);
        transfer(action_verify, tag, verified, written, device, roster);
    }

    std::vector<Record> records;

  private:
    int64_t id_ = 0;
};

TEST(FleetRecords, ATagIsDoneByAVerifiedWriteOfItsRowAsItIsNow) {
    Records ledger;
    ledger.radio("A", image_with(5));
    ledger.radio("B", image_with(7), outcome_differs);
    // A was written with 5, as its row asks, and read back well. B's write also matches its row,
    // but the read-back differs, so B is failed with the reason from its result.
    RosterState state = roster_state(ledger.records, roster_of(5));
    EXPECT_EQ(state.done, std::set<std::string>{"A"});
    EXPECT_EQ(state.failed.at("B"), "why");

    Image renamed = image_with(5);
    renamed[60] = 'Y';
    Roster other_name = roster_of(5);
    other_name.rows[0].image = renamed;
    EXPECT_EQ(roster_state(ledger.records, other_name).done.count("A"), 1u)
        << "the name bytes are not the plan";

    // The ledger still holds the write of 5, while the row now asks for 6.
    EXPECT_TRUE(roster_state(ledger.records, roster_of(6)).done.empty())
        << "a changed cell makes the tag to be done again";

    Roster another_job = roster_of(5);
    // The rows and images are unchanged; the path alone keeps the old transfers from counting.
    another_job.path = "/jobs/other.csv";
    EXPECT_TRUE(roster_state(ledger.records, another_job).done.empty());
}

TEST(FleetRecords, AReadBackCountsOnlyAfterAWriteOnTheSamePort) {
    Records ledger;
    ledger.transfer(action_write, "A", outcome_done, image_with(5), "/dev/ttyUSB0");
    // The image matches, but it was read on another port, which may have another radio on it.
    ledger.transfer(action_verify, "A", outcome_done, image_with(5), "/dev/ttyUSB1");
    EXPECT_TRUE(roster_state(ledger.records, roster_of(5)).done.empty());

    ledger.radio("A", image_with(5));
    // The failed write follows a complete round on the same port, so the earlier success must no
    // longer count.
    ledger.transfer(action_write, "A", outcome_failed, {}, "/dev/ttyUSB0");
    EXPECT_TRUE(roster_state(ledger.records, roster_of(5)).done.empty())
        << "a failed write after it leaves the radio unknown";
}

TEST(FleetRecords, TransfersCutOffAreNamed) {
    Records ledger;
    ledger.transfer(action_read, "A", outcome_done, image_with(0));
    // A null outcome leaves a begun record without a result, which is what a cut-off transfer
    // looks like in the ledger.
    ledger.transfer(action_write, "A", nullptr, {});
    ledger.transfer(action_read, "B", outcome_done, image_with(0));
    ledger.transfer(action_write, "B", outcome_done, image_with(7));
    ledger.transfer(action_verify, "B", nullptr, {});
    const RosterState state = roster_state(ledger.records, roster_of(5));
    ASSERT_EQ(state.cut_off.size(), 2u);
    EXPECT_EQ(state.cut_off.at("A").action, action_write);
    // B's write did finish, so the step named is the read-back, and without it B is not done.
    EXPECT_EQ(state.cut_off.at("B").action, action_verify);
    EXPECT_TRUE(state.done.empty());

    // A later full round for A replaces the cut-off write, so the tag is no longer named.
    ledger.radio("A", image_with(5));
    EXPECT_EQ(roster_state(ledger.records, roster_of(5)).cut_off.count("A"), 0u)
        << "done since";
}

} // namespace
