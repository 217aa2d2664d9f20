// MIDI to sync: incoming MIDI clock, song position and transport messages as a tempo source.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ClockListener.h"
#include "engine/Gizmol.h"
#include "engine/SyncSource.h"

namespace sarnox {

/// "com.sarnox.MIDIToSync": one MIDI input, no outputs, no editor, no
/// parameters; a tempo source (capability TempoSource) registered with the
/// SyncSourceManager, so other modules can follow it.
///
/// From the time stamps (milliseconds) of timing clocks (0xF8) it estimates the
/// tempo once per window of 30 clock intervals (24 clocks per quarter note) and
/// smooths it 3:1 with the previous tempo; the reported tempo is 0 until the
/// first window is complete. Intervals of 0 ms or less (equal time stamps, or
/// clocks from sources whose stamps disagree) do not count toward a window, so
/// such clocks keep the last tempo. While playing, each clock advances the beat
/// position by 1/24 quarter note. Song position pointers (0xF2) set the beat
/// position, start (0xFA) and continue (0xFB) set playing, stop (0xFC) clears
/// it; those three raise "transport changed" for the block.
///
/// The transport block is filled in the clock tick at the end of a block and
/// handed to the followers at the start of the next one.
// The module's name and the tempo source's name are two NamedObjects (the source's
// is a virtual base); setName keeps them equal.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winaccessible-base"
class MIDIToSync : public Gizmol, public SyncSource, public ClockListener {
public:
    /// Clock intervals averaged for one tempo estimate.
    static constexpr int kWindow = 30;

    /// Type id, name prefix "MIDI To Sync", one MIDI input, GUI kind None,
    /// capability TempoSource added. GUI thread; takes the engine lock.
    MIDIToSync();

    /// Leaves the SyncSourceManager and the clock's listeners; the followers
    /// hear that the source is gone. GUI thread; takes the engine lock.
    ~MIDIToSync() override;

    /// Allocates the channel, clears the transport block (4/4, stopped), resets
    /// the tempo estimate (tempo 0, smoothing state 120), names the source after
    /// the module, joins the clock's listeners and registers the source (once).
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Renames the module and its tempo source alike. GUI thread; takes the engine lock.
    void setName(const std::string& name) override;
    /// The module's name (the tempo source's is the same). Any thread; lock-free.
    const std::string& getName() const override { return Gizmol::getName(); }
    /// The module's unique id. Any thread; lock-free.
    const std::string& getOwnerId() const override { return getId(); }

    /// Pulls, processes and empties the MIDI input for the block at timeSamples.
    /// Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override;

    /// Reads the clock, song position and transport messages of MIDI input 0
    /// and fills the transport block. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;
    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// The beat position in quarter notes. Processing thread only; does not allocate.
    double getBeatPosition() const { return beatPosition_; }

private:
    void onClock(std::uint32_t timeStampMs);
    void fillTransportBlock();

    int clockCount_ = 0;
    double intervalSumMs_ = 0.0;
    double tempoState_ = 120.0;
    double tempoOut_ = 0.0;
    std::uint32_t previousClockMs_ = 0;
    double beatPosition_ = 0.0;
    bool playing_ = false;
    bool transportChanged_ = false;
    bool listening_ = false;  // joined the clock and the source manager (GUI thread)
};
#pragma GCC diagnostic pop

}  // namespace sarnox
