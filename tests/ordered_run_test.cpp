// The parallel run of sondeur-dump, driven with a stand-in analysis: the
// reports come out in the walk's order whatever the threads do.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "batch/OrderedRun.h"

using namespace sondeur::batch;

namespace {

// `printed` keeps the reports in the order they were handed on, which is what most of these tests
// compare.
struct Outcome {
    std::vector<std::string> printed;
    bool ok = false;
};

// The number in each name equals its index in the walk, so a report that is out of place is easy
// to read in a failure.
std::vector<std::string> Names(size_t n) {
    std::vector<std::string> names;
    for (size_t i = 0; i < n; ++i) names.push_back("f" + std::to_string(i) + ".mp3");
    return names;
}

// Each report names its file and the index the run gave it.
Outcome RunOver(unsigned jobs, const std::vector<std::string>& paths,
                const std::function<bool(const std::string&, size_t)>& analyse) {
    // Both callbacks write through references to locals, which is sound because Run has finished
    // with them before it returns. `o.printed` has no lock, so these tests depend on the printing
    // callback never running twice at once.
    Outcome o;
    OrderedRun run(
        jobs,
        [&](const std::string& path, size_t index) {
            const bool ok = analyse(path, index);
            return Rendered{path + " #" + std::to_string(index), ok};
        },
        [&](std::vector<Rendered>& next) {
            // The printing callback may receive several reports in one call, but it must not be
            // called with none.
            EXPECT_FALSE(next.empty());
            for (const Rendered& r : next) o.printed.push_back(r.text);
        });
    FileWalk walk(paths, false);
    o.ok = run.Run(walk);
    return o;
}

std::vector<std::string> Expected(const std::vector<std::string>& paths) {
    std::vector<std::string> lines;
    // The index is part of the line, "f1.mp3 #1" for the second file, so a report paired with the
    // wrong index fails as surely as one out of order.
    for (size_t i = 0; i < paths.size(); ++i) lines.push_back(paths[i] + " #" + std::to_string(i));
    return lines;
}

void Pause(std::chrono::microseconds d) { std::this_thread::sleep_for(d); }

TEST(OrderedRun, ThreeFilesOnOneAndOnSixtyFourWorkers) {
    const std::vector<std::string> three = Names(3);
    struct Case {
        const char* name;
        std::function<bool(const std::string&, size_t)> analyse;
        bool ok;
    };
    // A failing file changes only the result of Run: its report and those after it are still
    // expected. The slow cases let later files finish first, so the reports have to be held back
    // to keep their order.
    const Case cases[] = {
        {"all well", [](const std::string&, size_t) { return true; }, true},
        {"a slow first file", [](const std::string&, size_t i) {
             if (i == 0) Pause(std::chrono::milliseconds(50));
             return true;
         }, true},
        {"an error in the middle", [](const std::string&, size_t i) { return i != 1; }, false},
        {"a slow error in the middle", [](const std::string&, size_t i) {
             if (i == 1) Pause(std::chrono::milliseconds(20));
             return i != 1;
         }, false},
    };
    // One worker gives the plain sequential case; 64 for three files leaves most workers without a
    // file.
    for (unsigned jobs : {1u, 64u})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(jobs) + " workers");
            const Outcome o = RunOver(jobs, three, c.analyse);
            EXPECT_EQ(o.printed, Expected(three));
            EXPECT_EQ(o.ok, c.ok);
        }
}

TEST(OrderedRun, ManyFilesOfUnevenCostsComeOutInOrder) {
    const std::vector<std::string> paths = Names(2000);
    for (unsigned jobs : {1u, 3u, 16u}) {
        SCOPED_TRACE(std::to_string(jobs) + " workers");
        const Outcome o = RunOver(jobs, paths, [](const std::string&, size_t i) {
            // One file in seven may sleep, for 0 to 400 microseconds: file 3 for 300, file 10 not
            // at all, file 17 for 200. Neighbours thus keep finishing out of turn.
            if (i % 7 == 3) Pause(std::chrono::microseconds(100 * (i % 5)));
            // The single failure comes well into the run and must neither stop the files after it
            // nor be forgotten by the end.
            return i != 1500;
        });
        EXPECT_EQ(o.printed, Expected(paths));
        EXPECT_FALSE(o.ok);
    }
}

TEST(OrderedRun, TheWalkWaitsForTheFirstFileOnceAWindowAhead) {
    const std::vector<std::string> paths = Names(1000);
    // Workers set and read these from different threads, hence the atomics.
    std::atomic<bool> firstDone{false};
    std::atomic<size_t> furthest{0};
    std::vector<std::string> printed;
    OrderedRun run(
        2,
        [&](const std::string& path, size_t index) {
            if (index == 0) {
                Pause(std::chrono::milliseconds(100));
                // Set before the callback returns, so while it is false the first report cannot
                // have been handed on, and the indexes noted below were all reached while the run
                // still waited for it.
                firstDone = true;
            } else if (!firstDone) {
                size_t seen = furthest;
                // Raises `furthest` to the highest index seen. A failed exchange reloads `seen`,
                // and the loop ends once this index is stored or another worker has stored one at
                // least as high.
                while (index > seen && !furthest.compare_exchange_weak(seen, index)) {
                }
            }
            return Rendered{path, true};
        },
        [&](std::vector<Rendered>& next) {
            for (const Rendered& r : next) printed.push_back(r.text);
        });
    FileWalk walk(paths, false);
    EXPECT_TRUE(run.Run(walk));
    EXPECT_EQ(printed, paths);
    // While file 0 is pending, only indexes 0 to Window() - 1 may start. Without that limit the
    // finished reports waiting behind a slow file could grow with the walk.
    EXPECT_LT(furthest.load(), run.Window());
}

TEST(OrderedRun, NoFilesPrintNothing) {
    // The analysis would fail any file it was given, so a true result shows that it was never
    // called and that an empty run counts as a success.
    const Outcome o = RunOver(4, {}, [](const std::string&, size_t) { return false; });
    EXPECT_TRUE(o.printed.empty());
    EXPECT_TRUE(o.ok);
}

}  // namespace

namespace {

// Handed on as done, a file that takes long holds up none of the others:
// the first file here waits until every other has been handed on, which in
// the walk's order would never come.
TEST(OrderedRun, AsDoneASlowFileHoldsUpNoOther) {
    const size_t n = 2000;
    std::vector<std::string> paths;
    for (size_t i = 0; i < n; ++i) paths.push_back("f" + std::to_string(i));
    std::atomic<size_t> printed = 0;
    std::vector<size_t> order;
    bool othersFirst = false;
    OrderedRun run(
        4,
        [&](const std::string&, size_t index) {
            if (index == 0) {
                // The deadline turns a run that does hold the others back into a failed check
                // after 20 seconds instead of a test that never ends.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (printed < n - 1 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // Noted at the moment the wait ends: true if the other 1999 were handed on, false
                // if time ran out. The test reads it only after Run has returned.
                othersFirst = printed == n - 1;
            }
            return Rendered{std::to_string(index), true};
        },
        [&](std::vector<Rendered>& next) {
            for (const Rendered& r : next) order.push_back(std::stoul(r.text));
            // The count is raised after the whole batch is stored, so when file 0 sees n - 1 the
            // others are already in `order`.
            printed += next.size();
        },
        OrderedRun::Order::AsDone);
    FileWalk walk(paths, false);
    EXPECT_TRUE(run.Run(walk));
    EXPECT_TRUE(othersFirst);
    ASSERT_EQ(order.size(), n);
    // This has to be read before the sort below, which moves 0 to the front.
    EXPECT_EQ(order.back(), 0u);
    std::sort(order.begin(), order.end());
    // Once sorted, each place must hold its own number, so a report lost or handed on twice would
    // show.
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(order[i], i);
}

}  // namespace
