// The MIDI monitor: the events reaching its input as lines of text in its "Midi Activity" parameter.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/ClockListener.h"
#include "engine/Gizmol.h"
#include "engine/NonGuiIdleListener.h"
#include "engine/SpscRing.h"

namespace sarnox {

/// "com.sarnox.MIDIMonitor": one MIDI input, no outputs, the generic editor.
/// Parameter 0 "Freeze" (a check box) stops the display: events arriving while
/// it is on are neither shown nor kept. Parameter 1 "Midi Activity" (read-only
/// text) shows a header line and one line per event; a block with events
/// that finds 11 or more lines shown starts a fresh log first.
///
/// Implementation notes: the monitor is a clock sink. In its tick the
/// processing thread only copies each event, with the block's sample time and a
/// block number, into a lock-free ring (when the ring is full the event is
/// dropped and counted). The text is built on the GUI thread: the refresh
/// timer's idle (or publishActivity) drains the ring, formats the lines, and
/// sets and notifies "Midi Activity", so the processing thread never grows a
/// string.
class MidiMonitor : public Gizmol, public ClockListener, public NonGuiIdleListener {
public:
    enum ParameterId { FreezeParameter = 0, ActivityParameter = 1 };

    /// "Tick     BO  ST D1 D2 CH Event": the first line of the log.
    static const char* const kHeaderLine;
    /// A block with events clears the log first when at least this many lines are shown.
    static constexpr int kLinesBeforeClear = 11;
    /// Events waiting between the processing thread and the GUI thread.
    static constexpr std::size_t kRingCapacity = 1024;

    /// One event line with its line break: the block's sample time (at least 8
    /// digits), the offset in hex (at least 3 digits), status and data bytes in
    /// hex, the channel (2 digits) and the event's name, separated by blanks:
    /// "00044100 00a 90 3c 3c 01 Note On (C5)". Any thread; lock-free (allocates).
    static std::string formatLine(std::int64_t blockTimeSamples, const MidiEvent& event);

    /// Type id, name prefix "MIDI Monitor", one MIDI input, the two parameters.
    /// GUI thread; takes the engine lock.
    MidiMonitor();

    /// Leaves the clock's listeners and the refresh timer's. GUI thread; takes the engine lock.
    ~MidiMonitor() override;

    /// Allocates the channel, applies the parameters, restarts the log with the
    /// header only (events not yet shown are dropped), joins the clock's and the
    /// refresh timer's listeners (once). GUI thread; takes the engine lock.
    bool init() override;

    /// Takes the freeze switch. Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

    /// Pulls, processes and empties the MIDI input for the block at timeSamples.
    /// Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override;

    /// Queues the events of MIDI input 0 for the display unless frozen.
    /// Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// The refresh timer's idle: publishActivity(). GUI thread; takes the engine lock.
    void idle() override { publishActivity(); }

    /// Drains the queued events into the log and, when there were any, sets
    /// "Midi Activity" to the whole log and notifies it; true then.
    /// GUI thread; takes the engine lock.
    bool publishActivity();

    /// The log as last built (header, line break, event lines). GUI thread; takes no lock.
    const std::string& getLog() const { return log_; }
    /// Event lines in the log. GUI thread; takes no lock.
    int getLineCount() const { return lineCount_; }
    /// Events dropped because the GUI thread fell behind. Any thread; lock-free.
    std::uint64_t droppedEvents() const { return ring_.droppedCount(); }

private:
    struct QueuedEvent {
        std::int64_t blockTimeSamples;
        std::uint32_t block;
        MidiEvent event;
    };

    void restartLog();

    // Processing side.
    std::atomic<bool> freeze_{false};
    std::int64_t blockTimeSamples_ = 0;
    std::uint32_t blockNumber_ = 0;
    SpscRing<QueuedEvent, kRingCapacity> ring_;

    // GUI side.
    std::string log_;
    int lineCount_ = 0;
    std::uint32_t lastBlock_ = 0;
    bool sawBlock_ = false;
    bool listening_ = false;
};

}  // namespace sarnox
