// The exported-parameters dialog's working list and its Ok.
//
// Implementation notes: apply() notes the pool links that touch the group
// before the old exports go (deleting them takes the group out of the pool and
// so removes every one of those links, the group's own parameters' included),
// then makes the new exports and links again: a link of an export that is
// still listed attaches to the export made for its row, a link of one the user
// removed is dropped, everything else is re-made between the same parameters.
#include "editors/ExportedParametersModel.h"

#include <algorithm>
#include <map>
#include <memory>
#include <utility>

#include "editors/EditorShell.h"
#include "engine/Gizmol.h"
#include "engine/GizmolGUI.h"
#include "engine/GizmolGroup.h"
#include "engine/ParameterLink.h"
#include "engine/ParameterPool.h"
#include "engine/VirtualParameter.h"
#include "platform/Translation.h"

namespace sarnox {

ExportedParametersModel::ExportedParametersModel(GizmolGroup& group) : group_(group) {
    for (VirtualParameter* exported : group.getVirtualParameters()) {
        if (!exported->getTarget()) continue;
        rows_.push_back(Row{exported->getTarget(), exported->getName(), exported->getWidget(), exported->getId()});
    }
}

std::vector<ExportedParametersModel::ModuleOffer> ExportedParametersModel::offers() const {
    std::vector<ModuleOffer> out;
    for (const std::string& id : group_.getChildIds()) {
        Gizmol* module = group_.getChild(id);
        if (!module) continue;
        ModuleOffer offer;
        offer.module = module;
        std::vector<Parameter*> exportable;
        module->getExportableParameters(exportable);
        for (Parameter* parameter : exportable) {
            const bool listed = std::any_of(rows_.begin(), rows_.end(),
                                            [parameter](const Row& row) { return row.target == parameter; });
            if (!listed) offer.parameters.push_back(parameter);
        }
        out.push_back(std::move(offer));
    }
    return out;
}

int ExportedParametersModel::add(Parameter* target) {
    if (!target) return -1;
    rows_.push_back(Row{target, target->getName(), target->getWidget(), -1});
    return static_cast<int>(rows_.size()) - 1;
}

void ExportedParametersModel::remove(int row) {
    if (validRow(row)) rows_.erase(rows_.begin() + row);
}

void ExportedParametersModel::rename(int row, const std::string& name) {
    if (validRow(row)) rows_[row].name = name;
}

void ExportedParametersModel::setWidget(int row, ParameterWidget widget) {
    if (validRow(row)) rows_[row].widget = widget;
}

bool ExportedParametersModel::moveUp(int row) {
    if (!validRow(row) || row == 0) return false;
    std::swap(rows_[row], rows_[row - 1]);
    return true;
}

bool ExportedParametersModel::moveDown(int row) {
    if (!validRow(row) || row + 1 >= static_cast<int>(rows_.size())) return false;
    std::swap(rows_[row], rows_[row + 1]);
    return true;
}

bool ExportedParametersModel::canChooseGuiControl(int row) const {
    return validRow(row) && rows_[row].target->getWidget() == ParameterWidget::NoGui;
}

std::string ExportedParametersModel::sourceName(int row) const {
    if (!validRow(row)) return std::string();
    const ParameterSource* owner = rows_[row].target->getOwner();
    return owner ? owner->getName() : std::string();
}

std::string ExportedParametersModel::guiControlKindName(int kind) {
    switch (kind) {
        case 0: return tr("No GUI");
        case 1: return tr("Slider");
        case 2: return tr("Checkbox");
        case 3: return tr("Choice");
        case 4: return tr("Text Box");
        case 5: return tr("Text Area");
        case 6: return tr("Button");
        case 7: return tr("File Selector");
        case 8: return tr("Media Pool Shortcut");
        case 9: return tr("Toggle Button");
        default: return tr("Unknown");
    }
}

void ExportedParametersModel::apply() {
    GizmolGroup& group = group_;
    GizmolGUI* editor = group.getGuiWindow();
    const bool editorShown = editor && editor->isShown();
    const bool wasActive = group.isActive();
    ParameterPool& pool = ParameterPool::instance();

    // Note the links to carry over
    std::map<const Parameter*, int> rowOfExport;
    for (VirtualParameter* exported : group.getVirtualParameters())
        for (std::size_t row = 0; row < rows_.size(); ++row)
            if (rows_[row].initialId == exported->getId()) rowOfExport[exported] = static_cast<int>(row);
    struct Carried {
        Parameter* source;
        int sourceRow;
        Parameter* target;
        int targetRow;
    };
    std::vector<Carried> carried;
    std::vector<ParameterLink> links;
    pool.getLinksOf(group, links);
    for (const ParameterLink& link : links) {
        Carried entry{link.source, -1, link.target, -1};
        bool dropped = false;
        for (auto [end, row] : {std::pair{link.source, &entry.sourceRow}, std::pair{link.target, &entry.targetRow}}) {
            if (end->getOwner() != static_cast<ParameterSource*>(&group) || !dynamic_cast<VirtualParameter*>(end))
                continue;
            auto found = rowOfExport.find(end);
            if (found == rowOfExport.end()) dropped = true;  // its export was removed
            else *row = found->second;
        }
        if (!dropped) carried.push_back(entry);
    }

    // Replace the exports
    group.destroyGui();
    group.setActive(false);
    group.clearVirtualParameters();
    std::vector<Parameter*> made(rows_.size(), nullptr);
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        // The new export links itself from its target: that is its one forward.
        auto exported = std::make_unique<VirtualParameter>(&group, static_cast<int>(row), rows_[row].target);
        exported->setName(rows_[row].name);
        exported->setWidget(rows_[row].widget);
        VirtualParameter* raw = exported.get();
        if (group.addVirtualParameter(std::move(exported))) {
            pool.addParameter(raw);
            made[row] = raw;
        }
    }

    // Link again: the exports' outgoing links, then their incoming ones, then the group's own parameters' links
    auto relink = [&](const Carried& entry) {
        Parameter* source = entry.sourceRow >= 0 ? made[entry.sourceRow] : entry.source;
        Parameter* target = entry.targetRow >= 0 ? made[entry.targetRow] : entry.target;
        if (source && target) pool.link(source, target, ParameterPool::Quiet::No);
    };
    for (const Carried& entry : carried)
        if (entry.sourceRow >= 0) relink(entry);
    for (const Carried& entry : carried)
        if (entry.sourceRow < 0 && entry.targetRow >= 0) relink(entry);
    for (const Carried& entry : carried)
        if (entry.sourceRow < 0 && entry.targetRow < 0) relink(entry);

    group.setActive(wasActive);
    if (editorShown) group.showGui(true);
    EditorShell::current().markShownLayoutModified();
}

}  // namespace sarnox
