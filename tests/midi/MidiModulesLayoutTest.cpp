// The MIDI sinks through the factory and a layout file: created by type id, learned links kept, values not.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/BoardLayout.h"
#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "factory/Factory.h"
#include "factory/LayoutTestModules.h"
#include "factory/XMLSerializer.h"
#include "midi/MIDICCToParams.h"
#include "midi/MIDINoteNumberToParam.h"
#include "midi/MIDINoteVelocityToParams.h"
#include "midi/MIDIToSync.h"
#include "midi/MidiMonitor.h"
#include "modules/Constant.h"

namespace sarnox {
namespace {

// Each type id must give a module of that type whose name is its prefix with "_0" appended, and
// that module must initialise.
TEST(MidiModulesLayout, FactoryCreatesEachSinkNamedFromItsPrefix) {
    test::LayoutEnvironment environment;
    const std::vector<std::pair<std::string, std::string>> types = {
        {"com.sarnox.MIDICCToParams", "MIDI CC To Params_0"},
        {"com.sarnox.MIDINoteNumberToParam", "MIDI Note Number To Param_0"},
        {"com.sarnox.MIDINoteVelocityToParams", "MIDI Note Velocity To Params_0"},
        {"com.sarnox.MIDIMonitor", "MIDI Monitor_0"},
        {"com.sarnox.MIDIToSync", "MIDI To Sync_0"},
    };
    for (const auto& [type, name] : types) {
        // An empty second argument is passed for each type.
        std::unique_ptr<Gizmol> module = Factory::instance().createGizmol(type, "");
        ASSERT_NE(module, nullptr) << type;
        EXPECT_EQ(module->getType(), type);
        EXPECT_EQ(module->getName(), name);
        EXPECT_TRUE(module->init());
    }
}

// Saves a layout with a controller sink, a constant and a velocity sink, loads it back, then
// compares values, the switch and the link.
TEST(MidiModulesLayout, ControllerValuesAreNotSavedButTheirLinksAre) {
    test::LayoutEnvironment environment;
    test::TempDir folder;
    const std::string path = folder.file("midi.gizmol");
    std::string ccId, constantId, notesId;
    {
        BoardLayout layout;
        GizmolGroup& root = *layout.getRootGroup();
        std::unique_ptr<Gizmol> cc = Factory::instance().createGizmol("com.sarnox.MIDICCToParams", "");
        std::unique_ptr<Gizmol> constant = Factory::instance().createGizmol("com.sarnox.Constant", "");
        std::unique_ptr<Gizmol> notes = Factory::instance().createGizmol("com.sarnox.MIDINoteVelocityToParams", "");
        for (Gizmol* module : {cc.get(), constant.get(), notes.get()}) ASSERT_TRUE(module->init());
        // Non-zero values that must not come back after the layout is loaded again.
        cc->setParameterFloat(7, 0.5f);
        notes->setParameterFloat(61, 0.75f);
        notes->setParameterBool(MIDINoteVelocityToParams::ResetParameter, true);
        // Links the controller sink's parameter 7 to the constant's value; this link must survive
        // the round trip.
        cc->addLink(7, constant->getParameter(Constant::ValueParameter));
        // The ids are read before the modules are moved into the group, since the unique pointers
        // are empty after the move.
        ccId = cc->getId();
        constantId = constant->getId();
        notesId = notes->getId();
        root.addChild(std::move(cc));
        root.addChild(std::move(constant));
        root.addChild(std::move(notes));
        XMLSerializer writer(0, false);
        // Saved inside the scope, so the written layout is gone before the file is read back.
        writer.save(layout, path);
    }
    XMLSerializer reader(0, false);
    std::unique_ptr<BoardLayout> again = reader.load(path);
    ASSERT_NE(again, nullptr);
    // Children are found by their saved ids and cast to their concrete types, so a wrong type
    // shows up as a null pointer.
    auto* cc = dynamic_cast<MIDICCToParams*>(again->getRootGroup()->getChild(ccId));
    auto* notes = dynamic_cast<MIDINoteVelocityToParams*>(again->getRootGroup()->getChild(notesId));
    Gizmol* constant = again->getRootGroup()->getChild(constantId);
    ASSERT_NE(cc, nullptr);
    ASSERT_NE(notes, nullptr);
    ASSERT_NE(constant, nullptr);

    // Starts at -1, so a read that left the value untouched would not pass as 0.
    float value = -1.0f;
    cc->getParameter(7)->getFloat(value);
    EXPECT_EQ(value, 0.0f);
    notes->getParameter(61)->getFloat(value);
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(notes->resetsOnNoteOff()) << "the switch is saved";

    // Exactly one link, from parameter 7 to the constant's value parameter.
    std::vector<ParameterLink> links;
    cc->getLinks(links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].source, cc->getParameter(7));
    EXPECT_EQ(links[0].target, constant->getParameter(Constant::ValueParameter));
}

}  // namespace
}  // namespace sarnox
