// The comment module.
#include "modules/GizmolComment.h"

#include <string>

#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

GizmolComment::GizmolComment() {
    setType("com.sarnox.Comment");
    namePrefix_ = "Comment";
    guiKind_ = GuiKind::Generic;
    capabilities_ = 0;
    // The note's text starts as an empty string and is the module's only parameter, marked
    // exportable.
    Parameter* text = addParameter(std::make_unique<Parameter>(this, CommentParameter, tr("Comment: "), std::string(),
                                                               ParameterWidget::TextArea, false, "",
                                                               ParameterCurve::Linear));
    text->setExportable(true);
}

bool GizmolComment::init() {
    if (!allocateChannels()) return false;
    // This reaches only the empty parameterChanged override, so init reads nothing from the
    // parameter.
    parameterChanged(-1);
    return true;
}

}  // namespace sarnox
