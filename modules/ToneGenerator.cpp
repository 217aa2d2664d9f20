// The oscillator module: parameters, channel names and the per-block dispatch to the oscillator kernels.
#include "modules/ToneGenerator.h"

#include "engine/DspTables.h"
#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/BandLimitedOscillatorKernel.h"
#include "modules/DspConstants.h"
#include "modules/RandomSegmentKernel.h"
#include "platform/NumberText.h"
#include "platform/Translation.h"

namespace sarnox {

ToneGenerator::ToneGenerator() {
    setType("com.sarnox.Oscillator");
    namePrefix_ = "Oscillator";
    ParameterSource::setName("Oscillator");
    channelCounts_.sampleIn = 4;
    channelCounts_.sampleOut = 1;
    guiKind_ = GuiKind::Generic;
    Parameter* waveType = addParameter(std::make_unique<Parameter>(
        this, WaveTypeParameter, tr("Wave Type"), 0.0f, ParameterWidget::Choice, true, "", 0, 0.0f, 5.0f, 1.0f,
        ParameterCurve::Linear));
    waveType->setChoices({tr("Sine"), tr("Triangular"), tr("Saw"), tr("Square"), tr("Noise"), tr("Ramp")});
    addParameter(std::make_unique<Parameter>(this, BandLimitedParameter, tr("Band Limited"), true,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
}

ToneGenerator::~ToneGenerator() = default;

bool ToneGenerator::init() {
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, "Frequency Input (Hz) [0, " + formatFloat(StaticDSP::nyquist) + "]");
    setChannelLongName(true, 1, "Amplitude Input [0, 1]");
    setChannelLongName(true, 2, "Phase Reset");
    setChannelLongName(true, 3, "Phase Offset [0, 1[");
    // Only the table phase is reset here; the band-limited readers' phases are zeroed by
    // clearOutputs.
    tableKernel_.phase = 0.0f;
    parameterChanged(-1);
    return true;
}

// These are the same three types that readerFor maps to a reader.
bool ToneGenerator::takesBandLimitedTables(int waveType) {
    return waveType == Triangular || waveType == Saw || waveType == Square;
}

void ToneGenerator::prepareReaders() {
    // triangleReader_ is set last under the lock, so if it exists all three do. The readers are
    // built before the lock is taken, so the lock is held only for the three assignments.
    if (triangleReader_) return;
    // Builds the shared sets the first time any oscillator needs them.
    std::unique_ptr<WavetableReader> square = newWavetableReader(3);
    std::unique_ptr<WavetableReader> saw = newWavetableReader(2);
    std::unique_ptr<WavetableReader> triangle = newWavetableReader(1);
    EngineLockGuard lock;
    squareReader_ = std::move(square);
    sawReader_ = std::move(saw);
    triangleReader_ = std::move(triangle);
}

void ToneGenerator::parameterFollowsLink(int id) {
    if (id == WaveTypeParameter) prepareReaders();
}

void ToneGenerator::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == WaveTypeParameter) {
        setParameterEnabled(BandLimitedParameter, true);
        int type = 0;
        if (Parameter* parameter = getParameter(WaveTypeParameter)) parameter->getInt(type);
        // Out-of-range values are held to the table: 9 becomes 5 (Ramp) and -2 becomes 0 (Sine). A
        // missing parameter leaves 0.
        type = type < 0 ? 0 : (type >= waveTypeCount ? waveTypeCount - 1 : type);
        // A band-limited type set from outside a block gets its tables now; in a
        // block a type can only arrive through a link, whose making prepared them.
        if (takesBandLimitedTables(type) && !EngineLock::isProcessingBlock()) prepareReaders();
        // The type is stored only after its readers are prepared, so the next band-limited block
        // normally finds them; if it does not, processSamples falls back to the small tables.
        waveType_.store(type, std::memory_order_relaxed);
        // "Band Limited" was enabled above and is disabled only here, so it stays enabled for
        // Triangular, Saw and Square alone.
        if (!takesBandLimitedTables(type)) setParameterEnabled(BandLimitedParameter, false);
    }
    if (id == -1 || id == BandLimitedParameter) {
        bool on = true;
        if (Parameter* parameter = getParameter(BandLimitedParameter)) parameter->getBool(on);
        bandLimited_.store(on, std::memory_order_relaxed);
    }
}

void ToneGenerator::clearOutputs() {
    Gizmol::clearOutputs();
    tableKernel_.phase = 0.0f;
    // Readers not yet made are null and are skipped.
    for (WavetableReader* reader : {squareReader_.get(), sawReader_.get(), triangleReader_.get()}) {
        if (reader) reader->phase = 0.0;
    }
}

WavetableReader* ToneGenerator::readerFor(int waveType) const {
    switch (waveType) {
        case Square: return squareReader_.get();
        case Saw: return sawReader_.get();
        case Triangular: return triangleReader_.get();
        default: return nullptr;
    }
}

void ToneGenerator::processSamples(float** inputs, float** outputs, int frames) {
    const int type = waveType_.load(std::memory_order_relaxed);
    const float* frequency = inputs[0];
    const float* amplitude = inputs[1];
    float* out = outputs[0];
    // Noise ignores frequency, reset and offset: each sample is the shared generator's next value
    // times the amplitude, multiplied in double and rounded to float.
    if (type == Noise) {
        for (int i = 0; i < frames; ++i) {
            out[i] = static_cast<float>(RandomSegmentKernel::nextValue() * static_cast<double>(amplitude[i]));
        }
        return;
    }
    if (bandLimited_.load(std::memory_order_relaxed)) {
        WavetableReader* reader = readerFor(type);
        // A reader whose set is not built yet falls through, so a band-limited Saw then plays from
        // the small saw table.
        if (reader && reader->set) {
            BandLimitedOscillatorKernel::process(reader->set->tables, reader->phase, frequency, amplitude, inputs[2],
                                                 inputs[3], out, frames, DspConstants::fromStaticDSP());
            return;
        }
    }
    // A frequency and offset that hold for the block, and no reset in it: the step once, float arithmetic.
    const bool noReset = isSampleInputConstant(2) && inputs[2][0] != 1.0f;
    // processSteady may still decline by returning false, and the block then takes the general
    // per-sample path below. A varying amplitude does not block this path; it is passed as a flag.
    if (noReset && isSampleInputConstant(0) && isSampleInputConstant(3) &&
        tableKernel_.processSteady(smallWavetables[type], frequency[0], amplitude, isSampleInputConstant(1),
                                   inputs[3][0], out, frames, smallWavetableStepsPerHz))
        return;
    tableKernel_.process(smallWavetables[type], frequency, amplitude, inputs[2], inputs[3], out, frames,
                         smallWavetableStepsPerHz);
}

const void* ToneGenerator::sideBySideKind() const {
    // The address of this function-local static is the same for every ToneGenerator and is no
    // other object's address, so it tags oscillators as one kind.
    static const char kind = 0;
    return &kind;
}

bool ToneGenerator::steadyLane(TableOscillatorKernel::SteadyLane& lane) {
    // A lane is offered only for a block that processSamples would send to the steady table path,
    // and only with a constant amplitude, because a lane carries one gain.
    if (getProcessingMode() != ProcessingMode::Process) return false;
    const int type = waveType_.load(std::memory_order_relaxed);
    if (type == Noise) return false;
    if (bandLimited_.load(std::memory_order_relaxed)) {
        WavetableReader* reader = readerFor(type);
        if (reader && reader->set) return false;
    }
    float** inputs = getSampleInputs();
    const bool noReset = isSampleInputConstant(2) && inputs[2][0] != 1.0f;
    if (!noReset || !isSampleInputConstant(0) || !isSampleInputConstant(3) || !isSampleInputConstant(1)) return false;
    // steadyStep may refuse the frequency and offset; when it accepts, it fills lane.step and
    // lane.offset.
    if (!TableOscillatorKernel::steadyStep(inputs[0][0], inputs[3][0], smallWavetableStepsPerHz, lane.step,
                                           lane.offset))
        return false;
    lane.kernel = &tableKernel_;
    lane.table = smallWavetables[type];
    lane.gain = inputs[1][0];
    lane.output = getSampleOutputs()[0];
    return true;
}

void ToneGenerator::processSideBySide(Gizmol* const* modules, int count, bool* handled) {
    // Eight at a time where the processor has AVX2 (then four), else four. What is left
    // fills the lanes of one more pass with copies of its last oscillator (a copy computes
    // and writes the very samples and phase of the original); a single one left runs alone.
    TableOscillatorKernel::SteadyLane lanes[8];
    int owners[8];
    // Take width 8 and eleven eligible oscillators: the first eight run in one pass, and the three
    // left run in a four-lane pass where lane 3 copies lane 2. Five left would run eight lanes,
    // three of them copies.
    const int width = TableOscillatorKernel::sideBySideWidth();
    int filled = 0;
    const int frames = getBlockSize();
    const auto runFilled = [&](int lanesRun) {
        for (int k = filled; k < lanesRun; ++k) lanes[k] = lanes[filled - 1];
        if (lanesRun == 8) TableOscillatorKernel::runEightSideBySide(lanes, frames);
        else TableOscillatorKernel::runFourSideBySide(lanes, frames);
        // Only real owners are marked. Declined modules, and a single one left unrun, keep their
        // handled entry as it was.
        for (int k = 0; k < filled; ++k) handled[owners[k]] = true;
        filled = 0;
    };
    for (int i = 0; i < count; ++i) {
        if (!static_cast<ToneGenerator*>(modules[i])->steadyLane(lanes[filled])) continue;
        owners[filled++] = i;
        if (filled == width) runFilled(width);
    }
    // At width 4 at most three can remain here, so the eight-lane pass is reached only at width 8.
    if (filled > 4) runFilled(8);
    else if (filled > 1) runFilled(4);
}

}  // namespace sarnox
