// The memory that picture decoders of all threads hold at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "io/Bitmap.h"
#include "pictures/PictureBudget.h"
#include "pictures/PictureStore.h"
#include "support/Bombs.h"

using namespace sondeur;
using namespace sondeur::test;

namespace {

// Holds of more than half the budget from many threads: one at a time, and
// every one of them is served.
TEST(PictureBudget, HoldsNeverExceedTheBudgetAndAllAreServed) {
    std::atomic<int64_t> most{0};
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                PictureMemoryHold hold;
                hold.Take(kPictureBudgetBytes / 2 + 1);
                const int64_t now = PictureMemoryHeld();
                int64_t seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::yield();
                ++served;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(served.load(), 160);
    EXPECT_EQ(most.load(), kPictureBudgetBytes / 2 + 1);
    EXPECT_EQ(PictureMemoryHeld(), 0);
    // Beyond the whole budget, a hold takes the whole of it rather than wait for ever.
    PictureMemoryHold huge;
    huge.Take(10 * kPictureBudgetBytes);
    EXPECT_EQ(PictureMemoryHeld(), kPictureBudgetBytes);
}

// Progressive JPEGs of 5176 x 5176 in a few hundred bytes. Without pixels
// (the report) their verdict costs their bytes: nothing of the size they
// claim is reserved. With pixels (the window), decoded by many threads at
// once, each reserves its coefficients and its bitmap, so no more than the
// budget is held, and the verdict is the one of a decode alone.
TEST(PictureBudget, ProgressiveBombsOnManyThreadsStayWithinTheBudget) {
    const std::vector<uint8_t> bomb = JpegClaiming(5176, 5176, JpegCoding::Progressive);
    TBitmap sized;
    const PictureVerdict verdict = DecodePicture(PictureKind::Jpeg, bomb.data(), bomb.size(), false, sized);
    EXPECT_TRUE(verdict.decoded);
    EXPECT_EQ(PictureMemoryHeldAtMost(), 0);
    TBitmap alone;
    const PictureVerdict expected = DecodePicture(PictureKind::Jpeg, bomb.data(), bomb.size(), true, alone);
    EXPECT_EQ(expected, verdict);
    ASSERT_GE(PictureMemoryHeldAtMost(), int64_t{5176} * 5176 * 3);  // the bitmap and the coefficients, counted
    std::atomic<int> same{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            TBitmap b;
            if (DecodePicture(PictureKind::Jpeg, bomb.data(), bomb.size(), true, b) == expected) ++same;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(same.load(), 8);
    EXPECT_LE(PictureMemoryHeldAtMost(), kPictureBudgetBytes);
    EXPECT_EQ(PictureMemoryHeld(), 0);
}

}  // namespace
