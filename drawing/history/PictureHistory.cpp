/*
 * Records changes as steps that can be swapped with a base copy of the picture. A new step gets
 * its space through makeRoom, which drops the redo steps and then the oldest ones, before it is
 * appended and position_ advances; undo and redo hand a step to swapWithBase and move position_ by
 * one. position_, saved_ and bytesHeld_ describe steps_, so the functions that remove steps adjust
 * them as well.
 */
#include "PictureHistory.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace doodle {
namespace {

Rect clippedTo(const Rect& rect, const Bitmap& picture) {
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, picture.width()),
                 std::min(rect.bottom, picture.height())};
    return r.isEmpty() ? Rect{} : r;
}

std::size_t rowBytes(const Rect& rect) { return std::size_t(rect.width()) * Bitmap::bytesPerPixel; }

std::int64_t pixelBytes(const Rect& rect) { return std::int64_t(rowBytes(rect)) * rect.height(); }

std::uint8_t* rowIn(Bitmap& bitmap, const Rect& rect, int y) {
    return bitmap.row(y) + std::size_t(rect.left) * Bitmap::bytesPerPixel;
}

const std::uint8_t* rowIn(const Bitmap& bitmap, const Rect& rect, int y) {
    return bitmap.row(y) + std::size_t(rect.left) * Bitmap::bytesPerPixel;
}

void copyRows(const Bitmap& from, Bitmap& to, const Rect& rect) {
    for (int y = rect.top; y < rect.bottom; ++y) std::memcpy(rowIn(to, rect, y), rowIn(from, rect, y), rowBytes(rect));
}

bool sameSize(const Bitmap& a, const Bitmap& b) { return a.width() == b.width() && a.height() == b.height(); }

}  // namespace

PictureHistory::PictureHistory(std::int64_t budgetBytes) : budget_(budgetBytes) {}

void PictureHistory::reset(const Bitmap& picture) {
    forgetSteps();
    // Emptied first, so that a failed copy leaves no stale base for a later step to be taken from.
    base_ = Bitmap();
    try {
        Bitmap copy = picture;
        base_ = std::move(copy);
    } catch (const std::bad_alloc&) {
        return;  // no base: nothing is recorded until the next reset
    }
    saved_ = 0;
}

// Redo steps go first, because a new change cuts them off, then the oldest until the new step
// fits: with a budget of 100, steps of 50 and 30 held and a new one of 30, only the 50 goes.
bool PictureHistory::makeRoom(std::int64_t bytes) {
    dropRedoSteps();
    while (!steps_.empty() && bytesHeld_ + bytes > budget_) dropOldestStep();
    if (bytes <= budget_) return true;
    forgetSteps();
    return false;
}

void PictureHistory::record(const Bitmap& picture, const Rect& changed) {
    const Rect rect = clippedTo(changed, picture);
    if (rect.isEmpty()) return;
    if (!sameSize(base_, picture)) {
        reset(picture);
        // reset counts its picture as saved, but this one has just been changed.
        saved_ = unreachable;
        return;
    }
    const std::int64_t bytes = pixelBytes(rect);
    try {
        if (!makeRoom(bytes)) throw std::bad_alloc();
        steps_.push_back({rect, std::make_unique_for_overwrite<std::uint8_t[]>(std::size_t(bytes)), Bitmap(), bytes});
    } catch (const std::bad_alloc&) {
        // Undoing past a change the history does not hold would give a picture that never was.
        forgetSteps();
        // Copying rect needs no allocation, so the base can follow the picture even when memory
        // has run out.
        copyRows(picture, base_, rect);
        return;
    }
    std::uint8_t* out = steps_.back().pixels.get();
    for (int y = rect.top; y < rect.bottom; ++y, out += rowBytes(rect))
        std::memcpy(out, rowIn(base_, rect, y), rowBytes(rect));
    copyRows(picture, base_, rect);
    bytesHeld_ += bytes;
    ++position_;
}

void PictureHistory::recordReplacement(const Bitmap& picture) {
    if (base_.isEmpty()) {  // no base to go back to: the replacement starts the history
        reset(picture);
        saved_ = unreachable;
        return;
    }
    const Rect all{0, 0, picture.width(), picture.height()};
    // Undo and redo exchange the two pictures in the step, so the larger is counted once and
    // bytesHeld_ stays put: going from 100 x 100 to 200 x 100 counts 60000 bytes.
    const std::int64_t bytes = std::max(pixelBytes(all), pixelBytes({0, 0, base_.width(), base_.height()}));
    try {
        if (!makeRoom(bytes)) throw std::bad_alloc();
        Bitmap after = picture;
        steps_.emplace_back();
        steps_.back().whole = std::move(base_);
        steps_.back().bytes = bytes;
        base_ = std::move(after);
    } catch (const std::bad_alloc&) {
        forgetSteps();
        reset(picture);
        saved_ = unreachable;
        return;
    }
    bytesHeld_ += bytes;
    ++position_;
}

Rect PictureHistory::undo(Bitmap& picture) {
    // A picture of another size than the base is refused, since the rows to swap are addressed in
    // both.
    if (!canUndo() || !sameSize(base_, picture)) return {};
    Step& step = steps_[position_ - 1];
    swapWithBase(step, picture);
    --position_;
    return step.pixels ? step.rect : Rect{0, 0, picture.width(), picture.height()};
}

Rect PictureHistory::redo(Bitmap& picture) {
    if (!canRedo() || !sameSize(base_, picture)) return {};
    Step& step = steps_[position_];
    swapWithBase(step, picture);
    ++position_;
    return step.pixels ? step.rect : Rect{0, 0, picture.width(), picture.height()};
}

// Serves both directions, since a second exchange puts the step and the base back as they were.
void PictureHistory::swapWithBase(Step& step, Bitmap& picture) {
    if (!step.pixels) {
        // The copy first: when it cannot be made, nothing has changed.
        Bitmap shown = step.whole;
        std::swap(step.whole, base_);
        picture = std::move(shown);
        return;
    }
    const Rect& rect = step.rect;
    std::uint8_t* held = step.pixels.get();
    // Three copies instead of a swap: the picture takes the held pixels, the step the base's,
    // and the base the picture's new ones.
    for (int y = rect.top; y < rect.bottom; ++y, held += rowBytes(rect)) {
        std::uint8_t* shown = rowIn(picture, rect, y);
        std::uint8_t* base = rowIn(base_, rect, y);
        std::memcpy(shown, held, rowBytes(rect));
        std::memcpy(held, base, rowBytes(rect));
        std::memcpy(base, shown, rowBytes(rect));
    }
}

void PictureHistory::dropRedoSteps() {
    while (steps_.size() > position_) {
        bytesHeld_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    // A save made at position 3 is lost once the list is cut back to position 1, even though later
    // changes may bring position_ to 3 again.
    if (saved_ > static_cast<std::int64_t>(position_)) saved_ = unreachable;
}

void PictureHistory::dropOldestStep() {
    bytesHeld_ -= steps_.front().bytes;
    steps_.pop_front();
    if (position_ > 0) --position_;
    // Positions shift down by one: a save at 3 is now at 2, while one at 0 lay before the dropped
    // step and can no longer be reached.
    saved_ = saved_ > 0 ? saved_ - 1 : unreachable;
}

void PictureHistory::forgetSteps() {
    steps_.clear();
    position_ = 0;
    bytesHeld_ = 0;
    saved_ = unreachable;
}

}  // namespace doodle
