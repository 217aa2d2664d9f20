// The operator and converter modules keep the name a layout stores, whatever operation it stores with it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "factory/Factory.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"
#include "modules/BinaryOperator.h"
#include "modules/UnitConverter.h"

namespace sarnox {
namespace {

TEST(MathModulesLayout, AStoredNameSurvivesTheStoredOperation) {
    test::LayoutEnvironment environment;
    test::TempDir folder;
    // The layout is saved to a file in a temporary folder and read back from it by a separate
    // serializer.
    const std::string path = folder.file("math.gizmol");
    std::string binaryId, converterId;
    {
        BoardLayout layout;
        GizmolGroup& root = *layout.getRootGroup();
        std::unique_ptr<Gizmol> binary = Factory::instance().createGizmol("com.sarnox.BinaryOperator", "");
        std::unique_ptr<Gizmol> converter = Factory::instance().createGizmol("com.sarnox.UnitConverter", "");
        ASSERT_NE(dynamic_cast<BinaryOperator*>(binary.get()), nullptr);
        ASSERT_NE(dynamic_cast<UnitConverter*>(converter.get()), nullptr);
        for (Gizmol* module : {binary.get(), converter.get()}) {
            // init runs before the operation is chosen; setting parameter 0 to 5 and notifying
            // then renames each module after its operation, as checked next.
            ASSERT_TRUE(module->init());
            module->setParameterFloat(0, 5.0f);
            module->notifyParameterChanged(0);
        }
        EXPECT_EQ(binary->getName(), "Pow");
        EXPECT_EQ(converter->getName(), "linear to dB");
        // These names replace the automatic ones, and loading must not rename them again from the
        // stored operation 5.
        binary->setName("My power");
        converter->setName("Level meter");
        // Ids are taken before the modules move into the root group, since they are the only way
        // to find them in the reloaded layout.
        binaryId = binary->getId();
        converterId = converter->getId();
        root.addChild(std::move(binary));
        root.addChild(std::move(converter));
        XMLSerializer writer(0, false);
        writer.save(layout, path);
    }
    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> again = reader.load(path);
    ASSERT_NE(again, nullptr);
    // getChild returns the base type; the dynamic_cast also checks that each id came back as the
    // same module class.
    auto* binary = dynamic_cast<BinaryOperator*>(again->getRootGroup()->getChild(binaryId));
    auto* converter = dynamic_cast<UnitConverter*>(again->getRootGroup()->getChild(converterId));
    ASSERT_NE(binary, nullptr);
    ASSERT_NE(converter, nullptr);
    EXPECT_EQ(binary->getName(), "My power");
    EXPECT_EQ(binary->getOperator(), 5);
    EXPECT_EQ(converter->getName(), "Level meter");
    EXPECT_EQ(converter->getConversion(), 5);
}

}  // namespace
}  // namespace sarnox
