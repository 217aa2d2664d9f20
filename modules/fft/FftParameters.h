// The choice parameters the spectral modules share: the FFT window and the resynthesis wave.
#pragma once

#include <memory>

#include "engine/DspTables.h"
#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

/// Parameter helpers of the spectral modules.
struct SpectralParameters {
    /// A "Window Type" choice over the rows of fftWindows (default Hanning).
    /// GUI thread; takes no lock.
    static std::unique_ptr<Parameter> makeWindowType(ParameterSource* owner, int id) {
        auto parameter = std::make_unique<Parameter>(owner, id, tr("Window Type"), 3.0f, ParameterWidget::Choice,
                                                     true, "", 0, 0.0f, 4.0f, 1.0f, ParameterCurve::Linear);
        parameter->setChoices({tr("Rectangular"), tr("Bartlett"), tr("Hamming"), tr("Hanning"), tr("Blackman")});
        return parameter;
    }

    /// A "Wave Type" choice over the rows of basicWavetables (default Sine).
    /// GUI thread; takes no lock.
    static std::unique_ptr<Parameter> makeWaveType(ParameterSource* owner, int id) {
        auto parameter = std::make_unique<Parameter>(owner, id, tr("Wave Type"), 0.0f, ParameterWidget::Choice, true,
                                                     "", 0, 0.0f, 5.0f, 1.0f, ParameterCurve::Linear);
        parameter->setChoices({tr("Sine"), tr("Triangular"), tr("Saw"), tr("Square"), tr("Noise"), tr("Ramp")});
        return parameter;
    }

    /// A choice parameter's value rounded to the nearest integer (ties to even)
    /// and clamped to 0 .. count - 1; 0 when the parameter is missing.
    /// Any thread; lock-free (real parameters).
    static int choiceIndex(const Parameter* parameter, int count) {
        int index = 0;
        if (parameter) parameter->getInt(index);
        return index < 0 ? 0 : (index >= count ? count - 1 : index);
    }
};

}  // namespace sarnox
