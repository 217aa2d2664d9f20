// The parameters the file-playing modules share: the pooled file choice, the media pool shortcut and the interpolation.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace sarnox {

class Parameter;
class ParameterSource;

/// A pooled file choice named `name`: a choice parameter holding
/// PooledFileSlot::kNone, not linkable, exported, with `choices` (normally
/// PooledFileSlot::poolChoices()). GUI thread; takes the engine lock; allocates.
std::unique_ptr<Parameter> makePooledFileParameter(ParameterSource* owner, int id, const std::string& name,
                                                   const std::vector<std::string>& choices);

/// "MediaPool Shortcut": the media pool shortcut widget, not linkable,
/// exported. GUI thread; takes no lock; allocates.
std::unique_ptr<Parameter> makeMediaPoolShortcutParameter(ParameterSource* owner, int id);

/// "Interpolation": a linkable choice of the six FileInterpolation kinds,
/// the 6-point spline first chosen. GUI thread; takes the engine lock; allocates.
std::unique_ptr<Parameter> makeFileInterpolationParameter(ParameterSource* owner, int id);

/// The kind an interpolation parameter holds; a missing parameter or a kind
/// outside 0 to 5 reads as 5 (6-point spline). Any thread; lock-free; does not allocate.
int chosenFileInterpolation(const Parameter* parameter);

}  // namespace sarnox
