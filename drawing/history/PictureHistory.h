// The undo history of a picture: a list of steps, each the old or the new pixels of one
// rectangle, bounded by memory.
//
// The history keeps a copy of the picture as of the newest step applied (its base). A change
// is recorded after it happened: the base still holds the changed rectangle's old pixels,
// which become the step, and takes the new ones from the picture. Undo and redo swap the step's
// pixels with the base's and copy them to the picture, so a step holds one copy of its
// rectangle at a time: the old pixels while it can be undone, the new ones while it can be
// redone. That keeps a change of the whole picture within one picture's size.
//
// Whatever is drawn on the picture only for a while (rubber bands, the selection outline)
// must be off it whenever a step is recorded, undone or redone: the base never holds it.
#pragma once

#include "Bitmap.h"
#include "Geometry.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

namespace doodle {

class PictureHistory {
public:
    static constexpr std::int64_t defaultBudget = std::int64_t{256} << 20;

    // budgetBytes bounds the pixels all steps hold together; the oldest steps go first.
    explicit PictureHistory(std::int64_t budgetBytes = defaultBudget);

    // Forgets every step; picture becomes the base, the state that counts as saved. When the
    // base cannot be allocated the history stays empty until the next reset.
    void reset(const Bitmap& picture);

    // Makes the change of picture inside changed (clipped to the picture) one step. A step
    // larger than the whole budget, or one that cannot be allocated, cannot be kept: the
    // history then forgets every step, and the change is the new base. A picture of another
    // size than the base starts the history afresh.
    void record(const Bitmap& picture, const Rect& changed);

    // Makes the replacement of the whole picture (by one of another size, for example) one
    // step. The step holds a whole picture, the one before while it can be undone and the one
    // after while it can be redone, and counts the larger of the two against the budget. A
    // step that cannot be kept forgets every step, as record does.
    void recordReplacement(const Bitmap& picture);

    bool canUndo() const { return position_ > 0; }
    bool canRedo() const { return position_ < steps_.size(); }
    // Restore the picture to before the newest applied step (or after the oldest undone one)
    // and return the rectangle they changed; an empty rectangle when there is none. A
    // replacement step gives the picture its other size and returns the whole of it.
    Rect undo(Bitmap& picture);
    Rect redo(Bitmap& picture);

    // The picture now is the one last written or read: undoing or redoing back to here makes
    // it unmodified again.
    void markSaved() { saved_ = static_cast<std::int64_t>(position_); }
    bool isAtSaved() const { return saved_ == static_cast<std::int64_t>(position_); }

    std::size_t undoCount() const { return position_; }
    std::size_t redoCount() const { return steps_.size() - position_; }
    // Pixel bytes all steps hold (the base not counted).
    std::int64_t bytesHeld() const { return bytesHeld_; }
    std::int64_t budget() const { return budget_; }

private:
    struct Step {
        Rect rect;
        std::unique_ptr<std::uint8_t[]> pixels;  // rect's rows, top first, 3 bytes a pixel
        Bitmap whole;                            // a replacement step's picture instead
        std::int64_t bytes = 0;                  // what the step counts against the budget
    };
    static constexpr std::int64_t unreachable = -1;

    void dropRedoSteps();
    void dropOldestStep();
    void forgetSteps();
    void swapWithBase(Step& step, Bitmap& picture);
    // Room for a new step of bytes, or false when it cannot be kept (every step forgotten then).
    bool makeRoom(std::int64_t bytes);

    std::int64_t budget_;
    Bitmap base_;
    std::deque<Step> steps_;
    std::size_t position_ = 0;  // steps_[0, position_) are applied
    std::int64_t saved_ = 0;    // position of the saved state, or unreachable
    std::int64_t bytesHeld_ = 0;
};

}  // namespace doodle
