// Per-bin spectral modules through a layout file: stored operator indices, modes and lengths come back, "Force Gate"
// does not.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "factory/Factory.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"
#include "modules/fft/FrequencyBuffer.h"
#include "modules/fft/MagBinaryOperator.h"
#include "modules/fft/FftFreeze.h"

namespace sarnox {
namespace {

TEST(SpectralModulesLayout, StoredChoicesComeBackAndForceGateIsNotStored) {
    // It is kept alive across both the save and the load.
    test::LayoutEnvironment environment;
    test::TempDir folder;
    const std::string path = folder.file("spectral.gizmol");
    std::string operatorId, freezeId, bufferId;
    {
        BoardLayout layout;
        GizmolGroup& root = *layout.getRootGroup();
        std::unique_ptr<Gizmol> op = Factory::instance().createGizmol("com.sarnox.MagBinaryOperator", "");
        std::unique_ptr<Gizmol> freeze = Factory::instance().createGizmol("com.sarnox.SpectralFreeze", "");
        std::unique_ptr<Gizmol> buffer = Factory::instance().createGizmol("com.sarnox.FrequencyBuffer", "");
        // ASSERT_TRUE stops the test if the factory returned null or init failed, before any
        // parameter is set.
        for (Gizmol* module : {op.get(), freeze.get(), buffer.get()}) ASSERT_TRUE(module && module->init());
        op->setParameterFloat(SpectralBinaryOperator::OperatorParameter, 4.0f);  // "MAX"
        // Set to true here but expected false after the reload. Force Gate is not saveable, so it
        // comes back at its default.
        freeze->setParameterBool(SpectralFreeze::ForceGateParameter, true);
        freeze->setParameterBool(SpectralFreeze::FreezeMagnitudesParameter, false);
        buffer->setParameterFloat(SpectralBuffer::ModeParameter, 2.0f);
        buffer->setParameterFloat(SpectralBuffer::BufferSizeParameter, 1.5f);
        // The ids are read before std::move hands each module to the group, because the
        // unique_ptrs are empty afterwards.
        operatorId = op->getId();
        freezeId = freeze->getId();
        bufferId = buffer->getId();
        root.addChild(std::move(op));
        root.addChild(std::move(freeze));
        root.addChild(std::move(buffer));
        XMLSerializer writer(0, false);
        writer.save(layout, path);
    }
    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> again = reader.load(path);
    ASSERT_NE(again, nullptr);
    GizmolGroup& root = *again->getRootGroup();
    // dynamic_cast gives null for a missing child or a module of another type, and the ASSERT_NE
    // checks below stop the test on either.
    auto* op = dynamic_cast<MagBinaryOperator*>(root.getChild(operatorId));
    auto* freeze = dynamic_cast<SpectralFreeze*>(root.getChild(freezeId));
    auto* buffer = dynamic_cast<FrequencyBuffer*>(root.getChild(bufferId));
    ASSERT_NE(op, nullptr);
    ASSERT_NE(freeze, nullptr);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(op->getCurrentOperator(), 4);  // in use from the first block, before any hop
    // Pending equals current, so no operator change is waiting for a hop.
    EXPECT_EQ(op->getPendingOperator(), 4);
    // It starts true, so a stored true, or a getBool that writes nothing, would fail the
    // EXPECT_FALSE.
    bool value = true;
    freeze->getParameter(SpectralFreeze::ForceGateParameter)->getBool(value);
    EXPECT_FALSE(value);
    freeze->getParameter(SpectralFreeze::FreezeMagnitudesParameter)->getBool(value);
    EXPECT_FALSE(value);
    // The stored mode value 2.0 comes back as Playback.
    EXPECT_EQ(buffer->getMode(), SpectralBuffer::Playback);
    // 1.5 × 44100 = 66150 samples, and 66150 / 64 = 1033.6, which becomes 1034 blocks.
    EXPECT_EQ(buffer->getLength(), 1034);  // 1.5 s of 64-sample blocks at 44100 Hz
}

}  // namespace
}  // namespace sarnox
