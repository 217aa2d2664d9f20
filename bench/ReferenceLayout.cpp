// The reference layout of the benchmarks, built through the factory as a root group.
#include "ReferenceLayout.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/GizmolGroup.h"
#include "engine/PolyphonicGizmol.h"
#include "factory/Factory.h"
#include "factory/XMLSerializer.h"
#include "modules/BasicFilter.h"
#include "modules/Constant.h"
#include "modules/Gain.h"
#include "modules/ToneGenerator.h"

namespace sarnox::bench {

namespace {

// Type ids passed to the Factory; place and make throw when the module made reports a different
// type.
constexpr const char* oscillatorType = "com.sarnox.Oscillator";
constexpr const char* constantType = "com.sarnox.Constant";
constexpr const char* filterType = "com.sarnox.BasicFilter";
constexpr const char* gainType = "com.sarnox.Gain";
constexpr const char* noteCreatorType = "com.sarnox.MIDINoteCreator";
constexpr const char* noteExtractorType = "com.sarnox.MIDINoteExtractor";
constexpr float onePoleLowPass = 1.0f;  // "One-Pole LP" in the Basic Filter's "Type" choices

/// Makes a module of the type as the palette does and places it in the group.
Gizmol& place(GizmolGroup& root, const std::string& typeId) {
    // The module is made and checked, initialised, handed over to the group and only then told it
    // is in the layout; any failure throws before the group owns anything. The reference returned
    // points into the group's ownership.
    std::unique_ptr<Gizmol> module = Factory::instance().createGizmol(typeId, "");
    if (!module || module->getType() != typeId)
        throw std::runtime_error("The factory makes no module of type " + typeId);
    if (!module->init()) throw std::runtime_error("A module of type " + typeId + " could not be initialised");
    Gizmol* placed = root.addChild(std::move(module));
    placed->addedToLayout();
    return *placed;
}

// The value is set first and then notified, so listeners see it already stored; a refused value
// throws before anything is notified.
void setParameter(Gizmol& module, int id, float value) {
    if (!module.setParameterFloat(id, value))
        throw std::runtime_error("Parameter " + std::to_string(id) + " of " + module.getType() + " refused a value");
    module.notifyParameterChanged(id);
}

Gizmol& placeConstant(GizmolGroup& root, float value) {
    Gizmol& constant = place(root, constantType);
    setParameter(constant, Constant::ValueParameter, value);
    return constant;
}

// The link is kept by the group passed in, which must hold both ends; for the grouped layout,
// links across a group's boundary go through its connectors.
void link(GizmolGroup& root, const Gizmol& producer, std::uint16_t output, const Gizmol& listener,
          std::uint16_t input) {
    if (!root.addLink(LinkDescription(producer.getId(), output, listener.getId(), input)))
        throw std::runtime_error("The group refused the link " + producer.getName() + " -> " + listener.getName());
}

// Bounds from 1 to kMaxReadOnlyVoices, i.e. 1 to 2500 voices.
void checkVoices(int voices) {
    if (voices < 1 || voices > kMaxReadOnlyVoices)
        throw std::runtime_error("The reference layout has 1 to " + std::to_string(kMaxReadOnlyVoices) + " voices");
}

/// One voice's oscillator, filter and gain with its frequency Constant, in the group.
struct Voice {
    Gizmol* oscillator;
    Gizmol* filter;
    Gizmol* gain;
};

// Places the same four modules as one pass of makeReferenceLayout's loop but leaves the
// oscillator's amplitude and the filter's cutoff unlinked, because the grouped caller feeds those
// through the group's input connector.
Voice placeVoice(GizmolGroup& group, int i, int voices) {
    Gizmol& frequency = placeConstant(group, 220.0f + static_cast<float>(i));
    Gizmol& oscillator = place(group, oscillatorType);
    Gizmol& filter = place(group, filterType);
    Gizmol& gain = place(group, gainType);
    setParameter(oscillator, ToneGenerator::WaveTypeParameter, ToneGenerator::Sine);
    setParameter(filter, BasicFilter::TypeParameter, onePoleLowPass);
    // With N voices each gain is 1/N, e.g. 0.25 for four, so the N gains' outputs summed at the
    // sink have a combined gain of 1.
    setParameter(gain, Gain::AmplitudeParameter, 1.0f / static_cast<float>(voices));
    link(group, frequency, 0, oscillator, 0);  // frequency (Hz)
    link(group, oscillator, 0, filter, 0);     // signal
    link(group, filter, 0, gain, 0);           // left
    link(group, filter, 0, gain, 1);           // right
    return Voice{&oscillator, &filter, &gain};
}

}  // namespace

// The two shared Constants come first, then four modules per voice, so N voices give 4N + 2
// modules, e.g. 14 for three, as referenceModuleCount answers.
std::unique_ptr<BoardLayout> makeReferenceLayout(int voices) {
    checkVoices(voices);
    auto layout = std::make_unique<BoardLayout>();
    GizmolGroup& root = *layout->getRootGroup();
    // The singular is used only for exactly one voice: "Reference layout, 1 voice", otherwise
    // "..., 3 voices".
    root.setName("Reference layout, " + std::to_string(voices) + (voices == 1 ? " voice" : " voices"));

    Gizmol& amplitude = placeConstant(root, 1.0f);
    Gizmol& cutoff = placeConstant(root, 1000.0f);
    for (int i = 0; i < voices; ++i) {
        Gizmol& frequency = placeConstant(root, 220.0f + static_cast<float>(i));
        Gizmol& oscillator = place(root, oscillatorType);
        Gizmol& filter = place(root, filterType);
        Gizmol& gain = place(root, gainType);
        setParameter(oscillator, ToneGenerator::WaveTypeParameter, ToneGenerator::Sine);
        setParameter(filter, BasicFilter::TypeParameter, onePoleLowPass);
        setParameter(gain, Gain::AmplitudeParameter, 1.0f / static_cast<float>(voices));
        // Gains named "Output 1", "Output 2", ... are what connectSink plays when it is given no
        // pulls.
        gain.setName(std::string(kOutputName) + " " + std::to_string(i + 1));

        link(root, frequency, 0, oscillator, 0);  // frequency (Hz)
        link(root, amplitude, 0, oscillator, 1);  // amplitude
        link(root, oscillator, 0, filter, 0);     // signal
        link(root, cutoff, 0, filter, 1);         // cutoff (Hz)
        link(root, filter, 0, gain, 0);           // left
        link(root, filter, 0, gain, 1);           // right
    }
    // Cleared last, after every module and link is in place, so the built layout starts out
    // unmodified.
    root.setModified(false);
    return layout;
}

std::unique_ptr<BoardLayout> makeGroupedReferenceLayout(int voices) {
    checkVoices(voices);
    auto layout = std::make_unique<BoardLayout>();
    GizmolGroup& root = *layout->getRootGroup();
    root.setName("Grouped reference layout, " + std::to_string(voices) + (voices == 1 ? " voice" : " voices"));

    Gizmol& amplitude = placeConstant(root, 1.0f);
    Gizmol& cutoff = placeConstant(root, 1000.0f);
    for (int i = 0; i < voices; ++i) {
        // The group is created with the root as its parent and then added to it; the static_cast
        // holds because addChild answers the pointer of the group just added.
        auto* group = static_cast<GizmolGroup*>(root.addChild(std::make_unique<GizmolGroup>(&root)));
        group->setName(std::string(kOutputName) + " " + std::to_string(i + 1));
        // Inputs: amplitude, cutoff; outputs: left, right.
        if (!group->setChannelCounts(2, 2, 0, 0, 0, 0, 0, 0))
            throw std::runtime_error("A voice group could not have its channels");
        const Voice voice = placeVoice(*group, i, voices);
        // From the root, the shared Constants feed the group's inputs 0 and 1.
        link(root, amplitude, 0, *group, 0);
        link(root, cutoff, 0, *group, 1);
        // The group as producer stands for its input connector: group input 0 reaches the
        // oscillator's amplitude input.
        link(*group, *group, 0, *voice.oscillator, 1);  // amplitude, through the input connector
        link(*group, *group, 1, *voice.filter, 1);      // cutoff (Hz)
        link(*group, *voice.gain, 0, *group, 0);        // left, through the output connector
        link(*group, *voice.gain, 1, *group, 1);        // right
        // The group is told it is in the layout only after its channels, contents and links are
        // all in place, whereas place tells each module at once.
        group->addedToLayout();
    }
    root.setModified(false);
    return layout;
}

namespace {

/// Makes a module of the type as the palette does, initialised, not yet in a group.
std::unique_ptr<Gizmol> make(const std::string& typeId) {
    // Same checks as place, but the caller takes ownership and decides where the module goes.
    std::unique_ptr<Gizmol> module = Factory::instance().createGizmol(typeId, "");
    if (!module || module->getType() != typeId)
        throw std::runtime_error("The factory makes no module of type " + typeId);
    if (!module->init()) throw std::runtime_error("A module of type " + typeId + " could not be initialised");
    return module;
}

std::uint16_t channelOf(const Gizmol& module, ChannelType kind, bool inputSide) {
    // Channel index 0 of the kind asks for the module's first channel of that kind on the given
    // side; a negative answer throws.
    const int channel = module.findChannel(kind, 0, inputSide, 0);
    if (channel < 0) throw std::runtime_error(module.getType() + " lacks a channel the reference needs");
    return static_cast<std::uint16_t>(channel);
}

/// The voice group of the polyphonic reference (see makePolyphonicReferenceLayout).
std::unique_ptr<GizmolGroup> makeVoiceGroup(GizmolGroup& root, int voices, const std::string& name) {
    // The group gets the root as its parent but is not added to it: the caller wraps it in a
    // polyphony adapter, which is then added instead.
    auto group = std::make_unique<GizmolGroup>(&root);
    group->setName(name);
    // MIDI input 0 (channel 0); sample outputs left, right, activity (channels 0 to 2).
    if (!group->setChannelCounts(0, 3, 1, 0, 0, 0, 0, 0))
        throw std::runtime_error("A voice group could not have its channels");
    Gizmol& extractor = place(*group, noteExtractorType);
    Gizmol& oscillator = place(*group, oscillatorType);
    Gizmol& filter = place(*group, filterType);
    Gizmol& gain = place(*group, gainType);
    Gizmol& cutoff = placeConstant(*group, 1000.0f);
    setParameter(oscillator, ToneGenerator::WaveTypeParameter, ToneGenerator::Sine);
    setParameter(filter, BasicFilter::TypeParameter, onePoleLowPass);
    setParameter(gain, Gain::AmplitudeParameter, 1.0f / static_cast<float>(voices));
    // Both MIDI channel ids are looked up rather than written as numbers: the group's first MIDI
    // input feeds the extractor's first MIDI input.
    link(*group, *group, channelOf(*group, ChannelType::Midi, true), extractor, channelOf(extractor, ChannelType::Midi, true));
    link(*group, extractor, 0, oscillator, 0);  // frequency (Hz)
    link(*group, extractor, 1, oscillator, 1);  // amplitude
    link(*group, oscillator, 0, filter, 0);     // signal
    link(*group, cutoff, 0, filter, 1);         // cutoff (Hz)
    link(*group, filter, 0, gain, 0);           // left
    link(*group, filter, 0, gain, 1);           // right
    link(*group, gain, 0, *group, 0);
    link(*group, gain, 1, *group, 1);
    // Extractor output 1 feeds both the oscillator's amplitude and the group's activity output.
    link(*group, extractor, 1, *group, 2);  // activity: the held note's amplitude
    return group;
}

}  // namespace

std::unique_ptr<BoardLayout> makePolyphonicReferenceLayout(int voices) {
    if (voices < 1 || voices > kMaxPolyphonicVoices)
        throw std::runtime_error("The polyphonic reference layout has 1 to " + std::to_string(kMaxPolyphonicVoices) +
                                 " voices");
    auto layout = std::make_unique<BoardLayout>();
    GizmolGroup& root = *layout->getRootGroup();
    root.setName("Polyphonic reference layout, " + std::to_string(voices) + (voices == 1 ? " voice" : " voices"));

    Gizmol& amplitude = placeConstant(root, 1.0f);
    Gizmol& gate = placeConstant(root, 1.0f);
    // Rounds up: 75 voices at 50 per adapter give (75 + 49) / 50 = 2 adapters.
    const int adapters = (voices + kVoicesPerAdapter - 1) / kVoicesPerAdapter;
    for (int a = 0; a < adapters; ++a) {
        const int first = a * kVoicesPerAdapter;
        // The last adapter takes the remainder: for 75 voices, adapter 1 has first = 50 and count
        // = min(50, 25) = 25.
        const int count = std::min(kVoicesPerAdapter, voices - first);
        // Each voice group takes the total voice count for its gain of 1/N, not the adapter's
        // share.
        std::unique_ptr<Gizmol> voice = makeVoiceGroup(root, voices, std::string(kOutputName) + " " + std::to_string(a + 1));
        // The adapter holds its voice and count - 1 clones (at least one).
        std::unique_ptr<PolyphonicGizmol> made = PolyphonicGizmol::create(voice, std::max(count - 1, 1));
        if (!made || !made->init()) throw std::runtime_error("A polyphony adapter could not be made");
        Gizmol& adapter = *root.addChild(std::move(made));
        adapter.addedToLayout();
        // Every Note Creator of this adapter links into this one MIDI input.
        const std::uint16_t notesIn = channelOf(adapter, ChannelType::Midi, true);
        for (int i = first; i < first + count; ++i) {
            // MIDI note 24 + i to Hz with note 69 at 440: i = 0 gives 440 * 2^(-45/12), about 32.7
            // Hz, and i = 45 gives 440 Hz.
            const float noteHz = 440.0f * std::pow(2.0f, static_cast<float>(24 + i - 69) / 12.0f);
            Gizmol& frequency = placeConstant(root, noteHz);
            Gizmol& creator = place(root, noteCreatorType);
            link(root, frequency, 0, creator, 0);  // frequency (Hz)
            link(root, amplitude, 0, creator, 1);  // amplitude
            link(root, gate, 0, creator, 2);       // gate, held
            link(root, creator, channelOf(creator, ChannelType::Midi, false), adapter, notesIn);
        }
    }
    root.setModified(false);
    return layout;
}

void writePolyphonicReferenceLayout(int voices, const std::string& fileName) {
    std::unique_ptr<BoardLayout> layout = makePolyphonicReferenceLayout(voices);
    // The layout is fully built before the writer exists, so a build failure throws without
    // touching the file.
    XMLSerializer writer(0, true);
    writer.save(*layout, fileName);
}

void writeGroupedReferenceLayout(int voices, const std::string& fileName) {
    std::unique_ptr<BoardLayout> layout = makeGroupedReferenceLayout(voices);
    XMLSerializer writer(0, true);
    writer.save(*layout, fileName);
}

void writeReferenceLayout(int voices, const std::string& fileName) {
    std::unique_ptr<BoardLayout> layout = makeReferenceLayout(voices);
    XMLSerializer writer(0, true);
    writer.save(*layout, fileName);
}

}  // namespace sarnox::bench
