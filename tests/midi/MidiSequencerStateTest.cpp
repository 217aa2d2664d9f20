// Tests of the step sequencer's state: custom data texts, layouts and selections, pattern files, playlist operations.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/Base64.h"
#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/StaticDSP.h"
#include "factory/Factory.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"
#include "midi/MidiSequencer.h"
#include "support/RecordingNotifier.h"
#include "support/TempDir.h"

namespace sarnox {
namespace {

// Each test gets a fresh, initialised sequencer built after the DSP settings are reset. It also
// gets a notifier whose recorded messages the tests read, and a temporary folder for pattern and
// layout files.
class SequencerStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The DSP settings are reset before the sequencer is built, so it is made against 44100 Hz
        // and 256-sample blocks rather than whatever an earlier test left.
        StaticDSP::reinitializeForTests(44100, 256, 512, 2);
        sequencer = std::make_unique<MidiSequencer>();
        ASSERT_TRUE(sequencer->init());
    }
    // Reads a custom data text through the sequencer's own getCustomData. A false return is
    // reported with the name, but the test goes on with an empty string.
    std::string data(const std::string& name) const {
        std::string value;
        EXPECT_TRUE(sequencer->getCustomData(name, value)) << name;
        return value;
    }
    // Reads a whole file as raw bytes, so two pattern images can be compared byte for byte. A file
    // that cannot be opened gives an empty string.
    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<MidiSequencer> sequencer;
    test::RecordingNotifier notifier;
    test::TempDir folder;
};

TEST_F(SequencerStateTest, DefaultCustomDataTexts) {
    const std::vector<std::string> names = {"seqsPlaying",        "seqsPlayingSum",   "sequences",
                                            "sequencesSum",       "playListStartEvent", "playListEndEvent",
                                            "playListSize",       "defaultBPM",       "defaultNumSteps",
                                            "playList"};
    // The ten names come in this fixed order: the four bank texts first, then the playlist values
    // and the playlist itself.
    EXPECT_EQ(sequencer->getCustomDataNames(), names);
    EXPECT_EQ(data("sequencesSum"), "0");
    // By default channel c plays pattern c (the restored layout below still reads 4 for channel
    // 4), so the channel checksum is 0 + 1 + ... + 15 = 120.
    EXPECT_EQ(data("seqsPlayingSum"), "120");
    // The bank text is base64 of 64 patterns x 32 steps x 128 notes = 262144 bytes, which takes
    // ceil(262144 / 3) x 4 = 349528 characters.
    EXPECT_EQ(data("sequences").size(), 349528u);
    // 88 characters are base64 of 64 bytes: four per channel for sixteen channels, like the 64
    // channel bytes that close a pattern file below.
    EXPECT_EQ(data("seqsPlaying").size(), 88u);
    EXPECT_EQ(data("playListSize"), "16");
    // The texts hold 0-based indexes, so start 0 and end 15 span all 16 events. The getters count
    // from 1; the last test shows an end text of 1 reading back as 2.
    EXPECT_EQ(data("playListStartEvent"), "0");
    EXPECT_EQ(data("playListEndEvent"), "15");
    EXPECT_EQ(data("defaultBPM"), "120.000000");
    EXPECT_EQ(data("defaultNumSteps"), "32");
    std::string line;
    // Each default event is sixteen silent channel patterns (64) followed by the default tempo and
    // step count. The playlist text has one such line per event.
    for (int i = 0; i < 16; ++i) line += "64,";
    line += "120,32\n";
    std::string all;
    for (int i = 0; i < 16; ++i) all += line;
    EXPECT_EQ(data("playList"), all);

    // A tie byte counts as a negative value in the sum; tempos print with six significant digits.
    sequencer->setStep(0, 0, 0, 200);
    // 200 read as a signed byte is 200 - 256 = -56, and every other bank byte is still zero.
    EXPECT_EQ(data("sequencesSum"), "-56");
    ASSERT_TRUE(sequencer->setDefaultBPM(133.3333f));
    // The first line's sixteen "64," entries take 48 characters. The next 12 therefore cover its
    // tempo, step count and newline, plus the first digit of the second line, so the first event
    // carries the new default tempo.
    EXPECT_EQ(data("playList").substr(48, 12), "133.333,32\n6");
    // Other custom data keep their place among the bank names.
    sequencer->setCustomData("note", "x");
    EXPECT_EQ(sequencer->getCustomDataNames()[0], "note");
}

TEST_F(SequencerStateTest, StateSurvivesALayoutAndAPastedSelection) {
    test::LayoutEnvironment environment;
    const std::string path = folder.file("sequencer.gizmol");
    std::string id;
    {
        // The layout lives only inside this block. The module it owns is destroyed before the file
        // is loaded, so everything checked later has to come from the file.
        BoardLayout layout;
        // The module is made by the factory from its type id, as a loaded layout makes it, then
        // cast back to reach the sequencer calls.
        std::unique_ptr<Gizmol> module = Factory::instance().createGizmol("com.sarnox.MidiStepSequencer", "");
        auto* s = dynamic_cast<MidiSequencer*>(module.get());
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(s->init());
        EXPECT_EQ(s->getName(), "MIDI Step Sequencer_0");
        // Both the very last bank byte (pattern 63, step 31, note 127) and an inner step are set,
        // so both ends of the saved text are checked.
        s->setStep(63, 31, 127, 255);
        s->setStep(5, 7, 60, 99);
        s->setSeqPlaying(3, 63);
        // Shrinking to three events pulls the end down to 3, which check expects to read back from
        // the file.
        s->resizePlayList(3);
        PlayListEvent event = PlayListEvent::silent(97.5f, 12);
        // Event 1 differs from a default event in tempo, step count and one channel pattern, so
        // all three have to survive the save.
        event.patterns[15] = 5;
        ASSERT_TRUE(s->setPlayListEvent(1, event));
        ASSERT_TRUE(s->setPlayListStart(2));
        // The id is kept because the module itself leaves with the layout; the loaded layout is
        // searched by this id.
        id = s->getId();
        layout.getRootGroup()->addChild(std::move(module));
        XMLSerializer(0, false).save(layout, path);
    }
    // check runs on both the loaded module and its pasted copy, so both restore paths must yield
    // the same state.
    auto check = [](MidiSequencer* s) {
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getStep(63, 31, 127), 255);
        EXPECT_EQ(s->getStep(5, 7, 60), 99);
        EXPECT_EQ(s->getStep(5, 7, 61), 0);
        EXPECT_EQ(s->getSeqPlaying(3), 63);
        // Channel 4 was never set, so it still plays its default pattern 4.
        EXPECT_EQ(s->getSeqPlaying(4), 4);
        ASSERT_EQ(s->getPlayList().size(), 3u);
        EXPECT_EQ(s->getPlayListStart(), 2);
        EXPECT_EQ(s->getPlayListEnd(), 3);
        EXPECT_FLOAT_EQ(s->getPlayList()[1].bpm, 97.5f);
        EXPECT_EQ(s->getPlayList()[1].steps, 12);
        EXPECT_EQ(s->getPlayList()[1].patterns[15], 5);
        // The large texts are not kept once restored.
        std::string stored;
        // The call is qualified with Gizmol::, so it reads the base class's stored text instead of
        // going through the sequencer's override, which reports texts from current state.
        EXPECT_FALSE(s->Gizmol::getCustomData("sequences", stored));
    };
    std::unique_ptr<BoardLayout> loaded = XMLSerializer(0, false).load(path);
    ASSERT_NE(loaded, nullptr);
    // The loaded module is found under the id it had when saved.
    auto* again = dynamic_cast<MidiSequencer*>(loaded->getRootGroup()->getChild(id));
    check(again);

    // Copy and paste: the selection carries the state without a save first.
    again->setStep(0, 0, 1, 7);
    const std::string text =
        XMLSerializer(0, false).selectionText({SelectedObject::body(again)});
    GizmolGroup& root = *loaded->getRootGroup();
    XMLSerializer paster(1, false);
    ASSERT_TRUE(paster.pasteSelection(text, root));
    // One pasted object gives one entry, mapping the copied id to the id the pasted module
    // received. That new id is used to find the copy.
    ASSERT_EQ(paster.idRemap().size(), 1u);
    auto* pasted = dynamic_cast<MidiSequencer*>(root.getChild(paster.idRemap().begin()->second));
    check(pasted);
    EXPECT_EQ(pasted->getStep(0, 0, 1), 7);
}

TEST_F(SequencerStateTest, EditedChecksumLoadsTheBankAndLogsIt) {
    // A saved-size bank of zeros gets one byte of 100 at pattern 2, step 3, note 60. Each pattern
    // takes 32 x 128 = 4096 bytes and each step 128, so the offset is 8192 + 384 + 60.
    std::vector<std::uint8_t> bank(MidiSequencer::savedBankBytes, 0);
    bank[4096 * 2 + 128 * 3 + 60] = 100;
    std::string text;
    const std::int32_t sum = base64Encode(bank.data(), static_cast<int>(bank.size()), text);
    // base64Encode returns the sum of the encoded bytes, here the single 100; a matching
    // sequencesSum text must hold that value.
    EXPECT_EQ(sum, 100);
    struct Case {
        const char* sumText;
        bool logged;
    };
    // Only the matching sum stays quiet. A wrong number, a non-number and a round with no sum set
    // are all logged.
    for (const Case& c : {Case{"100", false}, Case{"101", true}, Case{"", true}, Case{"abc", true}}) {
        sequencer->setCustomData("sequences", text);
        // In the empty case no sum text is set for that round.
        if (*c.sumText) sequencer->setCustomData("sequencesSum", c.sumText);
        // The checksum message is written to standard output, so the output is captured around the
        // restore.
        testing::internal::CaptureStdout();
        sequencer->customDataRestored();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("ERROR! Checksum failed on sequences load!") != std::string::npos, c.logged) << c.sumText;
        // The bank is loaded whether or not the checksum matches; the log line is the only
        // difference.
        EXPECT_EQ(sequencer->getStep(2, 3, 60), 100);
        // Clearing the step means each round's 100 can only come from that round's own restore.
        sequencer->setStep(2, 3, 60, 0);
    }
}

TEST_F(SequencerStateTest, HostileCustomDataNeverReachesOutsideTheBank) {
    // The 0xFF bank below overwrites this step, which is why it is set to 9 again before the
    // non-base64 case.
    sequencer->setStep(1, 1, 1, 9);
    // Longer than the bank: decoding stops at its end.
    std::vector<std::uint8_t> tooLong(MidiSequencer::bankBytes + 999, 0xFF);
    std::string text;
    base64Encode(tooLong.data(), static_cast<int>(tooLong.size()), text);
    sequencer->setCustomData("sequences", text);
    // Channel patterns far outside 0..64.
    std::vector<std::uint8_t> channels(200, 0x7F);
    std::string channelText;
    base64Encode(channels.data(), static_cast<int>(channels.size()), channelText);
    sequencer->setCustomData("seqsPlaying", channelText);
    testing::internal::CaptureStdout();
    sequencer->customDataRestored();
    // The output is read only to end the capture.
    testing::internal::GetCapturedStdout();
    // The last byte of pattern 63 holds 0xFF, so the long text filled the bank right up to its
    // end.
    EXPECT_EQ(sequencer->getStep(63, 31, 127), 0xFF);
    EXPECT_EQ(sequencer->getStep(64, 0, 0), 0);  // the silent pattern stays silent
    // 0x7F bytes make channel values far above 64. Each channel is held to 64, the silent pattern,
    // instead of pointing past the bank.
    for (int channel = 0; channel < 16; ++channel) EXPECT_EQ(sequencer->getSeqPlaying(channel), 64);

    // Text that is not base64 changes nothing and says so.
    sequencer->setStep(1, 1, 1, 9);
    sequencer->setCustomData("sequences", "@@@@");
    testing::internal::CaptureStdout();
    sequencer->customDataRestored();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR! Unhandled exception in sequences decoding!"),
              std::string::npos);
    // The 9 set just before is still there, so the failed decode wrote nothing.
    EXPECT_EQ(sequencer->getStep(1, 1, 1), 9);

    // A huge playlist size is held; start and end are held to the list once all values are in.
    sequencer->setCustomData("playListEndEvent", "2000000000");
    sequencer->setCustomData("playListStartEvent", "-5");
    sequencer->setCustomData("playListSize", "999999999");
    sequencer->setCustomData("defaultNumSteps", "77");
    sequencer->setCustomData("defaultBPM", "-3");
    sequencer->customDataRestored();
    EXPECT_EQ(sequencer->getPlayList().size(), static_cast<std::size_t>(MidiSequencer::maxPlayListSize));
    // Start -5 rises to the first event, 1, and end 2000000000 drops to the last event of the held
    // size.
    EXPECT_EQ(sequencer->getPlayListStart(), 1);
    EXPECT_EQ(sequencer->getPlayListEnd(), MidiSequencer::maxPlayListSize);
    // 77 steps is refused and the default of 32 stays. A negative tempo leaves a positive default;
    // its exact value is not checked.
    EXPECT_EQ(sequencer->getDefaultNumSteps(), 32);
    EXPECT_GT(sequencer->getDefaultBPM(), 0.0f);
}

TEST_F(SequencerStateTest, PatternFileRoundTripIsExactAndShortFilesReplaceOnlyTheirBytes) {
    // Each pattern p gets one step with its own value p * 4 + 1, from 1 to 253. For example,
    // pattern 10 gets step 10, note 70, value 41, so a shifted or dropped pattern would show in
    // the image.
    for (int p = 0; p < 64; ++p) sequencer->setStep(p, p % 32, (p * 7) % 128, static_cast<std::uint8_t>(p * 4 + 1));
    sequencer->setSeqPlaying(15, 40);
    const std::string first = folder.file("a.gmsd");
    const std::string second = folder.file("b.gmsd");
    ASSERT_TRUE(sequencer->savePattern(first));
    const std::string image = readFile(first);
    // The image is the 262144 bank bytes followed by 64 channel bytes.
    ASSERT_EQ(image.size(), 262208u);
    // Channel 15's value 40 sits at 262144 + 15 x 4 = 262144 + 60.
    EXPECT_EQ(static_cast<unsigned char>(image[262144 + 60]), 40u);

    MidiSequencer other;
    ASSERT_TRUE(other.init());
    // Modified is cleared first, so the check below shows that loadPattern itself sets it.
    other.setModified(false);
    ASSERT_TRUE(other.loadPattern(first));
    EXPECT_TRUE(other.isModified());
    ASSERT_TRUE(other.savePattern(second));
    // A second module saving what it loaded gives the same bytes, so load and save invert each
    // other for this full image.
    EXPECT_EQ(readFile(second), image);

    // A 10-byte file; and one whose channel part holds a hostile index.
    {
        std::ofstream(folder.file("short.gmsd"), std::ios::binary) << std::string(10, '\x05');
        std::string hostile = image;
        // Byte 262144 is the first of channel 0's four bytes.
        hostile[262144] = '\x7F';
        hostile += "trailing bytes are ignored";
        std::ofstream(folder.file("hostile.gmsd"), std::ios::binary) << hostile;
    }
    // The short file replaces only bank bytes 0 to 9, which are notes 0 to 9 of pattern 0, step 0.
    ASSERT_TRUE(other.loadPattern(folder.file("short.gmsd")));
    EXPECT_EQ(other.getStep(0, 0, 9), 5);
    // Note 10 keeps the 0 it had after the first file.
    EXPECT_EQ(other.getStep(0, 0, 10), 0);
    EXPECT_EQ(other.getStep(1, 1, 7), 5);  // kept from the first file
    // The short file has no channel part, so channel 15 keeps its 40.
    EXPECT_EQ(other.getSeqPlaying(15), 40);
    ASSERT_TRUE(other.loadPattern(folder.file("hostile.gmsd")));
    // The 0x7F in channel 0 is held to 64, as with the custom data text.
    EXPECT_EQ(other.getSeqPlaying(0), 64);
    // The successful loads raise no message, even for the short file and the file with a hostile
    // index and trailing bytes.
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(SequencerStateTest, UnreadableAndUnwritablePatternFilesAreReported) {
    sequencer->setStep(0, 0, 0, 1);
    EXPECT_FALSE(sequencer->loadPattern(""));
    EXPECT_FALSE(sequencer->savePattern(""));
    const std::string missing = folder.file("missing.gmsd");
    EXPECT_FALSE(sequencer->loadPattern(missing));
    // The folder exists but is not a regular file, so loading it fails.
    EXPECT_FALSE(sequencer->loadPattern(folder.path().string()));
    // Only regular files: a named pipe would block the GUI thread, a link to /dev/zero pass for a pattern
    const std::string pipe = folder.file("pipe.gmsd");
    // The pipe must exist for its check to mean anything, hence ASSERT rather than EXPECT.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string zero = folder.file("zero.gmsd");
    std::filesystem::create_symlink("/dev/zero", zero);
    EXPECT_FALSE(sequencer->loadPattern(pipe));
    EXPECT_FALSE(sequencer->loadPattern(zero));
    const std::string unwritable = folder.file("no/such/folder.gmsd");
    EXPECT_FALSE(sequencer->savePattern(unwritable));
    // Seven calls fail but only five messages arrive, because the two empty paths fail silently.
    // Messages 0 to 4 belong to the missing file, the folder, the pipe, the link and the
    // unwritable save.
    ASSERT_EQ(notifier.messages.size(), 5u);
    EXPECT_EQ(notifier.messages[2].text, "Unable to load " + pipe);
    EXPECT_EQ(notifier.messages[3].text, "Unable to load " + zero);
    EXPECT_EQ(notifier.messages[0].kind, MessageKind::Error);
    EXPECT_EQ(notifier.messages[0].title, "Midi Sequencer loading error");
    EXPECT_EQ(notifier.messages[0].text, "Unable to load " + missing);
    EXPECT_EQ(notifier.messages[4].title, "Midi Sequencer saving error");
    EXPECT_EQ(notifier.messages[4].text, "Unable to save " + unwritable);
    // None of the failed loads touched the bank.
    EXPECT_EQ(sequencer->getStep(0, 0, 0), 1);
}

TEST_F(SequencerStateTest, PlaylistOperations) {
    // Resize pulls start and end in; growing adds silent events with the defaults.
    ASSERT_TRUE(sequencer->setPlayListEnd(11));
    ASSERT_TRUE(sequencer->setPlayListStart(6));
    sequencer->resizePlayList(4);
    // Start 6 lies past the new size of 4 and falls back to 1, while end 11 is pulled down to 4.
    EXPECT_EQ(sequencer->getPlayListStart(), 1);
    EXPECT_EQ(sequencer->getPlayListEnd(), 4);
    ASSERT_TRUE(sequencer->setDefaultBPM(90.0f));
    ASSERT_TRUE(sequencer->setDefaultNumSteps(8));
    sequencer->resizePlayList(6);
    ASSERT_EQ(sequencer->getPlayList().size(), 6u);
    // The loop covers the four events kept from before as well as the two added, and all six carry
    // the new defaults. 64 is the silent pattern.
    for (const PlayListEvent& event : sequencer->getPlayList()) {
        EXPECT_FLOAT_EQ(event.bpm, 90.0f);
        EXPECT_EQ(event.steps, 8);
        EXPECT_EQ(event.patterns[7], 64);
    }
    // getPlayListEvent takes 0-based indexes, so 6 is one past the last of six events. Indexes out
    // of range give null.
    EXPECT_EQ(sequencer->getPlayListEvent(6), nullptr);
    EXPECT_EQ(sequencer->getPlayListEvent(-1), nullptr);

    // Start and end setters keep start <= end inside the list.
    sequencer->resizePlayList(5);
    ASSERT_TRUE(sequencer->setPlayListEnd(3));
    // A start equal to the end is allowed.
    EXPECT_TRUE(sequencer->setPlayListStart(3));
    // Each refused call would break a bound: start 4 after end 3, end 2 before start 3, end 6 past
    // five events, and start 0 before the first.
    EXPECT_FALSE(sequencer->setPlayListStart(4));
    EXPECT_FALSE(sequencer->setPlayListEnd(2));
    EXPECT_FALSE(sequencer->setPlayListEnd(6));
    EXPECT_FALSE(sequencer->setPlayListStart(0));
    EXPECT_EQ(sequencer->getPlayListStart(), 3);

    // Refused defaults change nothing.
    EXPECT_FALSE(sequencer->setDefaultBPM(1000.0f));
    // 1000 BPM and 0 BPM are refused, as are 33 steps and 0 steps.
    EXPECT_FALSE(sequencer->setDefaultBPM(0.0f));
    EXPECT_FALSE(sequencer->setDefaultNumSteps(33));
    EXPECT_FALSE(sequencer->setDefaultNumSteps(0));
    EXPECT_FLOAT_EQ(sequencer->getDefaultBPM(), 90.0f);

    // Reset keeps size and bounds.
    PlayListEvent event = PlayListEvent::silent(60.0f, 3);
    event.patterns[0] = 2;
    // Event index 0 is the first event; its channel 1 plays pattern 2.
    ASSERT_TRUE(sequencer->setPlayListEvent(0, event));
    sequencer->resetPlayListEvents();
    // Reset returns every event's channel patterns to 64 without touching size or bounds.
    EXPECT_EQ(sequencer->getPlayList()[0].patterns[0], 64);
    EXPECT_EQ(sequencer->getPlayList().size(), 5u);
    EXPECT_EQ(sequencer->getPlayListStart(), 3);
}

TEST_F(SequencerStateTest, EditsMarkTheModuleModifiedButRestoringDoesNot) {
    sequencer->setModified(false);
    // These texts are the way a layout restores state, so applying them must not count as an edit.
    sequencer->setCustomData("playListSize", "3");
    sequencer->setCustomData("playList", "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,100,4\n");
    EXPECT_FALSE(sequencer->isModified());
    // With size 3, the single line fills event 0, and events without a line stay silent at 64.
    EXPECT_EQ(sequencer->getPlayList()[0].patterns[9], 1);
    EXPECT_EQ(sequencer->getPlayList()[1].patterns[9], 64);
    // Each entry is a different user edit. The flag is cleared before each one, so every edit has
    // to set it by itself.
    auto edits = std::vector<std::function<void()>>{
        [&] { sequencer->setStep(0, 0, 0, 1); },          [&] { sequencer->setSeqPlaying(0, 3); },
        [&] { sequencer->resizePlayList(4); },            [&] { sequencer->setPlayListEnd(2); },
        [&] { sequencer->setDefaultNumSteps(4); },        [&] { sequencer->resetPlayListEvents(); },
    };
    for (std::size_t i = 0; i < edits.size(); ++i) {
        sequencer->setModified(false);
        edits[i]();
        EXPECT_TRUE(sequencer->isModified()) << "edit " << i;
    }
    // prepareToSave clears the flag that the last edit set.
    sequencer->prepareToSave();
    EXPECT_FALSE(sequencer->isModified());
}

TEST_F(SequencerStateTest, PlaylistValuesBeforeInitKeepThePlaylist) {
    MidiSequencer fresh;
    fresh.setCustomData("playListSize", "2");
    fresh.setCustomData("playListEndEvent", "1");
    ASSERT_TRUE(fresh.init());
    EXPECT_EQ(fresh.getPlayList().size(), 2u);
    // The end text is a 0-based index, so "1" reads back as end 2, the last of the two events.
    // init keeps the playlist that was set before it ran.
    EXPECT_EQ(fresh.getPlayListEnd(), 2);
}

}  // namespace
}  // namespace sarnox
