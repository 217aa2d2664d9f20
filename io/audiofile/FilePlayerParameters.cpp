// The parameters the file-playing modules share.
#include "io/audiofile/FilePlayerParameters.h"

#include "engine/Parameter.h"
#include "io/audiofile/PooledFileSlot.h"
#include "platform/Translation.h"

namespace sarnox {

std::unique_ptr<Parameter> makePooledFileParameter(ParameterSource* owner, int id, const std::string& name,
                                                   const std::vector<std::string>& choices) {
    // A non-linkable choice that starts at the kNone text, so a new module plays no file until one
    // is chosen.
    auto file = std::make_unique<Parameter>(owner, id, name, std::string(PooledFileSlot::kNone),
                                            ParameterWidget::Choice, false, "", ParameterCurve::Linear);
    file->setExportable(true);
    // The choices are set once here; later pool loads and unloads change them through
    // PooledFileSlot::followPool.
    file->setChoices(choices);
    return file;
}

std::unique_ptr<Parameter> makeMediaPoolShortcutParameter(ParameterSource* owner, int id) {
    auto shortcut = std::make_unique<Parameter>(owner, id, tr("MediaPool Shortcut"), 0.0f,
                                                ParameterWidget::MediaPoolShortcut, false, "", 3, 0.0f, 1.0f, 0.1f,
                                                ParameterCurve::Linear);
    shortcut->setExportable(true);
    return shortcut;
}

std::unique_ptr<Parameter> makeFileInterpolationParameter(ParameterSource* owner, int id) {
    // The value is stored as a number from 0 to 5 in steps of 1, starting at 5. The choice texts
    // are listed in the order of that number, matching FileInterpolation.
    auto kind = std::make_unique<Parameter>(owner, id, tr("Interpolation"), 5.0f, ParameterWidget::Choice, true, "",
                                            0, 0.0f, 5.0f, 1.0f, ParameterCurve::Linear);
    kind->setChoices({tr("Truncation"), tr("Rounding"), tr("2-point linear"), tr("4-point spline4"),
                      tr("4-point hermite"), tr("6-point spline")});
    return kind;
}

int chosenFileInterpolation(const Parameter* parameter) {
    int kind = 5;
    if (parameter) parameter->getInt(kind);
    // Any number outside 0 to 5 falls back to 5, so a stored 7 or -1 reads as the 6-point spline.
    return kind < 0 || kind > 5 ? 5 : kind;
}

}  // namespace sarnox
