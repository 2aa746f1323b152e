// The memory that the facts of all threads, and their reports waiting to be
// printed, hold at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "batch/OrderedRun.h"
#include "facts/Facts.h"
#include "facts/FactsBudget.h"

using namespace sondeur;
using namespace sondeur::batch;

namespace {

void Raise(std::atomic<int64_t>& most, int64_t now) {
    int64_t seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
}

// What a thread's structures take is counted in its hold, and only there.
TEST(FactsBudget, AHoldCountsTheStructuresOfItsThread) {
    int64_t counted = 0;
    size_t bytes = 0;
    {
        FactsMemoryHold hold;
        Fact f = Fact::Object();
        Fact& lines = f.AddArray("lines");
        for (int i = 0; i < 10000; ++i) lines.PushObject().SetText("text", std::string(40, 'x'));
        counted = hold.Counted();
        bytes = f.Bytes();
        std::thread other([] {
            Fact g = Fact::Array();
            for (int i = 0; i < 1000; ++i) g.Push(i);
        });
        other.join();
        EXPECT_EQ(hold.Counted(), counted);
    }
    // Each growth of a table counted as it happened: about the structure's size.
    EXPECT_GE(counted, static_cast<int64_t>(bytes) * 9 / 10);
    EXPECT_LE(counted, static_cast<int64_t>(bytes) * 2);
    EXPECT_EQ(FactsMemoryHeld(), 0);
}

// Analyses on many threads that each grow by more than a third of the
// budget: the holds stay within the budget, but for the analysis begun
// first, which never waits.
TEST(FactsBudget, HoldsStayWithinTheBudgetAndAllAreServed) {
    std::atomic<int64_t> most{0};
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    constexpr int64_t kEach = kFactsBudgetBytes / 3 + 1;
    auto grow = [&](FactsMemoryHold& hold) {
        for (int64_t grown = 0; grown < kEach; grown += int64_t{1} << 20) hold.Grew(int64_t{1} << 20);
    };
    {
        // Two such holds fit together: the second is served while the first holds.
        FactsMemoryHold first;
        grow(first);
        std::thread([&] {
            FactsMemoryHold second;
            grow(second);
            EXPECT_GT(FactsMemoryHeld(), kFactsBudgetBytes / 2);
        }).join();
    }
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                FactsMemoryHold hold;
                grow(hold);
                Raise(most, FactsMemoryHeld());
                std::this_thread::yield();
                ++served;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(served.load(), 80);
    // How many held at once depends on the scheduler; never more than the budget allows.
    EXPECT_LE(most.load(), kFactsBudgetBytes + kEach + (int64_t{1} << 20));
    EXPECT_EQ(FactsMemoryHeld(), 0);
}

// The analysis first in order goes on past the budget that a later one holds.
TEST(FactsBudget, TheFirstAnalysisNeverWaits) {
    FactsMemoryHold first;
    std::promise<void> filled, done;
    std::thread later([&] {
        FactsMemoryHold hold;
        hold.Grew(kFactsBudgetBytes);
        filled.set_value();
        done.get_future().wait();
    });
    filled.get_future().wait();
    EXPECT_EQ(FactsMemoryHeld(), kFactsBudgetBytes);
    first.Grew(kFactsBudgetBytes / 2);
    EXPECT_EQ(FactsMemoryHeld(), kFactsBudgetBytes + kFactsBudgetBytes / 2);
    done.set_value();
    later.join();
}

// A run in order whose every file grows by a third of the budget: the
// files go through, in order, never more than the budget and one file held.
TEST(FactsBudget, ARunOfLargeFactsEndsInOrderWithinTheBudget) {
    std::vector<std::string> paths;
    for (int i = 0; i < 300; ++i) paths.push_back("f" + std::to_string(i));
    constexpr int64_t kEach = kFactsBudgetBytes / 3 + 1;
    std::atomic<int64_t> most{0};
    std::vector<size_t> printed;
    OrderedRun run(
        8,
        [&](const std::string&, size_t index) {
            FactsMemoryHold memory(index + 1);
            memory.Grew(kEach);
            Raise(most, FactsMemoryHeld());
            return Rendered{std::to_string(index), true};
        },
        [&](std::vector<Rendered>& next) {
            for (const Rendered& r : next) printed.push_back(std::stoul(r.text));
        });
    FileWalk walk(paths, false);
    EXPECT_TRUE(run.Run(walk));
    ASSERT_EQ(printed.size(), paths.size());
    for (size_t i = 0; i < printed.size(); ++i) ASSERT_EQ(printed[i], i);
    EXPECT_GE(most.load(), kEach);
    EXPECT_LE(most.load(), kFactsBudgetBytes + kEach);
    EXPECT_EQ(FactsMemoryHeld(), 0);
}

}  // namespace
