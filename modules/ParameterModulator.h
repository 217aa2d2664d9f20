// The parameter modulator: the first sample of each block, held to a user range, drives linked parameters.
#pragma once

#include <cstdint>

#include "engine/ClockListener.h"
#include "engine/Gizmol.h"

namespace sarnox {

/// "com.sarnox.ParameterModulator": one sample input, no outputs, an editor
/// of its own. At every clock tick it pulls its input, takes the block's
/// first sample, holds it to the user range of "Modulation" (the range the
/// editor sets with setModulationMin and setModulationMax), sets "Modulation"
/// to it and notifies the change, so that every parameter linked to
/// "Modulation" follows within its own user range. One value per block: the
/// other samples of a block have no effect. A NaN first sample leaves
/// "Modulation" and its targets as they are.
///
/// The tick runs on the processing thread, so the targets' owners react on
/// that thread (see GuiHandOver for reactions that must not run there).
class ParameterModulator : public Gizmol, public ClockListener {
public:
    enum ParameterId { ModulationParameter = 0 };

    /// Type id, name prefix, GUI kind Own, 1 sample input, "Modulation".
    /// GUI thread; takes the engine lock.
    ParameterModulator();

    /// Leaves the clock; the base closes the editor. GUI thread; takes the engine lock.
    ~ParameterModulator() override;

    /// Allocates the channels, applies the parameters and joins the clock.
    /// GUI thread; takes the engine lock.
    bool init() override;
    /// Its tick pulls its inputs into its own rows. GUI thread; takes no lock.
    bool writesOwnSampleInputs() const override { return true; }

    /// One modulation step. Nothing while the module is inactive.
    /// Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples) override;

    /// Moves the lower end of the user range of "Modulation" (Parameter::setUserMin
    /// and its refusals); true when it moved. GUI thread; takes no lock.
    virtual bool setModulationMin(float minimum);
    /// Moves the upper end of the user range of "Modulation" (Parameter::setUserMax
    /// and its refusals); true when it moved. GUI thread; takes no lock.
    virtual bool setModulationMax(float maximum);
    /// The lower end of the user range of "Modulation". Any thread; lock-free.
    virtual float getModulationMin() const;
    /// The upper end of the user range of "Modulation". Any thread; lock-free.
    virtual float getModulationMax() const;

    void processSamples(float**, float**, int) override {}
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

private:
    Parameter* modulation_ = nullptr;
    bool listening_ = false;
};

}  // namespace sarnox
