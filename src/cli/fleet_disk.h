// A fleet run's writes that wait on the disk (backups, ledger records, each
// synced) done on threads of their own, so that no lane's pacing waits on a
// sync. Each lane's work runs one after another in the order given; the
// lanes' run side by side, so that their syncs overlap.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class FleetDisk {
  public:
    explicit FleetDisk(int threads);
    ~FleetDisk(); // finishes the work given; what follows it is not run
    FleetDisk(const FleetDisk&) = delete;
    FleetDisk& operator=(const FleetDisk&) = delete;

    // `work` runs on a disk thread after all work given before it for the
    // same `queue`; `then` runs on the giver's thread, in finished().
    void post(int queue, std::function<void()> work, std::function<void()> then);
    // Runs `then` of the work done so far.
    void finished();
    // True when the `then` of everything given has run.
    bool idle() const { return unfinished_ == 0; }
    // Waits until idle, running each `then` as its work is done.
    void drain();

  private:
    struct Job {
        int queue = 0;
        std::function<void()> work, then;
    };
    void serve();
    // The first job whose queue has none running; todo_.end() when none.
    std::deque<Job>::iterator runnable();

    std::mutex mutex_;
    std::condition_variable given_, done_;
    std::deque<Job> todo_, finished_;
    std::set<int> running_; // the queues with a job on a thread
    bool stopping_ = false;
    int unfinished_ = 0; // the giver's own count
    std::vector<std::thread> threads_;
};
