// Tests of the audio device module: its callback as clock master, its stream, its place in the layout.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "AudioStreamFixtures.h"
#include "engine/DeviceManager.h"
#include "engine/DeviceTestFixtures.h"
#include "engine/EngineLock.h"
#include "engine/GuiIdleGenerator.h"
#include "engine/Parameter.h"
#include "engine/ProcessingLog.h"
#include "engine/SyncSource.h"
#include "engine/SyncSourceManager.h"
#include "io/devices/AudioDevice.h"
#include "io/devices/DeviceCallbackState.h"
#include "support/ProbeGizmol.h"
#include "support/ProcessingLogText.h"
#include "support/RealtimeCheck.h"
#include "support/RecordingNotifier.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using test::device;
using test::drainProcessingLog;
using test::ProbeGizmol;
using test::sampleCounts;

// Block size for the graph and the callback buffers. Callbacks of any other frame count are not
// processed (see OnlyWholeBlocks…).
constexpr int kBlock = 256;

/// Buffers of our own for one callback: inputs filled with a value, outputs with a marker.
struct CallbackBuffers {
    // Inputs are filled with inputValue and outputs with -7. A test can then tell a channel the
    // callback wrote from one it left alone.
    CallbackBuffers(int inputs, int outputs, std::size_t frames = kBlock, float inputValue = 0.0f)
        : in(static_cast<std::size_t>(inputs), std::vector<float>(frames, inputValue)),
          out(static_cast<std::size_t>(outputs), std::vector<float>(frames, -7.0f)) {
        // Pointers are taken once the vectors are built. in and out are never resized afterwards,
        // so the pointers stay valid.
        for (auto& channel : in) inPointers.push_back(channel.data());
        for (auto& channel : out) outPointers.push_back(channel.data());
    }
    // Passes null for the inputs when there are none. The frame count is the first output
    // channel's length, or 0 without outputs.
    int run(AudioDevice& device) {
        return device.processCallback(inPointers.empty() ? nullptr : inPointers.data(), outPointers.data(),
                                      out.empty() ? 0 : out[0].size());
    }
    // True only when every sample of the channel equals the value exactly.
    bool outputIs(std::size_t channel, float value) const {
        for (float sample : out[channel])
            if (sample != value) return false;
        return true;
    }
    std::vector<std::vector<float>> in;
    std::vector<std::vector<float>> out;
    std::vector<const float*> inPointers;
    std::vector<float*> outPointers;
};

// Returns an empty string when the device has no Details parameter.
std::string details(AudioDevice& device) {
    std::string text;
    if (Parameter* parameter = device.getParameter(AudioDevice::DetailsParameter)) parameter->getString(text);
    return text;
}

/// What a module does in its block: process, throw, throw something unknown, or fault.
enum class Failure { None, Exception, Unknown, Fault };

// Stores to address 16 so the Fault case faults inside a block. noinline and noipa keep it a
// separate call, and no_sanitize keeps address and undefined-behaviour instrumentation out of it.
__attribute__((noinline, noipa, no_sanitize("address", "undefined"))) void writeToBadAddress() {
    volatile std::uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// Plays 0.5 on its one output unless failure is set. The two exception cases throw before
// processing; the Fault case faults before it.
class FailingProbe : public ProbeGizmol {
public:
    FailingProbe() : ProbeGizmol(sampleCounts(0, 1), 0.5f) {}
    void processSamples(float** inputs, float** outputs, int frames) override {
        switch (failure) {
            case Failure::Exception:
                throw std::runtime_error("Broken module");
            case Failure::Unknown:
                throw 42;
            case Failure::Fault:
                writeToBadAddress();
                break;
            case Failure::None:
                break;
        }
        ProbeGizmol::processSamples(inputs, outputs, frames);
    }
    Failure failure = Failure::None;
};

class AudioDeviceTest : public ::testing::Test {
protected:
    // Each test gets a fresh manager listing row 0 "Speakers" and row 1 "Card", the rows place()
    // and placeCard() use. The processing log is drained so earlier messages do not reach this
    // test's checks.
    void SetUp() override {
        DeviceManager::release();
        graph_ = std::make_unique<test::TestGraph>(kBlock);
        DeviceManager& manager = DeviceManager::instance();
        manager.setAudioDeviceSource(std::make_unique<test::ListedDeviceSource>(std::vector<test::ListedDevice>{
            device("Speakers", "ALSA", 0, 2),
            device("Card", "ALSA", 2, 2),
        }));
        manager.setMidiPortTable(MidiPortTable::makeEmpty());
        manager.init();
        drainProcessingLog();
    }
    // Processing stops before the graph is destroyed. The stop handler is reset, any pending
    // failure delivered and the latch cleared, so no failure state carries into the next test.
    void TearDown() override {
        DeviceManager::instance().stop();
        graph_.reset();
        SyncSourceManager::release();
        DeviceManager::release();
        GuiIdleGenerator::release();
        DeviceCallbackState::setStopProcessingHandler(nullptr);
        DeviceCallbackState::deliverPendingFailure();
        DeviceCallbackState::clearErrorLatch();
    }

    DeviceManager& manager() { return DeviceManager::instance(); }

    /// A device made as its factory makes it (clock claimed first), then placed.
    AudioDevice& place(int row, int inputs, int outputs, DeviceKind kind, bool claim = true) {
        // Pass claim = false to place a device while another holds the clock, so the refusal can
        // be checked.
        if (claim) EXPECT_TRUE(manager().claimAudioClock(row));
        AudioDevice& made = graph_->add<AudioDevice>(kind == DeviceKind::Duplex ? "AudioDuplex_0" : "AudioOutput_0",
                                                     row, inputs, outputs, kind);
        made.addedToLayout();
        return made;
    }
    AudioDevice& placeCard() { return place(1, 2, 2, DeviceKind::Duplex); }

    // backend_ records each stream request and open count in its journal, and its error fields
    // make open, start, format or rate checks fail. notifier_ collects every message box.
    test::ManualStreamBackend backend_;
    test::RecordingNotifier notifier_;
    std::unique_ptr<test::TestGraph> graph_;
};

TEST_F(AudioDeviceTest, ChannelsMirrorTheInterfaceAndTheStreamAsksForOneBlockOfFloatPerCallback) {
    AudioDevice& card = placeCard();
    EXPECT_EQ(card.getChannelCounts().sampleIn, 2u) << "played channels are inputs";
    EXPECT_EQ(card.getChannelCounts().sampleOut, 2u) << "captured channels are outputs";
    EXPECT_EQ(card.getName(), "Card(duplex)");
    EXPECT_EQ(card.getNamePrefix(), "AudioDuplex_0");
    EXPECT_EQ(details(card), AudioDevice::noInfoText);
    EXPECT_EQ(card.getParameter(AudioDevice::AsioPanelParameter), nullptr);
    EXPECT_FALSE(card.getParameter(AudioDevice::DetailsParameter)->isSaveable());

    ASSERT_TRUE(manager().start());
    EXPECT_TRUE(card.playing());
    EXPECT_FALSE(manager().sysTimerRunning()) << "the device drives";
    // The request recorded when the stream opened: two channels each way, the card's row 1 as both
    // devices, one 256-frame block, 44100 Hz.
    const AudioStreamRequest& request = backend_.journal.lastRequest;
    EXPECT_EQ(request.inputChannels, 2);
    EXPECT_EQ(request.outputChannels, 2);
    EXPECT_EQ(request.inputDevice, 1) << "a duplex device's own index";
    EXPECT_EQ(request.outputDevice, 1);
    EXPECT_EQ(request.framesPerBuffer, static_cast<unsigned long>(kBlock));
    EXPECT_EQ(request.sampleRateHz, 44100.0);

    AudioDevice& speakers = place(0, 0, 2, DeviceKind::Output, false);  // refused: the card holds the clock
    // The refused device exposes no captured channels.
    EXPECT_EQ(speakers.getChannelCounts().sampleOut, 0u);
    EXPECT_FALSE(speakers.playing());
}

TEST_F(AudioDeviceTest, CallbackPlaysTheSumOfItsLinksAndCapturesItsInputs) {
    AudioDevice& card = placeCard();
    ProbeGizmol& quarter = graph_->add<ProbeGizmol>(sampleCounts(0, 1), 0.25f);
    ProbeGizmol& half = graph_->add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
    ProbeGizmol& sleeping = graph_->add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& echo = graph_->add<ProbeGizmol>(sampleCounts(1, 1), 0.0f);
    // quarter and half both feed channel 0 and sum to 0.75. Channel 1's only producer is made
    // inactive.
    graph_->link(quarter, 0, card, 0);
    graph_->link(half, 0, card, 0);
    graph_->link(sleeping, 0, card, 1);
    sleeping.setActive(false);
    ASSERT_TRUE(manager().start());

    CallbackBuffers silent(2, 2);
    EXPECT_EQ(silent.run(card), 0);
    EXPECT_TRUE(silent.outputIs(0, 0.75f)) << "two links into one channel sum";
    EXPECT_TRUE(silent.outputIs(1, 0.0f)) << "an inactive producer adds nothing";
    // Each processed callback advances the sample time by one block: 256 here, 512 after the next.
    EXPECT_EQ(manager().sampleTime(), kBlock);

    // What comes in on capture channel 1 goes out again through a module.
    graph_->link(card, 1, echo, 0);
    graph_->link(echo, 0, card, 1);
    // 0.125 arrives on capture channel 1, passes through echo and goes out on played channel 1.
    CallbackBuffers loud(2, 2, kBlock, 0.125f);
    loud.run(card);
    EXPECT_TRUE(loud.outputIs(1, 0.125f));
    EXPECT_EQ(manager().sampleTime(), 2 * kBlock);
    // quarter runs once per callback, two so far.
    EXPECT_EQ(quarter.processCount(), 2);

    // The captured block is handed out, copied, as often as it is asked for.
    float* first = nullptr;
    float* second = nullptr;
    // Two asks for the same channel and time return the same pointer and 256 frames. Channel 2 is
    // out of range and returns 0, as does any channel once the card is inactive.
    EXPECT_EQ(card.getOutputBuffer(1, 0, &first, nullptr, nullptr, nullptr), kBlock);
    EXPECT_EQ(card.getOutputBuffer(1, 0, &second, nullptr, nullptr, nullptr), kBlock);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[kBlock - 1], 0.125f);
    EXPECT_EQ(card.getOutputBuffer(2, 0, &first, nullptr, nullptr, nullptr), 0) << "no such channel";
    card.setActive(false);
    EXPECT_EQ(card.getOutputBuffer(1, 0, &first, nullptr, nullptr, nullptr), 0);
}

class JournalSource : public SyncSource {
public:
    explicit JournalSource(std::string& journal) : journal_(journal) {}
    // Marks each tempo-source tick with 's' before the base tick.
    void tick() override {
        journal_ += 's';
        SyncSource::tick();
    }
    const std::string& getOwnerId() const override { return id_; }

private:
    std::string& journal_;
    std::string id_ = "journal-source";
};

class JournalProbe : public ProbeGizmol {
public:
    explicit JournalProbe(std::string& journal) : ProbeGizmol(sampleCounts(0, 1), 0.5f), journal_(journal) {}
    // Marks each pull of the producer with 'p'.
    void processSamples(float** inputs, float** outputs, int frames) override {
        journal_ += 'p';
        ProbeGizmol::processSamples(inputs, outputs, frames);
    }

private:
    std::string& journal_;
};

struct JournalListener : ClockListener {
    explicit JournalListener(std::string& journal) : journal(journal) {}
    // Marks each clock tick with 't' and keeps its time.
    void tick(std::int64_t timeSamples) override {
        journal += 't';
        times.push_back(timeSamples);
    }
    std::string& journal;
    std::vector<std::int64_t> times;
};

TEST_F(AudioDeviceTest, EachCallbackTicksTempoSourcesPullsThenTicksTheClockWithoutAllocating) {
    std::string journal;
    // Capacity is reserved for the journal and the listener's times, so the appends inside the
    // watched callbacks do not allocate.
    journal.reserve(64);
    AudioDevice& card = placeCard();
    JournalProbe& producer = graph_->add<JournalProbe>(journal);
    graph_->link(producer, 0, card, 0);
    JournalSource source(journal);
    SyncSourceManager::instance().registerSource(&source);
    JournalListener listener(journal);
    listener.times.reserve(8);
    manager().addListener(&listener);
    ASSERT_TRUE(manager().start());

    CallbackBuffers buffers(2, 2);
    // The first callback runs outside the watch; only the second and third are checked for
    // allocations and lock calls.
    buffers.run(card);  // the first callback prepares its thread
    {
        test::RealtimeWatch watch;
        buffers.run(card);
        buffers.run(card);
        EXPECT_TRUE(watch.clean()) << watch.allocations() << " allocations (first " << watch.firstAllocationBytes()
                                   << " bytes), " << watch.lockCalls() << " lock calls";
    }
    // Each callback ticks tempo sources, pulls the graph, then ticks the clock: "spt" three times,
    // at times 0, 256 and 512.
    EXPECT_EQ(journal, "sptsptspt");
    EXPECT_EQ(listener.times, (std::vector<std::int64_t>{0, kBlock, 2 * kBlock}));
    EXPECT_FALSE(DeviceCallbackState::blockInProgress());
    EXPECT_GE(card.cpuLoad(), 0.0f);
    // The manager reports the playing card's load.
    EXPECT_EQ(manager().cpuLoad(), card.cpuLoad());

    manager().removeListener(&listener);
    SyncSourceManager::instance().unregisterSource(&source);
}

TEST_F(AudioDeviceTest, OnlyWholeBlocksRunAndNothingRunsOnceProcessingStopped) {
    AudioDevice& card = placeCard();
    ProbeGizmol& producer = graph_->add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
    graph_->link(producer, 0, card, 0);
    ASSERT_TRUE(manager().start());

    // Callbacks of 128 and 512 frames play silence, advance no time and process no module.
    for (std::size_t frames : {std::size_t(kBlock / 2), std::size_t(kBlock * 2)}) {
        CallbackBuffers odd(2, 2, frames);
        odd.run(card);
        EXPECT_TRUE(odd.outputIs(0, 0.0f)) << frames << " frames play silence";
    }
    EXPECT_EQ(manager().sampleTime(), 0);
    EXPECT_EQ(producer.processCount(), 0);

    manager().stop();
    EXPECT_FALSE(card.playing());
    EXPECT_EQ(backend_.journal.open, 0) << "the stop closes the stream";
    drainProcessingLog();
    CallbackBuffers late(2, 2);
    // A callback after the stop still writes silence and processes nothing, and it leaves a line
    // in the processing log.
    late.run(card);
    EXPECT_TRUE(late.outputIs(0, 0.0f));
    EXPECT_EQ(producer.processCount(), 0);
    EXPECT_FALSE(DeviceCallbackState::blockInProgress());
    EXPECT_NE(drainProcessingLog().find("paDuplexCallback after stop!!!"), std::string::npos);
}

struct FailureCase {
    Failure failure;
    std::string text;
};

TEST_F(AudioDeviceTest, AFailingBlockLatchesStopsProcessingOnTheGuiThreadAndShowsOneBox) {
    // Expected box text per failure: the exception's message, "Unknown exception." for a non-std
    // throw, or "Access Violation" for the fault, each followed by the restart advice.
    const std::vector<FailureCase> cases = {
        {Failure::Exception, "Broken module We strongly encorage you to save your work now and restart Gizmol. "},
        {Failure::Unknown, "Unknown exception. We strongly encorage you to save your work now and restart Gizmol."},
        {Failure::Fault, "Access Violation We strongly encorage you to save your work now and restart Gizmol. "},
    };
    AudioDevice& card = placeCard();
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.text);
        notifier_.messages.clear();
        // A module whose block failed is left half-way: each case gets a fresh one.
        FailingProbe& producer = graph_->add<FailingProbe>();
        // The link is kept so it can be undone at the end of the case, leaving only the next
        // case's probe on channel 0.
        const LinkDescription link = graph_->link(producer, 0, card, 0);
        ASSERT_TRUE(manager().start());
        CallbackBuffers healthy(2, 2);
        healthy.run(card);
        EXPECT_TRUE(healthy.outputIs(0, 0.5f));

        // After a healthy 0.5 block, the failing block plays silence and sets the latch. It also
        // gives the engine lock back and leaves processing running and no box shown.
        producer.failure = c.failure;
        CallbackBuffers failing(2, 2);
        failing.run(card);
        EXPECT_TRUE(failing.outputIs(0, 0.0f));
        EXPECT_TRUE(DeviceCallbackState::errorLatched());
        EXPECT_FALSE(EngineLock::isProcessingBlock()) << "the block's lock was given back";
        EXPECT_FALSE(EngineLock::instance().isHeldByCurrentThread());
        EXPECT_FALSE(DeviceCallbackState::blockInProgress());
        EXPECT_TRUE(manager().running()) << "the callback does not stop processing itself";
        EXPECT_TRUE(notifier_.messages.empty()) << "no box from the callback";

        producer.failure = Failure::None;
        // While the latch is set, later callbacks return without advancing time, even though the
        // probe no longer fails.
        const std::int64_t timeAfterFailure = manager().sampleTime();
        failing.run(card);
        EXPECT_EQ(manager().sampleTime(), timeAfterFailure) << "later callbacks return at once";

        GuiIdleGenerator::instance().idle();  // the GUI thread picks the failure up
        GuiIdleGenerator::instance().idle();
        // After the idle passes, processing is stopped, the card is silent and exactly one error
        // box is shown.
        EXPECT_FALSE(manager().running());
        EXPECT_FALSE(card.playing());
        ASSERT_EQ(notifier_.messages.size(), 1u);
        EXPECT_EQ(notifier_.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(notifier_.messages[0].title, "Audio thread processing error!");
        EXPECT_EQ(notifier_.messages[0].text, c.text);
        graph_->unlink(link);
    }
    // A new start clears the latch and blocks run again.
    ProbeGizmol& producer = graph_->add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
    graph_->link(producer, 0, card, 0);
    // Starting again clears the latch, so the new producer's 0.5 plays.
    ASSERT_TRUE(manager().start());
    EXPECT_FALSE(DeviceCallbackState::errorLatched());
    CallbackBuffers healthy(2, 2);
    healthy.run(card);
    EXPECT_TRUE(healthy.outputIs(0, 0.5f));
}

TEST_F(AudioDeviceTest, TheApplicationsStopHandlerCarriesOutTheStop) {
    // Static so the captureless lambda can count calls. Reset each run because a static keeps its
    // value across runs.
    static int stops = 0;
    stops = 0;
    DeviceCallbackState::setStopProcessingHandler([] {
        ++stops;
        DeviceManager::instance().stop();
    });
    AudioDevice& card = placeCard();
    FailingProbe& producer = graph_->add<FailingProbe>();
    graph_->link(producer, 0, card, 0);
    producer.failure = Failure::Exception;
    ASSERT_TRUE(manager().start());
    CallbackBuffers buffers(2, 2);
    buffers.run(card);
    // The first delivery runs the handler once and returns true. The second finds nothing pending
    // and returns false.
    EXPECT_TRUE(DeviceCallbackState::deliverPendingFailure());
    EXPECT_FALSE(DeviceCallbackState::deliverPendingFailure());
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(manager().running());
}

TEST_F(AudioDeviceTest, DeviceDetailsShowTheLatenciesOncePerStartAndTheWaitingTextAfterStop) {
    AudioDevice& speakers = place(0, 0, 2, DeviceKind::Output);
    ASSERT_TRUE(manager().start());
    // An output device shows only the output latency; the duplex card shows an input line too.
    EXPECT_EQ(details(speakers), "Output Latency:11.6 ms.\n");
    manager().stop();
    EXPECT_EQ(details(speakers), AudioDevice::noInfoText);
    speakers.removedFromLayout();

    AudioDevice& card = placeCard();
    ASSERT_TRUE(manager().start());
    EXPECT_EQ(details(card), "Input  Latency:5.8 ms.\nOutput Latency:11.6 ms.\n");
}

TEST_F(AudioDeviceTest, StreamErrorsAreShownAndTheSystemTimerKeepsDriving) {
    AudioDevice& card = placeCard();
    // An open error still lets start succeed. The card does not play, the system timer drives, and
    // one box shows the device name as title and the error code in its text.
    backend_.openError = -9985;
    EXPECT_TRUE(manager().start());
    EXPECT_FALSE(card.playing());
    EXPECT_TRUE(manager().sysTimerRunning());
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0].title, "Card(duplex)");
    EXPECT_EQ(notifier_.messages[0].text, "Portaudio error (-9985): Stand-in error -9985");
    manager().stop();

    // Opened but not started: closed again at once.
    backend_.openError = 0;
    // The stream opens but fails to start, so it is closed again: the journal counts no open
    // stream.
    backend_.startError = -9999;
    EXPECT_TRUE(manager().start());
    EXPECT_FALSE(card.playing());
    EXPECT_EQ(backend_.journal.open, 0);
    EXPECT_TRUE(manager().sysTimerRunning());

    // Placed while processing runs, failing to start: the timer drives again.
    card.removedFromLayout();
    EXPECT_TRUE(manager().sysTimerRunning());
    card.addedToLayout();
    EXPECT_FALSE(card.playing());
    EXPECT_TRUE(manager().sysTimerRunning());

    // Starting works again: the device drives, the timer stops.
    backend_.startError = 0;
    card.removedFromLayout();
    card.addedToLayout();
    EXPECT_TRUE(card.playing());
    EXPECT_FALSE(manager().sysTimerRunning());
    // One box each for the open error, the failed start and the failed start when placed again.
    EXPECT_EQ(notifier_.messages.size(), 3u);
}

TEST_F(AudioDeviceTest, ARefusedFormatFailsInit) {
    // The format check fails inside init, after the request (two input channels) has been
    // recorded; one box shows the code.
    backend_.formatError = -9997;
    AudioDevice card("AudioDuplex_0", 1, 2, 2, DeviceKind::Duplex);
    EXPECT_FALSE(card.init());
    ASSERT_EQ(notifier_.messages.size(), 1u);
    EXPECT_EQ(notifier_.messages[0].text, "Portaudio error (-9997): Stand-in error -9997");
    EXPECT_EQ(backend_.journal.lastRequest.inputChannels, 2);
}

TEST_F(AudioDeviceTest, ARefusedSampleRateIsToldWithBothRatesAndWhereTheProgramsRateIsSet) {
    // The program runs at 44100 Hz; the devices report their own rate (0: none).
    DeviceManager::release();
    manager().setAudioDeviceSource(std::make_unique<test::ListedDeviceSource>(std::vector<test::ListedDevice>{
        device("At48k", "JACK Audio Connection Kit", 2, 2, 48000.0),
        device("At44k", "ALSA", 2, 2, 44100.0),
        device("NoRate", "ALSA", 2, 2, 0.0),
    }));
    manager().setMidiPortTable(MidiPortTable::makeEmpty());
    manager().init();
    const std::string elsewhere =
        "The device does not run at 44100 Hz, the sample rate of Gizmol. Choose a rate the device takes as the "
        "Sample Rate under Edit > Preferences and restart Gizmol.";
    const struct {
        int row;
        bool atStart;  // refused when the stream opens, not at the format check
        std::string text;
    } cases[] = {
        {0, false,
         "The device runs at 48000 Hz, Gizmol at 44100 Hz. Choose 48000 Hz as the Sample Rate under "
         "Edit > Preferences and restart Gizmol."},
        {0, true,
         "The device runs at 48000 Hz, Gizmol at 44100 Hz. Choose 48000 Hz as the Sample Rate under "
         "Edit > Preferences and restart Gizmol."},
        {1, false, elsewhere},  // a device that reports the program's rate and still refuses it
        {2, false, elsewhere},
    };
    // Every case fails the rate. formatError or openError decides where the refusal happens: with
    // atStart, the format check passes, init succeeds, and the refusal comes from startStream.
    backend_.rateError = -9997;
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row) + (c.atStart ? " at start" : ""));
        notifier_.messages.clear();
        backend_.formatError = c.atStart ? 0 : -9997;
        backend_.openError = c.atStart ? -9997 : 0;
        // The row's clock is claimed before each card is made, as its factory does.
        ASSERT_TRUE(manager().claimAudioClock(c.row));
        AudioDevice card("AudioDuplex_0", c.row, 2, 2, DeviceKind::Duplex);
        EXPECT_EQ(card.init(), c.atStart);
        if (c.atStart) {
            card.addedToLayout();
            EXPECT_FALSE(card.startStream());
            card.removedFromLayout();
        }
        ASSERT_EQ(notifier_.messages.size(), 1u);
        EXPECT_EQ(notifier_.messages[0].kind, MessageKind::Error);
        // The box is titled with the row's display name.
        EXPECT_EQ(notifier_.messages[0].title, manager().audioDevice(c.row).displayName);
        EXPECT_EQ(notifier_.messages[0].text, c.text);
    }
}

TEST_F(AudioDeviceTest, PlacingAgainClaimsTheClockAndARefusalLeavesTheDeviceStopped) {
    AudioDevice& card = placeCard();
    // The card's row is in use, so a second claim is refused.
    EXPECT_FALSE(manager().claimAudioClock(1)) << "no second module for the row in use";
    ASSERT_TRUE(manager().start());
    EXPECT_TRUE(card.playing());

    // Undo the placing: the stream closes before the row (and the role) go back.
    card.removedFromLayout();
    EXPECT_FALSE(card.playing());
    // Removing the card frees its row and the clock role, and the system timer drives again.
    EXPECT_TRUE(manager().audioDevice(1).free);
    EXPECT_FALSE(manager().clockMaster());
    EXPECT_TRUE(manager().sysTimerRunning());

    // Meanwhile another device takes the clock; redoing the first is refused.
    AudioDevice& speakers = place(0, 0, 2, DeviceKind::Output);
    EXPECT_TRUE(speakers.playing());
    card.addedToLayout();
    EXPECT_FALSE(card.playing());
    EXPECT_TRUE(manager().audioDevice(1).free);
    EXPECT_EQ(details(card), "Not started: another audio device is on the patchbay.");
    card.removedFromLayout();  // holds nothing: gives nothing back
    EXPECT_TRUE(manager().clockMaster());
    EXPECT_TRUE(speakers.playing());

    // Once the other device leaves, redoing works.
    speakers.removedFromLayout();
    // With the speakers gone, placing the card again claims the clock and its stream drives.
    card.addedToLayout();
    EXPECT_TRUE(card.playing());
    EXPECT_FALSE(manager().sysTimerRunning());
}

}  // namespace
}  // namespace sarnox
