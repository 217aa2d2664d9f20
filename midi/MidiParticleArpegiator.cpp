// The particle arpeggiator module: the simulation step per block and its note table turned into events.
//
// Implementation notes. The editor exists only while the module holds it:
// Gizmol::destroyGui takes it out under the engine lock, which every block
// holds, so getGuiWindow() read inside a block answers for the whole block.
// The step and the editor's copy of the particles share modelMutex_; the
// processing thread only tries it, so a block never waits for drawing.
#include "midi/MidiParticleArpegiator.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "platform/Random.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

float floatOf(const Parameter* parameter, float fallback) {
    float value = fallback;
    if (parameter) parameter->getFloat(value);
    return value;
}

int intOf(const Parameter* parameter, int fallback) {
    int value = fallback;
    if (parameter) parameter->getInt(value);
    return value;
}

bool boolOf(const Parameter* parameter, bool fallback) {
    bool value = fallback;
    if (parameter) parameter->getBool(value);
    return value;
}

/// Within low..high; NaN gives the fallback.
float within(float value, float low, float high, float fallback) {
    if (std::isnan(value)) return fallback;
    return std::clamp(value, low, high);
}

}  // namespace

MidiParticleArpegiator::MidiParticleArpegiator() : MidiParticleArpegiator(nullptr, &Random::next) {}

MidiParticleArpegiator::MidiParticleArpegiator(TimerRectifier::TimeSource timeSource,
                                               ParticleSimulation::RandomSource random)
    : simulation_(timeSource, random) {
    setType("com.sarnox.MidiParticleArpegiator");
    namePrefix_ = "MIDI Particle Arpegiator";
    channelCounts_.midiOut = 1;
    guiKind_ = GuiKind::Own;
    addParameters();
}

MidiParticleArpegiator::~MidiParticleArpegiator() {
    // The editor draws from this module's model: it goes while the model is still here.
    destroyGui();
}

void MidiParticleArpegiator::addParameters() {
    auto real = [this](int id, const char* name, float value, std::uint16_t precision, float min, float max,
                       float step) {
        auto parameter = std::make_unique<Parameter>(this, id, tr(name), value, ParameterWidget::Slider, true,
                                                     std::string(), precision, min, max, step,
                                                     ParameterCurve::Linear);
        parameters_[id] = parameter.get();
        addParameter(std::move(parameter));
    };
    auto boolean = [this](int id, const char* name, bool value) {
        auto parameter =
            std::make_unique<Parameter>(this, id, tr(name), value, ParameterWidget::Checkbox, true,
                                        ParameterCurve::Linear);
        parameters_[id] = parameter.get();
        addParameter(std::move(parameter));
    };
    real(NumParticlesParameter, "Num Particles", 64.0f, 0, 0.0f, 127.0f, 1.0f);
    real(FlowParameter, "Flow", 50.0f, 3, 0.0f, 100.0f, 0.1f);
    real(GravityParameter, "Gravity", -5.0f, 3, -10.0f, 0.0f, 0.1f);
    boolean(ShowBallsParameter, "Show Balls", true);
    boolean(SpectrumColoursParameter, "Spectrum Colors/Blue", true);
    boolean(FountainWaterfallParameter, "Fountain/Waterfall", false);
    real(PointSizeParameter, "Point Size", 5.0f, 3, 0.0f, 10.0f, 0.1f);
}

bool MidiParticleArpegiator::init() {
    if (!allocateChannels()) return false;
    Gizmol::parameterChanged(-1);
    notes_.fill(0);
    sent_.fill(0);
    return true;
}

ParticleSimulation::Settings MidiParticleArpegiator::settings() const {
    ParticleSimulation::Settings s;
    // A count from a link or a file can lie anywhere: it indexes the slots.
    s.count = std::clamp(intOf(parameters_[NumParticlesParameter], 64), 0, maxParticles);
    s.flow = within(floatOf(parameters_[FlowParameter], 50.0f), 0.0f, 100.0f, 0.0f);
    s.gravity = within(floatOf(parameters_[GravityParameter], -5.0f), -10.0f, 0.0f, -5.0f);
    s.showBalls = boolOf(parameters_[ShowBallsParameter], true);
    s.colourMode = boolOf(parameters_[SpectrumColoursParameter], true) ? 1.0f : 0.0f;
    s.emissionMode = boolOf(parameters_[FountainWaterfallParameter], false) ? 1 : 0;
    s.pointSize = std::clamp(intOf(parameters_[PointSizeParameter], 5), 0, 10);
    return s;
}

void MidiParticleArpegiator::setNoteVelocity(int note, int velocity) {
    if (note < 0 || note >= static_cast<int>(notes_.size())) return;
    notes_[static_cast<std::size_t>(note)] = static_cast<std::int8_t>(std::clamp(velocity, 0, 127));
}

int MidiParticleArpegiator::noteVelocity(int note) const {
    if (note < 0 || note >= static_cast<int>(notes_.size())) return 0;
    return notes_[static_cast<std::size_t>(note)];
}

void MidiParticleArpegiator::copyParticles(
    std::array<ParticleSimulation::Particle, ParticleSimulation::slotCount>& out) const {
    std::lock_guard<std::mutex> guard(modelMutex_);
    out = simulation_.particles();
}

void MidiParticleArpegiator::processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>& outputs) {
    // Simulation step
    if (getGuiWindow()) {
        std::unique_lock<std::mutex> model(modelMutex_, std::try_to_lock);
        if (model.owns_lock() && simulation_.step(settings(), *this))
            repaintWanted_.store(true, std::memory_order_release);
    }

    // Table to events
    if (outputs.empty()) return;
    MidiEventList& out = outputs[0];
    for (std::size_t note = 0; note < notes_.size(); ++note) {
        const std::int8_t velocity = notes_[note];
        if (velocity == sent_[note]) continue;
        MidiEvent event;
        event.status = velocity > 0 ? 0x90 : 0x80;
        event.data1 = static_cast<std::uint8_t>(note);
        event.data2 = static_cast<std::uint8_t>(velocity > 0 ? velocity : 0);
        event.sampleOffset = 0;
        pushMidiEvent(out, event);
        sent_[note] = velocity;
    }
}

}  // namespace sarnox
