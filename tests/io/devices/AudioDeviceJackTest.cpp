// Tests of the audio device against the JACK server the test script starts with the dummy driver.
#include <gtest/gtest.h>

#include <jack/jack.h>
#include <pa_jack.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/DeviceManager.h"
#include "engine/DeviceTestFixtures.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "factory/AudioDeviceFactory.h"
#include "io/devices/AudioDevice.h"
#include "platform/UserNotifier.h"
#include "support/ProbeGizmol.h"
#include "support/RecordingNotifier.h"
#include "support/TestGraph.h"
#include "support/VanishingJackServer.h"

namespace sarnox {
namespace {

using test::ProbeGizmol;
using test::sampleCounts;

constexpr int kBlock = 256;
const char* const kJackApi = "JACK Audio Connection Kit";

/// A module that passes its input on and keeps the first sample of each block it saw.
class CaptureProbe : public ProbeGizmol {
public:
    CaptureProbe() : ProbeGizmol(sampleCounts(1, 1), 0.0f) {}
    void processSamples(float** inputs, float** outputs, int frames) override {
        firstSampleIn.store(inputs[0][0], std::memory_order_relaxed);
        ProbeGizmol::processSamples(inputs, outputs, frames);
    }
    std::atomic<float> firstSampleIn{-1.0f};
};

/// A JACK client of the test's own, to connect the device's ports.
class JackPatch {
public:
    JackPatch() {
        jack_status_t status;
        client_ = jack_client_open("gizmol_loopback", JackNoStartServer, &status);
    }
    ~JackPatch() {
        if (client_) jack_client_close(client_);
    }
    bool open() const { return client_ != nullptr; }
    /// True when a port of that full name exists.
    bool hasPort(const std::string& name) const { return jack_port_by_name(client_, name.c_str()) != nullptr; }
    bool connect(const std::string& from, const std::string& to) {
        return jack_connect(client_, from.c_str(), to.c_str()) == 0;
    }

private:
    jack_client_t* client_ = nullptr;
};

template <typename Condition>
bool waitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class AudioDeviceJackTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeviceManager::release();
        graph_ = std::make_unique<test::TestGraph>(kBlock);
        DeviceManager::instance().init();  // PortAudio, with its JACK host API
        for (int row = 0; row < manager().audioDeviceCount(); ++row) {
            const AudioDeviceRecord record = manager().audioDevice(row);
            if (record.usable && record.hostApiName == kJackApi && record.kind == DeviceKind::Duplex) {
                jackRow_ = row;
                break;
            }
        }
    }
    void TearDown() override {
        manager().stop();
        graph_.reset();
        manager().shutdown();
        DeviceManager::release();
    }
    DeviceManager& manager() { return DeviceManager::instance(); }

    std::unique_ptr<test::TestGraph> graph_;
    int jackRow_ = -1;
};

TEST_F(AudioDeviceJackTest, TheStreamClocksTheEngineAndALoopbackReturnsWhatTheGraphPlayed) {
    ASSERT_GE(jackRow_, 0) << "no JACK duplex row";
    // The device comes from its factory, as the palette makes it.
    AudioDeviceFactory factory;
    std::string typeId;
    for (const CatalogRecord& record : factory.catalog())
        if (record.displayPath.rfind(std::string("Audio Devices\tDuplex\t") + kJackApi + "\t", 0) == 0)
            typeId = record.typeId;
    ASSERT_FALSE(typeId.empty());
    auto& card = static_cast<AudioDevice&>(graph_->adopt(factory.create(typeId)));
    ASSERT_GE(card.outputCount(), 2);
    ASSERT_GE(card.inputCount(), 1);
    card.addedToLayout();

    // Plays 0.25 on channel 0; what comes back on capture 0 goes out on channel 1.
    ProbeGizmol& source = graph_->add<ProbeGizmol>(sampleCounts(0, 1), 0.25f);
    CaptureProbe& capture = graph_->add<CaptureProbe>();
    graph_->link(source, 0, card, 0);
    graph_->link(card, 0, capture, 0);
    graph_->link(capture, 0, card, 1);
    test::BlockRecorder blocks;
    manager().addListener(&blocks);

    ASSERT_TRUE(manager().start());
    EXPECT_TRUE(card.playing());
    EXPECT_FALSE(manager().sysTimerRunning()) << "the stream drives";

    // This process's PortAudio client (other test processes may have theirs).
    const char* clientName = nullptr;
    ASSERT_EQ(PaJack_GetClientName(&clientName), 0);
    ASSERT_NE(clientName, nullptr);
    const std::string played = std::string(clientName) + ":out_0";
    const std::string captured = std::string(clientName) + ":in_0";
    JackPatch patch;
    ASSERT_TRUE(patch.open());
    ASSERT_TRUE(patch.hasPort(played)) << played;
    ASSERT_TRUE(patch.hasPort(captured)) << captured;
    ASSERT_TRUE(patch.connect(played, captured));

    EXPECT_TRUE(waitFor([&] { return capture.firstSampleIn.load() == 0.25f; }))
        << "the loopback never brought 0.25 from " << played << " to " << captured << ": "
        << capture.firstSampleIn.load() << " after " << blocks.tickCount() << " blocks";
    ASSERT_TRUE(blocks.waitForTicks(40));
    manager().stop();
    manager().removeListener(&blocks);

    // One block per callback: every tick one block further, none skipped or repeated.
    const std::vector<std::int64_t> times = blocks.times();
    ASSERT_FALSE(times.empty());
    for (std::size_t i = 0; i < times.size(); ++i) ASSERT_EQ(times[i], static_cast<std::int64_t>(i) * kBlock) << i;
    EXPECT_EQ(manager().sampleTime(), static_cast<std::int64_t>(blocks.tickCount()) * kBlock);
    EXPECT_EQ(manager().cpuLoad(), 0.0f) << "zero once stopped";
    card.removedFromLayout();
}

TEST_F(AudioDeviceJackTest, AnOutputDeviceShowsItsOutputLatencyWhilePlaying) {
    ASSERT_GE(jackRow_, 0) << "no JACK duplex row";
    ASSERT_TRUE(manager().claimAudioClock(jackRow_));
    AudioDevice& speakers = graph_->add<AudioDevice>("AudioOutput_0", jackRow_, 0, 2, DeviceKind::Output);
    speakers.addedToLayout();
    ASSERT_TRUE(manager().start());
    ASSERT_TRUE(speakers.playing());
    std::string details;
    speakers.getParameter(AudioDevice::DetailsParameter)->getString(details);
    EXPECT_TRUE(std::regex_match(details, std::regex("Output Latency:[0-9.e+-]+ ms\\.\n"))) << details;
    manager().stop();
    speakers.getParameter(AudioDevice::DetailsParameter)->getString(details);
    EXPECT_EQ(details, AudioDevice::noInfoText);
    speakers.removedFromLayout();
}

// The user's JACK server runs at 48000 Hz and the program at 44100 Hz: the device
// is refused with a box that says both rates and where the program's rate is set.
TEST(AudioDeviceAtAnotherRateJackTest, TheRefusalSaysBothRatesAndWhereToSetTheProgramsRate) {
    test::VanishingJackServer server(48000);
    ASSERT_TRUE(server.started()) << "the test's JACK server did not start";
    // The program's part runs in a process of its own; the server stays.
    const int result = server.runProgram(
        test::VanishingJackServer::Fate::Stopped,
        [](const std::function<bool()>&) {
            DeviceManager::release();
            test::TestGraph graph(kBlock, 512, 2, 44100);
            DeviceManager& manager = DeviceManager::instance();
            manager.init();
            AudioDeviceFactory factory;
            std::string typeId;
            std::string name;
            for (const CatalogRecord& record : factory.catalog())
                if (record.displayPath.rfind(std::string("Audio Devices\tDuplex\t") + kJackApi + "\t", 0) == 0) {
                    typeId = record.typeId;
                    name = record.displayName;
                }
            EXPECT_FALSE(typeId.empty()) << "no JACK duplex device";
            if (!typeId.empty()) {
                test::RecordingNotifier boxes;
                std::unique_ptr<Gizmol> device = factory.create(typeId);
                EXPECT_NE(device, nullptr);
                if (device) {
                    EXPECT_FALSE(device->init());
                    EXPECT_EQ(boxes.messages.size(), 1u);
                    for (const test::RecordingNotifier::Message& box : boxes.messages) {
                        EXPECT_EQ(box.kind, MessageKind::Error);
                        EXPECT_EQ(box.title, name);
                        EXPECT_EQ(box.text,
                                  "The device runs at 48000 Hz, Gizmol at 44100 Hz. Choose 48000 Hz as the Sample "
                                  "Rate under Edit > Preferences and restart Gizmol.");
                    }
                }
                // The refused device holds nothing once it goes; at the server's rate it is taken.
                device.reset();
                StaticDSP::reinitializeForTests(48000, kBlock, 512, 2);
                device = factory.create(typeId);
                EXPECT_NE(device, nullptr) << "the clock-master role was not given back";
                if (device) EXPECT_TRUE(device->init());
                EXPECT_EQ(boxes.messages.size(), 1u);
            }
            manager.shutdown();
            DeviceManager::release();
            return ::testing::Test::HasFailure() ? 1 : 0;
        },
        60);
    EXPECT_EQ(result, 0) << "-1: the program was ended by a signal or hung";
}

}  // namespace
}  // namespace sarnox
