// What the patchbay's command tests build and compare: placed modules, links and a group's contents as text, and
// the cables a scene draws.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Gizmol.h"
#include "engine/GizmolGroup.h"
#include "engine/LinkDescription.h"
#include "patchbay/Cable.h"
#include "patchbay/Scene.h"

namespace sarnox::test {

/// "producer:channel>listener:channel".
inline std::string linkText(const LinkDescription& link) {
    return link.producerId + ":" + std::to_string(link.producerChannel) + ">" + link.listenerId + ":" +
           std::to_string(link.listenerChannel);
}

/// Child ids with names and places, then the sorted links, of a group.
inline std::string groupText(const GizmolGroup& group) {
    std::string text;
    for (const std::string& id : group.getChildIds()) {
        Gizmol* module = group.getChild(id);
        const Geometry place = module->getGeometry(0);
        text += id + " " + module->getName() + " " + std::to_string(static_cast<int>(place.x)) + "," +
                std::to_string(static_cast<int>(place.y)) + "\n";
    }
    std::vector<std::string> links;
    for (const LinkDescription& link : group.getLinks()) links.push_back(linkText(link));
    std::sort(links.begin(), links.end());
    for (const std::string& link : links) text += link + "\n";
    return text;
}

/// A module of the given type, initialised, named and placed, added to the group.
template <typename Module>
Module& placeModule(GizmolGroup& group, const std::string& name, float x, float y) {
    auto module = std::make_unique<Module>();
    EXPECT_TRUE(module->init());
    module->setName(name);
    module->setGeometry(Geometry(x, y, 0, 0), 0);
    return static_cast<Module&>(*group.addChild(std::move(module)));
}

/// How many cables of the scene draw the link.
inline int cablesDrawing(Scene& scene, const LinkDescription& link) {
    int found = 0;
    for (GLObject* child : scene.children())
        if (auto* cable = dynamic_cast<Cable*>(child)) found += cable->getLink() == link;
    return found;
}

}  // namespace sarnox::test
