// Tests of the four device factories: their records, numbering, order, refusals and the start-up order.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/DeviceManager.h"
#include "engine/DeviceTestFixtures.h"
#include "engine/StaticDSP.h"
#include "factory/AudioDeviceFactory.h"
#include "factory/Factory.h"
#include "factory/InstantiationException.h"
#include "factory/MidiDeviceFactory.h"
#include "factory/RewireDeviceFactory.h"
#include "factory/SlaveDeviceFactory.h"
#include "io/devices/AudioDevice.h"
#include "io/devices/AudioStreamFixtures.h"
#include "io/devices/MidiDevice.h"
#include "io/devices/RewireManager.h"
#include "io/devices/SlaveDevice.h"
#include "support/ProbeGizmol.h"
#include "support/RecordingNotifier.h"

namespace sarnox {
namespace {

using test::device;

// Collects the records' type ids in catalog order so a whole listing can be compared at once.
std::vector<std::string> typeIds(const std::vector<CatalogRecord>& records) {
    std::vector<std::string> ids;
    for (const CatalogRecord& record : records) ids.push_back(record.typeId);
    return ids;
}

/// Builds the device manager's tables from listed audio rows and MIDI ports.
class DeviceFactoryTest : public ::testing::Test {
protected:
    // DeviceManager is a singleton. Releasing it in SetUp and TearDown gives each test a fresh
    // instance, and StaticDSP is reset to the same fixed test settings each time.
    void SetUp() override {
        StaticDSP::reinitializeForTests(44100, 256, 512, 2);
        DeviceManager::release();
    }
    void TearDown() override { DeviceManager::release(); }

    test::ManualStreamBackend streams_;  // placed devices open no real stream

    // The sources must be installed before init(), which builds the device tables from them. The
    // port count is midi.size(), so unreadable nullopt entries still take a row.
    DeviceManager& makeManager(std::vector<test::ListedDevice> audio,
                               std::vector<std::optional<MidiPortEntry>> midi = {}) {
        DeviceManager& manager = DeviceManager::instance();
        manager.setAudioDeviceSource(std::make_unique<test::ListedDeviceSource>(std::move(audio)));
        const int ports = static_cast<int>(midi.size());
        manager.setMidiPortTable(
            std::make_unique<test::ListedMidiPorts>(ports, std::move(midi), std::make_shared<int>(-1)));
        manager.init();
        return manager;
    }
};

// The input-only Mic is skipped. Duplex and output types are numbered separately in table order:
// Card (row 2) and Box (row 4) become Duplex_0 and Duplex_1, and Speakers and Headphones become
// Output_0 and Output_1. The display name adds "(duplex)" or "(out)", and the path is "Audio
// Devices\t<kind>\t<driver>\t<name>".
TEST_F(DeviceFactoryTest, AudioTypesAreNumberedPerKindInTableOrderAndListedInRecordOrder) {
    makeManager({
        device("Mic", "ALSA", 2, 0),  // input only: never listed
        device("Speakers", "ALSA", 0, 2),
        device("Card", "JACK Audio Connection Kit", 2, 2),
        device("Headphones", "OSS", 0, 2),
        device("Box", "ALSA", 4, 4),
    });
    AudioDeviceFactory factory;
    const std::vector<CatalogRecord> records = factory.catalog();
    EXPECT_EQ(typeIds(records),
              (std::vector<std::string>{"AudioDuplex_0", "AudioDuplex_1", "AudioOutput_0", "AudioOutput_1"}));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].displayName, "Card(duplex)");
    EXPECT_EQ(records[0].displayPath, "Audio Devices\tDuplex\tJACK Audio Connection Kit\tCard(duplex)");
    EXPECT_EQ(records[1].displayName, "Box(duplex)");
    EXPECT_EQ(records[3].displayPath, "Audio Devices\tOutput\tOSS\tHeadphones(out)");
    EXPECT_EQ(records[3].reservedFirst, 1);
    EXPECT_FALSE(records[3].isGroup);

    // After release(), the catalog is empty.
    factory.release();
    EXPECT_TRUE(factory.catalog().empty());
}

TEST_F(DeviceFactoryTest, WithoutAudioDevicesNothingIsListedAndTheSystemTimerDrives) {
    DeviceManager& manager = makeManager({});
    AudioDeviceFactory audio;
    EXPECT_TRUE(audio.catalog().empty());
    // With no devices, an audio type id gives null instead of an exception, and start() falls back
    // to the system timer.
    EXPECT_EQ(audio.create("AudioDuplex_0"), nullptr);
    ASSERT_TRUE(manager.start());
    EXPECT_TRUE(manager.sysTimerRunning());
    manager.stop();
}

TEST_F(DeviceFactoryTest, OneAudioDeviceAtATimeAndARowInUseGivesNoModule) {
    DeviceManager& manager = makeManager({
        device("Speakers", "ALSA", 0, 2),
        device("Card", "ALSA", 2, 2),
    });
    manager.addSlaveDevice(MidiDeviceRecord{nullptr, DeviceKind::Output, "Host(out)", 0, 2, true, true});
    AudioDeviceFactory audio;
    SlaveDeviceFactory slaves;
    // An unknown type number gives null, not an exception.
    EXPECT_EQ(audio.create("AudioDuplex_7"), nullptr) << "no such type";

    std::unique_ptr<Gizmol> card = audio.create("AudioDuplex_0");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getName(), "Card(duplex)");
    EXPECT_EQ(card->getType(), "AudioDuplex_0");
    auto* cardDevice = dynamic_cast<AudioDevice*>(card.get());
    ASSERT_NE(cardDevice, nullptr);
    // Card is the second listed device, so its row is 1 even though its type number is 0. The
    // first audio device made becomes master.
    EXPECT_EQ(cardDevice->deviceRow(), 1);
    EXPECT_EQ(cardDevice->getDeviceKind(), DeviceKind::Duplex);
    EXPECT_EQ(cardDevice->inputCount(), 2);
    EXPECT_EQ(cardDevice->outputCount(), 2);
    EXPECT_TRUE(cardDevice->isMaster());
    ASSERT_TRUE(card->init());
    card->addedToLayout();

    // While Card holds the role, another audio row is refused with an exception, and so is a slave
    // row, each with its own message.
    try {
        audio.create("AudioOutput_0");
        ADD_FAILURE() << "a second audio device was made";
    } catch (const InstantiationException& refused) {
        EXPECT_STREQ(refused.what(), "Only one audio device on the patchbay at the same time");
    }
    try {
        slaves.create("SlaveOutput_0");
        ADD_FAILURE() << "a slave device was made next to an audio device";
    } catch (const InstantiationException& refused) {
        EXPECT_STREQ(refused.what(), "Only one slave/audio device on the patchbay at the same time");
    }
    // The in-use row is refused by returning null, before the one-device exception is reached.
    EXPECT_EQ(audio.create("AudioDuplex_0"), nullptr) << "its row is in use: no module, no exception";

    // Removing the device frees the role and the row.
    card->removedFromLayout();
    card.reset();
    std::unique_ptr<Gizmol> speakers = audio.create("AudioOutput_0");
    ASSERT_NE(speakers, nullptr);
    EXPECT_EQ(speakers->getName(), "Speakers(out)");
}

TEST_F(DeviceFactoryTest, ADeviceMadeButNeverPlacedGivesTheClockBack) {
    DeviceManager& manager = makeManager({device("Speakers", "ALSA", 0, 2), device("Card", "ALSA", 2, 2)});
    AudioDeviceFactory audio;
    std::unique_ptr<Gizmol> card = audio.create("AudioDuplex_0");
    ASSERT_NE(card, nullptr);
    // create() alone claims the clock master role. Destroying the unplaced module gives the role
    // back, and another device can then be made.
    EXPECT_TRUE(manager.clockMaster());
    card.reset();  // the drop was cancelled, or init failed
    EXPECT_FALSE(manager.clockMaster());
    EXPECT_NE(audio.create("AudioOutput_0"), nullptr);
}

TEST_F(DeviceFactoryTest, ARowGivesOneModuleUntilItIsPlacedAndThatOneTakesTheClock) {
    DeviceManager& manager = makeManager({device("Card", "ALSA", 2, 2)});
    manager.addSlaveDevice(MidiDeviceRecord{nullptr, DeviceKind::Duplex, "Host(duplex)", 2, 2, true, true});
    test::RecordingNotifier notifier;  // the slave device finds no companion library here
    // The same sequence runs for an audio row and a slave row. The first character of the id picks
    // the factory.
    for (const std::string typeId : {"AudioDuplex_0", "SlaveDuplex_0"}) {
        SCOPED_TRACE(typeId);
        const bool audioRow = typeId[0] == 'A';
        std::unique_ptr<DeviceFactory> made;
        if (audioRow)
            made = std::make_unique<AudioDeviceFactory>();
        else
            made = std::make_unique<SlaveDeviceFactory>();
        DeviceFactory& factory = *made;
        // Two drops of the same row before the first is placed: the second is refused.
        std::unique_ptr<Gizmol> first = factory.create(typeId);
        ASSERT_NE(first, nullptr);
        // A second create of the same row while the first module is still unplaced throws
        // InstantiationException, because the pending claim already holds the role.
        EXPECT_THROW(factory.create(typeId), InstantiationException);
        ASSERT_TRUE(first->init());
        first->addedToLayout();
        auto* placed = dynamic_cast<DeviceModule*>(first.get());
        ASSERT_NE(placed, nullptr);
        EXPECT_TRUE(manager.clockMaster());
        // After addedToLayout, the manager's row entry points to this very module. From then on
        // the row gives null, and removal from the layout releases the clock.
        EXPECT_EQ(audioRow ? manager.audioDevice(0).module : manager.slaveDevice(0).module, placed)
            << "the module the claim was made for takes the row";
        EXPECT_EQ(factory.create(typeId), nullptr) << "its row is in use";
        first->removedFromLayout();
        EXPECT_FALSE(manager.clockMaster());
    }
}

// The input-only slave row is listed, but creating it throws even with no clock master, and the
// role stays free.
TEST_F(DeviceFactoryTest, AListedRowWithoutOutputsIsRefusedEvenWithoutAClockMaster) {
    DeviceManager& manager = makeManager({});
    manager.addSlaveDevice(MidiDeviceRecord{nullptr, DeviceKind::Input, "Listener(in)", 2, 0, true, true});
    SlaveDeviceFactory slaves;
    EXPECT_EQ(typeIds(slaves.catalog()), std::vector<std::string>{"SlaveInput_0"});
    EXPECT_EQ(slaves.catalog()[0].displayPath, "Slave Devices\tInput\tListener(in)");
    EXPECT_THROW(slaves.create("SlaveInput_0"), InstantiationException);
    EXPECT_FALSE(manager.clockMaster());
}

TEST_F(DeviceFactoryTest, SlaveRowsAreListedFreeOnlyAndGiveASlaveDeviceThatHoldsTheRole) {
    DeviceManager& manager = makeManager({});
    EXPECT_TRUE(SlaveDeviceFactory().catalog().empty()) << "the slave table starts empty";
    // The sixth field is false here and true for Host. Busy, at row 0, is not listed and takes no
    // number, so Host at row 1 is SlaveDuplex_0.
    MidiDeviceRecord busy{nullptr, DeviceKind::Duplex, "Busy(duplex)", 2, 2, false, true};
    manager.addSlaveDevice(busy);
    manager.addSlaveDevice(MidiDeviceRecord{nullptr, DeviceKind::Duplex, "Host(duplex)", 2, 2, true, true});
    SlaveDeviceFactory slaves;
    EXPECT_EQ(typeIds(slaves.catalog()), std::vector<std::string>{"SlaveDuplex_0"});
    {
        std::unique_ptr<Gizmol> host = slaves.create("SlaveDuplex_0");
        auto* device = dynamic_cast<SlaveDevice*>(host.get());
        ASSERT_NE(device, nullptr) << "the factory makes the slave device module";
        EXPECT_EQ(device->deviceRow(), 1);
        EXPECT_EQ(device->getDeviceKind(), DeviceKind::Duplex);
        EXPECT_EQ(device->inputCount(), 2);
        EXPECT_EQ(device->outputCount(), 2);
        EXPECT_TRUE(device->isMaster());
        EXPECT_EQ(host->getName(), "Host(duplex)");
        EXPECT_TRUE(manager.clockMaster()) << "the new module holds the role";
    }
    // Host went out of scope in the block above without being placed, so the role is free again.
    EXPECT_FALSE(manager.clockMaster()) << "a device never placed gives the role back";
}

/// The MIDI factory with a stand-in module, as the MIDI device module will be made.
class ProbeMidiFactory : public MidiDeviceFactory {
protected:
    std::unique_ptr<Gizmol> makeDevice(const std::string&, int row, const MidiDeviceRecord&, bool master) override {
        rows.push_back(row);
        masters.push_back(master);
        return std::make_unique<test::ProbeGizmol>(test::midiCounts(0, 1));
    }

public:
    std::vector<int> rows;
    std::vector<bool> masters;
};

// Ports: Synth and Drums (rows 0 and 1) are outputs, row 2 is unreadable, and Keys (row 3) is an
// input. Inputs are listed before outputs, so Keys is MidiInput_0, while Synth and Drums are
// MidiOutput_0 and MidiOutput_1.
TEST_F(DeviceFactoryTest, MidiTypesFollowThePortTableAndRowsInUseGiveNoModule) {
    DeviceManager& manager = makeManager({}, {
                                                 MidiPortEntry{"Synth", false, true},
                                                 MidiPortEntry{"Drums", false, true},
                                                 std::nullopt,  // unreadable: not listed
                                                 MidiPortEntry{"Keys", true, false},
                                             });
    {
        std::unique_ptr<Gizmol> synth = MidiDeviceFactory().create("MidiOutput_0");
        auto* device = dynamic_cast<MidiDevice*>(synth.get());
        ASSERT_NE(device, nullptr) << "the factory makes the MIDI device module";
        EXPECT_EQ(device->getDeviceIndex(), 0);
        EXPECT_EQ(device->getDeviceKind(), DeviceKind::Output);
        // A MIDI output device is made without the master role.
        EXPECT_FALSE(device->isMaster());
        EXPECT_EQ(synth->getName(), "Synth(out)");
    }
    ProbeMidiFactory midi;
    const std::vector<CatalogRecord> records = midi.catalog();
    EXPECT_EQ(typeIds(records), (std::vector<std::string>{"MidiInput_0", "MidiOutput_0", "MidiOutput_1"}));
    EXPECT_EQ(records[0].displayPath, "MIDI Devices\tInput\tKeys(in)");
    EXPECT_EQ(records[2].displayName, "Drums(out)");

    std::unique_ptr<Gizmol> drums = midi.create("MidiOutput_1");
    ASSERT_NE(drums, nullptr);
    EXPECT_EQ(drums->getName(), "Drums(out)");
    // MidiOutput_1 maps to table row 1 and is made as non-master.
    EXPECT_EQ(midi.rows, std::vector<int>{1});
    EXPECT_EQ(midi.masters, std::vector<bool>{false});
    test::FixtureDevice placed;
    // Marking row 1 as acquired makes its type give null while other rows still work. The row is
    // released at the end so the manager is left clean.
    manager.midiDeviceAcquired(1, placed);
    EXPECT_EQ(midi.create("MidiOutput_1"), nullptr) << "in use: no module, no exception";
    EXPECT_NE(midi.create("MidiInput_0"), nullptr);
    manager.midiDeviceReleased(1);
}

class ProbeRewireFactory : public RewireDeviceFactory {
public:
    using RewireDeviceFactory::RewireDeviceFactory;
    std::vector<int> madeSlots;

protected:
    std::unique_ptr<Gizmol> makeDevice(const std::string&, int slot) override {
        madeSlots.push_back(slot);
        return std::make_unique<test::ProbeGizmol>(test::sampleCounts(0, 2));
    }
};

// Slot 1, with an empty name, is not listed. "Rack" appears in slots 0 and 3 but gets one entry,
// which creates from slot 3. That slot is then marked taken, so a second Rack gives null. An
// unknown name gives null, and a factory with no mixer host lists nothing.
TEST_F(DeviceFactoryTest, MixerDevicesOfOneNameGiveOneEntryForTheLaterSlot) {
    ProbeRewireFactory mixer({
        MixerDeviceSlot{"Rack", true, false},
        MixerDeviceSlot{"", false, false},
        MixerDeviceSlot{"Drum Machine", true, false},
        MixerDeviceSlot{"Rack", true, false},
    });
    const std::vector<CatalogRecord> records = mixer.catalog();
    EXPECT_EQ(typeIds(records), (std::vector<std::string>{"Drum Machine", "Rack"}));
    EXPECT_EQ(records[1].displayPath, "ReWire Devices\tRack");
    EXPECT_NE(mixer.create("Rack"), nullptr);
    EXPECT_EQ(mixer.madeSlots, std::vector<int>{3});
    EXPECT_TRUE(mixer.slots()[3].taken);
    EXPECT_EQ(mixer.create("Rack"), nullptr) << "taken";
    EXPECT_EQ(mixer.create("Sampler"), nullptr);
    EXPECT_TRUE(RewireDeviceFactory().catalog().empty()) << "no mixer host yet";
}

TEST_F(DeviceFactoryTest, TheMixerFactoryListsTheHostsDevices) {
    const std::string folder = std::string(GIZMOL_TEST_BINARY_DIR) + "/fixtures/mixer";
    // Opens the test mixer library and uses its exported functions to reset it and add devices,
    // two of them named "Rack".
    void* controls = dlopen((folder + "/ReWire.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(controls, nullptr);
    reinterpret_cast<void (*)()>(dlsym(controls, "TestMixerReset"))();
    auto addDevice = reinterpret_cast<void (*)(const char*, int)>(dlsym(controls, "TestMixerAddDevice"));
    addDevice("Rack", 2);
    addDevice("Drums", 2);
    addDevice("Rack", 4);
    RewireManager& host = RewireManager::instance();
    host.setLibraryFolder(folder);
    host.setExitSleep(std::chrono::milliseconds(0));
    // Starting the host with zero exit sleep fills its slot list. takeDevice(1) takes Drums, so
    // Drums gives null, and Rack is made from slot 2, the later of its two slots.
    host.start();
    host.takeDevice(1);
    ProbeRewireFactory mixer;
    EXPECT_EQ(typeIds(mixer.catalog()), (std::vector<std::string>{"Drums", "Rack"}));
    EXPECT_EQ(mixer.create("Drums"), nullptr) << "the host's slot is taken";
    EXPECT_NE(mixer.create("Rack"), nullptr);
    EXPECT_EQ(mixer.madeSlots, std::vector<int>{2});
    // The host is stopped and released before dlclose, so it is no longer using the library when
    // it is unloaded.
    host.stop();
    RewireManager::release();
    dlclose(controls);
}

TEST_F(DeviceFactoryTest, StartUpRegistersTheDeviceFactoriesAndTheirTypesReachTheFactory) {
    makeManager({device("Speakers", "ALSA", 0, 2), device("Card", "ALSA", 2, 2)});
    // Constructing Factory registers the device factories, so createGizmol with an audio type id
    // reaches AudioDeviceFactory and keeps its one-device refusal.
    Factory factory;
    std::unique_ptr<Gizmol> card = factory.createGizmol("AudioDuplex_0", "");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getName(), "Card(duplex)");
    EXPECT_THROW(factory.createGizmol("AudioOutput_0", ""), InstantiationException);
    card.reset();
    factory.clear();
}

}  // namespace
}  // namespace sarnox
