// Small modules and a group layout for the exported-parameters tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/GizmolGroup.h"
#include "engine/Parameter.h"
#include "engine/ParameterLink.h"
#include "engine/ParameterPool.h"
#include "engine/VirtualParameter.h"
#include "support/ProbeGizmol.h"

namespace sarnox::test {

/// A module with "Cutoff" (slider), "Gain" and "Mode" (no control), every one exportable and linkable.
class ExportsTestModule : public ProbeGizmol {
public:
    explicit ExportsTestModule(const std::string& name) : ProbeGizmol(ChannelCounts{}) {
        setType("test.ExportsTestModule");
        const char* names[] = {"Cutoff", "Gain", "Mode"};
        for (int id = 0; id < 3; ++id)
            addParameter(std::make_unique<Parameter>(this, id, names[id], 0.0f,
                                                     id == 0 ? ParameterWidget::Slider : ParameterWidget::NoGui, true,
                                                     "", 2, 0.0f, 100.0f, 1.0f, ParameterCurve::Linear));
        setName(name);
    }
    Parameter* cutoff() { return getParameter(0); }
    Parameter* gain() { return getParameter(1); }
    Parameter* mode() { return getParameter(2); }
};

/// A root group holding a group "Filters" (modules "Low" and "High") and an outside module "Out".
struct ExportsLayout {
    ExportsLayout() {
        root = std::make_unique<GizmolGroup>();
        group = static_cast<GizmolGroup*>(root->addChild(std::make_unique<GizmolGroup>(root.get())));
        group->setName("Filters");
        low = static_cast<ExportsTestModule*>(group->addChild(std::make_unique<ExportsTestModule>("Low")));
        high = static_cast<ExportsTestModule*>(group->addChild(std::make_unique<ExportsTestModule>("High")));
        out = static_cast<ExportsTestModule*>(root->addChild(std::make_unique<ExportsTestModule>("Out")));
        ParameterPool::instance().addGroup(*root);
    }

    /// Gives the group an export of the target under the id (as a layout read would).
    VirtualParameter* exportOf(int id, Parameter* target, const std::string& name, ParameterWidget widget) {
        auto exported = std::make_unique<VirtualParameter>(group, id, target);
        exported->setName(name);
        exported->setWidget(widget);
        VirtualParameter* raw = exported.get();
        group->addVirtualParameter(std::move(exported));
        ParameterPool::instance().addParameter(raw);
        return raw;
    }

    /// The forwards from the target's owner to the parameter (the export's links from its target).
    static int forwardsTo(Parameter* target, const Parameter* to) {
        std::vector<ParameterLink> links;
        target->getOwner()->getLinks(links);
        int count = 0;
        for (const ParameterLink& link : links)
            if (link.source == target && link.target == to) ++count;
        return count;
    }

    std::unique_ptr<GizmolGroup> root;
    GizmolGroup* group = nullptr;
    ExportsTestModule* low = nullptr;
    ExportsTestModule* high = nullptr;
    ExportsTestModule* out = nullptr;
};

}  // namespace sarnox::test
