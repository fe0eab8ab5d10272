#include "foundation/run_state.h"
#include "foundation/worker_pool.h"
#include "foundation/workers.h"
#include "support/wait_for.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <semaphore>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int kTasks = 12;

// Tasks that wait at a gate the test opens one task at a time.
struct Gate {
    std::counting_semaphore<64> open{0};
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> finished{0};

    int pass()
    {
        const int now = ++inside;
        int prev = mostInside.load();
        while (now > prev && !mostInside.compare_exchange_weak(prev, now)) {
        }
        open.acquire();
        --inside;
        return finished++;
    }
};

bool lf_brokenPromise(std::future<int>& result)
{
    try {
        result.get();
    } catch (const std::future_error& e) {
        return e.code() == std::future_errc::broken_promise;
    }
    return false;
}

} // namespace

// Two threads, at most three tasks queued or running: the submitter never gets
// more than three ahead of the finished tasks, and never more than two run.
TEST(WorkerPool, RunsAtMostItsThreadsAndHoldsTheSubmitterAtTheBound)
{
    WorkerPool pool(2, 3);
    Gate gate;
    std::atomic<int> submitted{0};
    std::atomic<int> mostAhead{0};
    std::vector<std::future<int>> results;
    std::thread submitter([&] {
        for (int i = 0; i < kTasks; ++i) {
            results.push_back(pool.submit([&] { return gate.pass(); }));
            const int ahead = ++submitted - gate.finished.load();
            if (ahead > mostAhead) mostAhead = ahead;
        }
    });
    for (int k = 0; k < kTasks; ++k) {
        ASSERT_TRUE(waitFor([&] { return gate.inside.load() >= std::min(2, kTasks - k); })) << k;
        gate.open.release();
    }
    submitter.join();
    pool.waitIdle();
    EXPECT_EQ(gate.finished.load(), kTasks);
    EXPECT_EQ(gate.mostInside.load(), 2);
    EXPECT_LE(mostAhead.load(), 3);
    for (auto& result : results) EXPECT_GE(result.get(), 0);
}

TEST(WorkerPool, ThreadsStartOnceAndServeEveryTask)
{
    WorkerPool pool(3);
    std::mutex mutex;
    std::set<std::thread::id> seen;
    std::vector<std::future<void>> results;
    for (int i = 0; i < 60; ++i)
        results.push_back(pool.submit([&] {
            std::lock_guard lock(mutex);
            seen.insert(std::this_thread::get_id());
        }));
    for (auto& result : results) result.get();
    EXPECT_LE(seen.size(), 3u);
    EXPECT_FALSE(seen.contains(std::this_thread::get_id()));
    EXPECT_EQ(pool.threadCount(), 3);
    EXPECT_EQ(pool.maxInFlight(), 6u);
}

// Each task waits for the one submitted after it, so they end last to first;
// the results still come back first to last, and a task's exception reaches
// the caller in its place.
TEST(WorkerPool, ResultsComeBackInSubmissionOrder)
{
    constexpr int kCount = 4;
    WorkerPool pool(kCount, kCount);
    std::deque<std::binary_semaphore> done;
    for (int i = 0; i < kCount; ++i) done.emplace_back(0);
    InOrder<int> inOrder;
    for (int i = 0; i < kCount; ++i)
        inOrder.add(pool.submit([&, i] {
            if (i + 1 < kCount) done[static_cast<std::size_t>(i + 1)].acquire();
            done[static_cast<std::size_t>(i)].release();
            if (i == 2) throw std::runtime_error("bad file");
            return i;
        }));
    std::vector<std::string> taken;
    inOrder.takeAll([&](const std::shared_future<int>& result) {
        try {
            taken.push_back(std::to_string(result.get()));
        } catch (const std::runtime_error& e) {
            taken.push_back(e.what());
        }
    });
    EXPECT_THAT(taken, ::testing::ElementsAre("0", "1", "bad file", "3"));
    EXPECT_TRUE(inOrder.empty());
}

// takeReady stops at the first unfinished task: the later results wait behind
// it, and nothing blocks.
TEST(WorkerPool, TakeReadyStopsAtTheFirstUnfinishedTask)
{
    WorkerPool pool(3);
    std::binary_semaphore first(0);
    std::atomic<int> laterDone{0};
    InOrder<int> inOrder;
    inOrder.add(pool.submit([&] {
        first.acquire();
        return 0;
    }));
    for (int i = 1; i < 3; ++i)
        inOrder.add(pool.submit([&, i] {
            ++laterDone;
            return i;
        }));
    ASSERT_TRUE(waitFor([&] { return laterDone.load() == 2; }));
    std::vector<int> taken;
    const auto take = [&](const std::shared_future<int>& result) { taken.push_back(result.get()); };
    inOrder.takeReady(take);
    EXPECT_TRUE(taken.empty());
    EXPECT_EQ(inOrder.size(), 3u);
    first.release();
    pool.waitIdle();
    ASSERT_TRUE(waitFor([&] {
        inOrder.takeReady(take);
        return inOrder.empty();
    }));
    EXPECT_THAT(taken, ::testing::ElementsAre(0, 1, 2));
}

// Once the stop is requested, the queued tasks are dropped (broken promises),
// the running one ends, a waiting submitter is let go, and nothing more runs.
TEST(WorkerPool, StopRequestDropsTheQueuedTasksAndFreesTheSubmitter)
{
    std::atomic<bool> stop{false};
    WorkerPool pool(1, 3, [&] { return stop.load(); });
    Gate gate;
    std::vector<std::future<int>> results;
    for (int i = 0; i < 3; ++i) results.push_back(pool.submit([&] { return gate.pass(); }));
    ASSERT_TRUE(waitFor([&] { return gate.inside.load() == 1; }));
    std::atomic<bool> submitterBack{false};
    std::future<int> blocked;
    std::thread submitter([&] {
        blocked = pool.submit([&] { return gate.pass(); });  // the pool is full: waits
        submitterBack = true;
    });
    stop = true;
    ASSERT_TRUE(waitFor([&] { return submitterBack.load(); }));  // the gate is still closed
    submitter.join();
    EXPECT_TRUE(lf_brokenPromise(blocked));
    gate.open.release();
    EXPECT_EQ(results[0].get(), 0);
    EXPECT_TRUE(lf_brokenPromise(results[1]));
    EXPECT_TRUE(lf_brokenPromise(results[2]));
    std::future<int> late = pool.submit([] { return 7; });
    EXPECT_TRUE(lf_brokenPromise(late));
    pool.waitIdle();
    EXPECT_EQ(gate.finished.load(), 1);
}

TEST(WorkerPool, SeesTheProgramsExitRequest)
{
    WorkerPool pool(2);
    EXPECT_EQ(pool.submit([] { return 1; }).get(), 1);
    g_exiting = true;
    std::future<int> refused = pool.submit([] { return 2; });
    g_exiting = false;
    EXPECT_TRUE(lf_brokenPromise(refused));
    g_finalExit = true;
    EXPECT_TRUE(pool.stopRequested());
    g_finalExit = false;
    EXPECT_EQ(pool.submit([] { return 3; }).get(), 3);
}

// Going out of scope with tasks queued drops them and joins the threads once
// the running task has ended.
TEST(WorkerPool, DestructionDropsWaitingTasks)
{
    Gate gate;
    std::vector<std::future<int>> results;
    std::thread opener;
    {
        WorkerPool pool(1, 4);
        for (int i = 0; i < 3; ++i) results.push_back(pool.submit([&] { return gate.pass(); }));
        ASSERT_TRUE(waitFor([&] { return gate.inside.load() == 1; }));
        opener = std::thread([&] {
            // Opens the gate only after the pool's destructor has dropped the queue.
            waitFor([&] { return results[2].wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
            gate.open.release();
        });
    }
    opener.join();
    EXPECT_EQ(results[0].get(), 0);
    EXPECT_TRUE(lf_brokenPromise(results[1]));
    EXPECT_TRUE(lf_brokenPromise(results[2]));
}

TEST(WorkerPool, ScanPoolHasTheWorkerLimitsThreads)
{
    const int before = g_workerLimit;
    g_workerLimit = 3;
    WorkerPool& pool = gf_scanPool();
    EXPECT_EQ(pool.threadCount(), 3);
    EXPECT_EQ(&gf_scanPool(), &pool);
    g_workerLimit = 2;
    EXPECT_EQ(gf_scanPool().threadCount(), 2);
    g_workerLimit = before;
}
