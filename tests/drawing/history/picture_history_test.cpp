// The picture history on its own: steps restore exact pixels both ways, the memory bound drops
// the oldest steps, the saved state is followed, and changes are clipped to the picture.
#include "PictureHistory.h"

#include "../raster/canvas_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace doodle {
namespace {

constexpr int Width = 40;
constexpr int Height = 30;

// Every pixel a different colour, so a pixel restored from the wrong place shows.
Bitmap noise(std::uint32_t seed, int width = Width, int height = Height) {
    return doodle::testing::noise(width, height, seed);
}

// Paints rect of picture from another noise picture: a change of exactly that rectangle.
void change(Bitmap& picture, const Rect& rect, std::uint32_t seed) {
    const Bitmap paint = noise(seed, picture.width(), picture.height());
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) picture.setPixel(x, y, paint.pixel(x, y));
}

std::int64_t bytesOf(const Rect& r) { return std::int64_t{r.width()} * r.height() * Bitmap::bytesPerPixel; }

struct Fixture {
    explicit Fixture(std::int64_t budget = PictureHistory::defaultBudget) : history(budget) { history.reset(picture); }

    // Changes rect, records it, and remembers the picture after the change.
    void step(const Rect& rect, std::uint32_t seed) {
        change(picture, rect, seed);
        history.record(picture, rect);
        states.push_back(picture);
    }

    Bitmap picture = noise(1);
    PictureHistory history;
    std::vector<Bitmap> states{picture};  // states[i]: the picture after i steps
};

TEST(PictureHistory, StartsWithNothingToUndoOrRedo) {
    Fixture f;
    EXPECT_FALSE(f.history.canUndo());
    EXPECT_FALSE(f.history.canRedo());
    EXPECT_TRUE(f.history.isAtSaved());
    EXPECT_EQ(f.history.undo(f.picture), Rect{});
    EXPECT_EQ(f.history.redo(f.picture), Rect{});
    EXPECT_EQ(f.picture, f.states[0]);
}

TEST(PictureHistory, UndoAndRedoRestoreEveryStateExactly) {
    Fixture f;
    const Rect rects[] = {{0, 0, Width, Height}, {5, 5, 6, 6}, {3, 10, 30, 12}, {20, 0, 40, 30}, {0, 29, 40, 30}};
    for (std::uint32_t i = 0; i < std::size(rects); ++i) f.step(rects[i], 10 + i);
    for (std::size_t i = std::size(rects); i > 0; --i) {
        EXPECT_EQ(f.history.undo(f.picture), rects[i - 1]);
        EXPECT_EQ(f.picture, f.states[i - 1]) << "after undo to " << i - 1;
    }
    EXPECT_FALSE(f.history.canUndo());
    for (std::size_t i = 1; i <= std::size(rects); ++i) {
        EXPECT_EQ(f.history.redo(f.picture), rects[i - 1]);
        EXPECT_EQ(f.picture, f.states[i]) << "after redo to " << i;
    }
    EXPECT_FALSE(f.history.canRedo());
    // A second round trip finds the same pixels: the swap keeps old and new apart.
    f.history.undo(f.picture);
    f.history.undo(f.picture);
    EXPECT_EQ(f.picture, f.states[3]);
    f.history.redo(f.picture);
    EXPECT_EQ(f.picture, f.states[4]);
}

TEST(PictureHistory, ARecordedChangeDropsTheStepsThatCouldBeRedone) {
    Fixture f;
    f.step({0, 0, 10, 10}, 2);
    f.step({5, 5, 20, 20}, 3);
    f.history.undo(f.picture);
    f.history.undo(f.picture);
    change(f.picture, {8, 8, 12, 12}, 4);
    const Bitmap branched = f.picture;
    f.history.record(f.picture, {8, 8, 12, 12});
    EXPECT_FALSE(f.history.canRedo());
    EXPECT_EQ(f.history.undoCount(), 1u);
    EXPECT_EQ(f.history.bytesHeld(), bytesOf({8, 8, 12, 12}));
    f.history.undo(f.picture);
    EXPECT_EQ(f.picture, f.states[0]);
    f.history.redo(f.picture);
    EXPECT_EQ(f.picture, branched);
}

TEST(PictureHistory, TheMemoryBoundDropsTheOldestSteps) {
    const Rect rect{0, 0, 10, 10};
    Fixture f(2 * bytesOf(rect) + 10);
    for (std::uint32_t i = 0; i < 4; ++i) f.step(rect, 20 + i);
    EXPECT_EQ(f.history.undoCount(), 2u);
    EXPECT_EQ(f.history.bytesHeld(), 2 * bytesOf(rect));
    EXPECT_LE(f.history.bytesHeld(), f.history.budget());
    f.history.undo(f.picture);
    f.history.undo(f.picture);
    EXPECT_FALSE(f.history.canUndo());
    EXPECT_EQ(f.picture, f.states[2]);  // the two oldest steps are gone
    // A larger step makes room by dropping as many old ones as it needs.
    f.history.redo(f.picture);
    f.history.redo(f.picture);
    f.step({0, 0, 20, 10}, 30);
    EXPECT_EQ(f.history.undoCount(), 1u);
}

// A change larger than the budget cannot be undone, and nothing before it can be either.
TEST(PictureHistory, AStepLargerThanTheBudgetForgetsTheHistory) {
    Fixture f(bytesOf({0, 0, 10, 10}));
    f.step({0, 0, 10, 10}, 2);
    f.step({0, 0, 11, 10}, 3);
    EXPECT_FALSE(f.history.canUndo());
    EXPECT_EQ(f.history.bytesHeld(), 0);
    EXPECT_FALSE(f.history.isAtSaved());
    // The oversized change became the base: the next step undoes to it.
    f.step({2, 2, 6, 6}, 4);
    f.history.undo(f.picture);
    EXPECT_EQ(f.picture, f.states[2]);
}

TEST(PictureHistory, TheSavedStateIsFollowedUntilItCannotBeReached) {
    struct Case {
        const char* name;
        std::int64_t budget;
        void (*afterSave)(Fixture&);
        bool reachable;
    };
    const Rect small{0, 0, 4, 4};
    const Case cases[] = {
        {"undo and redo past it", PictureHistory::defaultBudget,
         [](Fixture& f) {
             f.step({0, 0, 4, 4}, 7);
             f.history.undo(f.picture);
             f.history.undo(f.picture);
         },
         true},
        {"dropped by the bound", 2 * bytesOf(small),
         [](Fixture& f) {
             for (std::uint32_t seed : {7u, 8u, 9u}) f.step({0, 0, 4, 4}, seed);
         },
         false},
        {"on a branch a new change dropped", PictureHistory::defaultBudget,
         [](Fixture& f) {
             f.history.undo(f.picture);
             f.step({0, 0, 4, 4}, 9);
         },
         false},
    };
    for (const Case& c : cases) {
        Fixture f(c.budget);
        f.step(small, 5);
        f.history.markSaved();
        EXPECT_TRUE(f.history.isAtSaved()) << c.name;
        c.afterSave(f);
        EXPECT_FALSE(f.history.isAtSaved()) << c.name;
        while (f.history.canRedo() && !f.history.isAtSaved()) f.history.redo(f.picture);
        while (f.history.canUndo() && !f.history.isAtSaved()) f.history.undo(f.picture);
        EXPECT_EQ(f.history.isAtSaved(), c.reachable) << c.name;
        if (c.reachable) {
            EXPECT_EQ(f.picture, f.states[1]) << c.name;
        }
    }
}

TEST(PictureHistory, ChangesAreClippedToThePicture) {
    Fixture f;
    change(f.picture, {30, 20, 40, 30}, 3);
    const Bitmap changed = f.picture;
    f.history.record(f.picture, {30, 20, 1000, 1000});
    EXPECT_EQ(f.history.bytesHeld(), bytesOf({30, 20, 40, 30}));
    EXPECT_EQ(f.history.undo(f.picture), (Rect{30, 20, 40, 30}));
    EXPECT_EQ(f.picture, f.states[0]);
    f.history.redo(f.picture);
    EXPECT_EQ(f.picture, changed);
    // Outside the picture, or empty: no step.
    for (const Rect& nothing : {Rect{-20, -20, 0, 0}, Rect{40, 0, 50, 10}, Rect{5, 5, 5, 9}}) {
        f.history.record(f.picture, nothing);
        EXPECT_EQ(f.history.undoCount(), 1u);
    }
}

TEST(PictureHistory, ResetStartsAnEmptyHistoryAtAnySize) {
    Fixture f;
    f.step({0, 0, 5, 5}, 2);
    Bitmap other = noise(3, 12, 8);
    f.history.reset(other);
    EXPECT_FALSE(f.history.canUndo());
    EXPECT_EQ(f.history.bytesHeld(), 0);
    EXPECT_TRUE(f.history.isAtSaved());
    const Bitmap before = other;
    change(other, {0, 0, 12, 8}, 4);
    f.history.record(other, {0, 0, 12, 8});
    f.history.undo(other);
    EXPECT_EQ(other, before);
}

// A picture replaced behind the history's back is not patched with another picture's pixels.
TEST(PictureHistory, APictureOfAnotherSizeStartsAfresh) {
    Fixture f;
    f.step({0, 0, 5, 5}, 2);
    Bitmap other = noise(3, 12, 8);
    f.history.record(other, {0, 0, 3, 3});
    EXPECT_FALSE(f.history.canUndo());
    EXPECT_FALSE(f.history.isAtSaved());
    const Bitmap kept = other;
    EXPECT_EQ(f.history.undo(other), Rect{});
    EXPECT_EQ(other, kept);
}

// Replacing the whole picture (another size) is one step: undo and redo give back both
// pictures, sizes included, mixed with ordinary steps.
TEST(PictureHistory, ReplacementsUndoAndRedoExactlyAtEitherSize) {
    Fixture f;
    f.step({2, 2, 9, 9}, 4);
    f.picture = noise(5, 17, 61);
    f.history.recordReplacement(f.picture);
    f.states.push_back(f.picture);
    f.step({0, 0, 3, 60}, 6);
    f.picture = noise(7, 1, 1);
    f.history.recordReplacement(f.picture);
    f.states.push_back(f.picture);
    for (std::size_t i = f.states.size() - 1; i > 0; --i) {
        const Rect undone = f.history.undo(f.picture);
        ASSERT_EQ(f.picture, f.states[i - 1]) << "undo to state " << i - 1;
        EXPECT_FALSE(undone.isEmpty());
    }
    EXPECT_FALSE(f.history.canUndo());
    EXPECT_TRUE(f.history.isAtSaved());
    for (std::size_t i = 1; i < f.states.size(); ++i) {
        f.history.redo(f.picture);
        ASSERT_EQ(f.picture, f.states[i]) << "redo to state " << i;
    }
}

TEST(PictureHistory, AReplacementCountsTheLargerPictureAgainstTheBudget) {
    const std::int64_t before = bytesOf({0, 0, Width, Height}), larger = bytesOf({0, 0, 50, 50});
    Fixture f(before + larger);
    f.step({0, 0, Width, Height}, 2);
    f.picture = noise(3, 50, 50);
    f.history.recordReplacement(f.picture);
    EXPECT_EQ(f.history.bytesHeld(), before + larger);
    EXPECT_EQ(f.history.undoCount(), 2u);
    f.picture = noise(4, 10, 10);
    f.history.recordReplacement(f.picture);  // 50 x 50 is the larger again: the oldest step goes
    EXPECT_LE(f.history.bytesHeld(), f.history.budget());
    EXPECT_EQ(f.history.undoCount(), 1u);
    f.history.undo(f.picture);
    EXPECT_EQ(f.picture, noise(3, 50, 50));
}

TEST(PictureHistory, AReplacementLargerThanTheBudgetForgetsTheHistory) {
    Fixture f(bytesOf({0, 0, Width, Height}));
    f.step({0, 0, 4, 4}, 2);
    f.picture = noise(3, 80, 80);
    f.history.recordReplacement(f.picture);
    EXPECT_FALSE(f.history.canUndo());
    EXPECT_EQ(f.history.bytesHeld(), 0);
    f.step({0, 0, 4, 4}, 5);  // the new picture is the base: later steps work at its size
    f.history.undo(f.picture);
    EXPECT_EQ(f.picture, noise(3, 80, 80));
}

}  // namespace
}  // namespace doodle
