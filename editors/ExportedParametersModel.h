// The working list of the exported-parameters dialog: plain records, applied to the group on Ok.
#pragma once

#include <string>
#include <vector>

#include "engine/Parameter.h"

namespace sarnox {

class Gizmol;
class GizmolGroup;

/// Which parameters of a group's modules the group exports, in which order,
/// under which names and with which control kinds, as the user edits them.
/// The rows are plain records; nothing in the group, the modules or the
/// parameter pool changes until apply(), so dropping the model (Cancel)
/// leaves everything exactly as it was. A row's id is its position.
/// GUI thread only.
class ExportedParametersModel {
public:
    /// One exported parameter as edited.
    struct Row {
        Parameter* target = nullptr;  ///< the module parameter it stands for (not owned)
        std::string name;             ///< its own name
        ParameterWidget widget = ParameterWidget::NoGui;  ///< its own control kind
        int initialId = -1;           ///< the id of the export it copies; -1 for one added here
    };

    /// The parameters one module of the group offers for export.
    struct ModuleOffer {
        Gizmol* module = nullptr;
        std::vector<Parameter*> parameters;
    };

    /// A row per exported parameter of the group, in id order.
    explicit ExportedParametersModel(GizmolGroup& group);

    /// The group edited.
    GizmolGroup& group() const { return group_; }
    /// The rows in order.
    const std::vector<Row>& rows() const { return rows_; }

    /// For each module of the group (in the order of its child ids) its
    /// exportable parameters that no row exports yet.
    std::vector<ModuleOffer> offers() const;

    /// Appends a row for the target under the target's name and control kind;
    /// answers its id (the former row count).
    int add(Parameter* target);
    /// Removes the row; the rows after it move up one id. Nothing for a row out of range.
    void remove(int row);
    /// Gives the row another name (also an empty one); the target keeps its own.
    void rename(int row, const std::string& name);
    /// Gives the row another control kind.
    void setWidget(int row, ParameterWidget widget);
    /// Swaps the row with the one before it; false for the first row or out of range.
    bool moveUp(int row);
    /// Swaps the row with the one after it; false for the last row or out of range.
    bool moveDown(int row);

    /// The control kind may be chosen only for a row whose target has no control of its own.
    bool canChooseGuiControl(int row) const;
    /// The name of the module a row's target belongs to.
    std::string sourceName(int row) const;

    /// Makes the rows the group's exported parameters: the group's editor
    /// closes (and opens again built anew when it was shown), the old exports
    /// go, a new one is made per row with exactly one forward from its target,
    /// and every pool link that touched the group comes back: those of a kept
    /// export attached to its new one, those of the group's own parameters as
    /// they were; those of a removed export are gone. Marks the layout
    /// modified. GUI thread; takes the engine lock.
    void apply();

    /// The display name of a control kind ("No GUI", "Slider", ...; "Unknown" for others).
    static std::string guiControlKindName(int kind);

private:
    bool validRow(int row) const { return row >= 0 && row < static_cast<int>(rows_.size()); }

    GizmolGroup& group_;
    std::vector<Row> rows_;
};

}  // namespace sarnox
