// What layout files need of a polyphony adapter: its voice 0, voice count and voice settings, and how to make one.
#include "engine/PolyphonyAdapterXml.h"

#include <utility>

namespace sarnox {
namespace {

PolyphonyAdapterXml::Maker& installedMaker() {
    static PolyphonyAdapterXml::Maker maker;
    return maker;
}

}  // namespace

void PolyphonyAdapterXml::installMaker(Maker maker) { installedMaker() = std::move(maker); }

const PolyphonyAdapterXml::Maker& PolyphonyAdapterXml::maker() { return installedMaker(); }

}  // namespace sarnox
