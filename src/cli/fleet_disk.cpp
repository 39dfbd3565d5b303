#include "cli/fleet_disk.h"

#include <algorithm>

FleetDisk::FleetDisk(int threads) {
    for (int i = 0; i < std::max(threads, 1); ++i)
        threads_.emplace_back([this] { serve(); });
}

FleetDisk::~FleetDisk() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    given_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void FleetDisk::post(int queue, std::function<void()> work, std::function<void()> then) {
    ++unfinished_;
    {
        const std::lock_guard lock(mutex_);
        todo_.push_back({queue, std::move(work), std::move(then)});
    }
    given_.notify_one();
}

void FleetDisk::finished() {
    std::deque<Job> done;
    {
        const std::lock_guard lock(mutex_);
        // Swapped out so that the callbacks run without the lock: a callback may call post, which
        // takes the same mutex.
        done.swap(finished_);
    }
    for (Job& job : done) {
        --unfinished_;
        if (job.then) job.then();
    }
}

void FleetDisk::drain() {
    while (!idle()) {
        {
            std::unique_lock lock(mutex_);
            done_.wait(lock, [this] { return !finished_.empty(); });
        }
        finished();
    }
}

std::deque<FleetDisk::Job>::iterator FleetDisk::runnable() {
    // Scanning from the front, the first job met of a queue is its oldest.
    return std::find_if(todo_.begin(), todo_.end(),
                        [this](const Job& job) { return !running_.count(job.queue); });
}

void FleetDisk::serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
        auto next = todo_.end();
        given_.wait(lock, [&] {
            next = runnable();
            return next != todo_.end() || (stopping_ && todo_.empty());
        });
        if (next == todo_.end()) return;
        Job job = std::move(*next);
        todo_.erase(next);
        running_.insert(job.queue);
        lock.unlock();
        // Runs unlocked, so that other queues proceed and new jobs can be posted; the entry in
        // running_ keeps this queue's next job back.
        job.work();
        lock.lock();
        running_.erase(job.queue);
        finished_.push_back(std::move(job));
        // Another thread may wait for this queue's next job.
        given_.notify_all();
        done_.notify_all();
    }
}
