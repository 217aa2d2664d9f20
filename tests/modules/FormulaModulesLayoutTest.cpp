// Formulas stored in layouts: read back and compiled, and a broken one reported only after the load.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/BoardLayout.h"
#include "engine/Parameter.h"
#include "engine/GizmolGroup.h"
#include "engine/GuiIdleGenerator.h"
#include "factory/Factory.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"
#include "modules/GizmolFunction.h"
#include "modules/GizmolRecursiveFunction.h"
#include "support/RecordingNotifier.h"

namespace sarnox {
namespace {

// Saves a layout holding a recursive function with a valid formula and a plain function with a
// broken one, then loads it back. The load itself must post no message, and the valid formula must
// come back unchanged and compiled. The broken formula's error must wait for the next idle.
TEST(FormulaModulesLayout, FormulasSurviveALayoutAndABrokenOneIsReportedAfterTheLoad) {
    test::LayoutEnvironment environment;
    test::TempDir folder;
    test::RecordingNotifier notifier;
    const std::string path = folder.file("formulas.gizmol");
    const std::string good = "x<y && z>=0 ? prevR(1)*0.5 : x";  // characters the XML must escape
    std::string goodId, brokenId;
    {
        BoardLayout layout;
        GizmolGroup& root = *layout.getRootGroup();
        // Both modules are made by type string through the factory, and the casts check that each
        // string gives the expected class.
        std::unique_ptr<Gizmol> recursive = Factory::instance().createGizmol("com.sarnox.RecursiveFunction", "");
        std::unique_ptr<Gizmol> function = Factory::instance().createGizmol("com.sarnox.Function", "");
        ASSERT_NE(dynamic_cast<GizmolRecursiveFunction*>(recursive.get()), nullptr);
        ASSERT_NE(dynamic_cast<GizmolFunction*>(function.get()), nullptr);
        ASSERT_TRUE(recursive->init());
        ASSERT_TRUE(function->init());
        recursive->setParameterString(FormulaModule::FormulaParameter, good);
        recursive->notifyParameterChanged(FormulaModule::FormulaParameter);
        function->setParameterString(FormulaModule::FormulaParameter, "sqrt(x");
        function->notifyParameterChanged(FormulaModule::FormulaParameter);
        // The idle delivers the broken formula's error; exactly one message means the good formula
        // compiled.
        GuiIdleGenerator::instance().idle();
        ASSERT_EQ(notifier.messages.size(), 1u);
        // The ids are kept before the modules move into the group, so the modules can be found
        // again after the load.
        goodId = recursive->getId();
        brokenId = function->getId();
        root.addChild(std::move(recursive));
        root.addChild(std::move(function));
        XMLSerializer writer(0, false);
        writer.save(layout, path);
    }
    // Cleared so that only messages caused by the load are counted.
    notifier.messages.clear();
    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> again = reader.load(path);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(notifier.messages.empty());  // nothing waits for the user in the middle of the load
    auto* recursive = dynamic_cast<GizmolRecursiveFunction*>(again->getRootGroup()->getChild(goodId));
    auto* function = dynamic_cast<GizmolFunction*>(again->getRootGroup()->getChild(brokenId));
    ASSERT_NE(recursive, nullptr);
    ASSERT_NE(function, nullptr);
    std::string text;
    ASSERT_TRUE(recursive->getParameter(FormulaModule::FormulaParameter)->getString(text));
    EXPECT_EQ(text, good);
    EXPECT_TRUE(recursive->isValid());
    // The module takes its valid formula's text as its name.
    EXPECT_EQ(recursive->getName(), good);
    EXPECT_FALSE(function->isValid());

    // Only now does the broken formula's error appear, and only once.
    GuiIdleGenerator::instance().idle();
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].title, "Gizmol Function Parsing Error!");
}

}  // namespace
}  // namespace sarnox
