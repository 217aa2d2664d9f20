// PlayListTable: the playlist editor's cells and boxes mapped onto a sequencer's playlist, apart from the window.
#pragma once

#include <climits>
#include <optional>
#include <cmath>
#include <string>

#include "midi/MidiSequencer.h"
#include "platform/NumberText.h"

namespace sarnox {

/// The playlist as a table of 18 rows and one column per event: rows 0..15
/// the pattern of channels 1..16 ("1".."64", or "none" for silence), row 16
/// the tempo, row 17 the step count; and the texts of the editor's boxes
/// (length, start, end, default tempo and steps).
///
/// Every change goes through the sequencer's own calls (setPlayListEvent,
/// resizePlayList, the bounds and defaults), which swap what the blocks read
/// and mark the module modified; input outside the accepted ranges changes
/// nothing. GUI thread; each change takes the engine lock.
class PlayListTable {
public:
    static constexpr int rowCount = 18;
    static constexpr int bpmRow = 16;
    static constexpr int stepsRow = 17;
    /// The highest tempo a cell takes; cells keep two decimals.
    static constexpr double maxCellBpm = 999.99;

    explicit PlayListTable(MidiSequencer& sequencer) : sequencer_(sequencer) {}

    MidiSequencer& sequencer() const { return sequencer_; }

    /// One column per event.
    int columnCount() const { return static_cast<int>(sequencer_.getPlayList().size()); }

    /// "Channel 1".."Channel 16", "BPM", "Nb of steps".
    static std::string rowLabel(int row) {
        if (row == bpmRow) return "BPM";
        if (row == stepsRow) return "Nb of steps";
        return "Channel " + std::to_string(row + 1);
    }
    /// The event's number, from 1.
    static std::string columnLabel(int column) { return std::to_string(column + 1); }

    /// The cell type: a choice of "1".."64" and "none" for the channel rows,
    /// "double" for the tempo, "long" for the steps.
    static std::string typeName(int row) {
        if (row == bpmRow) return "double";
        if (row == stepsRow) return "long";
        return choiceType();
    }
    static const std::string& choiceType() {
        static const std::string type = [] {
            std::string text = "choice:";
            for (int i = 1; i <= MidiSequencer::userPatternCount; ++i) text += std::to_string(i) + ",";
            return text + "none";
        }();
        return type;
    }

    /// The cell's text: the pattern's number or "none", the tempo with six
    /// significant digits, the step count; "none" where the event does not exist.
    std::string valueText(int row, int column) const {
        const PlayListEvent* event = sequencer_.getPlayListEvent(column);
        if (!event || row < 0 || row >= rowCount) return "none";
        if (row == bpmRow) return formatFloat(event->bpm);
        if (row == stepsRow) return std::to_string(event->steps);
        const int pattern = event->patterns[static_cast<std::size_t>(row)];
        if (pattern < 0 || pattern >= MidiSequencer::userPatternCount) return "none";
        return std::to_string(pattern + 1);
    }

    /// Sets a channel or tempo cell from text: "none" in any case or a pattern
    /// number 1..64; a tempo 0 < x <= 999.99, kept to two decimals. The steps
    /// row is set only as a number (setValueAsLong). False when nothing changed.
    bool setValueText(int row, int column, const std::string& text) {
        const PlayListEvent* current = sequencer_.getPlayListEvent(column);
        if (!current || row < 0 || row > bpmRow) return false;
        PlayListEvent event = *current;
        if (row == bpmRow) {
            const std::optional<double> bpm = parseDouble(text);
            if (!bpm || !(*bpm > 0.0) || *bpm > maxCellBpm) return false;
            const double kept = std::round(*bpm * 100.0) / 100.0;
            if (!(kept > 0.0)) return false;
            event.bpm = static_cast<float>(kept);
        } else if (isNone(text)) {
            event.patterns[static_cast<std::size_t>(row)] = MidiSequencer::silentPattern;
        } else {
            const std::optional<long long> number = parseInteger(text, 1, MidiSequencer::userPatternCount);
            if (!number) return false;
            event.patterns[static_cast<std::size_t>(row)] = static_cast<std::int32_t>(*number - 1);
        }
        return sequencer_.setPlayListEvent(column, event);
    }

    /// The step count for the steps row, 1 elsewhere.
    long valueAsLong(int row, int column) const {
        const PlayListEvent* event = sequencer_.getPlayListEvent(column);
        return row == stepsRow && event ? event->steps : 1;
    }
    /// Sets the step count (1..32) of the steps row; false otherwise.
    bool setValueAsLong(int row, int column, long value) {
        const PlayListEvent* current = sequencer_.getPlayListEvent(column);
        if (row != stepsRow || !current || value < 1 || value > MidiSequencer::maxSteps) return false;
        PlayListEvent event = *current;
        event.steps = static_cast<std::int32_t>(value);
        return sequencer_.setPlayListEvent(column, event);
    }

    // ---------------------------------------------------------------------
    // Boxes. Each setter answers whether the value was taken; the box then
    // shows the matching text again either way (the old value when refused).

    std::string lengthText() const { return std::to_string(columnCount()); }
    std::string startText() const { return std::to_string(sequencer_.getPlayListStart()); }
    std::string endText() const { return std::to_string(sequencer_.getPlayListEnd()); }
    std::string defaultBpmText() const { return formatFixed(sequencer_.getDefaultBPM(), 3); }
    std::string defaultStepsText() const { return std::to_string(sequencer_.getDefaultNumSteps()); }

    /// A length of 1 to MidiSequencer::maxPlayListSize events resizes the
    /// playlist (start and end pulled in when it shrinks past them).
    bool setLengthText(const std::string& text) {
        const std::optional<long long> size = parseInteger(text, 1, MidiSequencer::maxPlayListSize);
        if (!size) return false;
        sequencer_.resizePlayList(static_cast<int>(*size));
        return true;
    }
    /// The first event played, 1-based, at most the end.
    bool setStartText(const std::string& text) {
        const std::optional<long long> start = parseInteger(text, 1, MidiSequencer::maxPlayListSize);
        return start && sequencer_.setPlayListStart(static_cast<int>(*start));
    }
    /// The last event played, 1-based, at least the start.
    bool setEndText(const std::string& text) {
        const std::optional<long long> end = parseInteger(text, 1, MidiSequencer::maxPlayListSize);
        return end && sequencer_.setPlayListEnd(static_cast<int>(*end));
    }
    /// The default tempo (0 < b < 1000), given to every event.
    bool setDefaultBpmText(const std::string& text) {
        const std::optional<double> bpm = parseDouble(text);
        return bpm && std::isfinite(*bpm) && sequencer_.setDefaultBPM(static_cast<float>(*bpm));
    }
    /// The default step count (1..32), given to every event.
    bool setDefaultStepsText(const std::string& text) {
        const std::optional<long long> steps = parseInteger(text, INT_MIN, INT_MAX);
        return steps && sequencer_.setDefaultNumSteps(static_cast<int>(*steps));
    }

private:
    static bool isNone(const std::string& text) {
        if (text.size() != 4) return false;
        static const char none[] = "none";
        for (std::size_t i = 0; i < 4; ++i)
            if ((text[i] | 0x20) != none[i]) return false;
        return true;
    }

    MidiSequencer& sequencer_;
};

}  // namespace sarnox
