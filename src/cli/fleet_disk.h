// A fleet run's writes that wait on the disk (backups, ledger records, each
// synced) done on a thread of their own, one after another in the order
// given, so that no lane's pacing waits on another lane's sync.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class FleetDisk {
  public:
    FleetDisk();
    ~FleetDisk(); // finishes the work given; what follows it is not run
    FleetDisk(const FleetDisk&) = delete;
    FleetDisk& operator=(const FleetDisk&) = delete;

    // `work` runs on the disk's thread after all work given before it;
    // `then` runs on the giver's thread, in finished(), in the same order.
    void post(std::function<void()> work, std::function<void()> then);
    // Runs `then` of the work done so far.
    void finished();
    // True when the `then` of everything given has run.
    bool idle() const { return unfinished_ == 0; }
    // Waits until idle, running each `then` as its work is done.
    void drain();

  private:
    struct Job {
        std::function<void()> work, then;
    };
    void serve();

    std::mutex mutex_;
    std::condition_variable given_, done_;
    std::deque<Job> todo_, finished_;
    bool stopping_ = false;
    int unfinished_ = 0; // the giver's own count
    std::thread thread_;
};
