// Tests of the layout writer: the exact bytes of a layout file, validation against the DTD, and failed saves.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/Annotation.h"
#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "engine/UnknownGizmol.h"
#include "engine/VirtualParameter.h"
#include "factory/LayoutDtdFolder.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"
#include "factory/XmlParser.h"
#include "platform/AtomicFileWriter.h"
#include "support/CommaDecimalLocale.h"
#include "support/FileBytes.h"
#include "support/TestAudioFiles.h"

namespace sarnox {
namespace {

using namespace sarnox::test;

const std::string goldenFolder = std::string(GIZMOL_TEST_SOURCE_DIR) + "/factory/golden";

/// Replaces every occurrence of a volatile text (a temporary folder) by a mark.
std::string masked(std::string text, const std::string& volatileText, const std::string& mark) {
    for (std::size_t at = text.find(volatileText); at != std::string::npos; at = text.find(volatileText, at)) {
        text.replace(at, volatileText.size(), mark);
        at += mark.size();
    }
    return text;
}

/// A module with a fixed id.
template <typename Module>
Module& addWithId(GizmolGroup& group, const std::string& id, const std::string& name) {
    auto module = std::make_unique<Module>();
    module->setId(id);
    module->setName(name);
    EXPECT_TRUE(module->init());
    Module& made = *module;
    group.addChild(std::move(module));
    return made;
}

/// Custom data holding every kind of character: the four escaped ones, the
/// apostrophe, TAB, CR and LF, Latin-1 letters, characters beyond Latin-1
/// (one beyond the 16-bit plane), and a control character XML cannot hold.
const std::string everyCharacterClass =
    "plain 123 \"quoted\" & <tag> 'apos'\tTAB\rCR\nLF \xC3\xA9t\xC3\xA9 \xE2\x98\xBA \xF0\x9F\x98\x80 \x01"
    "end";

/// The layout of the golden file: every element and attribute of the format
/// that a layout written by the program holds.
struct GoldenLayout {
    explicit GoldenLayout(const std::string& mediaFile) {
        MediaPool::instance().load(mediaFile);
        layout = std::make_unique<BoardLayout>();
        GizmolGroup& root = *layout->getRootGroup();
        root.setId("UID_1");
        root.setName("Main & \"friends\"");
        root.setZoom(1.25f);
        root.setViewGeometry(Geometry(0.0f, 0.0f, 800.0f, 600.0f));

        // A source with every parameter kind, custom data, and an editor
        // rectangle although its editor was never opened.
        LayoutTone& tone = addWithId<LayoutTone>(root, "UID_2", "Tone <1> & 'co'");
        tone.addGeometry(Geometry(10.5f, 20.0f, 60.0f, 40.0f));
        tone.addGeometry(Geometry(1234.5678f, -0.5f, 60.0f, 40.0f));
        tone.setGuiRect(Geometry(100.0f, 120.0f, 300.0f, 200.0f));
        tone.setParameterFloat(0, 440.5f);
        tone.setParameterString(1, "a<b>&\"c\"");
        tone.setParameterBool(2, false);
        tone.getParameter(0)->setUserMin(100.0f);
        tone.getParameter(0)->setUserMax(5000.0f);
        tone.setCustomData("chars", everyCharacterClass);
        tone.setCustomData("empty", "");

        // A muted filter whose editor is shown.
        LayoutFilter& filter = addWithId<LayoutFilter>(root, "UID_3", "Filter");
        filter.setProcessingMode(ProcessingMode::Mute);
        filter.addGeometry(Geometry(100.0f, 20.0f, 60.0f, 40.0f));
        filter.setGui(std::make_unique<LayoutEditor>(Geometry(5.0f, 6.0f, 320.0f, 240.0f), true));

        // A group with channels, an inner module, a follower of the tempo
        // source outside, an exported parameter and a note.
        auto inner = std::make_unique<GizmolGroup>(&root);
        inner->setId("UID_4");
        inner->setName("Inner");
        inner->setType("com.sarnox.groups.inner");
        inner->setAuthor("Me & you");
        inner->setVersion(2, 3);
        inner->setZoom(0.5f);
        inner->setViewGeometry(Geometry(1.0f, 2.0f, 3.0f, 4.0f));
        EXPECT_TRUE(inner->setChannelCounts(2, 1, 1, 0, 0, 0, 0, 0));
        LayoutFilter& innerFilter = addWithId<LayoutFilter>(*inner, "UID_5", "Inner filter");
        LayoutFollower& follower = addWithId<LayoutFollower>(*inner, "UID_6", "Follower");
        EXPECT_TRUE(inner->addLink(LinkDescription("UID_4", 0, "UID_5", 0)));
        EXPECT_TRUE(inner->addLink(LinkDescription("UID_4", 2, "UID_5", 1)));
        EXPECT_TRUE(inner->addLink(LinkDescription("UID_5", 0, "UID_4", 0)));
        auto exported = std::make_unique<VirtualParameter>(inner.get(), 0, innerFilter.getParameter(0));
        exported->setName("Cutoff");
        exported->setWidget(ParameterWidget::Choice);
        EXPECT_TRUE(inner->addVirtualParameter(std::move(exported)));
        inner->addAnnotation(std::make_unique<Annotation>("Me", "2024-01-02", "Note & <more>", "0.57"));
        inner->addAnnotation(std::make_unique<Annotation>("You", "2024-01-03", "", "0.57"));
        root.addChild(std::move(inner));

        LayoutTempo& tempo = addWithId<LayoutTempo>(root, "UID_7", "Tempo");
        addWithId<LayoutSilent>(root, "UID_8", "Silent");

        // A type no factory knows, kept with the channels it was read with.
        auto unknown = std::make_unique<UnknownGizmol>("com.example.Gone");
        unknown->setId("UID_9");
        EXPECT_TRUE(unknown->setChannelCounts(1, 2, 0, 1, 0, 0, 1, 0));
        root.addChild(std::move(unknown));

        // A polyphony adapter around a one-module group.
        auto voice = std::make_unique<GizmolGroup>();
        voice->setId("UID_11");
        voice->setName("Voice");
        EXPECT_TRUE(voice->setChannelCounts(0, 2, 1, 0, 0, 0, 0, 0));
        addWithId<LayoutTone>(*voice, "UID_12", "Voice tone");
        auto adapter = std::make_unique<LayoutPolyAdapter>(std::move(voice), 4);
        adapter->setId("UID_10");
        adapter->setName("Voices");
        adapter->setPolyphonySettings({3, 4, true});
        root.addChild(std::move(adapter));

        EXPECT_TRUE(root.addLink(LinkDescription("UID_2", 0, "UID_3", 0)));
        EXPECT_TRUE(root.addLink(LinkDescription("UID_3", 0, "UID_4", 0)));

        // A parameter link at the root and one into the group, in an order
        // that is not the writing order.
        ParameterPool& pool = ParameterPool::instance();
        EXPECT_TRUE(pool.link(innerFilter.getParameter(1), tone.getParameter(0)));
        EXPECT_TRUE(pool.link(tone.getParameter(0), filter.getParameter(0)));

        // A tempo link from a module inside the group to the source outside.
        follower.setSyncSource(&tempo);
        tempo.addListener(&follower);

        // As the document does with a layout it holds.
        pool.addGroup(root);
    }

    std::unique_ptr<BoardLayout> layout;
};

class LayoutWriterTest : public ::testing::Test {
protected:
    LayoutEnvironment environment;
    TempDir folder;
};

TEST_F(LayoutWriterTest, LayoutIsWrittenByteForByteAsTheGoldenFile) {
    const std::string mediaFile = folder.file("loop & \"one\".wav");
    test::writeRampFile(mediaFile, 16);
    GoldenLayout golden(mediaFile);

    XMLSerializer serializer(0, true);
    const std::string path = folder.file("golden.gizmol");
    serializer.save(*golden.layout, path);
    const std::string written = masked(readFile(path), folder.path().string(), "@TEMP@");
    const std::string expected = readFile(goldenFolder + "/layout.gizmol");
    if (written != expected) {
        std::ofstream(folder.file("actual.gizmol"), std::ios::binary) << written;
        std::filesystem::copy_file(folder.file("actual.gizmol"), std::string(GIZMOL_TEST_BINARY_DIR) + "/actual.gizmol",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_EQ(written, expected) << "the text written is in " << GIZMOL_TEST_BINARY_DIR << "/actual.gizmol";

    // The file validates against the program's DTD.
    EXPECT_NO_THROW(parseXmlFile(path, XmlParseOptions::layoutFile(dtdFolder)));
}

TEST_F(LayoutWriterTest, NumbersAreWrittenInTheCLocaleWhateverTheUserLocale) {
    GoldenLayout golden(folder.file("missing.wav"));
    XMLSerializer serializer(0, false);
    const std::string plain = serializer.layoutText(*golden.layout);
    std::string underCommaLocale;
    {
        CommaDecimalLocale commas;
        if (!commas.active()) GTEST_SKIP() << commas.reason();
        underCommaLocale = serializer.layoutText(*golden.layout);
    }
    EXPECT_EQ(underCommaLocale, plain);
    EXPECT_NE(plain.find("zoom=\"1.25\""), std::string::npos);
    EXPECT_NE(plain.find("x=\"1234.57\""), std::string::npos);
}

TEST_F(LayoutWriterTest, ParameterLinksAreWrittenInWritingOrderWhateverOrderTheyWereMade) {
    // Two layouts alike but for the order their links were made give the same text.
    std::string texts[2];
    for (int run = 0; run < 2; ++run) {
        setUniqueIdCounter(1000);
        BoardLayout layout;
        GizmolGroup& root = *layout.getRootGroup();
        LayoutTone& a = addWithId<LayoutTone>(root, "UID_A", "a");
        LayoutTone& b = addWithId<LayoutTone>(root, "UID_B", "b");
        LayoutFilter& c = addWithId<LayoutFilter>(root, "UID_C", "c");
        ParameterPool& pool = ParameterPool::instance();
        if (run == 0) {
            pool.link(a.getParameter(0), c.getParameter(0));
            pool.link(b.getParameter(0), c.getParameter(1));
            pool.link(a.getParameter(2), b.getParameter(2));
        } else {
            pool.link(a.getParameter(2), b.getParameter(2));
            pool.link(b.getParameter(0), c.getParameter(1));
            pool.link(a.getParameter(0), c.getParameter(0));
        }
        root.setId("UID_R");
        XMLSerializer serializer(0, false);
        texts[run] = serializer.layoutText(layout);
    }
    EXPECT_EQ(texts[0], texts[1]);
    const std::size_t first = texts[0].find("<ParameterLink producerId=\"UID_A\" producerParamId=\"0\"");
    const std::size_t second = texts[0].find("<ParameterLink producerId=\"UID_A\" producerParamId=\"2\"");
    const std::size_t third = texts[0].find("<ParameterLink producerId=\"UID_B\" producerParamId=\"0\"");
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

TEST_F(LayoutWriterTest, GroupSavedAloneKeepsOnlyTheLinksWhoseEndsLieInsideIt) {
    GoldenLayout golden(folder.file("missing.wav"));
    GizmolGroup& root = *golden.layout->getRootGroup();
    auto* inner = dynamic_cast<GizmolGroup*>(root.getChild("UID_4"));
    ASSERT_NE(inner, nullptr);
    LayoutTempo* tempo = dynamic_cast<LayoutTempo*>(root.getChild("UID_7"));
    auto* follower = dynamic_cast<LayoutFollower*>(inner->getChild("UID_6"));
    ASSERT_NE(tempo, nullptr);
    ASSERT_NE(follower, nullptr);

    // The save-group command wraps the group in a layout of its own.
    std::unique_ptr<Gizmol> taken = root.removeChild("UID_4");
    std::unique_ptr<GizmolGroup> group(static_cast<GizmolGroup*>(taken.release()));
    BoardLayout groupLayout(std::move(group));
    XMLSerializer serializer(0, false);
    std::string text = serializer.layoutText(groupLayout);
    EXPECT_EQ(text.find("<ParameterLink"), std::string::npos);  // its one link reaches a module outside
    EXPECT_EQ(text.find("<SyncLink"), std::string::npos);       // its follower follows a source outside

    // A follower of the group itself keeps its link.
    tempo->removeListener(follower);
    follower->setSyncSource(groupLayout.getRootGroup());
    groupLayout.getRootGroup()->addListener(follower);
    text = serializer.layoutText(groupLayout);
    EXPECT_NE(text.find("\t<SyncLink source=\"UID_4\" destination=\"UID_6\"/>\n"), std::string::npos);
}

TEST_F(LayoutWriterTest, ModulesInsideAPolyphonicVoiceKeepTheirParameterAndSyncLinks) {
    BoardLayout layout;
    GizmolGroup& root = *layout.getRootGroup();
    root.setId("UID_R");
    LayoutTempo& tempo = addWithId<LayoutTempo>(root, "UID_T", "Tempo");
    auto voice = std::make_unique<GizmolGroup>();
    voice->setId("UID_V");
    LayoutTone& first = addWithId<LayoutTone>(*voice, "UID_V1", "first");
    LayoutFollower& second = addWithId<LayoutFollower>(*voice, "UID_V2", "second");
    // A polyphonic voice leaves the parameter pool: the link is made on the source directly.
    first.addLink(0, second.getParameter(-2));
    second.setSyncSource(&tempo);
    tempo.addListener(&second);
    auto adapter = std::make_unique<LayoutPolyAdapter>(std::move(voice), 2);
    adapter->setId("UID_P");
    root.addChild(std::move(adapter));

    XMLSerializer serializer(0, false);
    const std::string text = serializer.layoutText(layout);
    EXPECT_NE(text.find("\t<ParameterLink producerId=\"UID_V1\" producerParamId=\"0\" listenerId=\"UID_V2\" "
                        "listenerParamId=\"-2\"/>\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\t<SyncLink source=\"UID_T\" destination=\"UID_V2\"/>\n"), std::string::npos) << text;
}

TEST_F(LayoutWriterTest, FailedSaveThrowsAndLeavesTheOldFileAsItWas) {
    GoldenLayout golden(folder.file("missing.wav"));
    XMLSerializer serializer(0, true);

    // A folder that does not exist: nothing is written, the failure is reported.
    const std::string missing = folder.file("no/such/folder/layout.gizmol");
    EXPECT_THROW(serializer.save(*golden.layout, missing), FileWriteError);
    EXPECT_FALSE(std::filesystem::exists(missing));

    // An existing file whose new text cannot be written whole (the file-size
    // limit stands for a full disk): the old file stays as it was, and no
    // temporary file is left behind.
    const std::filesystem::path kept = folder.path() / "kept";
    std::filesystem::create_directory(kept);
    const std::string target = (kept / "layout.gizmol").string();
    std::ofstream(target) << "old contents";
    {
        struct rlimit previous {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        void (*previousHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = previous;
        small.rlim_cur = 512;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        bool threw = false;
        try {
            serializer.save(*golden.layout, target);
        } catch (const FileWriteError&) {
            threw = true;
        }
        ::setrlimit(RLIMIT_FSIZE, &previous);
        ::signal(SIGXFSZ, previousHandler);
        EXPECT_TRUE(threw);
    }
    EXPECT_EQ(readFile(target), "old contents");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kept), std::filesystem::directory_iterator()), 1);

    // A folder the user may not write to (root may write everywhere).
    if (::geteuid() != 0) {
        ::chmod(kept.c_str(), 0555);
        EXPECT_THROW(serializer.save(*golden.layout, target), FileWriteError);
        ::chmod(kept.c_str(), 0755);
        EXPECT_EQ(readFile(target), "old contents");
    }

    // A target that is a folder: refused, the folder untouched.
    const std::string folderTarget = folder.file("a-folder");
    std::filesystem::create_directory(folderTarget);
    EXPECT_THROW(serializer.save(*golden.layout, folderTarget), FileWriteError);
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));

    // A good save replaces the old file whole.
    serializer.save(*golden.layout, target);
    EXPECT_EQ(readFile(target).rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n", 0), 0u);
}

}  // namespace
}  // namespace sarnox
