// The program's module factories, registered in their fixed order.
#include <memory>

#include "factory/AudioDeviceFactory.h"
#include "factory/BasicGizmolsFactory.h"
#include "factory/Factory.h"
#include "factory/GroupFactory.h"
#include "factory/LayoutVoiceCloneSupport.h"
#include "factory/MidiDeviceFactory.h"
#include "factory/RewireDeviceFactory.h"
#include "factory/SlaveDeviceFactory.h"
#include "factory/VSTFactory.h"

namespace sarnox {

void registerStartupFactories(Factory& factory) {
    // Layouts read polyphony adapters, and adapters clone their voices,
    // through the layout code in every program that makes a factory.
    installPolyphonySupport();
    // The order matters: a later factory offering a type id takes it over.
    // 1. The built-in modules.
    factory.registerFactory(std::make_unique<BasicGizmolsFactory>());
    // 2. The VST plug-ins (their scan, or the plug-in caches, runs in the constructor).
    factory.registerFactory(std::make_unique<VSTFactory>());
    // 3-6. The audio, MIDI, ReWire and slave device factories, in this order
    //      (the device manager has filled its tables by now).
    factory.registerFactory(std::make_unique<AudioDeviceFactory>());
    factory.registerFactory(std::make_unique<MidiDeviceFactory>());
    factory.registerFactory(std::make_unique<RewireDeviceFactory>());
    factory.registerFactory(std::make_unique<SlaveDeviceFactory>());
    // 7. The groups library (brings its caches up to date when made). The
    //    Factory owns it from here; destroying it clears GroupFactory::instance().
    //    A second Factory alive at the same time gets a library of its own.
    GroupFactory* groups = &GroupFactory::instance();
    std::unique_ptr<GroupFactory> owned;
    if (groups->attachedFactory() && groups->attachedFactory() != &factory) {
        owned = std::make_unique<GroupFactory>();
    } else {
        owned.reset(groups);
    }
    owned->attachTo(&factory);
    factory.registerFactory(std::move(owned));
}

}  // namespace sarnox
