// One fleet run: its lanes, the operator's answers, the events and the
// summary. Every lane's transfer is a step machine; one loop drives them all.
#pragma once

#include "cli/fleet_disk.h"
#include "cli/fleet_live.h"
#include "cli/fleet_records.h"
#include "cli/reply.h"
#include "cli/roster.h"
#include "cli/transfer_steps.h"
#include "link/clone.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct Lane;

class FleetRun {
  public:
    FleetRun(Reply& reply, const Roster& roster, const std::vector<std::string>& devices,
             const Wait& wait, bool ask_tag);
    ~FleetRun();
    FleetRun(const FleetRun&) = delete;
    FleetRun& operator=(const FleetRun&) = delete;

    // Finds what earlier runs of this roster have done, from the ledger
    // opened for writing unless only `reading`; `again` is to be done once
    // more. False, said, when the records cannot be had.
    bool open_records(const std::optional<std::string>& again, bool reading);
    // Lists the tags done, failed and left; exit_ok when every tag is done.
    int status();
    // Runs the lanes until no tag is left, or the operator stops.
    int go();

  private:
    friend struct Lane;
    enum class Tag { left, busy, done, failed, skipped };

    void answer(const std::string& line);
    void start_waiting(Lane& lane);
    void radio_came(Lane& lane);
    void release_tag(Lane& lane);
    void take_tag(Lane& lane, const std::string& tag);
    void confirmed(Lane& lane);
    void written(Lane& lane);
    void failed(Lane& lane, const std::string& why);
    void read_back(Lane& lane, bool gone);
    // Gives the disk's thread `work`, with an Io of its own whose complaints
    // are said once it is done; `then` follows on this thread.
    void to_disk(Lane& lane, std::function<void(Io&)> work, std::function<void()> then = {});
    // The begun record of the lane's transfer, for the lane's row; `refused`
    // follows when it cannot be written.
    void begin(Lane& lane, const char* action, std::function<void()> refused);
    // The result of the lane's transfer begun last.
    void end(Lane& lane, const char* outcome, const std::string& reason,
             std::span<const uint8_t> image);
    // On the disk's thread: the same, written; record_end is false when the
    // record is missing.
    bool record_begun(Io& io, Lane& lane, const char* action, const RosterRow* row);
    bool record_end(Io& io, Lane& lane, const std::string& tag, const char* outcome,
                    const std::string& reason, std::span<const uint8_t> image,
                    const std::string& backup);
    void stop_lane(Lane& lane, const std::string& why);
    std::optional<std::string> next_tag() const;
    bool anything_left() const;
    void prompt(const Lane& lane, const std::string& text);
    void event(const Lane* lane, const char* kind, const std::string& text, Json fields = {});
    // An event of the lane's radio `row`, which the lane may have left since.
    void event(const Lane* lane, const RosterRow* row, const char* kind, const std::string& text,
               Json fields = {});
    void note(const std::string& text);
    void live();
    int summary();

    Reply& reply_;
    Io& io_;
    const Roster& roster_;
    Wait wait_;
    bool ask_tag_;
    std::vector<std::unique_ptr<Lane>> lanes_;
    std::map<std::string, Tag> tags_;
    std::map<std::string, std::string> why_failed_;
    std::set<std::string> done_before_;
    FleetRecords records_;
    RosterState recorded_;
    bool record_missing_ = false;
    bool quitting_ = false;
    int radios_ = 0;          // radios written and read back, retries not counted again
    int64_t radio_us_ = 0;    // their time, from the radio's image to its verdict
    LiveLines live_;          // a line a lane on a terminal, wiped before other text
    FleetDisk disk_;          // last: its threads end before what their work touches goes
};
