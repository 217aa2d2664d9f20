// Tests of the device manager: device tables, clock-master role, start and stop, the block cycle.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "DeviceTestFixtures.h"
#include "engine/DeviceManager.h"
#include "engine/EngineLock.h"
#include "engine/FFTSynch.h"
#include "engine/StaticDSP.h"
#include "engine/SyncSource.h"
#include "engine/SyncSourceManager.h"
#include "engine/SysTimer.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

using test::device;
using test::FixtureDevice;
using test::ListedDevice;
using test::ListedDeviceSource;
using test::ListedMidiPorts;

// Gives each test a StaticDSP set to fixed values and no DeviceManager left over from an earlier
// test. TearDown also releases FFTSynch, so the next test's instance() calls build everything
// anew. SyncSourceManager is not released here, so tests that register with it must unregister
// themselves.
class DeviceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        StaticDSP::reinitializeForTests(44100, 256, 512, 2);
        DeviceManager::release();
    }
    void TearDown() override {
        FFTSynch::release();
        DeviceManager::release();
    }

    // Installs a fake device source and an empty MIDI table before init(), because init() builds
    // the rows from whatever is installed at that moment. The source's terminateCount pointer is
    // kept so tests can still read it after the manager owns the source. A nonzero errorCount
    // makes the fake fail while counting devices; see ApiErrorOnCountingGivesAnEmptyTable.
    DeviceManager& makeManager(std::vector<ListedDevice> devices, int errorCount = 0) {
        DeviceManager& manager = DeviceManager::instance();
        auto source = std::make_unique<ListedDeviceSource>(std::move(devices), errorCount);
        terminateCount_ = source->terminateCount;
        manager.setAudioDeviceSource(std::move(source));
        manager.setMidiPortTable(MidiPortTable::makeEmpty());
        manager.init();
        return manager;
    }

    // Shared with the fake source. The tests expect it to go up by one for each shutdown(): it is
    // 1 after one shutdown and 2 after two.
    std::shared_ptr<int> terminateCount_;
};

// device() takes a name, a host API, an input count and an output count. Rows with inputs only are
// kept but never listed. A device with neither direction is usable but unlisted and has an empty
// name. Rows whose information is missing or whose read throws are marked unusable.
TEST_F(DeviceManagerTest, ClassifiesInputOutputAndDuplexRows) {
    ListedDevice vanished;
    vanished.throws = true;
    DeviceManager& manager = makeManager({
        device("Mic", "ALSA", 2, 0),
        device("Speakers", "ALSA", 0, 2),
        device("Card", "JACK Audio Connection Kit", 2, 8),
        device("Nothing", "OSS", 0, 0),
        ListedDevice{},  // the API has no information for it
        vanished,
    });
    // Each of the six devices keeps its own row, even the ones that fail. So a row number matches
    // the index found in inputDevice and outputDevice (0, 1 and 2 for the first three).
    ASSERT_EQ(manager.audioDeviceCount(), 6);

    struct Expected {
        DeviceKind kind;
        std::string displayName;
        int inputDevice, outputDevice;
        bool usable, listed;
    };
    const std::vector<Expected> expected = {
        {DeviceKind::Input, "Mic(in)", 0, -1, true, false},
        {DeviceKind::Output, "Speakers(out)", -1, 1, true, true},
        {DeviceKind::Duplex, "Card(duplex)", 2, 2, true, true},
        {DeviceKind::Input, "", -1, -1, true, false},  // no direction: never offered
        {DeviceKind::Input, "", -1, -1, false, false},
        {DeviceKind::Input, "", -1, -1, false, false},
    };
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const AudioDeviceRecord record = manager.audioDevice(row);
        EXPECT_EQ(record.kind, expected[row].kind);
        EXPECT_EQ(record.displayName, expected[row].displayName);
        EXPECT_EQ(record.inputDevice, expected[row].inputDevice);
        EXPECT_EQ(record.outputDevice, expected[row].outputDevice);
        EXPECT_EQ(record.usable, expected[row].usable);
        EXPECT_EQ(record.listed, expected[row].listed);
        EXPECT_TRUE(record.free);
        EXPECT_EQ(record.module, nullptr);
    }
    const AudioDeviceRecord card = manager.audioDevice(2);
    EXPECT_EQ(card.deviceName, "Card");
    EXPECT_EQ(card.hostApiName, "JACK Audio Connection Kit");
    EXPECT_EQ(card.maxInputs, 2);
    EXPECT_EQ(card.maxOutputs, 8);
    EXPECT_DOUBLE_EQ(card.lowOutputLatencySeconds, 0.024);
    EXPECT_DOUBLE_EQ(card.defaultSampleRateHz, 44100.0);
}

// The two ALSA "USB Audio" devices pair up. The OSS one has the same name but not the same host
// API, so it stays alone. The pair adds a fifth row after the four device rows, hence index 4.
TEST_F(DeviceManagerTest, PairsInputAndOutputOfEqualNameAndHostApiIntoADuplexRow) {
    DeviceManager& manager = makeManager({
        device("USB Audio", "ALSA", 2, 0, 48000.0),
        device("USB Audio", "ALSA", 0, 6, 44100.0),
        device("USB Audio", "OSS", 0, 2),  // another host API: no pair
        device("Other", "ALSA", 1, 0),
    });
    ASSERT_EQ(manager.audioDeviceCount(), 5);
    const AudioDeviceRecord duplex = manager.audioDevice(4);
    EXPECT_EQ(duplex.kind, DeviceKind::Duplex);
    EXPECT_EQ(duplex.displayName, "USB Audio(duplex)");
    EXPECT_EQ(duplex.deviceName, "USB Audio");
    EXPECT_EQ(duplex.hostApiName, "ALSA");
    EXPECT_EQ(duplex.inputDevice, 0);
    EXPECT_EQ(duplex.outputDevice, 1);
    EXPECT_EQ(duplex.maxInputs, 2);
    EXPECT_EQ(duplex.maxOutputs, 6);
    EXPECT_DOUBLE_EQ(duplex.lowInputLatencySeconds, 0.002);
    EXPECT_DOUBLE_EQ(duplex.highInputLatencySeconds, 0.004);
    EXPECT_DOUBLE_EQ(duplex.lowOutputLatencySeconds, 0.018);
    EXPECT_DOUBLE_EQ(duplex.highOutputLatencySeconds, 0.024);
    // The input side offers 48000 Hz but the row shows 44100, which is the output device's rate.
    EXPECT_DOUBLE_EQ(duplex.defaultSampleRateHz, 44100.0);
    EXPECT_TRUE(duplex.usable && duplex.listed && duplex.free);
}

// The fake fails the device count with error -9999. The manager then builds no rows and prints a
// three-line report to stderr, which is matched here exactly as printed.
TEST_F(DeviceManagerTest, ApiErrorOnCountingGivesAnEmptyTable) {
    testing::internal::CaptureStderr();
    DeviceManager& manager = makeManager({device("Card", "ALSA", 2, 2)}, -9999);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(manager.audioDeviceCount(), 0);
    EXPECT_NE(errors.find("An error occured while using the portaudio stream\n"), std::string::npos);
    EXPECT_NE(errors.find("Error number: -9999\n"), std::string::npos);
    EXPECT_NE(errors.find("Error message: Host error -9999\n"), std::string::npos);
}

// Only a row with outputs can take the clock-master role, and only one row holds it at a time. A
// row number outside the table is refused. The holder's own row cannot claim again either.
TEST_F(DeviceManagerTest, ClockMasterRoleGoesToOneRowWithOutputsAtATime) {
    DeviceManager& manager = makeManager({
        device("Mic", "ALSA", 2, 0),
        device("Speakers", "ALSA", 0, 2),
        device("Card", "ALSA", 2, 2),
    });
    EXPECT_FALSE(manager.claimAudioClock(0)) << "input-only row";
    EXPECT_FALSE(manager.clockMaster());
    EXPECT_FALSE(manager.claimAudioClock(7)) << "row outside the table";
    EXPECT_TRUE(manager.claimAudioClock(1));
    EXPECT_TRUE(manager.clockMaster());
    EXPECT_FALSE(manager.claimAudioClock(2)) << "second master";
    EXPECT_FALSE(manager.claimAudioClock(1)) << "the holder's row claims again: one module per row";
    EXPECT_FALSE(manager.claimMidiClock(0));
    EXPECT_FALSE(manager.claimSlaveClock(0)) << "the slave table is empty";

    // Releasing a row that is not the master leaves the role alone. Releasing the master's row
    // frees the role for any row with outputs.
    manager.audioDeviceReleased(2);  // not the master: the role stays
    EXPECT_TRUE(manager.clockMaster());
    manager.audioDeviceReleased(1);
    EXPECT_FALSE(manager.clockMaster());
    EXPECT_TRUE(manager.claimAudioClock(2));
}

// The table reports 70 ports but gives entries for only four. highestRead records the highest
// index the manager asked for. It must stop at maxEntries - 1, so no port past the cap is ever
// read.
TEST_F(DeviceManagerTest, ReadsAtMostTheMidiPortTablesEntries) {
    DeviceManager& manager = DeviceManager::instance();
    auto highestRead = std::make_shared<int>(-1);
    manager.setAudioDeviceSource(std::make_unique<ListedDeviceSource>(std::vector<ListedDevice>{}));
    manager.setMidiPortTable(std::make_unique<ListedMidiPorts>(
        70,
        std::vector<std::optional<MidiPortEntry>>{MidiPortEntry{"Synth", false, true}, MidiPortEntry{"Keys", true, false},
                                                  MidiPortEntry{"Odd", false, false}, std::nullopt},
        highestRead));
    manager.init();

    ASSERT_EQ(manager.midiDeviceCount(), MidiPortTable::maxEntries);
    EXPECT_EQ(*highestRead, MidiPortTable::maxEntries - 1);
    const MidiDeviceRecord synth = manager.midiDevice(0);
    // In these entries the flags come after the name, input first and then output. Output-only
    // becomes an Output row named "(out)", and input-only becomes an Input row named "(in)".
    EXPECT_EQ(synth.kind, DeviceKind::Output);
    EXPECT_EQ(synth.displayName, "Synth(out)");
    EXPECT_EQ(synth.hasOutput, 1);
    EXPECT_EQ(synth.hasInput, 0);
    EXPECT_TRUE(synth.usable && synth.free);
    const MidiDeviceRecord keys = manager.midiDevice(1);
    EXPECT_EQ(keys.kind, DeviceKind::Input);
    EXPECT_EQ(keys.displayName, "Keys(in)");
    EXPECT_FALSE(manager.midiDevice(2).usable) << "a port with neither direction";
    EXPECT_FALSE(manager.midiDevice(3).usable) << "a port the table could not read";
    EXPECT_TRUE(manager.midiDevice(63).usable);
}

// Acquiring a row marks it taken and stores the module. Releasing it prints one line to stdout
// with the row's display name, then clears both again.
TEST_F(DeviceManagerTest, MidiRowsAreAcquiredAndReleasedWithALogLine) {
    DeviceManager& manager = DeviceManager::instance();
    auto highestRead = std::make_shared<int>(-1);
    manager.setAudioDeviceSource(std::make_unique<ListedDeviceSource>(std::vector<ListedDevice>{}));
    manager.setMidiPortTable(std::make_unique<ListedMidiPorts>(
        1, std::vector<std::optional<MidiPortEntry>>{MidiPortEntry{"Synth", false, true}}, highestRead));
    manager.init();

    FixtureDevice port;
    manager.midiDeviceAcquired(0, port);
    EXPECT_FALSE(manager.midiDevice(0).free);
    EXPECT_EQ(manager.midiDevice(0).module, &port);
    testing::internal::CaptureStdout();
    manager.midiDeviceReleased(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DeviceManager : Synth(out) was deallocated\n");
    EXPECT_TRUE(manager.midiDevice(0).free);
    EXPECT_EQ(manager.midiDevice(0).module, nullptr);
}

// With a clock master claimed and a device placed on its row, start() starts that device once and
// leaves the system timer off. A second start() leaves the device alone.
TEST_F(DeviceManagerTest, StartAndStopDrivePlacedDevicesAndTellListeners) {
    DeviceManager& manager = makeManager({device("Speakers", "ALSA", 0, 2)});
    FixtureDevice speakers;
    ASSERT_TRUE(manager.claimAudioClock(0));
    manager.audioDeviceAcquired(0, speakers);
    test::BlockRecorder listener;
    manager.addListener(&listener);

    EXPECT_TRUE(manager.start());
    EXPECT_TRUE(manager.running());
    EXPECT_EQ(speakers.starts, 1);
    EXPECT_FALSE(manager.sysTimerRunning()) << "the device drives, not the timer";
    EXPECT_TRUE(manager.start()) << "a second start does nothing";
    EXPECT_EQ(speakers.starts, 1);

    // The device's blocks (run here by hand) advance the shared sample time.
    struct Silent : BlockDriver {
        void pullOutputs(std::int64_t) override { ++pulls; }
        void silenceOutputs() override {}
        int pulls = 0;
    } driver;
    EXPECT_EQ(manager.runBlock(driver), BlockResult::Ran);
    EXPECT_EQ(manager.runBlock(driver), BlockResult::Ran);
    EXPECT_EQ(driver.pulls, 2);
    // Listeners are told each block's start time, and each block moves the time on by the block
    // size: 0, then 256.
    EXPECT_EQ(listener.times(), (std::vector<std::int64_t>{0, 256}));

    manager.stop();
    EXPECT_FALSE(manager.running());
    EXPECT_EQ(speakers.stops, 1);
    // After stop(), blocks are skipped and the CPU load reads zero. The sample time stays at 512,
    // and that is also the time the listeners are given in stop.
    EXPECT_EQ(manager.cpuLoad(), 0.0f);
    EXPECT_EQ(manager.runBlock(driver), BlockResult::SkippedStopped);
    EXPECT_EQ(manager.sampleTime(), 512) << "the sample time stays where it stopped";
    EXPECT_EQ(listener.startTimes, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(listener.stopTimes, (std::vector<std::int64_t>{512}));
    manager.removeListener(&listener);
}

/// Writes the order of the block's steps into a fixed journal (no allocation).
struct StepJournal {
    void note(char step) {
        // Notes past the 32nd are dropped rather than grown into, so noting a step never
        // allocates.
        if (count < steps.size()) steps[count++] = step;
    }
    std::string text() const { return std::string(steps.data(), count); }
    std::array<char, 32> steps{};
    std::size_t count = 0;
};

class JournalSource : public SyncSource {
public:
    explicit JournalSource(StepJournal& journal) : journal_(journal) {}
    // Notes 's' and then runs the base tick, so the source still moves on as a real tempo source
    // would.
    void tick() override {
        journal_.note('s');
        SyncSource::tick();
    }
    const std::string& getOwnerId() const override { return id_; }

private:
    StepJournal& journal_;
    std::string id_ = "journal-source";
};

// The journal shows the order inside each block: tempo sources tick, then outputs are pulled, then
// clock listeners tick. Two blocks give "sptspt". '0' never appears because the manager is
// running.
TEST_F(DeviceManagerTest, BlockCycleTicksTempoSourcesPullsThenTicksListenersWithoutAllocating) {
    DeviceManager& manager = makeManager({device("Speakers", "ALSA", 0, 2)});
    FixtureDevice speakers;
    ASSERT_TRUE(manager.claimAudioClock(0));
    manager.audioDeviceAcquired(0, speakers);

    StepJournal journal;
    JournalSource source(journal);
    SyncSourceManager::instance().registerSource(&source);
    test::ProbeGizmol producer(ChannelCounts{0, 1}, 0.5f);
    ASSERT_TRUE(producer.init());

    struct Pulling : BlockDriver {
        Pulling(StepJournal& journal, Gizmol& producer) : journal(journal), producer(producer) {}
        void pullOutputs(std::int64_t timeSamples) override {
            journal.note('p');
            float* samples = nullptr;
            // The first sample is read only when the call reports at least one sample. Otherwise
            // firstSample stays 0 and the check against 0.5 fails.
            if (producer.getOutputBuffer(0, timeSamples, &samples, nullptr, nullptr, nullptr) > 0) firstSample = samples[0];
        }
        void silenceOutputs() override { journal.note('0'); }
        StepJournal& journal;
        Gizmol& producer;
        float firstSample = 0.0f;
    } driver(journal, producer);
    struct Listener : ClockListener {
        explicit Listener(StepJournal& journal) : journal(journal) {}
        void tick(std::int64_t) override { journal.note('t'); }
        StepJournal& journal;
    } listener(journal);
    manager.addListener(&listener);
    ASSERT_TRUE(manager.start());

    {
        // The watch spans only the two blocks, which the test's name says must not allocate.
        // Setup, and building the text in text(), happen outside it.
        test::RealtimeWatch watch;
        EXPECT_EQ(manager.runBlock(driver), BlockResult::Ran);
        EXPECT_EQ(manager.runBlock(driver), BlockResult::Ran);
    }
    EXPECT_EQ(journal.text(), "sptspt");
    EXPECT_EQ(producer.processCount(), 2);
    EXPECT_FLOAT_EQ(driver.firstSample, 0.5f);
    EXPECT_EQ(manager.sampleTime(), 512);

    // The source and the listener live on this test's stack, while the singletons that hold them
    // may live on. They are stopped and removed here before they go out of scope.
    manager.stop();
    manager.removeListener(&listener);
    SyncSourceManager::instance().unregisterSource(&source);
}

// The manager never deletes a placed module. After shutdown() the destruction count is unchanged,
// and it goes up by one only when speakers leaves its scope. Releasing a row twice, or after
// shutdown() has emptied the table, must be tolerated.
TEST_F(DeviceManagerTest, ReleasedRowsForgetTheirModuleAndShutdownDeletesNone) {
    const int destructionsBefore = FixtureDevice::destructions;
    {
        FixtureDevice speakers;  // owned here, as a group owns a placed module
        DeviceManager& manager = makeManager({device("Speakers", "ALSA", 0, 2)});
        manager.audioDeviceAcquired(0, speakers);
        manager.audioDeviceReleased(0);
        EXPECT_TRUE(manager.audioDevice(0).free);
        EXPECT_EQ(manager.audioDevice(0).module, nullptr);
        manager.audioDeviceReleased(0);  // a second release does no harm

        manager.audioDeviceAcquired(0, speakers);
        manager.shutdown();
        EXPECT_EQ(FixtureDevice::destructions, destructionsBefore);
        EXPECT_EQ(*terminateCount_, 1);
        EXPECT_EQ(manager.audioDeviceCount(), 0);
        manager.audioDeviceReleased(0);  // the module's own release after shut-down
    }
    EXPECT_EQ(FixtureDevice::destructions, destructionsBefore + 1);
}

// No clock master is claimed here, so start() runs the system timer to drive blocks. After
// shutdown() there is nothing to start until init() builds the table again from the same fake
// source.
TEST_F(DeviceManagerTest, AManagerShutDownRefusesToStartUntilInitAndThenRunsAgain) {
    DeviceManager& manager = makeManager({device("Speakers", "ALSA", 0, 2)});
    EXPECT_TRUE(manager.start());
    EXPECT_TRUE(manager.sysTimerRunning());
    manager.stop();
    manager.shutdown();

    EXPECT_FALSE(manager.start()) << "shut down: no devices and no timer";
    EXPECT_FALSE(manager.running());

    manager.init();
    EXPECT_EQ(manager.audioDeviceCount(), 1) << "the tables are built again";
    EXPECT_TRUE(manager.start());
    EXPECT_TRUE(manager.sysTimerRunning());
    manager.stop();
    manager.shutdown();
    EXPECT_EQ(*terminateCount_, 2);
}

TEST_F(DeviceManagerTest, SysTimerPeriodIsTheBlockInWholeMilliseconds) {
    struct Case {
        int block, rateHz, periodMs;
    };
    for (const Case& c : {Case{256, 44100, 6}, Case{128, 44100, 3}, Case{64, 44100, 1}, Case{32, 44100, 1},
                          Case{256, 48000, 5}, Case{32, 96000, 0}}) {
        EXPECT_EQ(SysTimer::periodMsFor(c.block, c.rateHz), c.periodMs) << c.block << " at " << c.rateHz;
    }
}

}  // namespace
}  // namespace sarnox
