/*
 * Takes the radios of a roster through read, confirmation, write and read-back on several leads
 * from the one loop in go. That loop steps the transfers, passes the operator's lines to answer,
 * and gives backups and ledger records to disk threads through to_disk. Lane stages and tags_
 * change on the loop's thread alone; lane.disk belongs to the lane's jobs. A tag goes from left to
 * busy when a lane takes it, then to done, failed or skipped, or back to left when no radio was
 * handled under it.
 */
#include "cli/fleet_run.h"

#include "cli/commands.h"
#include "cli/data_file.h"
#include "cli/plan.h"
#include "link/port.h"
#include "platform/clock.h"
#include "platform/serial.h"
#include "text/printable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace {

constexpr const char* me = "fleet";
constexpr int64_t disk_look_us = 1'000; // how often the loop looks for disk work done
// Enough for the syncs of many lanes to overlap.
constexpr int disk_threads = 32;

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> found;
    for (std::string w; in >> w;)
        found.push_back(w);
    return found;
}

// Accepts one to three digits and nothing else, so std::stoi can neither overflow nor throw: "12"
// gives 12, while "1234" and "+1" give nothing. Whether such a lane exists is checked in answer.
std::optional<int> lane_number(const std::string& word) {
    if (word.empty() || word.size() > 3 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(word);
}

// ok and cancelled give an empty text because they are not failures of the line; the callers deal
// with both before they ask for a text.
const char* read_failure(Received r) {
    switch (r) {
    case Received::ok:
    case Received::cancelled:
        return "";
    case Received::no_start:
        return "TIME OUT: the line failed before the radio started sending";
    case Received::broken:
        return "the image stopped arriving";
    case Received::bad_sum:
        return "CHECKSUM ERROR: the image arrived damaged";
    }
    return "";
}

} // namespace

struct Lane;
namespace {
// A port whose device has gone is closed by the driver and answers a time-out.
bool port_gone(const Lane& lane);
} // namespace

// One lead and the radio on it, from its image to its verdict.
struct Lane final : TransferObserver {
    // live() uses these values as indexes into its array of stage names, so the order here and
    // there must stay the same.
    enum class Stage { idle, waiting, tag, confirm, writing, reading_back, stopped };

    // Lanes count from 1, as the operator types them; the serial ports count from 0, hence n - 1.
    Lane(FleetRun& fleet, int n, std::string dev)
        : run(fleet), number(n), device(std::move(dev)), lead{&platform::serial(), n - 1} {}

    // Tells the transfer whether to keep waiting. A lane that waits for a radio goes on until the
    // run is quitting or there is no tag for it; with --ask-tag row is still null here, so a tag
    // left in the roster is enough. In the other stages only the deadline counts, and without one
    // the answer is yes.
    bool go_on() override {
        if (stage == Stage::waiting) return !run.quitting_ && (row || run.next_tag());
        return !deadline_us || platform::clock().now_us() < *deadline_us;
    }
    void progress(int index) override {
        // index counts from 0, so after the byte at index 0 one byte has moved.
        bytes = index + 1;
        run.live();
    }

    std::string name() const { return "lane " + std::to_string(number); }

    FleetRun& run;
    int number;
    std::string device;
    Lead lead;
    Stage stage = Stage::idle;
    std::unique_ptr<CloneTransfer> transfer;
    Image before{}, back{};
    // Null while the lane has no tag: when idle or stopped, and with --ask-tag until the operator
    // has typed one.
    const RosterRow* row = nullptr;
    std::optional<std::string> reserved; // the tag its next radio takes (r N)
    bool retrying = false;               // the radio awaited is a failed one again
    std::string last_failed;             // the tag of its last failed radio
    int64_t radio_start_us = 0;
    std::optional<int64_t> deadline_us;
    int bytes = 0;
    std::string last; // the last result, for the live line
    // Touched by the lane's disk work alone, one job at a time: the ledger's
    // record of the transfer in progress, and the backup of the image written.
    struct OnDisk {
        Record begun;
        bool open = false;
        std::string backup;
    } disk;
    int jobs = 0; // given to the disk, what follows not yet run
};

namespace {
bool port_gone(const Lane& lane) {
    return lane.lead.line().status(lane.lead.port) & platform::line_timeout;
}

BackupLabel label(const Lane& lane) {
    return {lane.row ? lane.row->tag : "", lane.device};
}
} // namespace

FleetRun::FleetRun(Reply& reply, const Roster& roster, const std::vector<std::string>& devices,
                   const Wait& wait, bool ask_tag)
    : reply_(reply), io_(reply.io()), roster_(roster), wait_(wait), ask_tag_(ask_tag),
      live_(io_.err, io_.err_is_terminal && !io_.line_an_event,
            io_.in_fd >= 0 && ::isatty(io_.in_fd)),
      disk_(std::min(int(devices.size()), disk_threads)) {
    // Each lane is allocated by itself so that its address stays fixed: transfers and disk jobs
    // hold references to it.
    for (size_t i = 0; i < devices.size(); ++i)
        lanes_.push_back(std::make_unique<Lane>(*this, int(i) + 1, devices[i]));
    for (const RosterRow& row : roster_.rows)
        tags_[row.tag] = Tag::left;
    reply_.carry("roster", roster_.path);
}

FleetRun::~FleetRun() {
    // A stopped lane has had its port released in stop_lane, or its port could not be set up in
    // the first place.
    for (auto& lane : lanes_)
        if (lane->stage != Lane::Stage::stopped) release_port(lane->lead);
}

bool FleetRun::open_records(const std::optional<std::string>& again, bool reading) {
    std::vector<Record> records;
    if (!(reading ? read_fleet_records(io_, records) : records_.open(io_, records))) return false;
    recorded_ = roster_state(records, roster_);
    done_before_ = recorded_.done;
    // go then does not mark this tag as done, so it stays left and is programmed once more.
    if (again) done_before_.erase(*again);
    return true;
}

// work runs on a disk thread, and then runs later on the loop's thread, from disk_.finished() or
// drain(). lane.jobs counts the jobs whose follow-up has not run; go reads it to hold back a
// write's first byte and the steps after a transfer. The lane's number is the queue, so its jobs
// run one at a time in the order given, and lane.disk needs no lock.
void FleetRun::to_disk(Lane& lane, std::function<void(Io&)> work, std::function<void()> then) {
    ++lane.jobs;
    // Collects what the work says, since a disk thread must not write into the live lines. The
    // follow-up prints it, after the work has ended, so the two do not use the stream at the same
    // time.
    auto said = std::make_shared<std::ostringstream>();
    disk_.post(
        lane.number,
        [work = std::move(work), said] {
            std::ostringstream out;
            Io own{.out = out, .err = *said};
            work(own);
        },
        [this, &lane, said, then = std::move(then)] {
            --lane.jobs;
            if (const std::string text = said->str(); !text.empty()) {
                live_.wipe();
                io_.err << text << std::flush;
                live();
            }
            if (then) then();
        });
}

// Runs on a disk thread. disk.open notes whether a begun record awaits its result, so a begin that
// failed leaves nothing to close. A null row gives a record without tag and plan.
bool FleetRun::record_begun(Io& io, Lane& lane, const char* action, const RosterRow* row) {
    lane.disk.open =
        records_.begin(io, lane.device, row ? row->tag : "", roster_.path, action,
                       row ? row->plan : "", row ? row->plan_sha256 : "", lane.disk.begun);
    return lane.disk.open;
}

bool FleetRun::record_end(Io& io, Lane& lane, const std::string& tag, const char* outcome,
                          const std::string& reason, std::span<const uint8_t> image,
                          const std::string& backup) {
    // With nothing open this is a success, so that failed and stop_lane can ask for an end without
    // knowing whether the transfer's record has been closed already. Clearing open first also
    // keeps a transfer from getting two results.
    if (!lane.disk.open) return true;
    lane.disk.open = false;
    Record begun = lane.disk.begun;
    // The result may know the tag better than the begun record: with --ask-tag it is typed after
    // the image has come, and r N changes it while the lane waits.
    if (!tag.empty()) begun.tag = tag;
    return records_.end(io, begun, outcome, reason, image, backup);
}

// Returns at once; refused runs later on the loop's thread if the record could not be made. The
// row is taken now, because lane.row may be another or null by the time the job runs.
void FleetRun::begin(Lane& lane, const char* action, std::function<void()> refused) {
    const RosterRow* row = lane.row;
    auto made = std::make_shared<bool>(false);
    to_disk(
        lane,
        [this, &lane, action, row, made](Io& io) { *made = record_begun(io, lane, action, row); },
        [made, refused = std::move(refused)] {
            if (!*made) refused();
        });
}

// The tag and the image bytes are copied, as the lane moves on at once and its buffers may be
// filled by the next radio before the job runs. A record that fails does not stop the lane; it
// sets record_missing_, which decides the exit status in summary.
void FleetRun::end(Lane& lane, const char* outcome, const std::string& reason,
                   std::span<const uint8_t> image) {
    const std::string tag = lane.row ? lane.row->tag : "";
    auto kept = std::make_shared<bool>(true);
    to_disk(
        lane,
        [this, &lane, tag, outcome, reason,
         bytes = std::vector<uint8_t>(image.begin(), image.end()),
         kept](Io& io) { *kept = record_end(io, lane, tag, outcome, reason, bytes, ""); },
        [this, kept] {
            if (!*kept) record_missing_ = true;
        });
}

// Done is asked before failed, so each row counts once. A tag named by --again is missing from
// done_before_ and shows as failed or left. With 5 rows, 3 done and 1 failed, 1 is left and the
// result is exit_faults.
int FleetRun::status() {
    int done = 0, failed = 0, left = 0;
    for (const RosterRow& row : roster_.rows) {
        const bool is_done = done_before_.count(row.tag) != 0;
        const auto why = recorded_.failed.find(row.tag);
        const char* state = is_done ? "done" : why != recorded_.failed.end() ? "failed" : "left";
        (is_done ? done : why != recorded_.failed.end() ? failed : left) += 1;
        if (reply_.json()) {
            Json obj = reply_.object();
            put_text(obj, "tag", row.tag);
            obj["state"] = state;
            if (!is_done && why != recorded_.failed.end()) put_text(obj, "error", why->second);
            reply_.send(obj);
        } else {
            io_.out << row.tag << "  " << state;
            if (!is_done && why != recorded_.failed.end())
                io_.out << ": " << printable(why->second);
            io_.out << "\n";
        }
    }
    if (reply_.json()) {
        Json obj = reply_.object();
        obj["done"] = done;
        obj["failed"] = failed;
        obj["left"] = left;
        reply_.send(obj);
    } else {
        io_.out << done << " done, " << failed << " failed, " << left << " left\n";
    }
    return done == int(roster_.rows.size()) ? exit_ok : exit_faults;
}

// Goes in roster order, so radios are named in the order of the file. Busy, failed and skipped
// tags are passed over; a failed one comes back by the operator's answer only.
std::optional<std::string> FleetRun::next_tag() const {
    for (const RosterRow& row : roster_.rows)
        if (tags_.at(row.tag) == Tag::left) return row.tag;
    return std::nullopt;
}

void FleetRun::note(const std::string& text) {
    // The live lines must be off the screen before other text is written, since their redrawing
    // counts lines up from the cursor; live() then puts them below the text.
    live_.wipe();
    io_.err << "rq540 fleet: " << printable(text) << "\n" << std::flush;
    live();
}

void FleetRun::prompt(const Lane& lane, const std::string& text) {
    live_.wipe();
    io_.err << lane.name() << " (" << printable(lane.device) << "): " << printable(text) << "\n"
            << std::flush;
    live();
}

void FleetRun::event(const Lane* lane, const char* kind, const std::string& text, Json fields) {
    event(lane, lane ? lane->row : nullptr, kind, text, std::move(fields));
}

// Takes the row separately for callbacks from the disk: by the time the "read" event is due the
// operator may have skipped the radio, and lane.row would be null or name the next one.
void FleetRun::event(const Lane* lane, const RosterRow* row, const char* kind,
                     const std::string& text, Json fields) {
    live_.wipe(); // stdout may be the same terminal
    if (reply_.json()) {
        Json obj = reply_.object();
        obj["event"] = kind;
        if (lane) {
            obj["lane"] = lane->number;
            put_text(obj, "port", lane->device);
            if (row) put_text(obj, "tag", row->tag);
        }
        obj["time_ms"] = platform::clock().ms_since_midnight();
        // The event's own fields are merged last and would replace a common field of the same
        // name.
        if (fields.is_object()) obj.update(fields);
        reply_.send(obj);
    } else {
        if (lane) io_.out << lane->name() << (row ? " " + row->tag : "") << ": ";
        io_.out << printable(text) << "\n";
    }
    io_.out.flush();
    live();
}

// On a terminal, one line a lane drawn over itself; for a screen reader
// nothing here, since every event has its own line.
void FleetRun::live() {
    if (!live_.drawn()) return;
    static constexpr const char* stages[] = {"idle",    "waiting", "tag?",   "confirm?",
                                             "writing", "reading", "stopped"};
    std::vector<std::string> lines;
    for (const auto& lane : lanes_)
        lines.push_back(live_line(lane->number, lane->device, lane->row ? lane->row->tag : "",
                                  stages[int(lane->stage)], lane->bytes, int(eeprom_size),
                                  lane->last));
    live_.draw(lines);
}

// The lane listens for its next radio, named beforehand by the tag it is
// to get (its failed one again after r N), so that its records and backups
// carry the tag from the first byte on.
void FleetRun::start_waiting(Lane& lane) {
    lane.row = nullptr;
    lane.bytes = 0;
    lane.deadline_us.reset();
    lane.retrying = lane.reserved.has_value();
    std::optional<std::string> tag = lane.reserved ? lane.reserved : next_tag();
    lane.reserved.reset();
    // The lane goes idle when the run is stopping or no tag is left. A reserved tag has been
    // marked busy by the answer r N; it goes back to failed here, or it would stay busy without a
    // lane.
    if (quitting_ || !tag) {
        if (tag && lane.retrying) tags_[*tag] = Tag::failed;
        lane.stage = Lane::Stage::idle;
        return live();
    }
    // With --ask-tag the tag found above only proves that one is left. It is neither marked busy
    // nor given to the lane, so several lanes can wait while a single tag is left; take_tag
    // settles who gets it.
    if (!ask_tag_ || lane.retrying) {
        tags_[*tag] = Tag::busy;
        lane.row = roster_.find(*tag);
    }
    // The lane listens at once, without waiting for this record. The refusal may therefore arrive
    // when the lane has already stopped for another reason, and stopping it again would report it
    // twice.
    begin(lane, action_read, [this, &lane] {
        if (lane.stage != Lane::Stage::stopped)
            stop_lane(lane, "no record of the read could be made");
    });
    // No flush here: the port was cleared when it was set up, and a radio
    // that starts sending at once must not lose its first byte. A stray
    // byte shows as a damaged image, sent again.
    lane.stage = Lane::Stage::waiting;
    lane.transfer = std::make_unique<ImageRead>(lane.lead, lane, lane.before);
    prompt(lane, lane.retrying ? "connect the radio " + *tag + " again and put it into sending mode"
                               : "connect the next radio and put it into sending mode");
}

// Its tag back to the pool: a radio that never came.
void FleetRun::release_tag(Lane& lane) {
    if (!lane.row) return;
    // A retried tag returns to failed, not to left, so that it is not handed to some other radio
    // and r N still accepts it.
    tags_[lane.row->tag] = lane.retrying ? Tag::failed : Tag::left;
    lane.row = nullptr;
}

void FleetRun::radio_came(Lane& lane) {
    // The time spent on a radio counts from here, after its image has come, so waiting for
    // somebody to connect it does not enter the average.
    lane.radio_start_us = platform::clock().now_us();
    if (lane.row) return take_tag(lane, lane.row->tag);
    lane.stage = Lane::Stage::tag;
    prompt(lane,
           "the radio's image has come; type its tag (t " + std::to_string(lane.number) + " TAG)");
}

void FleetRun::take_tag(Lane& lane, const std::string& tag) {
    tags_[tag] = Tag::busy;
    lane.row = roster_.find(tag);
    const RadioPlan came = plan_of_image(lane.before);
    auto backup = std::make_shared<std::string>();
    auto kept = std::make_shared<bool>(true);
    // The job gets copies of the image, split, label and tag as they are now. It closes the read's
    // record with the backup's name, so the backup has to come first. The prompts below do not
    // wait for it, and the operator can walk on to the radio meanwhile.
    to_disk(
        lane,
        [this, &lane, before = lane.before, split = default_split(came.hardware.band),
         as = label(lane), tag, backup, kept](Io& io) {
            *backup = back_up(io, me, before, split, "read", as);
            *kept = record_end(io, lane, tag, outcome_done, "", before, *backup);
        },
        [this, &lane, row = lane.row, backup, kept] {
            if (!*kept) record_missing_ = true;
            Json fields = Json::object();
            if (backup->empty())
                fields["backup"] = nullptr;
            else
                put_text(fields, "backup", *backup);
            event(&lane, row, "read",
                  "read, kept as " + (backup->empty() ? std::string("no backup") : *backup),
                  fields);
        });
    prompt(lane, "label this radio " + tag);
    // The image just read is the old side and the row's image the new one, so the differences read
    // as what the write will change.
    const PlanDifferences changes = compare_plans(came, plan_of_image(lane.row->image));
    if (changes.differences.empty())
        prompt(lane, tag + " holds its plan already; it is written all the same");
    for (const Difference& d : changes.differences)
        prompt(lane, tag + " will change: " + d.text());
    lane.stage = Lane::Stage::confirm;
    prompt(lane, "put " + tag + " into receiving mode, then type " +
                     (lanes_.size() == 1 ? std::string("Enter") : std::to_string(lane.number)));
}

// The radio's second of set-up runs from the confirmation; the backup and
// the begun record are made within it, before the first byte.
void FleetRun::confirmed(Lane& lane) {
    // Drops what has gathered on the port since the first read, so that it is not taken for part
    // of the exchange that starts now.
    flush_port(lane.lead);
    lane.transfer = std::make_unique<ImageWrite>(lane.lead, lane, lane.row->image);
    // From here on held() in go keeps the transfer from being stepped until the lane's jobs are
    // done. They run in order: the result of the read is recorded first, then the backup is made,
    // then begin overwrites disk.begun with the write's record.
    lane.stage = Lane::Stage::writing;
    lane.bytes = 0;
    to_disk(lane, [&lane, image = lane.row->image, split = lane.row->split, as = label(lane)](
                      Io& io) { lane.disk.backup = back_up(io, me, image, split, "write", as); });
    // The lane may have stopped meanwhile, its read unrecorded.
    begin(lane, action_write, [this, &lane] {
        // No record is open at this point, so the end inside failed writes nothing.
        if (lane.stage == Lane::Stage::writing)
            failed(lane, "no record of the write could be made; nothing was sent");
    });
    live();
}

void FleetRun::written(Lane& lane) {
    if (static_cast<ImageWrite&>(*lane.transfer).result() != Sent::ok)
        return failed(lane, "NOT CONNECTED: the port could not send to the radio");
    // The read-back's begun record with the write's result, so that a run
    // stopped from here on finds it unfinished; its verdict waits for both.
    auto kept = std::make_shared<bool>(true), recorded = std::make_shared<bool>(false);
    // The order inside the job matters: record_end needs the write's begun record, which
    // record_begun then overwrites with that of the read-back. Both are one job, so the lane's
    // queue cannot put anything between them.
    to_disk(
        lane,
        [this, &lane, row = lane.row, kept, recorded](Io& io) {
            *kept = record_end(io, lane, row->tag, outcome_done, "", row->image, lane.disk.backup);
            *recorded = record_begun(io, lane, action_verify, row);
        },
        [this, &lane, kept, recorded] {
            if (!*kept) record_missing_ = true;
            // The follow-up reports on the read-back stage alone; a lane that has left it keeps
            // its new state.
            if (lane.stage != Lane::Stage::reading_back) return;
            event(&lane, "written", "written");
            if (!*recorded)
                failed(lane, "no record of the read-back could be made; it is not verified");
        });
    prompt(lane, "put " + lane.row->tag + " into sending mode for the read-back");
    lane.stage = Lane::Stage::reading_back;
    lane.bytes = 0;
    // go_on compares the clock with this; read_back takes a cancelled read to mean that the time
    // has passed.
    lane.deadline_us = wait_deadline(wait_);
    lane.transfer = std::make_unique<ImageRead>(lane.lead, lane, lane.back);
}

// The verdict follows the read-back's record; a lane whose device went
// meanwhile stops after it.
void FleetRun::read_back(Lane& lane, bool gone) {
    // Settles the tag and moves the lane on. On success start_waiting may already have taken the
    // next tag, so with a lost device stop_lane comes last and gives that tag back. The callback
    // runs after read_back has returned, which is why it holds gone and takes why by argument.
    const auto verdict = [this, &lane, gone](const std::string& why) {
        if (why.empty()) {
            tags_[lane.row->tag] = Tag::done;
            ++radios_;
            radio_us_ += platform::clock().now_us() - lane.radio_start_us;
            lane.last = "verified";
            event(&lane, "verified", "verified");
            start_waiting(lane);
        } else {
            failed(lane, why);
        }
        if (gone) stop_lane(lane, "the device " + printable(lane.device) + " went away");
    };
    const Received r = static_cast<ImageRead&>(*lane.transfer).result();
    // This path and the next post no record themselves: verdict calls failed, whose end closes the
    // read-back's begun record with the reason.
    if (r == Received::cancelled)
        return verdict("read-back: the radio did not start sending within " +
                       printable(wait_.given) + " s");
    if (r != Received::ok) return verdict(std::string("read-back: ") + read_failure(r));
    const RadioPlan got = plan_of_image(lane.back);
    const PlanDifferences compared = compare_plans(plan_of_image(lane.row->image), got);
    std::string why, recorded;
    if (!compared.differences.empty()) {
        // Two texts are built from the same list: why, on one line as "another plan read back: A;
        // B" once the last semicolon is removed, and recorded, with one difference a line for the
        // ledger.
        why = "another plan read back:";
        for (const Difference& d : compared.differences) {
            why += " " + d.text() + ";";
            recorded += (recorded.empty() ? "" : "\n") + d.text();
        }
        why.pop_back();
    }
    // This job closes the record with the outcome, the image and its backup. When verdict then
    // calls failed for a plan that differs, its end finds nothing open, so the ledger keeps the
    // outcome given here. Until the follow-up has run, lane.jobs is above 0 and go does not call
    // read_back a second time.
    auto kept = std::make_shared<bool>(true);
    to_disk(
        lane,
        [this, &lane, back = lane.back, split = default_split(got.hardware.band), as = label(lane),
         tag = lane.row->tag, differs = !why.empty(), recorded, kept](Io& io) {
            const std::string backup = back_up(io, me, back, split, "read", as);
            *kept = record_end(io, lane, tag, differs ? outcome_differs : outcome_done, recorded,
                               back, backup);
        },
        [this, kept, verdict, why] {
            if (!*kept) record_missing_ = true;
            verdict(why);
        });
}

// Needs a lane with a row. The record is asked for first and the tag copied, because start_waiting
// clears lane.row and may put another row there. The tag stays failed for this run unless the
// operator names it again, by r N or by typing it.
void FleetRun::failed(Lane& lane, const std::string& why) {
    end(lane, outcome_failed, why, {});
    const std::string tag = lane.row->tag;
    tags_[tag] = Tag::failed;
    why_failed_[tag] = why;
    lane.last_failed = tag;
    lane.last = "failed";
    Json fields = Json::object();
    put_text(fields, "error", why);
    event(&lane, "failed", "failed: " + why, fields);
    prompt(lane, tag + " failed; r " + std::to_string(lane.number) +
                     " tries it again, or connect the next radio");
    start_waiting(lane);
}

// Takes the lane out of the run for good: nothing leads out of the stopped stage. An open record
// is closed as failed before the row is cleared, since end reads the tag from it.
void FleetRun::stop_lane(Lane& lane, const std::string& why) {
    end(lane, outcome_failed, why, {});
    // A tag that was still in work becomes free, and go hands it to an idle lane if there is one.
    if (lane.row && tags_[lane.row->tag] == Tag::busy) tags_[lane.row->tag] = Tag::left;
    if (lane.reserved) tags_[*lane.reserved] = Tag::failed;
    lane.row = nullptr;
    lane.reserved.reset();
    lane.stage = Lane::Stage::stopped;
    // Without a transfer the lane is passed over by both loops over the lanes in go.
    lane.transfer.reset();
    release_port(lane.lead);
    Json fields = Json::object();
    put_text(fields, "error", why);
    event(&lane, "stopped", why + "; the lane stops", fields);
}

// The forms are tried in a fixed order, and the first that fits wins. A single word of up to three
// digits is a lane and q is the end of the run before either can be a tag, so with --ask-tag a tag
// such as 12 must be given as t N 12, while 1234 may stand alone.
void FleetRun::answer(const std::string& raw) {
    live_.answered(raw);
    const std::vector<std::string> w = words(raw);
    // Says itself what is wrong with the number and returns null, so the callers just return.
    const auto lane_at = [&](const std::string& word) -> Lane* {
        const std::optional<int> n = lane_number(word);
        if (!n || *n < 1 || *n > int(lanes_.size())) {
            note(printable(word) + " is no lane (1 to " + std::to_string(lanes_.size()) + ")");
            return nullptr;
        }
        return lanes_[size_t(*n - 1)].get();
    };
    if (w.empty()) {
        if (lanes_.size() == 1) {
            Lane& lane = *lanes_[0];
            if (lane.stage == Lane::Stage::confirm) return confirmed(lane);
            return note("lane 1 does not wait for a confirmation; ignored");
        }
        return;
    }
    if (w.size() == 1 && (w[0] == "q" || w[0] == "Q")) {
        // Lanes waiting for a radio end their read, as go_on is now false for them. Lanes further
        // on finish their radio and go idle in start_waiting.
        quitting_ = true;
        return note("stopping once the radios on the lanes are finished");
    }
    if (w.size() == 1 && lane_number(w[0])) {
        Lane* lane = lane_at(w[0]);
        if (!lane) return;
        if (lane->stage == Lane::Stage::confirm) return confirmed(*lane);
        return note(lane->name() + " does not wait for a confirmation; ignored");
    }
    if (w.size() == 2 && (w[0] == "s" || w[0] == "S")) {
        Lane* lane = lane_at(w[1]);
        if (!lane) return;
        if (lane->stage != Lane::Stage::confirm && lane->stage != Lane::Stage::tag)
            return note(lane->name() + " has no radio to skip");
        // Closes the read's record when the lane still waits for a tag. At the confirmation
        // take_tag has already given the job that closes it, and this one finds nothing open.
        end(*lane, outcome_done, "", lane->before);
        if (lane->row) {
            // Skipped is not left, so next_tag does not offer the tag again in this run; typing it
            // with --ask-tag still takes it.
            tags_[lane->row->tag] = Tag::skipped;
            event(lane, "skipped", "skipped");
        }
        return start_waiting(*lane);
    }
    if (w.size() == 2 && (w[0] == "r" || w[0] == "R")) {
        Lane* lane = lane_at(w[1]);
        if (!lane) return;
        // The tag must still be failed: with --ask-tag it can have been typed on another lane
        // since, and may be busy or done there. The lane itself must be free of a radio.
        if (lane->last_failed.empty() || tags_[lane->last_failed] != Tag::failed ||
            (lane->stage != Lane::Stage::waiting && lane->stage != Lane::Stage::idle))
            return note(lane->name() + " has no failed radio to try again");
        tags_[lane->last_failed] = Tag::busy;
        if (lane->stage == Lane::Stage::idle) {
            // Handed over through reserved, because start_waiting clears the row and takes the
            // reserved tag before it looks for the next one.
            lane->reserved = lane->last_failed;
            return start_waiting(*lane);
        }
        // Waiting already: the radio it waits for is the failed one.
        if (lane->row && !lane->retrying) tags_[lane->row->tag] = Tag::left;
        // The transfer goes on listening and its begun record stays as it is; only the row
        // changes, and the result carries the new tag.
        lane->row = roster_.find(lane->last_failed);
        lane->retrying = true;
        return prompt(*lane, "connect the radio " + lane->row->tag +
                                 " again and put it into sending mode");
    }
    // A tag: "t N TAG", or the tag alone while one lane waits for one.
    Lane* lane = nullptr;
    std::string tag;
    if (w.size() == 3 && (w[0] == "t" || w[0] == "T")) {
        lane = lane_at(w[1]);
        if (!lane) return;
        tag = w[2];
    } else if (w.size() == 1 && ask_tag_) {
        for (auto& l : lanes_)
            if (l->stage == Lane::Stage::tag) {
                if (lane) return note("more than one lane waits for a tag: give t N TAG");
                lane = l.get();
            }
        if (!lane) return note("no lane waits for a tag; ignored");
        tag = w[0];
    } else {
        return note("not an answer: " + raw + " (N, s N, r N, t N TAG or q)");
    }
    if (lane->stage != Lane::Stage::tag) return note(lane->name() + " does not wait for a tag");
    // Left, failed and skipped tags are accepted here; done and busy ones are refused, so a tag is
    // not given to two radios at once.
    const auto state = tags_.find(tag);
    if (state == tags_.end()) return note(tag + " is not a tag of the roster");
    if (state->second == Tag::done)
        return note(tag + " is done already (--again " + tag + " redoes it)");
    if (state->second == Tag::busy) return note(tag + " is on another lane");
    take_tag(*lane, tag);
}

// Only tags done before are marked here. The others keep the state left from the constructor, so a
// radio that failed in an earlier run is tried again without being asked for.
int FleetRun::go() {
    for (const RosterRow& row : roster_.rows)
        if (done_before_.count(row.tag)) tags_[row.tag] = Tag::done;
    if (!done_before_.empty()) {
        std::string list;
        for (const RosterRow& row : roster_.rows)
            if (done_before_.count(row.tag)) list += (list.empty() ? "" : " ") + row.tag;
        event(nullptr, "done-before", "done before, skipped: " + list);
    }
    // These events only inform the operator; the tags are left like others and come up in roster
    // order.
    for (const auto& [tag, begun] : recorded_.cut_off)
        if (!done_before_.count(tag)) {
            const bool write = begun.action == action_write;
            Json fields = Json::object();
            put_text(fields, "tag", tag);
            fields["record"] = begun.id;
            fields["what"] = begun.action;
            event(nullptr, "cut-off",
                  tag + ": " + (write ? "a write" : "the read-back after a write") +
                      " was cut off in an earlier run (record " + std::to_string(begun.id) +
                      "); the radio " +
                      (write ? "may hold part of the plan" : "may hold the plan unverified") +
                      ", and is written again",
                  fields);
        }
    for (auto& lane : lanes_) {
        if (const platform::PortReason reason = init_port(lane->lead, lane->device)) {
            // A lane whose port cannot be set up has taken no tag yet, so nothing has to be given
            // back, and the other lanes carry on.
            lane->stage = Lane::Stage::stopped;
            Json fields = Json::object();
            const std::string why = "PROBLEM WITH COM PORT: " + platform::describe(reason);
            put_text(fields, "error", why);
            event(lane.get(), "stopped", why + "; the lane stops", fields);
            continue;
        }
        start_waiting(*lane);
    }

    std::string pending;
    bool input_open = io_.in_fd >= 0;
    std::vector<platform::PortWatch> watched;
    // A write's first byte waits for its backup and begun record.
    const auto held = [](const Lane& lane) {
        return lane.stage == Lane::Stage::writing && lane.jobs > 0;
    };
    for (;;) {
        // Follow-ups run first, because they can change stages, free tags and give further jobs,
        // which the rest of the pass takes into account.
        disk_.finished();
        // A tag given back (a lane stopped, a radio skipped) goes to a lane
        // that had none left.
        for (auto& lane : lanes_)
            if (lane->stage == Lane::Stage::idle && !quitting_ && next_tag()) start_waiting(*lane);
        bool busy = !disk_.idle(), answers_wanted = false;
        watched.clear();
        // One hour is only the upper bound of a wait. A disk job in progress lowers it to 1,000
        // microseconds, and each running transfer lowers it to its own deadline.
        int64_t until = platform::clock().now_us() + 3'600'000'000;
        // The disk's thread says nothing when it is done: looked at often.
        if (busy) until = platform::clock().now_us() + disk_look_us;
        for (auto& lane : lanes_) {
            if (lane->stage == Lane::Stage::tag || lane->stage == Lane::Stage::confirm)
                answers_wanted = true;
            // Ended and held transfers are left out: their deadlines must not shorten the wait,
            // since no step would follow.
            if (!lane->transfer || lane->transfer->ended() || held(*lane)) continue;
            busy = true;
            // Only lanes that read are woken by their port; a lane that writes is woken by its
            // deadline.
            if (lane->transfer->wants() == CloneTransfer::Wants::read)
                watched.push_back({lane->lead.serial, lane->lead.port});
            until = std::min(until, lane->transfer->deadline_us());
        }
        if (!busy && !answers_wanted) break;
        // What remains are lanes waiting for an answer, and with the input closed none can come.
        if (!busy && !input_open) break;
        if (platform::wait_ports_or_input(watched, input_open ? io_.in_fd : -1, until)) {
            if (!platform::read_waiting(io_.in_fd, pending, 4096)) {
                // The input has ended, so nobody can confirm a radio any more: no new ones are
                // taken, as after q.
                input_open = false;
                quitting_ = true;
            }
            // One read can bring several lines or part of one. Complete lines are answered in
            // order, and the rest stays in pending for the next read.
            for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
                std::string line = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                answer(line);
            }
            // A line that has not ended within 1024 bytes is dropped, so that input without line
            // ends cannot fill the memory.
            if (pending.size() > 1024) pending.clear();
        }
        // Looked at once more after the wait, so that a write whose record was made meanwhile
        // sends its first byte in this pass and not after another wait.
        disk_.finished();
        for (auto& lane : lanes_) {
            if (!lane->transfer || held(*lane)) continue;
            if (!lane->transfer->ended()) {
                lane->transfer->step();
                if (!lane->transfer->ended()) continue;
            }
            // What follows a transfer follows its records.
            if (lane->jobs > 0) continue;
            switch (lane->stage) {
            case Lane::Stage::waiting: {
                const Received r = static_cast<ImageRead&>(*lane->transfer).result();
                if (r == Received::ok) {
                    radio_came(*lane);
                } else if (r == Received::cancelled) {
                    // No radio was handled, so the tag is given back; a retried one returns to
                    // failed.
                    end(*lane, outcome_failed, "no radio came before the run stopped", {});
                    release_tag(*lane);
                    lane->stage = Lane::Stage::idle;
                } else if (r == Received::no_start || port_gone(*lane)) {
                    stop_lane(*lane, "the device " + printable(lane->device) +
                                         (port_gone(*lane) ? " went away" : "'s line failed"));
                } else {
                    end(*lane, outcome_failed, read_failure(r), {});
                    // Has to come before release_tag, which clears the row. The tag then goes to
                    // failed for a moment and back to busy in start_waiting, so the same radio is
                    // awaited again.
                    if (lane->retrying && lane->row) lane->reserved = lane->row->tag;
                    release_tag(*lane);
                    note(lane->name() + ": the radio's image " +
                         (r == Received::bad_sum ? "arrived damaged" : "stopped arriving") +
                         "; send it again");
                    start_waiting(*lane);
                }
                break;
            }
            case Lane::Stage::writing:
                written(*lane);
                break;
            case Lane::Stage::reading_back:
                read_back(*lane, port_gone(*lane));
                break;
            default:
                break;
            }
        }
    }
    // The last records may still be in progress. Their follow-ups can set record_missing_, which
    // summary reads for the exit status.
    disk_.drain();
    // Radios left waiting for an answer that can no longer come.
    for (auto& lane : lanes_)
        if (lane->row && tags_[lane->row->tag] == Tag::busy) tags_[lane->row->tag] = Tag::left;
    live_.wipe();
    return summary();
}

int FleetRun::summary() {
    std::vector<std::string> done, failed, skipped, left;
    for (const RosterRow& row : roster_.rows) {
        // A tag counts in exactly one list, in roster order; one still busy counts as left, since
        // no verdict was reached.
        switch (tags_[row.tag]) {
        case Tag::done:
            done.push_back(row.tag);
            break;
        case Tag::failed:
            failed.push_back(row.tag);
            break;
        case Tag::skipped:
            skipped.push_back(row.tag);
            break;
        case Tag::left:
        case Tag::busy:
            left.push_back(row.tag);
            break;
        }
    }
    // Two radios with 90,000,000 microseconds together give 45.0 seconds each. Without a verified
    // radio the value is 0 and the plain text leaves it out.
    const double per_radio = radios_ ? double(radio_us_) / radios_ / 1e6 : 0.0;
    const bool every_lane_failed =
        std::all_of(lanes_.begin(), lanes_.end(),
                    [](const auto& l) { return l->stage == Lane::Stage::stopped; }) &&
        !lanes_.empty();
    if (reply_.json()) {
        Json obj = reply_.object();
        obj["event"] = "summary";
        const auto list = [](const std::vector<std::string>& tags) {
            Json a = Json::array();
            for (const std::string& t : tags)
                a.push_back(json_text(t));
            return a;
        };
        obj["done"] = list(done);
        Json f = Json::array();
        for (const std::string& t : failed) {
            Json one = Json::object();
            put_text(one, "tag", t);
            put_text(one, "error", why_failed_[t]);
            f.push_back(one);
        }
        obj["failed"] = f;
        obj["skipped"] = list(skipped);
        obj["left"] = list(left);
        obj["seconds_per_radio"] = std::round(per_radio * 1000) / 1000;
        reply_.send(obj);
    } else {
        char per[64];
        std::snprintf(per, sizeof per, "; %.1f s a radio", per_radio);
        io_.out << done.size() << " done, " << failed.size() << " failed, " << skipped.size()
                << " skipped, " << left.size() << " left" << (radios_ ? per : "") << "\n";
        for (const std::string& t : failed)
            io_.out << "failed " << t << ": " << printable(why_failed_[t]) << "\n";
        const auto line = [&](const char* what, const std::vector<std::string>& tags) {
            if (tags.empty()) return;
            io_.out << what << ":";
            for (const std::string& t : tags)
                io_.out << " " << t;
            io_.out << "\n";
        };
        line("skipped", skipped);
        line("left", left);
    }
    // A missing record outranks the other outcomes, even when all tags are done, because the next
    // run relies on the ledger.
    if (record_missing_) return exit_file;
    if (failed.empty() && skipped.empty() && left.empty()) return exit_ok;
    // Reached only with tags not done. If all lanes have stopped the leads are to blame, otherwise
    // the radios or the operator's skips.
    return every_lane_failed ? exit_transfer : exit_faults;
}
