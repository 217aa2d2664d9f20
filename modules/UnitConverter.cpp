// The unit converter module: parameter, renaming and the per-block conversion loop.
#include "modules/UnitConverter.h"

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/UnitConverterKernel.h"
#include "platform/Translation.h"

namespace sarnox {

// renamer_ is bound to this module and to the kernel's renameText, which turns a conversion index
// into the module's new name and gives null outside the table.
UnitConverter::UnitConverter() : renamer_(*this, &UnitConverterKernel::renameText) {
    setType("com.sarnox.UnitConverter");
    namePrefix_ = "Unit Converter";
    channelCounts_.sampleIn = 1;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    // The range 0 to conversionCount - 1 (0 to 9) with step 1 makes each value of "Operator" one
    // index into the kernel's conversion table.
    Parameter* op = addParameter(std::make_unique<Parameter>(
        this, OperatorParameter, tr("Operator"), 0.0f, ParameterWidget::Choice, true, "", 0, 0.0f,
        static_cast<float>(UnitConverterKernel::conversionCount - 1), 1.0f, ParameterCurve::Linear));
    std::vector<std::string> labels;
    // The labels go in the kernel's index order, so choice k selects conversion k.
    for (int k = 0; k < UnitConverterKernel::conversionCount; ++k) labels.push_back(tr(UnitConverterKernel::label(k)));
    op->setChoices(labels);
}

bool UnitConverter::init() {
    // The factors are worked out in double and then narrowed. At 48000 Hz, samplesPerMs_ is 48 and
    // msPerSample_ is 1000 / 48000, about 0.0208. Only init sets them.
    samplesPerMs_ = static_cast<float>(static_cast<double>(StaticDSP::sampleRateF) * 0.001);
    msPerSample_ = static_cast<float>(1000.0 / static_cast<double>(StaticDSP::sampleRateF));
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    return true;
}

void UnitConverter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == OperatorParameter) {
        int conversion = 0;
        if (Parameter* parameter = getParameter(OperatorParameter)) parameter->getInt(conversion);
        // An index outside the table is held to it: 12 becomes 9 (RatioToCents) and -1 becomes 0.
        conversion = UnitConverterKernel::clampConversion(conversion);
        conversion_.store(conversion, std::memory_order_relaxed);
        // Only an explicit change of "Operator" renames the module. Id -1 (init or applying all
        // parameters) keeps the current name.
        if (id == OperatorParameter) renamer_.request(conversion);
    }
}

void UnitConverter::processSamples(float** inputs, float** outputs, int frames) {
    // The conversion is loaded once per block, so a change made from another thread takes effect
    // at a block boundary and never part way through a block.
    UnitConverterKernel::process(conversion_.load(std::memory_order_relaxed), inputs[0], outputs[0], frames,
                                 samplesPerMs_, msPerSample_);
}

}  // namespace sarnox
