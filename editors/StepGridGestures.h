// StepGridGestures: the step grid's mouse gestures (place and tie, velocity, erase) as edits of a sequencer pattern.
#pragma once

#include <cstdint>

#include "midi/MidiSequencer.h"

namespace sarnox {

/// What a press starts.
enum class StepGesture {
    None,
    PlaceAndTie,  ///< left press: a note at full velocity, dragged right into ties
    Velocity,     ///< right press: the drag's upward movement makes the note louder
    Erase,        ///< middle press, or left press with Control: notes under the mouse go
};

/// The step grid's editing, apart from the window: presses, motion and
/// release arrive as cells (step 0..31, row 0..127 with row 0 note 127) and
/// mouse y in grid pixels, and become step bytes of the pattern the press
/// found (0..63) through MidiSequencer::setStep, which marks the module
/// modified. Every walk along a row stays within steps 0..31.
///
/// Step bytes: 0 rest, 1..127 a note start of that velocity, 128..255 a tie
/// (254 closes a tie the grid made, 255 goes on). Each call answers whether a
/// byte changed, so that the edited rows need a repaint.
/// GUI thread; each edit takes the engine lock.
class StepGridGestures {
public:
    static constexpr int lastStep = MidiSequencer::maxSteps - 1;
    static constexpr std::uint8_t fullVelocity = 127;
    static constexpr std::uint8_t tieGoesOn = 255;
    static constexpr std::uint8_t tieCloses = 254;

    explicit StepGridGestures(MidiSequencer& sequencer) : sequencer_(sequencer) {}

    /// Left press. Without Control, on an empty cell: places a note of
    /// velocity 127 and notes how far a drag may tie it (up to the next step
    /// that is not empty, or the pattern's end). A press on any other cell
    /// does nothing. With Control: starts erasing, without erasing here.
    bool leftPress(int pattern, int step, int row, int y, bool control) {
        begin(control ? StepGesture::Erase : StepGesture::PlaceAndTie, pattern, step, row, y);
        if (control || !inside(step, row) || !editable(pattern) || byte(step) != 0) return false;
        set(step, fullVelocity);
        tieLimit_ = MidiSequencer::maxSteps;
        for (int k = step + 1; k <= lastStep; ++k) {
            if (byte(k) != 0) {
                tieLimit_ = k;
                break;
            }
        }
        allowed_ = true;
        return true;
    }

    /// Middle press: erases the note under the cell, whichever of its steps was hit.
    bool middlePress(int pattern, int step, int row, int y) {
        begin(StepGesture::Erase, pattern, step, row, y);
        return eraseAt(step, row);
    }

    /// Right press: on a note start, or on a tie whose run leads left to one,
    /// starts changing that note's velocity.
    bool rightPress(int pattern, int step, int row, int y) {
        begin(StepGesture::Velocity, pattern, step, row, y);
        if (!inside(step, row) || !editable(pattern)) return false;
        const int start = runStart(step);
        const std::uint8_t value = byte(start);
        if (value == 0 || value >= 128) return false;
        step_ = start;
        allowed_ = true;
        return false;
    }

    /// Mouse motion with a button held, at a cell and grid y.
    bool motion(int step, int row, int y) {
        const int lastY = lastY_;
        lastY_ = y;
        switch (gesture_) {
        case StepGesture::PlaceAndTie:
            return allowed_ && tieTo(step);
        case StepGesture::Velocity: {
            if (!allowed_ || y == lastY) return false;
            const int velocity = byte(step_) + (lastY - y);
            return velocity >= 0 && velocity <= 127 && set(step_, static_cast<std::uint8_t>(velocity));
        }
        case StepGesture::Erase:
            return eraseAt(step, row);
        case StepGesture::None:
            break;
        }
        return false;
    }

    /// Any button released: the gesture ends.
    void release() {
        gesture_ = StepGesture::None;
        allowed_ = false;
    }

    StepGesture gesture() const { return gesture_; }
    /// Whether the press of a place or velocity gesture found a cell to edit.
    bool allowed() const { return allowed_; }
    /// The row of the note the gesture edits (the mouse may have left it).
    int editedRow() const { return MidiSequencer::noteCount - 1 - note_; }
    /// The first step after the placed note that a tie may not reach.
    int tieLimit() const { return tieLimit_; }

private:
    static bool inside(int step, int row) {
        return step >= 0 && step <= lastStep && row >= 0 && row < MidiSequencer::noteCount;
    }
    static bool editable(int pattern) { return pattern >= 0 && pattern < MidiSequencer::userPatternCount; }

    void begin(StepGesture gesture, int pattern, int step, int row, int y) {
        gesture_ = gesture;
        allowed_ = false;
        pattern_ = pattern;
        step_ = step;
        note_ = MidiSequencer::noteCount - 1 - row;
        lastY_ = y;
    }

    std::uint8_t byte(int step) const { return sequencer_.getStep(pattern_, step, note_); }
    bool set(int step, std::uint8_t value) {
        if (byte(step) == value) return false;
        return sequencer_.setStep(pattern_, step, note_, value);
    }

    /// Walks left from a tie over the steps whose top bit is set, stopping at step 0.
    int runStart(int step) const {
        int start = step;
        while (start > 0 && byte(start) >= 128) --start;
        return start;
    }

    /// Ties the placed note up to step c: steps between become 255, c 254,
    /// and the rest up to the tie limit are cleared (so a drag back shortens).
    bool tieTo(int c) {
        if (c <= step_ || c >= tieLimit_) return false;
        bool changed = false;
        for (int k = step_ + 1; k < c; ++k) changed |= set(k, tieGoesOn);
        changed |= set(c, tieCloses);
        for (int k = c + 1; k < tieLimit_; ++k) changed |= set(k, 0);
        return changed;
    }

    /// Erases the note covering a cell of this gesture's row: its start and
    /// every following tie step, up to the pattern's last step.
    bool eraseAt(int step, int row) {
        if (!inside(step, row) || !editable(pattern_)) return false;
        note_ = MidiSequencer::noteCount - 1 - row;
        if (byte(step) == 0) return false;
        int k = runStart(step);
        bool changed = set(k, 0);
        for (++k; k <= lastStep && byte(k) >= 128; ++k) changed |= set(k, 0);
        return changed;
    }

    MidiSequencer& sequencer_;
    StepGesture gesture_ = StepGesture::None;
    bool allowed_ = false;
    int pattern_ = 0;
    int step_ = 0;
    int note_ = 0;
    int tieLimit_ = MidiSequencer::maxSteps;
    int lastY_ = 0;
};

}  // namespace sarnox
