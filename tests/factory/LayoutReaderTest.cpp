// Tests of the layout reader: round trips, fresh ids on insert, and broken or hostile files.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Annotation.h"
#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "engine/PolyphonyAdapterXml.h"
#include "engine/SwitchingGizmol.h"
#include "engine/UnknownGizmol.h"
#include "engine/VirtualParameter.h"
#include "engine/VoiceCloneSupport.h"
#include "factory/Factory.h"
#include "factory/LayoutReadScope.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"
#include "support/CommaDecimalLocale.h"
#include "support/FileBytes.h"
#include "support/TestAudioFiles.h"

namespace sarnox {
namespace {

using namespace sarnox::test;

/// A layout file around the inside of its root group (at depth 2) and the
/// elements after the group (at depth 1).
std::string layoutFile(const std::string& inside, const std::string& after = "",
                       const std::string& rootAttributes = "id=\"UID_R\"") {
    // The Automation element always follows the root group, so whatever is passed as "after"
    // (parameter links, sync links, media) lands behind it at depth 1.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE BoardLayout SYSTEM \"Gizmol.dtd\">\n"
           "<BoardLayout>\n\t<GizmolGroup " +
           rootAttributes + ">\n" + inside + "\t</GizmolGroup>\n\t<Automation id=\"Automation\"/>\n" + after +
           "</BoardLayout>\n";
}

// The extra text is spliced into the opening tag, so it must begin with a space, as in "
// displayName=\"Free\"".
std::string module(const std::string& id, const std::string& type, const std::string& inside = "",
                   const std::string& extra = "") {
    return "\t\t<Gizmol id=\"" + id + "\" type=\"" + type + "\"" + extra + ">\n" + inside + "\t\t</Gizmol>\n";
}

// Channels are passed as text so that cases can write numbers the reader must refuse, such as
// "65536" or "-1".
std::string link(const std::string& producer, const std::string& producerChannel, const std::string& listener,
                 const std::string& listenerChannel) {
    return "\t\t<Link producerId=\"" + producer + "\" producerChannel=\"" + producerChannel + "\" listenerId=\"" +
           listener + "\" listenerChannel=\"" + listenerChannel + "\"/>\n";
}

// Line order is thrown away, so two texts compare equal when they hold the same lines in any
// order.
std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

/// The golden layout of the writer tests, as a file.
std::string goldenText() { return readFile(std::string(GIZMOL_TEST_SOURCE_DIR) + "/factory/golden/layout.gizmol"); }

class LayoutReaderTest : public ::testing::Test {
protected:
    /// The golden file with its media entry pointing at a file of the test folder.
    std::string goldenFile() {
        // The quotes and the ampersand in the name make the media entry's filename attribute go
        // through XML escaping on write and read.
        const std::string media = folder.file("loop & \"one\".wav");
        test::writeRampFile(media, 16);
        std::string text = goldenText();
        const std::string mark = "@TEMP@";
        // Only the first "@TEMP@" is replaced, with the test folder's path.
        text.replace(text.find(mark), mark.size(), folder.path().string());
        const std::string path = folder.file("golden.gizmol");
        writeFile(path, text);
        return path;
    }

    // Each call overwrites the same "input.gizmol". The copy number is the serializer's first
    // argument, so 0 reads a file plainly and other values act as a copy number.
    std::unique_ptr<BoardLayout> load(const std::string& text, int copyNumber = 0) {
        const std::string path = folder.file("input.gizmol");
        writeFile(path, text);
        XMLSerializer serializer(copyNumber, false);
        return serializer.load(path);
    }

    LayoutEnvironment environment;
    LayoutPolyAdapter::MakerScope adapters;
    TempDir folder;
};

// -------------------------------------------------------------------------
// Round trips

TEST_F(LayoutReaderTest, WhatTheWriterWroteIsReadAndWrittenAgainByteForByte) {
    const std::string path = goldenFile();
    const std::string original = readFile(path);

    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> layout = reader.load(path);
    ASSERT_NE(layout, nullptr);
    // An empty remap shows that no id was taken, so none was renamed.
    EXPECT_TRUE(reader.idRemap().empty());
    EXPECT_TRUE(environment.notifier.messages.empty());

    XMLSerializer writer(0, true);
    // The writer's bytes must equal the file's bytes, declaration and escaping included.
    EXPECT_EQ(writer.layoutText(*layout), original);

    // What the bytes stand for is there in the model.
    GizmolGroup& root = *layout->getRootGroup();
    auto* inner = dynamic_cast<GizmolGroup*>(root.getChild("UID_4"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->getInputChannels().size(), 3u);
    // These counts come from the golden file; they prove that channels, links and exported
    // parameters were read into the nested group.
    EXPECT_EQ(inner->getLinks().size(), 3u);
    EXPECT_EQ(inner->getVirtualParameters().size(), 1u);
    EXPECT_EQ(inner->getAnnotations().at(0)->getText(), "Note & <more>");
    auto* follower = inner->getChild("UID_6");
    ASSERT_NE(follower, nullptr);
    // The tempo link reaches across groups: the follower inside UID_4 is synced to UID_7 in the
    // root.
    EXPECT_EQ(follower->getSyncSource(), dynamic_cast<SyncSource*>(root.getChild("UID_7")));
    auto* tone = dynamic_cast<LayoutTone*>(root.getChild("UID_2"));
    ASSERT_NE(tone, nullptr);
    std::string chars;
    EXPECT_TRUE(tone->getCustomData("chars", chars));
    // The custom data must keep quotes, ampersand, angle brackets, tab, CR, LF and multi-byte
    // UTF-8 sequences unchanged, even though the file declares ISO-8859-1.
    EXPECT_EQ(chars, "plain 123 \"quoted\" & <tag> 'apos'\tTAB\rCR\nLF \xC3\xA9t\xC3\xA9 \xE2\x98\xBA \xF0\x9F\x98\x80 end");
    EXPECT_EQ(tone->getGuiRect(), Geometry(100.0f, 120.0f, 300.0f, 200.0f));
    // Each hook of the test module runs exactly once during one load.
    EXPECT_EQ(tone->initCalls, 1);
    EXPECT_EQ(tone->restoreCalls, 1);
    EXPECT_EQ(tone->addedCalls, 1);
    auto* unknown = dynamic_cast<UnknownGizmol*>(root.getChild("UID_9"));
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->getOriginalType(), "com.example.Gone");
    // The unknown type is kept together with the channel counts from the file, which is what lets
    // it be written back unchanged.
    EXPECT_EQ(unknown->getOutputChannels().size(), 3u);
    auto* adapter = dynamic_cast<LayoutPolyAdapter*>(root.getChild("UID_10"));
    ASSERT_NE(adapter, nullptr);
    EXPECT_EQ(adapter->getVoiceCount(), 4u);
    EXPECT_EQ(adapter->getPolyphonySettings().stealingPriority, 4);
    EXPECT_TRUE(adapter->getPolyphonySettings().retrigger);
    // Parameter links are held by the pool singleton, not by the layout.
    EXPECT_EQ(ParameterPool::instance().getLinks().size(), 2u);
    EXPECT_TRUE(MediaPool::instance().contains(folder.file("loop & \"one\".wav")));
}

/// A program that makes its factory and never names the polyphony adapter:
/// nothing installed beforehand, neither the adapter's maker nor the way its
/// voices are cloned.
class LayoutReaderStartupTest : public ::testing::Test {
protected:
    // Declared before environment, so its constructor runs first and clears both hooks before
    // LayoutEnvironment makes the factory. Whatever is set afterwards came from the factory's
    // startup alone.
    struct NothingInstalled {
        NothingInstalled() {
            PolyphonyAdapterXml::installMaker(nullptr);
            VoiceCloneSupport::install(nullptr);
        }
    };
    NothingInstalled nothing;
    LayoutEnvironment environment;  // makes the program's factory
    TempDir folder;
};

TEST_F(LayoutReaderStartupTest, PolyphonyAdaptersAreReadAndWrittenThroughTheStartupFactoriesAlone) {
    // Both hooks are set again by now, only through making the factory.
    ASSERT_TRUE(PolyphonyAdapterXml::maker());
    ASSERT_NE(VoiceCloneSupport::installed(), nullptr);

    // The golden file, its media entry pointing at a file of the test folder;
    // an adapter's voice 0 bears the adapter's name.
    const std::string media = folder.file("loop & \"one\".wav");
    test::writeRampFile(media, 16);
    std::string text = goldenText();
    text.replace(text.find("@TEMP@"), 6, folder.path().string());
    // Renaming voice 0's displayName from "Voice" to "Voices" makes the file differ from the
    // golden one. The final comparison against this changed text then shows the name was read and
    // written back.
    const std::string voiceName = "displayName=\"Voice\" zoom";
    text.replace(text.find(voiceName), voiceName.size(), "displayName=\"Voices\" zoom");
    const std::string path = folder.file("voices.gizmol");
    writeFile(path, text);

    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> layout = reader.load(path);
    ASSERT_NE(layout, nullptr);
    Gizmol* read = layout->getRootGroup()->getChild("UID_10");
    ASSERT_NE(read, nullptr);
    const PolyphonyAdapterXml* adapter = dynamic_cast<const PolyphonyAdapterXml*>(read);
    // A null here means voice 0 was read as an ordinary module instead of through the adapter
    // maker.
    ASSERT_NE(adapter, nullptr) << "voice 0 was kept as a plain member";
    EXPECT_EQ(adapter->getVoiceCount(), 4u);
    EXPECT_EQ(adapter->getPolyphonySettings().noteProtection, 3);
    EXPECT_EQ(adapter->getPolyphonySettings().stealingPriority, 4);
    EXPECT_TRUE(adapter->getPolyphonySettings().retrigger);
    // The written text must equal the changed file byte for byte.
    EXPECT_EQ(XMLSerializer(0, true).layoutText(*layout), text);
}

/// Polyphony adapters of that many voices, each inside the voice of the one before.
std::string nestedAdapters(int levels, int polyphony) {
    // Each level opens an adapter and its voice group with one MIDI input and two sample outputs.
    // The next level is placed after those channels, and all closing tags are appended at the end
    // so that each level sits inside the one before.
    std::string opened;
    std::string closed;
    for (int i = 0; i < levels; ++i) {
        const std::string n = std::to_string(i);
        opened += "<PolyphonyAdapter id=\"UID_P" + n + "\" polyphony=\"" + std::to_string(polyphony) +
                  "\"><GizmolGroup id=\"UID_V" + n +
                  "\"><Channel index=\"0\" name=\"m\" direction=\"input\" type=\"midi\"/>"
                  "<Channel index=\"0\" name=\"a\" direction=\"output\" type=\"samples\"/>"
                  "<Channel index=\"1\" name=\"b\" direction=\"output\" type=\"samples\"/>";
        closed += "</GizmolGroup></PolyphonyAdapter>";
    }
    return opened + closed + "\n";
}

TEST_F(LayoutReaderStartupTest, VoicesClonedInsideVoicesCountAgainstTheModuleBudget) {
    struct BudgetBack {
        // Setting 0 back in a destructor restores the budget however the test leaves, including
        // through a failed ASSERT.
        ~BudgetBack() { LayoutReadScope::setModuleBudgetForTests(0); }
    } budgetBack;
    const std::string path = folder.file("voices.gizmol");
    writeFile(path, layoutFile(nestedAdapters(3, 10)));

    // 1 + 10 voices at each of three levels: 1 + 3 + 10 × (3 + 10 × (2 + 10 × 1)) modules and groups.
    std::unique_ptr<BoardLayout> layout = XMLSerializer(0, false).load(path);
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(environment.notifier.messages.empty());
    layout.reset();

    // 300 is below the 1234 counted above, so the same file must now be refused as a whole.
    LayoutReadScope::setModuleBudgetForTests(300);
    layout = XMLSerializer(0, false).load(path);
    EXPECT_EQ(layout, nullptr);
    ASSERT_FALSE(environment.notifier.messages.empty());
    EXPECT_EQ(environment.notifier.messages.back().title, "Unable to load file");
    // The message names the budget that was exceeded.
    EXPECT_NE(environment.notifier.messages.back().text.find("more than 300 modules"), std::string::npos);
}

TEST_F(LayoutReaderTest, NumbersAreReadInTheCLocaleWhateverTheUserLocale) {
    const std::string path = goldenFile();
    // The golden file is written before the comma locale is switched on. If the platform lacks
    // such a locale, the test is skipped rather than failed.
    CommaDecimalLocale commas;
    if (!commas.active()) GTEST_SKIP() << commas.reason();
    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> layout = reader.load(path);
    ASSERT_NE(layout, nullptr);
    // 1.25 read exactly shows the decimal point was parsed without the user locale; the write back
    // must also keep ".".
    EXPECT_EQ(layout->getRootGroup()->getZoom(), 1.25f);
    XMLSerializer writer(0, true);
    EXPECT_EQ(writer.layoutText(*layout), readFile(path));
}

TEST_F(LayoutReaderTest, BuiltInModulesSurviveAWriteAndARead) {
    // Every module the built-in table makes keeps its state through a layout.
    std::vector<std::string> types;
    for (const CatalogRecord& record : Factory::instance().allRecords()) {
        // rfind with position 0 is a prefix test: only types beginning "com.sarnox." are
        // collected.
        if (record.typeId.rfind("com.sarnox.", 0) == 0) types.push_back(record.typeId);
    }
    ASSERT_FALSE(types.empty());
    std::string first;
    {
        BoardLayout layout;
        GizmolGroup& root = *layout.getRootGroup();
        for (const std::string& type : types) {
            std::unique_ptr<Gizmol> made = Factory::instance().createGizmol(type, "");
            ASSERT_NE(made, nullptr) << type;
            // The factory answers with an UnknownGizmol for a type it cannot build yet; such a
            // type is skipped, not failed.
            if (dynamic_cast<UnknownGizmol*>(made.get())) continue;  // rows not wired yet
            ASSERT_TRUE(made->init()) << type;
            made->addGeometry(Geometry(3.0f, 4.0f, 50.0f, 30.0f));
            // Move every real parameter off its default so a lost value shows.
            std::vector<Parameter*> parameters;
            made->getParameters(parameters);
            for (Parameter* parameter : parameters) {
                // Only real parameters with an id of 0 or more are moved, to a quarter of their
                // range. For a range of 20 to 20000 that is 20 + 19980 × 0.25 = 5015, which
                // differs from a default such as 440.
                if (parameter->getType() == ParameterType::Real && parameter->getId() >= 0) {
                    made->setParameterFloat(parameter->getId(),
                                            parameter->getMin() + (parameter->getMax() - parameter->getMin()) * 0.25f);
                    made->notifyParameterChanged(parameter->getId());
                }
            }
            // A read selects a switcher's "Active Output" again, whichever output its mode parameters chose.
            if (dynamic_cast<SwitchingGizmol*>(made.get())) made->parameterChanged(-1);
            root.addChild(std::move(made));
        }
        // The group's parameters are registered in the pool before writing.
        ParameterPool::instance().addGroup(root);
        XMLSerializer writer(0, false);
        first = writer.layoutText(layout);
        writeFile(folder.file("modules.gizmol"), first);
    }
    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> again = reader.load(folder.file("modules.gizmol"));
    ASSERT_NE(again, nullptr);
    XMLSerializer writer(0, false);
    const std::string second = writer.layoutText(*again);
    // Comparing write, read and write again catches any value lost in the read.
    EXPECT_EQ(second, first);
    if (second != first) {
        // On a mismatch both texts are left in the binary folder so they can be compared by hand.
        writeFile(std::string(GIZMOL_TEST_BINARY_DIR) + "/modules-first.gizmol", first);
        writeFile(std::string(GIZMOL_TEST_BINARY_DIR) + "/modules-second.gizmol", second);
    }
}

TEST_F(LayoutReaderTest, InsertingWithTakenIdsRenewsEveryIdAndTheReferencesFollow) {
    const std::string path = goldenFile();
    XMLSerializer firstReader(0, false);
    std::unique_ptr<BoardLayout> first = firstReader.load(path);
    ASSERT_NE(first, nullptr);

    // The first layout is still alive and holds every id, so each id read by this second load is
    // taken.
    XMLSerializer inserter(0, true);
    std::unique_ptr<BoardLayout> second = inserter.load(path);
    ASSERT_NE(second, nullptr);
    // Every module, group and adapter got a fresh id.
    EXPECT_EQ(inserter.idRemap().size(), 12u);
    for (const auto& renamed : inserter.idRemap()) {
        EXPECT_NE(renamed.first, renamed.second);
        EXPECT_EQ(inserter.builtIds().count(renamed.second), 1u);
    }

    // With the new ids put back, the second layout is the first one: every
    // link, parameter link, tempo link and exported parameter followed.
    XMLSerializer writer(0, true);
    // Each fresh id is turned back into its old one. The quotes keep "UID_1" from matching inside
    // "UID_10", and the search goes on from the replaced spot.
    std::string secondText = writer.layoutText(*second);
    for (const auto& renamed : inserter.idRemap()) {
        const std::string fresh = "\"" + renamed.second + "\"";
        const std::string old = "\"" + renamed.first + "\"";
        for (std::size_t at = secondText.find(fresh); at != std::string::npos; at = secondText.find(fresh, at)) {
            secondText.replace(at, fresh.size(), old);
        }
    }
    // Only the set of lines is compared, so a change in element order caused by the new ids does
    // not fail the test.
    EXPECT_EQ(sortedLines(secondText), sortedLines(writer.layoutText(*first)));
    // Four links: the two of the golden file, made once by each load.
    EXPECT_EQ(ParameterPool::instance().getLinks().size(), 4u);
}

TEST_F(LayoutReaderTest, CopyNumberNamesAModuleReadUnderATakenIdAfterTheModuleHoldingIt) {
    const std::string text = layoutFile(module("UID_T", "test.Tone", "", " displayName=\"From file\"") +
                                        module("UID_F", "test.Filter", "", " displayName=\"Free\""));
    // A live module outside the file already holds UID_T, so the file's UID_T is read under a
    // taken id.
    LayoutTone holder;
    holder.setId("UID_T");
    holder.setName("Live tone");

    // With copy number 3 the renamed module takes the live module's name plus " (3)", while UID_F
    // was free and keeps the name from the file.
    std::unique_ptr<BoardLayout> copied = load(text, 3);
    ASSERT_NE(copied, nullptr);
    GizmolGroup& root = *copied->getRootGroup();
    EXPECT_EQ(root.getChild("UID_F")->getName(), "Free");  // its id was free: the file's name
    EXPECT_EQ(root.getChildCount(), 2u);
    // The renamed module's new id is not known, so every child other than UID_F is checked.
    for (const std::string& id : root.getChildIds()) {
        if (id != "UID_F") EXPECT_EQ(root.getChild(id)->getName(), "Live tone (3)");
    }

    // With copy number 0 the names come from the file, whichever id the module ended up with.
    std::unique_ptr<BoardLayout> plain = load(text, 0);
    ASSERT_NE(plain, nullptr);
    for (const std::string& id : plain->getRootGroup()->getChildIds()) {
        const std::string& name = plain->getRootGroup()->getChild(id)->getName();
        EXPECT_TRUE(name == "From file" || name == "Free") << name;
    }
}

TEST_F(LayoutReaderTest, RelativeNamesAreFoundInTheBaseDirectoryAndTheWorkingDirectoryStays) {
    std::filesystem::create_directories(folder.path() / "layouts");
    // The new base directory gets its own layouts/Gizmol.dtd, as the fixture's base had.
    std::filesystem::copy_file(std::string(GIZMOL_DATA_DIR) + "/layouts/Gizmol.dtd", folder.path() / "layouts/Gizmol.dtd");
    writeFile(folder.file("layouts/mine.gizmol"), layoutFile(module("UID_T", "test.Tone")));
    AppConfig::instance().writeString("/base_dir", folder.path().string());
    const std::filesystem::path before = std::filesystem::current_path();

    XMLSerializer reader(0, false);
    // The name is relative and is resolved against "/base_dir", not against the working directory.
    std::unique_ptr<BoardLayout> layout = reader.load("layouts/mine.gizmol");
    ASSERT_NE(layout, nullptr);
    EXPECT_NE(layout->getRootGroup()->getChild("UID_T"), nullptr);
    // The working directory after the load must be the one from before it.
    EXPECT_EQ(std::filesystem::current_path(), before);
}

// -------------------------------------------------------------------------
// Factory refusals, custom data, media pool

TEST_F(LayoutReaderTest, RefusedModuleIsKeptAsAnUnknownModuleAndTheRefusalIsShownOnce) {
    // One sample input and one sample output give the placeholder channels, so both links touching
    // UID_A can be kept.
    const std::string config =
        "\t\t\t<ChannelConfig numSampleIn=\"1\" numSampleOut=\"1\" numMidiIn=\"0\" numMidiOut=\"0\" numFreqIn=\"0\" "
        "numFreqOut=\"0\" numMagIn=\"0\" numMagOut=\"0\"/>\n";
    const std::string text = layoutFile(module("UID_A", "test.Refused", config) + module("UID_B", "test.Refused", config) +
                                        module("UID_T", "test.Tone") + link("UID_T", "0", "UID_A", "0") +
                                        link("UID_A", "0", "UID_B", "0"));
    std::unique_ptr<BoardLayout> layout = load(text);
    ASSERT_NE(layout, nullptr);
    GizmolGroup& root = *layout->getRootGroup();
    auto* placeholder = dynamic_cast<UnknownGizmol*>(root.getChild("UID_A"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->getOriginalType(), "test.Refused");
    EXPECT_EQ(root.getLinks().size(), 2u);
    // Two modules were refused, yet only one message is shown.
    ASSERT_EQ(environment.notifier.messages.size(), 1u);
    EXPECT_EQ(environment.notifier.messages[0].text, "Refused test.Refused");

    // Saved again, nothing is lost.
    XMLSerializer writer(0, false);
    const std::string saved = writer.layoutText(*layout);
    // Writing again keeps the refused type and its channel configuration, so nothing is lost.
    EXPECT_NE(saved.find("<Gizmol id=\"UID_A\" type=\"test.Refused\""), std::string::npos);
    EXPECT_NE(saved.find("numSampleIn=\"1\" numSampleOut=\"1\""), std::string::npos);
}

TEST_F(LayoutReaderTest, ModulesRestoreTheirCustomDataWhenTheyArriveInAGroupFile) {
    // The root type "com.sarnox.groups.saved" marks the text as a group file; the module sits one
    // group deeper.
    const std::string text = layoutFile("\t\t<GizmolGroup id=\"UID_G\">\n" +
                                            module("UID_T", "test.Tone", "\t\t\t<CustomData name=\"state\">s1</CustomData>\n") +
                                            "\t\t</GizmolGroup>\n",
                                        "", "id=\"UID_R\" type=\"com.sarnox.groups.saved\"");
    std::unique_ptr<BoardLayout> layout = load(text);
    ASSERT_NE(layout, nullptr);
    auto* group = dynamic_cast<GizmolGroup*>(layout->getRootGroup()->getChild("UID_G"));
    ASSERT_NE(group, nullptr);
    auto* tone = dynamic_cast<LayoutTone*>(group->getChild("UID_T"));
    ASSERT_NE(tone, nullptr);
    // Custom data is restored exactly once, and init still runs only once.
    EXPECT_EQ(tone->restoreCalls, 1);
    EXPECT_EQ(tone->restoredState, "s1");
    EXPECT_EQ(tone->initCalls, 1);
}

TEST_F(LayoutReaderTest, MediaEntriesMustBeRegularFilesAndMissingOnesAreReported) {
    const std::string good = folder.file("good.wav");
    test::writeRampFile(good, 16);
    const std::string fifo = folder.file("pipe.wav");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // "good" is pooled before the load, so its entry must cause no message.
    MediaPool::instance().load(good);  // already pooled: nothing shown
    // A FLAC header of 42 bytes claiming 2^28 frames, and a file above the pool's limit
    const std::string claims = folder.file("claims.flac");
    std::string flac = std::string("fLaC\x80\x00\x00\x22\x10\x00\x10\x00", 12) + std::string(6, '\0');
    flac += std::string("\x0a\xc4\x40\xf0\x10\x00\x00\x00", 8) + std::string(16, '\0');
    // The string lengths are given explicitly, so the embedded zero bytes are kept, and the binary
    // stream writes them unchanged.
    std::ofstream(claims, std::ios::binary) << flac;
    const std::string large = folder.file("large.wav");
    test::writeRampFile(large, 4096);
    // The pool's byte limit is lowered for this load only and set back to 0 afterwards.
    MediaPool::instance().setLoadByteLimit(1024);
    std::string entries = "\t<MediaPool>\n";
    // The entries are: a pooled file, a missing file, a FIFO, a folder, the FLAC file and the
    // large file.
    for (const std::string& path : {good, folder.file("missing.wav"), fifo, folder.path().string(), claims, large})
        entries += "\t\t<MediaEntry filename =\"" + path + "\" />\n";
    entries += "\t</MediaPool>\n";
    std::string text = layoutFile("");
    text.insert(text.find("\t<GizmolGroup"), entries);
    ASSERT_NE(load(text), nullptr);
    MediaPool::instance().setLoadByteLimit(0);

    // One message for each of the five bad entries. Entry 2, the folder, is counted but its text
    // is not checked.
    ASSERT_EQ(environment.notifier.messages.size(), 5u);
    EXPECT_EQ(environment.notifier.messages[0].title, "Gizmol Error");
    EXPECT_EQ(environment.notifier.messages[0].text, "Unable to load : " + folder.file("missing.wav"));
    EXPECT_EQ(environment.notifier.messages[1].text, "Unable to load : " + fifo);
    EXPECT_EQ(environment.notifier.messages[3].text, "Unable to load : " + claims);
    EXPECT_EQ(environment.notifier.messages[4].text, "Unable to load : " + large);
    // Only the one regular, readable file ends up in the pool.
    EXPECT_EQ(MediaPool::instance().loadedPaths(), std::vector<std::string>{good});
}

// -------------------------------------------------------------------------
// Broken and hostile files

TEST_F(LayoutReaderTest, FilesThatAreNoLayoutsAreReportedAndGiveNothing) {
    struct Case {
        const char* what;
        std::string text;
        const char* expectedInMessage;
    };
    // The "bad XML" case is the file cut after 200 characters, and the "outside DTD" case names
    // its DTD by an address outside the program.
    const Case cases[] = {
        {"bad XML", layoutFile(module("UID_T", "test.Tone")).substr(0, 200), "Unable to load "},
        {"no DOCTYPE", "<BoardLayout><GizmolGroup id=\"R\"/></BoardLayout>", "Unable to load "},
        {"a required attribute missing", layoutFile("\t\t<Gizmol id=\"UID_T\"/>\n"), "type"},
        {"wrong root",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE GizmolGroup SYSTEM \"Gizmol.dtd\">\n"
         "<GizmolGroup id=\"R\"/>\n",
         "GizmolGroup"},
        {"not XML at all", std::string("\x00\x01\x02 binary", 10), "Unable to load "},
        {"an outside DTD", "<?xml version=\"1.0\"?>\n<!DOCTYPE BoardLayout SYSTEM \"http://example.invalid/x.dtd\">\n"
                            "<BoardLayout/>\n", "Unable to load "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages are cleared for each case, so the count of one applies to that case alone.
        environment.notifier.messages.clear();
        EXPECT_EQ(load(c.text), nullptr);
        ASSERT_EQ(environment.notifier.messages.size(), 1u);
        EXPECT_EQ(environment.notifier.messages[0].title, "Unable to load file");
        // rfind at position 0 checks that the text begins with "Unable to load ", the path and a
        // line end.
        EXPECT_EQ(environment.notifier.messages[0].text.rfind("Unable to load " + folder.file("input.gizmol") + "\n", 0),
                  0u)
            << environment.notifier.messages[0].text;
        EXPECT_NE(environment.notifier.messages[0].text.find(c.expectedInMessage), std::string::npos)
            << environment.notifier.messages[0].text;
    }
}

TEST_F(LayoutReaderTest, GroupFileOpenedAsTheMainLayoutIsRefused) {
    // An input channel on the root group is what makes this text a group file.
    const std::string text = layoutFile("\t\t<Channel index=\"0\" name=\"in\" direction=\"input\" type=\"samples\"/>\n");
    writeFile(folder.file("group.ggrp"), text);
    XMLSerializer reader(0, false);
    // loadMainLayout refuses the group with its own "Error" message rather than the load-failure
    // one.
    EXPECT_EQ(reader.loadMainLayout(folder.file("group.ggrp")), nullptr);
    ASSERT_EQ(environment.notifier.messages.size(), 1u);
    EXPECT_EQ(environment.notifier.messages[0].title, "Error");
    EXPECT_EQ(environment.notifier.messages[0].text,
              "Cannot open a group as main layout\nPlease add it as a regular gizmol from the palette");

    // The same file loads as a group.
    XMLSerializer groupReader(0, true);
    std::unique_ptr<BoardLayout> group = groupReader.load(folder.file("group.ggrp"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->getRootGroup()->getInputChannels().size(), 1u);
}

TEST_F(LayoutReaderTest, ImpossibleLinksAreDroppedAndTheRestIsRead) {
    const std::string text = layoutFile(
        module("UID_T", "test.Tone") + module("UID_F", "test.Filter") + module("UID_S", "test.Silent") +
        link("UID_T", "0", "UID_F", "0") +      // kept
        link("UID_T", "0", "UID_F", "0") +      // the same link again
        link("UID_T", "0", "UID_F", "1") +      // samples into a MIDI input
        link("UID_T", "5", "UID_F", "0") +      // a channel the producer lacks
        link("UID_T", "0", "UID_F", "9") +      // a channel the listener lacks
        link("UID_T", "65536", "UID_S", "0") +  // a number above 65535
        link("UID_T", "-1", "UID_S", "0") +     // a negative number
        link("UID_T", "0", "UID_X", "0") +      // a module the file does not hold
        link("UID_T", "0", "UID_S", "0"));      // kept
    // Dropped links are reported on standard output, not through the notifier, so stdout is
    // captured to check the reasons.
    testing::internal::CaptureStdout();
    std::unique_ptr<BoardLayout> layout = load(text);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(layout, nullptr);
    const std::vector<LinkDescription>& links = layout->getRootGroup()->getLinks();
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], LinkDescription("UID_T", 0, "UID_F", 0));
    EXPECT_EQ(links[1], LinkDescription("UID_T", 0, "UID_S", 0));
    EXPECT_NE(out.find("the same link exists already"), std::string::npos) << out;
    EXPECT_NE(out.find("different kinds"), std::string::npos);
    EXPECT_NE(out.find("its producer has no such channel"), std::string::npos);
    EXPECT_NE(out.find("its listener has no such channel"), std::string::npos);
    EXPECT_NE(out.find("not a number from 0 to 65535"), std::string::npos);
    // UID_F's input 0 has one link, so the duplicate was not counted twice.
    EXPECT_EQ(layout->getRootGroup()->getChild("UID_F")->getInputLinkCount(0), 1);
}

TEST_F(LayoutReaderTest, RepeatedAndCircularParameterLinksAreDroppedWithoutABoxEach) {
    std::string links;
    for (int i = 0; i < 20; ++i) {
        // The first pair line T→F is kept and F→T would close a cycle. The 19 repeats of each are
        // "already linked" or cyclic too, and all of them go only to the log.
        links += "\t<ParameterLink producerId=\"UID_T\" producerParamId=\"0\" listenerId=\"UID_F\" listenerParamId=\"0\"/>\n";
        links += "\t<ParameterLink producerId=\"UID_F\" producerParamId=\"0\" listenerId=\"UID_T\" listenerParamId=\"0\"/>\n";
    }
    testing::internal::CaptureStdout();
    std::unique_ptr<BoardLayout> layout = load(layoutFile(module("UID_T", "test.Tone") + module("UID_F", "test.Filter"), links));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(layout, nullptr);
    // Exactly one link survives, and its source is the tone's parameter 0.
    ASSERT_EQ(ParameterPool::instance().getLinks().size(), 1u);
    EXPECT_EQ(ParameterPool::instance().getLinks()[0].source, layout->getRootGroup()->getChild("UID_T")->getParameter(0));
    EXPECT_TRUE(environment.notifier.messages.empty());
    EXPECT_NE(out.find("already linked"), std::string::npos);
    EXPECT_NE(out.find("it would close a cycle"), std::string::npos);
}

TEST_F(LayoutReaderTest, HugeCountsAreBounded) {
    std::string channels;
    // Three hundred MIDI inputs exceed the per-kind cap and are cut down to kMaxChannelsPerKind.
    for (int i = 0; i < 300; ++i) {
        channels += "\t\t<Channel index=\"" + std::to_string(i) + "\" name=\"c\" direction=\"input\" type=\"midi\"/>\n";
    }
    // Index 70000 is above 65535, so the group's only output channel is dropped.
    channels += "\t\t<Channel index=\"70000\" name=\"c\" direction=\"output\" type=\"samples\"/>\n";
    const std::string unknown =
        module("UID_U", "com.example.Huge",
               "\t\t\t<ChannelConfig numSampleIn=\"4000000000\" numSampleOut=\"1\" numMidiIn=\"0\" numMidiOut=\"0\" "
               "numFreqIn=\"0\" numFreqOut=\"0\" numMagIn=\"0\" numMagOut=\"-3\"/>\n");
    // A huge but valid count is capped, unlike UID_U, whose negative numMagOut makes the whole
    // ChannelConfig element be skipped.
    const std::string unknownBig =
        module("UID_V", "com.example.Big",
               "\t\t\t<ChannelConfig numSampleIn=\"100000\" numSampleOut=\"1\" numMidiIn=\"0\" numMidiOut=\"0\" "
               "numFreqIn=\"0\" numFreqOut=\"0\" numMagIn=\"0\" numMagOut=\"0\"/>\n");
    // A polyphony of 100000 is cut down to kMaxPolyphony.
    const std::string adapter = "\t\t<PolyphonyAdapter id=\"UID_P\" polyphony=\"100000\">\n" +
                                module("UID_PV", "test.Tone") + "\t\t</PolyphonyAdapter>\n";
    std::unique_ptr<BoardLayout> layout = load(layoutFile(channels + unknown + unknownBig + adapter));
    ASSERT_NE(layout, nullptr);
    GizmolGroup& root = *layout->getRootGroup();
    EXPECT_EQ(root.getInputChannels().size(), GizmolGroup::kMaxChannelsPerKind);
    EXPECT_TRUE(root.getOutputChannels().empty());  // its one channel had an index above 65535
    EXPECT_TRUE(root.getChild("UID_U")->getInputChannels().empty());  // a negative count: the element is skipped
    EXPECT_EQ(root.getChild("UID_V")->getInputChannels().size(), GizmolGroup::kMaxChannelsPerKind);
    auto* polyphonic = dynamic_cast<LayoutPolyAdapter*>(root.getChild("UID_P"));
    ASSERT_NE(polyphonic, nullptr);
    EXPECT_EQ(polyphonic->getVoiceCount(), PolyphonyAdapterXml::kMaxPolyphony);
}

TEST_F(LayoutReaderTest, TheSecondOfTwoModulesWithOneIdIsSkippedAndLinksFindTheFirst) {
    const std::string text = layoutFile(module("UID_T", "test.Tone", "", " displayName=\"first\"") +
                                        module("UID_T", "test.Filter", "", " displayName=\"second\"") +
                                        module("UID_F", "test.Filter") + link("UID_T", "0", "UID_F", "0"));
    // The second UID_T is skipped whole, so two children remain and the link attaches to the
    // first, "first".
    std::unique_ptr<BoardLayout> layout = load(text);
    ASSERT_NE(layout, nullptr);
    GizmolGroup& root = *layout->getRootGroup();
    EXPECT_EQ(root.getChildCount(), 2u);
    EXPECT_EQ(root.getChild("UID_T")->getName(), "first");
    EXPECT_EQ(root.getLinks().size(), 1u);
}

TEST_F(LayoutReaderTest, ReferencesReachOnlyWhatTheFileHolds) {
    // A live module outside the file with an id the file names.
    LayoutTone outsider;
    outsider.setId("UID_OUT");
    LayoutTempo outsideTempo;
    outsideTempo.setId("UID_OUT_TEMPO");
    const std::string text = layoutFile(
        "\t\t<GizmolGroup id=\"UID_G\">\n" + module("UID_T", "test.Tone") +
            "\t\t\t<VirtualParameter id=\"-2\" source=\"UID_T\" param=\"0\"/>\n"
            "\t\t\t<VirtualParameter id=\"5\" source=\"UID_OUT\" param=\"0\"/>\n"
            "\t\t\t<VirtualParameter id=\"6\" source=\"UID_T\" param=\"0\" displayName=\"Pitch\" GUI=\"checkbox\"/>\n"
            "\t\t</GizmolGroup>\n" +
            module("UID_A", "test.Tempo") + module("UID_B", "test.Tempo"),
        "\t<ParameterLink producerId=\"UID_OUT\" producerParamId=\"0\" listenerId=\"UID_T\" listenerParamId=\"0\"/>\n"
        "\t<ParameterLink producerId=\"Automation\" producerParamId=\"0\" listenerId=\"UID_T\" listenerParamId=\"0\"/>\n"
        "\t<SyncLink source=\"UID_OUT_TEMPO\" destination=\"UID_A\"/>\n"
        "\t<SyncLink source=\"UID_A\" destination=\"UID_B\"/>\n"
        "\t<SyncLink source=\"UID_B\" destination=\"UID_A\"/>\n"
        "\t<SyncLink source=\"UID_A\" destination=\"UID_A\"/>\n");
    testing::internal::CaptureStdout();
    std::unique_ptr<BoardLayout> layout = load(text);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(layout, nullptr);
    GizmolGroup& root = *layout->getRootGroup();
    auto* group = dynamic_cast<GizmolGroup*>(root.getChild("UID_G"));
    ASSERT_NE(group, nullptr);

    // Exported parameters: the group's own -2 stays its processing mode, the
    // outsider is not reached, the good one is made with its name and widget.
    EXPECT_EQ(dynamic_cast<VirtualParameter*>(group->getParameter(-2)), nullptr);
    EXPECT_EQ(group->getParameter(5), nullptr);
    auto* pitch = dynamic_cast<VirtualParameter*>(group->getParameter(6));
    ASSERT_NE(pitch, nullptr);
    EXPECT_EQ(pitch->getName(), "Pitch");
    EXPECT_EQ(pitch->getWidget(), ParameterWidget::Checkbox);

    // No parameter link into the file from outside, none from "Automation".
    EXPECT_TRUE(ParameterPool::instance().getLinks().empty());
    // Both the outsider link and the "Automation" link are dropped; the log names a missing
    // producer or listener.
    EXPECT_NE(out.find("Cannot find either the producer or the listener of this paramlink"), std::string::npos);

    // Tempo links: none from outside, one A -> B, none closing a cycle.
    Gizmol* a = root.getChild("UID_A");
    Gizmol* b = root.getChild("UID_B");
    // A gets no source: the link from UID_OUT_TEMPO is ignored. B→A and A→A would close cycles.
    EXPECT_EQ(a->getSyncSource(), nullptr);
    EXPECT_EQ(b->getSyncSource(), dynamic_cast<SyncSource*>(a));
    EXPECT_NE(out.find("it would close a cycle"), std::string::npos);
}

TEST_F(LayoutReaderTest, OddValuesFallBackAsTheFormatSays) {
    // Geometry x values "abc", "1e400" and "2,5" fail, so only the fourth geometry survives. For
    // the parameter, userMax "nan", id 99999999999 and id 42 fall back or are ignored. The
    // module's processingMode "sideways" falls back to Process, while the root's zoom "abc"
    // becomes 1.0 and its version "1.x" is left unread.
    const std::string text = layoutFile(
        module("UID_T", "test.Tone",
               "\t\t\t<Geometry x=\"abc\" y=\"0\" w=\"1\" h=\"1\"/>\n"
               "\t\t\t<Geometry x=\"1e400\" y=\"0\" w=\"1\" h=\"1\"/>\n"
               "\t\t\t<Geometry x=\"2,5\" y=\"0\" w=\"1\" h=\"1\"/>\n"
               "\t\t\t<Geometry x=\"2.5\" y=\"-3\" w=\"1\" h=\"1\"/>\n"
               "\t\t\t<Parameter id=\"0\" userMin=\"50\" userMax=\"nan\">250.5</Parameter>\n"
               "\t\t\t<Parameter id=\"99999999999\">1</Parameter>\n"
               "\t\t\t<Parameter id=\"42\">1</Parameter>\n",
               " processingMode=\"sideways\""),
        "", "id=\"UID_R\" zoom=\"abc\" version=\"1.x\" processingMode=\"mute\"");
    std::unique_ptr<BoardLayout> layout = load(text);
    ASSERT_NE(layout, nullptr);
    GizmolGroup& root = *layout->getRootGroup();
    EXPECT_EQ(root.getZoom(), 1.0f);
    EXPECT_EQ(root.getProcessingMode(), ProcessingMode::Mute);
    std::uint16_t major = 0, minor = 0;
    root.getVersion(major, minor);
    EXPECT_EQ(major, 1u);  // unchanged: "1.x" is no version
    Gizmol* tone = root.getChild("UID_T");
    EXPECT_EQ(tone->getProcessingMode(), ProcessingMode::Process);
    ASSERT_EQ(tone->getGeometries().size(), 1u);
    EXPECT_EQ(tone->getGeometries()[0], Geometry(2.5f, -3.0f, 1.0f, 1.0f));
    float frequency = 0.0f;
    tone->getParameter(0)->getFloat(frequency);
    EXPECT_FLOAT_EQ(frequency, 250.5f);
    EXPECT_EQ(tone->getParameter(0)->getUserMin(), 50.0f);
    // A non-numeric userMax keeps the parameter's own maximum, 20000, while userMin 50 is taken.
    EXPECT_EQ(tone->getParameter(0)->getUserMax(), 20000.0f);
}

TEST_F(LayoutReaderTest, RealValuesAreFiniteAndInsideTheirRangeInFilesAndPastes) {
    // Parameter 0 of a tone runs from 20 to 20000 (440 by default).
    struct Case {
        std::string text;
        float kept;
    };
    // Non-finite values and ones beyond float range, such as 1e39, keep the default 440. Finite
    // values outside the range are clamped: 5 and -3e38 to 20, 30000 to 20000.
    const std::vector<Case> cases = {
        {"nan", 440.0f}, {"-nan", 440.0f}, {"inf", 440.0f}, {"-inf", 440.0f},
        {"1e39", 440.0f}, {"1e400", 440.0f}, {"5", 20.0f}, {"-3e38", 20.0f},
        {"30000", 20000.0f}, {"250.5", 250.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string parameter = "\t\t\t<Parameter id=\"0\">" + c.text + "</Parameter>\n";
        testing::internal::CaptureStdout();
        std::unique_ptr<BoardLayout> layout = load(layoutFile(module("UID_T", "test.Tone", parameter)));
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(layout, nullptr);
        float value = 0.0f;
        layout->getRootGroup()->getChild("UID_T")->getParameter(0)->getFloat(value);
        EXPECT_EQ(value, c.kept);
        // Every changed or refused value is logged with the module's id; only the in-range 250.5
        // is silent.
        if (c.text != "250.5") EXPECT_NE(log.find("module UID_T: "), std::string::npos) << log;
        layout.reset();

        BoardLayout target;
        // The same parameter text also goes through a paste, which must apply the same rules.
        XMLSerializer paster(1, false);
        ASSERT_TRUE(paster.pasteSelection(
            "<GizmolSelection><Gizmol id=\"UID_S\" type=\"test.Tone\">" + parameter + "</Gizmol></GizmolSelection>",
            *target.getRootGroup()));
        // The paste may rename UID_S when the id is taken, so the remap is looked up first.
        Gizmol* pasted = target.getRootGroup()->getChild(paster.idRemap().count("UID_S") ? paster.idRemap().at("UID_S")
                                                                                          : std::string("UID_S"));
        ASSERT_NE(pasted, nullptr);
        pasted->getParameter(0)->getFloat(value);
        EXPECT_EQ(value, c.kept);
    }
}

// -------------------------------------------------------------------------
// Hostile shapes: deep nesting, group files inside group files

/// Levels of groups from the group down its deepest chain (the group itself is level 1).
int nestingDepth(const GizmolGroup& group) {
    // A group with no nested groups returns 1; each level of nesting adds 1 on the deepest chain.
    int deepest = 0;
    for (const std::string& id : group.getChildIds())
        if (const auto* nested = dynamic_cast<const GizmolGroup*>(group.getChild(id)))
            deepest = std::max(deepest, nestingDepth(*nested));
    return deepest + 1;
}

/// That many groups, each inside the one before.
std::string nestedGroups(int levels) {
    // All openings come first and all closings after, so each group holds the next.
    std::string opened;
    std::string closed;
    for (int i = 0; i < levels; ++i) {
        opened += "<GizmolGroup id=\"UID_D" + std::to_string(i) + "\">";
        closed += "</GizmolGroup>";
    }
    return opened + closed + "\n";
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one character after a match, so overlapping matches are counted too.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(LayoutReaderTest, GroupsNestedBeyondTheCapAreSkippedWithOneLineInFilesAndPastes) {
    // 30000 levels lie far beyond the cap.
    const std::string deep = nestedGroups(30000);
    const std::string line = "nested more than 256 levels deep is skipped";

    // A file: its root group is level 1.
    testing::internal::CaptureStdout();
    std::unique_ptr<BoardLayout> layout = load(layoutFile(deep));
    std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(layout, nullptr);
    // The file's root is level 1, so the deepest group kept is exactly at kMaxGroupDepth.
    EXPECT_EQ(nestingDepth(*layout->getRootGroup()), LayoutReadScope::kMaxGroupDepth);
    // A single line is logged for the whole cut, not one per skipped level, and no message box is
    // shown.
    EXPECT_EQ(occurrences(log, line), 1u);
    EXPECT_TRUE(environment.notifier.messages.empty());

    // What was kept is written and read again unchanged.
    const std::string written = XMLSerializer(0, true).layoutText(*layout);
    layout.reset();
    layout = load(written);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(XMLSerializer(0, true).layoutText(*layout), written);

    // A paste counts from its own top.
    BoardLayout target;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(XMLSerializer(1, false).pasteSelection("<GizmolSelection>" + deep + "</GizmolSelection>",
                                                       *target.getRootGroup()));
    log = testing::internal::GetCapturedStdout();
    // Pasted groups count depth from their own top, so below the target's root there is one more
    // level than the cap.
    EXPECT_EQ(nestingDepth(*target.getRootGroup()), 1 + LayoutReadScope::kMaxGroupDepth);
    EXPECT_EQ(occurrences(log, line), 1u);
}

class LayoutReaderFanOutTest : public LayoutReaderTest {
protected:
    /// Group files "fan0" to "fan<files - 1>": each holds ten modules of the
    /// next file's type, the last ten tones. The library is scanned again.
    void writeFanOut(int files) {
        for (int k = 0; k < files; ++k) {
            // File k holds ten modules of type com.test.fan<k+1>, and the last file holds ten
            // tones.
            const std::string inner = k + 1 < files ? "com.test.fan" + std::to_string(k + 1) : "test.Tone";
            std::string members;
            for (int m = 0; m < 10; ++m)
                members += "\t\t<Gizmol id=\"UID_" + std::to_string(m) + "\" type=\"" + inner + "\"/>\n";
            writeFile(environment.groupsFolder() + "/fan" + std::to_string(k) + ".ggrp",
                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE BoardLayout SYSTEM \"Gizmol.dtd\">\n"
                      "<BoardLayout>\n\t<GizmolGroup id=\"UID_F\" displayName=\"Fan " +
                          std::to_string(k) + "\" type=\"com.test.fan" + std::to_string(k) + "\">\n" + members +
                          "\t</GizmolGroup>\n</BoardLayout>\n");
        }
        // The rescan makes the new group types known to the factory; its message about what was
        // found is then cleared.
        Factory::instance().rescanAll();
        environment.notifier.messages.clear();  // how many groups the scan found
    }

    static std::size_t modulesIn(const GizmolGroup& group) {
        // The group itself counts as 1, plus each child, with groups counted through their own
        // contents.
        std::size_t count = 1;
        for (const std::string& id : group.getChildIds()) {
            const Gizmol* child = group.getChild(id);
            const auto* nested = dynamic_cast<const GizmolGroup*>(child);
            count += nested ? modulesIn(*nested) : 1;
        }
        return count;
    }

    // The budget is restored even if a test fails part way.
    ~LayoutReaderFanOutTest() override { LayoutReadScope::setModuleBudgetForTests(0); }
};

TEST_F(LayoutReaderFanOutTest, GroupFilesInsideGroupFilesCountTowardsOneDepth) {
    // Group file k holds one module of group file k + 1's type, 300 files deep.
    const int files = 300;
    for (int k = 0; k < files; ++k) {
        const std::string member =
            k + 1 < files ? "\t\t<Gizmol id=\"UID_0\" type=\"com.test.chain" + std::to_string(k + 1) + "\"/>\n" : "";
        writeFile(environment.groupsFolder() + "/chain" + std::to_string(k) + ".ggrp",
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE BoardLayout SYSTEM \"Gizmol.dtd\">\n"
                  "<BoardLayout>\n\t<GizmolGroup id=\"UID_F\" type=\"com.test.chain" +
                      std::to_string(k) + "\">\n" + member + "\t</GizmolGroup>\n</BoardLayout>\n");
    }
    Factory::instance().rescanAll();
    environment.notifier.messages.clear();

    testing::internal::CaptureStdout();
    std::unique_ptr<BoardLayout> layout = load(layoutFile(module("UID_A", "com.test.chain0")));
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_NE(layout, nullptr);
    // Depth through group files is capped exactly as for groups written inline.
    EXPECT_EQ(nestingDepth(*layout->getRootGroup()), LayoutReadScope::kMaxGroupDepth);
    EXPECT_EQ(occurrences(log, "nested more than 256 levels deep is skipped"), 1u);
}

TEST_F(LayoutReaderFanOutTest, GroupFilesInsideGroupFilesShareOneModuleBudget) {
    // For three files one fan0 module stands for 1 + 10 + 100 = 111 groups and 1000 tones, that is
    // 1111, plus the root gives 1112.
    writeFanOut(3);  // one module of "fan0" stands for 1 + 10 + 100 groups and 1000 tones
    const std::string text = layoutFile(module("UID_A", "com.test.fan0"));

    // Within the budget: everything is there.
    std::unique_ptr<BoardLayout> layout = load(text);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(modulesIn(*layout->getRootGroup()), 1u + 1111u);
    EXPECT_TRUE(environment.notifier.messages.empty());
    layout.reset();

    // Beyond it: the whole load is refused with one box and a log line.
    LayoutReadScope::setModuleBudgetForTests(500);
    testing::internal::CaptureStdout();
    layout = load(text);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(layout, nullptr);
    ASSERT_EQ(environment.notifier.messages.size(), 1u);
    EXPECT_EQ(environment.notifier.messages[0].title, "Unable to load file");
    EXPECT_NE(environment.notifier.messages[0].text.find("more than 500 modules"), std::string::npos)
        << environment.notifier.messages[0].text;
    EXPECT_NE(log.find("Unable to load file"), std::string::npos);

    // The same group made from the palette.
    environment.notifier.messages.clear();
    // Making the same group from the palette counts against the same budget and fails with one
    // message.
    EXPECT_EQ(Factory::instance().createGizmol("com.test.fan0", ""), nullptr);
    EXPECT_EQ(environment.notifier.messages.size(), 1u);

    // The next read starts with the whole budget again.
    LayoutReadScope::setModuleBudgetForTests(2000);
    environment.notifier.messages.clear();
    EXPECT_NE(load(text), nullptr);
    EXPECT_TRUE(environment.notifier.messages.empty());
}

}  // namespace
}  // namespace sarnox
