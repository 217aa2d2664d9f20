// The built-in module table, one row per type in palette order.
//
// A row whose constructor is nullptr names a module class that is not part of
// the program yet: BasicGizmolsFactory leaves it out of its catalog, so a layout
// holding such a module reads it as a placeholder that keeps its data. Adding
// the class means replacing that nullptr with construct<Class> (and the include).
#include "factory/BuiltinModuleTable.h"

#include <memory>

#include "engine/Gizmol.h"
#include "io/audiofile/AudioFileLooper.h"
#include "io/audiofile/AudioFileOutput.h"
#include "io/audiofile/AudioFileStreamer.h"
#include "io/audiofile/BasicAudioFilePlayer.h"
#include "io/audiofile/CheapoSampler.h"
#include "midi/GizmolMIDINoteCreator.h"
#include "midi/GizmolMIDIToFreqAmp.h"
#include "midi/MIDICCCreator.h"
#include "midi/MIDICCFilter.h"
#include "midi/MIDICCRemapper.h"
#include "midi/MIDICCToParams.h"
#include "midi/MIDICCValueScaler.h"
#include "midi/MIDIMessageFilter.h"
#include "midi/MIDINoteNumberToParam.h"
#include "midi/MIDINoteRemapper.h"
#include "midi/MIDINoteVelocityToParams.h"
#include "midi/MIDIToSync.h"
#include "midi/MIDIToValue.h"
#include "midi/MIDITranspose.h"
#include "midi/MidiChannelFilter.h"
#include "midi/MidiChannelRemapper.h"
#include "midi/MidiMonitor.h"
#include "midi/MidiNoteFilter.h"
#include "midi/MidiParticleArpegiator.h"
#include "midi/MidiNoteShuffler.h"
#include "midi/MidiSequencer.h"
#include "midi/MidiSplitter.h"
#include "midi/MidiSwitcher.h"
#include "midi/MidiVelocityScaler.h"
#include "modules/ADSREnvelope.h"
#include "modules/Accum.h"
#include "modules/AllpassFilter.h"
#include "modules/AudioBuffer.h"
#include "modules/AudioFileGranulator.h"
#include "modules/AudioMonitor.h"
#include "modules/AudioSwitcher.h"
#include "modules/BasicADSREnvelope.h"
#include "modules/BasicAudioBuffer.h"
#include "modules/BasicExpEnvelope.h"
#include "modules/BasicFilter.h"
#include "modules/BinaryLogicOperator.h"
#include "modules/BinaryOperator.h"
#include "modules/BufferGranulator.h"
#include "modules/Change.h"
#include "modules/Clip.h"
#include "modules/CombFilter.h"
#include "modules/Constant.h"
#include "modules/Counter.h"
#include "modules/CrossFader.h"
#include "modules/CrossoverFilter.h"
#include "modules/Deconcrisseur.h"
#include "modules/DelayLine.h"
#include "modules/EnvelopeFollower.h"
#include "modules/ExpEnvelope.h"
#include "modules/FIR.h"
#include "modules/Filter.h"
#include "modules/FrequencyLogicGate.h"
#include "modules/FrequencyVariable.h"
#include "modules/Gain.h"
#include "modules/GizmolComment.h"
#include "modules/GizmolFunction.h"
#include "modules/GizmolRandom.h"
#include "modules/GizmolRecursiveFunction.h"
#include "modules/GizmolValueList.h"
#include "modules/LogicGate.h"
#include "modules/MagnitudeLogicGate.h"
#include "modules/MagnitudeVariable.h"
#include "modules/Mixer.h"
#include "modules/MoogVCF.h"
#include "modules/Pan.h"
#include "modules/ParameterModulator.h"
#include "modules/SampleAndHold.h"
#include "modules/StereoSqueezer.h"
#include "modules/SyncExtractor.h"
#include "modules/TimeDomainConvolver.h"
#include "modules/ToneGenerator.h"
#include "modules/Trigger.h"
#include "modules/TriggerClock.h"
#include "modules/UnaryOperator.h"
#include "modules/UnitConverter.h"
#include "modules/Variable.h"
#include "modules/fft/FFT.h"
#include "modules/fft/FrequencyBinaryOperator.h"
#include "modules/fft/FrequencyBreeder.h"
#include "modules/fft/FrequencyBuffer.h"
#include "modules/fft/FrequencyGate.h"
#include "modules/fft/FrequencyInversion.h"
#include "modules/fft/FrequencyScaler.h"
#include "modules/fft/FrequencyShifter.h"
#include "modules/fft/FrequencyStretcher.h"
#include "modules/fft/MagBinaryOperator.h"
#include "modules/fft/MagnitudeBreeder.h"
#include "modules/fft/MagnitudeBuffer.h"
#include "modules/fft/MagnitudeGate.h"
#include "modules/fft/MagnitudeScaler.h"
#include "modules/fft/MagnitudeShifter.h"
#include "modules/fft/MagnitudeStretcher.h"
#include "modules/fft/FftCrossFader.h"
#include "modules/fft/FftFreeze.h"
#include "modules/fft/FftResynthesizer.h"
#include "modules/fft/FftSemitonizer.h"
#include "modules/fft/FftToMidi.h"
#include "modules/fft/iFFT.h"

namespace sarnox {

namespace {

// Builds a module with its default constructor. Each instantiation is a separate function with no
// arguments, so its address fits GizmolMaker and the table can hold plain function pointers.
template <typename Module>
std::unique_ptr<Gizmol> construct() {
    // Returning std::unique_ptr<Module> as std::unique_ptr<Gizmol> converts implicitly. A row
    // therefore compiles only when Module derives from Gizmol.
    return std::make_unique<Module>();
}

/// For the file output module, whose constructor takes its channel count.
template <typename Module, int channels>
std::unique_ptr<Gizmol> constructWithChannels() {
    // The channel count is a template argument, so each count becomes its own argument-free
    // function that matches GizmolMaker. For example, the "com.sarnox.AudioFileOutput_6" row makes
    // an AudioFileOutput built with 6.
    return std::make_unique<Module>(channels);
}

}  // namespace

// The table is a function-local static. It is built once, on the first call, and C++ makes that
// first initialisation thread-safe. The returned reference stays valid for the rest of the
// program. Row order is palette order. The display path is the folders followed by the display
// name, for example "Building Blocks\tOscillators\tBasic Oscillator". Display names repeat across
// folders ("Binary Operator", "Gate"), but every type id differs. An id need not match its class,
// as with "com.sarnox.Oscillator" and ToneGenerator. Layouts store the id, so renaming an id
// leaves modules already saved under the old id with no row to create them.
const std::vector<BuiltinModuleRow>& builtinModuleTable() {
    // clang-format off
    static const std::vector<BuiltinModuleRow> table = {
    {"Building Blocks\t", "com.sarnox.DelayLine", "Delay Line", &construct<DelayLine>},
    {"Building Blocks\t", "com.sarnox.SampleAndHold", "Sample and Hold", &construct<SampleAndHold>},
    {"Building Blocks\t", "com.sarnox.SyncExtractor", "Sync Extractor", &construct<SyncExtractor>},
    {"Building Blocks\t", "com.sarnox.Trigger", "Trigger", &construct<Trigger>},
    {"Building Blocks\t", "com.sarnox.TriggerClock", "Trigger Clock", &construct<TriggerClock>},
    {"Building Blocks\tAudio File\t", "com.sarnox.BasicAudioFilePlayer", "Basic Audio File Player", &construct<BasicAudioFilePlayer>},
    {"Building Blocks\tOscillators\t", "com.sarnox.Oscillator", "Basic Oscillator", &construct<ToneGenerator>},
    {"Building Blocks\tOscillators\t", "com.sarnox.Random", "Random", &construct<GizmolRandom>},
    {"Building Blocks\tMath\t", "com.sarnox.BinaryOperator", "Binary Operator", &construct<BinaryOperator>},
    {"Building Blocks\tMath\t", "com.sarnox.UnaryOperator", "Unary Operator", &construct<UnaryOperator>},
    {"Building Blocks\tMath\t", "com.sarnox.Variable", "Variable", &construct<Variable>},
    {"Building Blocks\tMath\t", "com.sarnox.Constant", "Constant", &construct<Constant>},
    {"Building Blocks\tMath\t", "com.sarnox.LogicGate", "Logic Gate", &construct<LogicGate>},
    {"Building Blocks\tMath\t", "com.sarnox.BinaryLogicOperator", "Binary Logic Operator", &construct<BinaryLogicOperator>},
    {"Building Blocks\tMath\t", "com.sarnox.UnitConverter", "Unit Converter", &construct<UnitConverter>},
    {"Building Blocks\tMath\t", "com.sarnox.Counter", "Counter", &construct<Counter>},
    {"Building Blocks\tMath\t", "com.sarnox.Change", "Change", &construct<Change>},
    {"Building Blocks\tMath\t", "com.sarnox.ValueList", "Value List", &construct<GizmolValueList>},
    {"Building Blocks\tMath\t", "com.sarnox.Function", "Function", &construct<GizmolFunction>},
    {"Building Blocks\tMath\t", "com.sarnox.Clip", "Clip", &construct<Clip>},
    {"Building Blocks\tMath\t", "com.sarnox.Accum", "Accum", &construct<Accum>},
    {"Building Blocks\tMath\t", "com.sarnox.RecursiveFunction", "Function (Recursive)", &construct<GizmolRecursiveFunction>},
    {"Building Blocks\tEnvelopes\t", "com.sarnox.ExpEnvelope", "Exponential", &construct<ExpEnvelope>},
    {"Building Blocks\tEnvelopes\t", "com.sarnox.BasicExpEnvelope", "Basic Exponential", &construct<BasicExpEnvelope>},
    {"Building Blocks\tEnvelopes\t", "com.sarnox.ADSREnvelope", "ADSR Envelope", &construct<ADSREnvelope>},
    {"Building Blocks\tEnvelopes\t", "com.sarnox.EnvelopeFollower", "Envelope Follower", &construct<EnvelopeFollower>},
    {"Building Blocks\tEnvelopes\t", "com.sarnox.BasicADSREnvelope", "Basic ADSR", &construct<BasicADSREnvelope>},
    {"Building Blocks\tFilters\t", "com.sarnox.FIR", "FIR", &construct<FIR>},
    {"Building Blocks\tFilters\t", "com.sarnox.BiquadFilter", "Biquad Filter", &construct<Filter>},
    {"Building Blocks\tFilters\t", "com.sarnox.CrossoverFilter", "Crossover Filter", &construct<CrossoverFilter>},
    {"Building Blocks\tFilters\t", "com.sarnox.CombFilter", "Comb Filter", &construct<CombFilter>},
    {"Building Blocks\tFilters\t", "com.sarnox.AllpassFilter", "Allpass Filter", &construct<AllpassFilter>},
    {"Building Blocks\tFilters\t", "com.sarnox.BasicFilter", "Basic Filter", &construct<BasicFilter>},
    {"Building Blocks\tMonitoring\t", "com.sarnox.AudioMonitor", "Audio Monitor", &construct<AudioMonitor>},
    {"Building Blocks\tMonitoring\t", "com.sarnox.MIDIMonitor", "MIDI Monitor", &construct<MidiMonitor>},
    {"Building Blocks\tMIDI\t", "com.sarnox.MIDINoteExtractor", "Note Extractor",
     &construct<GizmolMIDIToFreqAmp>},
    {"Building Blocks\tMIDI\t", "com.sarnox.MIDINoteCreator", "Note Creator", &construct<GizmolMIDINoteCreator>},
    {"Building Blocks\tMIDI\t", "com.sarnox.MIDICCCreator", "CC Creator", &construct<MIDICCCreator>},
    {"MIDI\t", "com.sarnox.MidiStepSequencer", "Step Sequencer", &construct<MidiSequencer>},
    {"MIDI\t", "com.sarnox.MIDIToSync", "MIDI To Sync", &construct<MIDIToSync>},
    {"MIDI\t", "com.sarnox.MidiParticleArpegiator", "Particle Arpegiator", &construct<MidiParticleArpegiator>},
    {"MIDI\t", "com.sarnox.MidiNoteShuffler", "Note Shuffler", &construct<MidiNoteShuffler>},
    {"MIDI\t", "com.sarnox.MidiVelocityScaler", "Velocity Scaler", &construct<MidiVelocityScaler>},
    {"MIDI\t", "com.sarnox.MidiSplitter", "Splitter", &construct<MidiSplitter>},
    {"MIDI\t", "com.sarnox.MIDIToValue", "MIDI To Value", &construct<MIDIToValue>},
    {"MIDI\t", "com.sarnox.MIDICCToParams", "CC To Params", &construct<MIDICCToParams>},
    {"MIDI\t", "com.sarnox.MIDITranspose", "Note Transposer", &construct<MIDITranspose>},
    {"MIDI\t", "com.sarnox.MIDICCValueScaler", "CC Value Scaler", &construct<MIDICCValueScaler>},
    {"MIDI\t", "com.sarnox.MIDINoteVelocityToParams", "Note Velocity To Params",
     &construct<MIDINoteVelocityToParams>},
    {"MIDI\t", "com.sarnox.MIDINoteNumberToParam", "Note Number To Param", &construct<MIDINoteNumberToParam>},
    {"MIDI\tRemappers\t", "com.sarnox.MidiChannelRemapper", "Channel Remapper", &construct<MidiChannelRemapper>},
    {"MIDI\tRemappers\t", "com.sarnox.MIDINoteRemapper", "Note Remapper", &construct<MIDINoteRemapper>},
    {"MIDI\tRemappers\t", "com.sarnox.MIDICCRemapper", "CC Remapper", &construct<MIDICCRemapper>},
    {"MIDI\tFilters\t", "com.sarnox.MidiNoteFilter", "Note Filter", &construct<MidiNoteFilter>},
    {"MIDI\tFilters\t", "com.sarnox.MIDICCFilter", "CC Filter", &construct<MIDICCFilter>},
    {"MIDI\tFilters\t", "com.sarnox.MidiChannelFilter", "Channel Filter", &construct<MidiChannelFilter>},
    {"MIDI\tFilters\t", "com.sarnox.MIDIMessageFilter", "Message Filter", &construct<MIDIMessageFilter>},
    {"Audio File\t", "com.sarnox.AudioBuffer", "Audio Buffer", &construct<AudioBuffer>},
    {"Audio File\t", "com.sarnox.AudioFileLooper", "Audio File Looper", &construct<AudioFileLooper>},
    {"Audio File\t", "com.sarnox.AudioFileGranulator", "Audio File Granulator", &construct<AudioFileGranulator>},
    {"Audio File\tOutput\t", "com.sarnox.AudioFileOutput_2", "2 channels", &constructWithChannels<AudioFileOutput, 2>},
    {"Audio File\tOutput\t", "com.sarnox.AudioFileOutput_6", "6 channels", &constructWithChannels<AudioFileOutput, 6>},
    {"Effects\t", "com.sarnox.MoogVCF", "Moog VCF", &construct<MoogVCF>},
    {"Effects\t", "com.sarnox.TimeDomainConvolver", "Time Domain Convolver", &construct<TimeDomainConvolver>},
    {"Effects\t", "com.sarnox.Deconcrisseur", "Deconcrisseur", &construct<Deconcrisseur>},
    {"Effects\t", "com.sarnox.BufferGranulator", "Buffer Granulator", &construct<BufferGranulator>},
    {"Instruments\t", "com.sarnox.RuvuvevSampler", "Ruvuvev Sampler", &construct<CheapoSampler>},
    {"Misc\t", "com.sarnox.Comment", "Comment", &construct<GizmolComment>},
    {"Misc\t", "com.sarnox.ParameterModulator", "Parameter Modulator", &construct<ParameterModulator>},
    {"Mixing\t", "com.sarnox.Gain", "Gain", &construct<Gain>},
    {"Mixing\t", "com.sarnox.Pan", "Pan", &construct<Pan>},
    {"Mixing\t", "com.sarnox.StereoSqueezer", "Stereo Squeezer", &construct<StereoSqueezer>},
    {"Mixing\t", "com.sarnox.CrossFader", "Cross Fader", &construct<CrossFader>},
    {"Mixing\t", "com.sarnox.Mixer", "Mixer", &construct<Mixer>},
    {"Routing\t", "com.sarnox.AudioSwitcher", "Audio Switcher", &construct<AudioSwitcher>},
    {"Routing\t", "com.sarnox.MIDISwitcher", "MIDI Switcher", &construct<MidiSwitcher>},
    {"Spectral\t", "com.sarnox.FFT", "FFT", &construct<FFT>},
    {"Spectral\t", "com.sarnox.iFFT", "iFFT", &construct<iFFT>},
    {"Spectral\t", "com.sarnox.SpectralResynthesizer", "Resynthesizer", &construct<SpectralResynthesizer>},
    {"Spectral\t", "com.sarnox.SpectralCrossFader", "CrossFader", &construct<SpectralCrossFader>},
    {"Spectral\t", "com.sarnox.PitchScaler", "Pitch Scaler", &construct<FrequencyScaler>},
    {"Spectral\t", "com.sarnox.SpectralToMidi", "Spectral To MIDI", &construct<SpectralToMidi>},
    {"Spectral\t", "com.sarnox.SpectralSemitonizer", "Semitonizer", &construct<SpectralSemitonizer>},
    {"Spectral\t", "com.sarnox.SpectralFreeze", "Freeze", &construct<SpectralFreeze>},
    {"Spectral\tFrequency\t", "com.sarnox.FrequencyBinaryOperator", "Binary Operator", &construct<FrequencyBinaryOperator>},
    {"Spectral\tFrequency\t", "com.sarnox.FrequencyGate", "Gate", &construct<FrequencyGate>},
    {"Spectral\tFrequency\t", "com.sarnox.FrequencyBuffer", "Buffer", &construct<FrequencyBuffer>},
    {"Spectral\tFrequency\t", "com.sarnox.FrequencyShifter", "Shifter", &construct<FrequencyShifter>},
    {"Spectral\tFrequency\t", "com.sarnox.FrequencyStretcher", "Stretcher", &construct<FrequencyStretcher>},
    {"Spectral\tFrequency\t", "com.sarnox.FrequencyBreeder", "Breeder", &construct<FrequencyBreeder>},
    {"Spectral\tFrequency\t", "com.sarnox.FrequencyInversion", "Inversion", &construct<FrequencyInversion>},
    {"Spectral\tFrequency\t", "com.sarnox.FrequencyLogicGate", "Logic Gate", &construct<FrequencyLogicGate>},
    {"Spectral\tFrequency\t", "com.sarnox.FrequencyVariable", "Variable", &construct<FrequencyVariable>},
    {"Spectral\tMagnitude\t", "com.sarnox.MagBinaryOperator", "Binary Operator", &construct<MagBinaryOperator>},
    {"Spectral\tMagnitude\t", "com.sarnox.MagnitudeGate", "Gate", &construct<MagnitudeGate>},
    {"Spectral\tMagnitude\t", "com.sarnox.MagnitudeBuffer", "Buffer", &construct<MagnitudeBuffer>},
    {"Spectral\tMagnitude\t", "com.sarnox.MagnitudeScaler", "Scaler", &construct<MagnitudeScaler>},
    {"Spectral\tMagnitude\t", "com.sarnox.MagnitudeShifter", "Shifter", &construct<MagnitudeShifter>},
    {"Spectral\tMagnitude\t", "com.sarnox.MagnitudeStretcher", "Stretcher", &construct<MagnitudeStretcher>},
    {"Spectral\tMagnitude\t", "com.sarnox.MagnitudeBreeder", "Breeder", &construct<MagnitudeBreeder>},
    {"Spectral\tMagnitude\t", "com.sarnox.MagnitudeLogicGate", "Logic Gate", &construct<MagnitudeLogicGate>},
    {"Spectral\tMagnitude\t", "com.sarnox.MagnitudeVariable", "Variable", &construct<MagnitudeVariable>},
    // Two more audio-file modules. They carry records like every other row,
    // because the Factory reaches a factory only through a record: without one
    // a layout or group file holding them would read them as placeholders.
    {"Audio File\t", "com.sarnox.AudioFileStreamer", "Audio File Streamer", &construct<AudioFileStreamer>},
    {"Audio File\t", "com.sarnox.BasicAudioBuffer", "Basic Audio Buffer", &construct<BasicAudioBuffer>},
    };
    // clang-format on
    return table;
}

}  // namespace sarnox
