// MidiDevice, the module of one MIDI port of the machine: incoming MIDI into the graph, or the graph's MIDI out.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/ClockListener.h"
#include "engine/DeviceKind.h"
#include "engine/DeviceModule.h"
#include "midi/MIDICCSource.h"

namespace sarnox {

class MidiPort;

/// One row of the device manager's MIDI table as a module, owning the row's
/// MidiPort.
///
/// An input port's module has one MIDI output and the 128 controller
/// parameters: when a linked module pulls it, it takes at most 10 waiting
/// messages (sample offsets 0, 1, 2 ...), leaves the rest for the next blocks,
/// and sets its controller parameters (and a running learn) from their control
/// changes. It is not a clock listener, so while nothing is linked to it its
/// messages wait.
///
/// An output port's module has one MIDI input and no parameters: in every clock
/// tick it pulls its input and sends the block's events at once, in offset
/// order.
///
/// No editor, no capabilities; never the clock master. The device manager
/// starts and stops it with processing (play / stop).
class MidiDevice : public MIDICCSource, public ClockListener, public DeviceModule {
public:
    /// Messages an input module takes from its port per block at most.
    static constexpr int kMessagesPerBlock = 10;

    /// A module for MIDI row `index` with the row's input and output counts and
    /// kind; `master` is the device manager's answer (always false). The type id
    /// is also the naming prefix. Logs "MidiDevice: <type> id:<index>
    /// master:<0|1> ins:<inputs> outs:<outputs> allocated!".
    /// GUI thread; takes the engine lock.
    MidiDevice(const std::string& typeId, int index, int inputs, int outputs, DeviceKind kind, bool master);

    /// Leaves the clock's listeners under the engine lock before the port
    /// closes (no tick sends on a closed port), closes the port, and gives the
    /// row back when this module holds it. GUI thread; takes the engine lock.
    ~MidiDevice() override;

    /// Opens the port (not started), allocates the channels, takes the row's
    /// name, applies the parameters, joins the clock's listeners (outputs) and
    /// plays at once when processing runs. False when the port object could
    /// not be made. GUI thread; takes the engine lock.
    bool init() override;

    /// Placed: the row is in use ("MidiDevice: <type>, is now acquired").
    /// GUI thread; takes the engine lock.
    void addedToLayout() override;

    /// Unplaced: the row is free again ("MidiDevice: <type>, is now freed"); the
    /// port stays open and keeps its state. GUI thread; takes the engine lock.
    void removedFromLayout() override;

    /// Starts the port's input and sets playing. GUI thread; takes the engine lock.
    void play();

    /// Resets the port (an input stops and empties its ring, an output silences
    /// every channel) and clears playing. GUI thread; takes the engine lock.
    void stop();

    /// play(); always true. GUI thread; caller holds the engine lock.
    bool startDevice() override;
    /// stop(). GUI thread; caller holds the engine lock.
    void stopDevice() override { stop(); }

    /// An output module's block: empty the outputs, pull the MIDI input for
    /// timeSamples, send, empty the inputs. Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override;

    /// Input port: receive up to 10 messages into the first MIDI output and
    /// apply their control changes. Output port: send every event of the first
    /// MIDI input in list order. Processing thread only; does not allocate.
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}

    /// Input, output or duplex, from the row. Any thread; lock-free.
    DeviceKind getDeviceKind() const { return kind_; }
    /// The row of the MIDI table, also the port's index. Any thread; lock-free.
    int getDeviceIndex() const { return index_; }
    /// The factory's master argument. Any thread; lock-free.
    bool isMaster() const { return master_; }
    /// Between play and stop. Any thread; lock-free.
    bool isPlaying() const { return playing_.load(std::memory_order_acquire); }
    /// The port (null before init). GUI thread; takes no lock.
    MidiPort* port() const { return port_.get(); }

private:
    void receive(MidiEventList& output);
    void send(const MidiEventList& input);

    const bool master_;
    const int index_;
    const int inputs_;
    const int outputs_;
    const DeviceKind kind_;
    std::atomic<bool> playing_{false};
    std::unique_ptr<MidiPort> port_;
    bool listening_ = false;  // joined the clock's listeners
    bool acquired_ = false;   // this module holds its row
};

}  // namespace sarnox
