// Layout round trips of the comment, the audio switcher and the parameter modulator, made through the factory.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "factory/Factory.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"
#include "modules/AudioSwitcher.h"
#include "modules/GizmolComment.h"
#include "modules/ParameterModulator.h"

namespace sarnox {
namespace {

using namespace sarnox::test;

class RoutingModulesLayoutTest : public ::testing::Test {
protected:
    /// A built-in module made through the factory, initialised and placed in the layout's root group.
    template <typename Module>
    Module& place(BoardLayout& layout, const std::string& type) {
        // The module is checked with EXPECT rather than ASSERT because a fatal assertion cannot be
        // used in a function that returns a reference.
        std::unique_ptr<Gizmol> made = Factory::instance().createGizmol(type, "");
        auto* module = dynamic_cast<Module*>(made.get());
        EXPECT_NE(module, nullptr) << type;
        EXPECT_TRUE(made->init());
        // The root group now owns the module. The returned reference lives only as long as the
        // layout, which is why the tests use it inside a block and keep just the id.
        layout.getRootGroup()->addChild(std::move(made));
        return *module;
    }

    /// Writes the layout to a file, lets it go (so that the ids are free again) and reads the file.
    std::unique_ptr<BoardLayout> writeAndRead(std::unique_ptr<BoardLayout> layout) {
        const std::string path = folder.file("routing.gizmol");
        XMLSerializer(0, false).save(*layout, path);
        layout.reset();
        // Load may give null, which each test asserts against before use.
        return XMLSerializer(0, false).load(path);
    }

    // Its notifier gathers user messages; a clean round trip leaves none.
    LayoutEnvironment environment;
    TempDir folder;
};

TEST_F(RoutingModulesLayoutTest, ACommentKeepsItsTextAndHasNoConnectors) {
    // The text mixes XML markup characters, quotes, a newline, a tab and multi-byte UTF-8, so
    // saving must escape them all and loading must restore them byte for byte.
    const std::string note = "Feed the <left> & \"right\" pair\nthrough the gain\tfirst. Caf\xC3\xA9 \xC2\xB0";
    std::string id;
    auto layout = std::make_unique<BoardLayout>();
    {
        GizmolComment& comment = place<GizmolComment>(*layout, "com.sarnox.Comment");
        comment.setParameterString(GizmolComment::CommentParameter, note);
        id = comment.getId();
    }
    std::unique_ptr<BoardLayout> again = writeAndRead(std::move(layout));
    ASSERT_NE(again, nullptr);
    // Lookup by the saved id relies on ids surviving the save and load.
    auto* comment = dynamic_cast<GizmolComment*>(again->getRootGroup()->getChild(id));
    ASSERT_NE(comment, nullptr);
    std::string text;
    comment->getParameter(GizmolComment::CommentParameter)->getString(text);
    EXPECT_EQ(text, note);
    EXPECT_TRUE(comment->getInputChannels().empty());
    EXPECT_TRUE(comment->getOutputChannels().empty());
    EXPECT_TRUE(environment.notifier.messages.empty());
}

TEST_F(RoutingModulesLayoutTest, AReadSwitcherSelectsItsActiveOutputAgain) {
    std::string id;
    auto layout = std::make_unique<BoardLayout>();
    {
        AudioSwitcher& switcher = place<AudioSwitcher>(*layout, "com.sarnox.AudioSwitcher");
        switcher.setParameterFloat(AudioSwitcher::ActiveOutputParameter, 6.0f);
        switcher.notifyParameterChanged(AudioSwitcher::ActiveOutputParameter);
        // Setting output 11's mode to 0 makes 11 the active output, overriding the 6 just set.
        switcher.setParameterFloat(AudioSwitcher::modeParameterId(11), 0.0f);  // output 11 chosen by its mode
        switcher.notifyParameterChanged(AudioSwitcher::modeParameterId(11));
        ASSERT_EQ(switcher.getActiveOutput(), 11);
        id = switcher.getId();
    }
    std::unique_ptr<BoardLayout> again = writeAndRead(std::move(layout));
    ASSERT_NE(again, nullptr);
    auto* switcher = dynamic_cast<AudioSwitcher*>(again->getRootGroup()->getChild(id));
    ASSERT_NE(switcher, nullptr);
    // After reading, output 6 is active, not 11. The loaded active-output parameter decides, and
    // every mode is rebuilt from it: 0 for output 6 and 1 for every other output, 11 included.
    EXPECT_EQ(switcher->getActiveOutput(), 6);
    for (int k = 0; k < AudioSwitcher::outputCount; ++k) {
        float mode = -1.0f;
        switcher->getParameter(AudioSwitcher::modeParameterId(k))->getFloat(mode);
        EXPECT_EQ(mode, k == 6 ? 0.0f : 1.0f) << k;
    }
}

TEST_F(RoutingModulesLayoutTest, AModulatorKeepsTheUserRangeOfItsModulation) {
    std::string id;
    auto layout = std::make_unique<BoardLayout>();
    {
        ParameterModulator& modulator = place<ParameterModulator>(*layout, "com.sarnox.ParameterModulator");
        // The maximum is set first. Both setters report success, and the values read back must
        // match exactly.
        ASSERT_TRUE(modulator.setModulationMax(880.0f));
        ASSERT_TRUE(modulator.setModulationMin(-0.5f));
        id = modulator.getId();
    }
    std::unique_ptr<BoardLayout> again = writeAndRead(std::move(layout));
    ASSERT_NE(again, nullptr);
    auto* modulator = dynamic_cast<ParameterModulator*>(again->getRootGroup()->getChild(id));
    ASSERT_NE(modulator, nullptr);
    EXPECT_EQ(modulator->getModulationMin(), -0.5f);
    EXPECT_EQ(modulator->getModulationMax(), 880.0f);
}

}  // namespace
}  // namespace sarnox
