#include "foundation/worker_pool.h"

#include "foundation/run_state.h"
#include "foundation/workers.h"

namespace {

// How often a wait for a free slot or for the end of the work looks at the
// exit request (which comes from a thread that does not know the pool).
constexpr auto kStopCheck = std::chrono::milliseconds(20);

} // namespace

WorkerPool::WorkerPool(int threads, std::size_t maxInFlight, StopRequested stopRequested)
    : maxInFlight_(maxInFlight > 0 ? maxInFlight : 2 * static_cast<std::size_t>(threads < 1 ? 1 : threads)),
      stopRequested_(stopRequested ? std::move(stopRequested) : StopRequested(&gf_exitPending))
{
    const int count = threads < 1 ? 1 : threads;
    threads_.reserve(static_cast<std::size_t>(count));
    try {
        for (int i = 0; i < count; ++i) threads_.emplace_back([this] { lf_work(); });
    } catch (...) {
        {
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        jobQueued_.notify_all();
        for (std::thread& thread : threads_) thread.join();
        throw;
    }
}

WorkerPool::~WorkerPool()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        dropped.swap(queue_);
    }
    dropped.clear();  // their futures are told now, before the running tasks end
    jobQueued_.notify_all();
    slotFreed_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool WorkerPool::stopRequested() const { return stopRequested_(); }

std::size_t WorkerPool::inFlight() const
{
    std::lock_guard lock(mutex_);
    return queue_.size() + running_;
}

void WorkerPool::lf_dropQueuedOnStop()
{
    if (queue_.empty() || !stopRequested_()) return;
    queue_.clear();
    slotFreed_.notify_all();
}

void WorkerPool::lf_queue(std::function<void()> job)
{
    std::unique_lock lock(mutex_);
    while (queue_.size() + running_ >= maxInFlight_) {
        lf_dropQueuedOnStop();
        if (stopRequested_()) return;
        slotFreed_.wait_for(lock, kStopCheck);
    }
    if (closing_ || stopRequested_()) return;
    queue_.push_back(std::move(job));
    jobQueued_.notify_one();
}

void WorkerPool::waitIdle()
{
    std::unique_lock lock(mutex_);
    while (!queue_.empty() || running_ > 0) {
        lf_dropQueuedOnStop();
        if (queue_.empty() && running_ == 0) break;
        slotFreed_.wait_for(lock, kStopCheck);
    }
}

void WorkerPool::lf_work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            jobQueued_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            lf_dropQueuedOnStop();
            if (queue_.empty()) {
                if (closing_) return;
                continue;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            ++running_;
        }
        job();  // a packaged task: what it throws goes to its future
        job = nullptr;
        {
            std::lock_guard lock(mutex_);
            --running_;
        }
        slotFreed_.notify_all();
    }
}

namespace {

std::mutex s_scanPoolMutex;
// Never deleted at process end: its destructor would join the running tasks
// and drop the queued ones while the detached start-up thread may still hand
// it work, holding up the end of the program. Only a change of the worker
// limit replaces it.
WorkerPool* s_scanPool = nullptr;

} // namespace

WorkerPool& gf_scanPool()
{
    std::lock_guard lock(s_scanPoolMutex);
    const int limit = g_workerLimit < 1 ? 1 : g_workerLimit;
    if (!s_scanPool || s_scanPool->threadCount() != limit) {
        delete s_scanPool;
        s_scanPool = nullptr;
        s_scanPool = new WorkerPool(limit);
    }
    return *s_scanPool;
}

std::size_t gf_scanPoolTasks()
{
    std::lock_guard lock(s_scanPoolMutex);
    return s_scanPool ? s_scanPool->inFlight() : 0;
}
