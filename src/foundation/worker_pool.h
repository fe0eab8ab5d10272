#pragma once
// A fixed set of worker threads for the scans: the threads start once, when
// the pool is built, and serve every task handed to them until the pool goes.
// At most `threads` tasks run at once; at most `maxInFlight` tasks are queued
// or running, and submit() waits (without polling the tasks) while that many
// are. The pool sees the exit request: once it is pending, submit() runs
// nothing more and the tasks that wait in the queue are dropped; their
// futures then deliver std::future_error (broken promise).
//
// Results come back through the futures; InOrder hands them to the caller in
// the order the tasks were submitted, without waiting on a slow one while
// other results are still to be submitted.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

class WorkerPool {
public:
    // True when the work must stop (by default: an exit or restart is pending).
    using StopRequested = std::function<bool()>;

    // Starts `threads` threads (at least 1); maxInFlight 0 means twice the threads.
    explicit WorkerPool(int threads, std::size_t maxInFlight = 0, StopRequested stopRequested = {});
    // Drops the tasks that wait and joins the threads after their running tasks.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues the task, waiting first while maxInFlight tasks are queued or
    // running. Once the stop is requested the task is not queued: its future
    // delivers a broken promise.
    template <typename Task>
    std::future<std::invoke_result_t<Task&>> submit(Task task)
    {
        using Result = std::invoke_result_t<Task&>;
        auto job = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = job->get_future();
        lf_queue([job] { (*job)(); });  // a job never run breaks its promise when dropped
        return result;
    }

    // Waits until no task is queued or running (or the stop is requested and
    // the running tasks have ended).
    void waitIdle();

    int threadCount() const { return static_cast<int>(threads_.size()); }
    // Tasks queued or running now.
    std::size_t inFlight() const;
    std::size_t maxInFlight() const { return maxInFlight_; }
    bool stopRequested() const;

private:
    void lf_queue(std::function<void()> job);
    void lf_work();
    // Drops the queued jobs when the stop is requested; the lock is held.
    void lf_dropQueuedOnStop();

    const std::size_t maxInFlight_;
    const StopRequested stopRequested_;
    mutable std::mutex mutex_;
    std::condition_variable jobQueued_;  // a job waits, or the pool closes
    std::condition_variable slotFreed_;  // a job ended or was dropped
    std::deque<std::function<void()>> queue_;
    std::size_t running_ = 0;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

// The process-wide pool of the scans: g_workerLimit threads, started at the
// first call. Built anew only when g_workerLimit has changed since (the
// start-up thread calls it between scans, when no task of it runs).
WorkerPool& gf_scanPool();
// The scan pool's tasks queued or running; 0 when it was never started.
std::size_t gf_scanPoolTasks();

// The results of submitted tasks, handed back in submission order. `take`
// gets each result as a shared future and reads it (or the task's exception)
// by get(); the result stays held until `take` returns, so that an exception
// is never freed by the pool's thread while the caller still reads it.
template <typename Result>
class InOrder {
public:
    void add(std::future<Result> result) { pending_.push_back(result.share()); }
    bool empty() const { return pending_.empty(); }
    std::size_t size() const { return pending_.size(); }

    // Hands the results that are ready at the front to `take`, oldest first,
    // and stops at the first that is not ready.
    template <typename Take>
    void takeReady(Take take)
    {
        while (!pending_.empty() &&
               pending_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            lf_takeFront(take);
    }
    // Waits for every result, oldest first.
    template <typename Take>
    void takeAll(Take take)
    {
        while (!pending_.empty()) lf_takeFront(take);
    }

private:
    template <typename Take>
    void lf_takeFront(Take& take)
    {
        const std::shared_future<Result> front = std::move(pending_.front());
        pending_.pop_front();
        take(front);
    }

    std::deque<std::shared_future<Result>> pending_;
};
