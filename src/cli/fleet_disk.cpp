#include "cli/fleet_disk.h"

FleetDisk::FleetDisk() : thread_([this] { serve(); }) {}

FleetDisk::~FleetDisk() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    given_.notify_one();
    thread_.join();
}

void FleetDisk::post(std::function<void()> work, std::function<void()> then) {
    ++unfinished_;
    {
        const std::lock_guard lock(mutex_);
        todo_.push_back({std::move(work), std::move(then)});
    }
    given_.notify_one();
}

void FleetDisk::finished() {
    std::deque<Job> done;
    {
        const std::lock_guard lock(mutex_);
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

void FleetDisk::serve() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            given_.wait(lock, [this] { return stopping_ || !todo_.empty(); });
            if (todo_.empty()) return;
            job = std::move(todo_.front());
            todo_.pop_front();
        }
        job.work();
        {
            const std::lock_guard lock(mutex_);
            finished_.push_back(std::move(job));
        }
        done_.notify_all();
    }
}
