// The reference layout of the benchmarks: N oscillator voices through a one-pole low-pass and a gain, for a stereo sink.
#pragma once

#include <memory>
#include <string>

#include "engine/BoardLayout.h"

namespace sarnox::bench {

/// Voice i's Gain (from 1) is named kOutputName followed by " <i>"; the
/// offline driver links every module named so into its sink when it is not
/// told which outputs to pull.
inline constexpr const char* kOutputName = "Output";

/// The most voices a reference layout has: the Gains write their 1/N with three
/// decimals, so beyond this a voice would be silent once written and read.
inline constexpr int kMaxReferenceVoices = 1000;

/// The most voices of a layout written to be read only (10,002 modules, the
/// layout reader's benchmark): beyond kMaxReferenceVoices its Gains are
/// written as 0, so it plays silence.
inline constexpr int kMaxReadOnlyVoices = 2500;

/// The modules of a reference layout with that many voices: 4 per voice and 2 shared.
constexpr int referenceModuleCount(int voices) { return 4 * voices + 2; }

/// Builds the reference layout as a new root group, with modules made by type
/// id through the Factory and joined with the group's links. Voice i (from 0)
/// is an Oscillator (sine, "com.sarnox.Oscillator") with its frequency from a
/// Constant of 220 + i Hz, a Basic Filter of type "One-Pole LP" with its cutoff
/// from a Constant of 1000 Hz, and a Gain of 1/N fed on both inputs by the
/// filter and named "Output <i + 1>". One Constant of 1 feeds every
/// oscillator's amplitude input (an oscillator with nothing there is silent)
/// and the cutoff Constant is shared. The gains' outputs are left open for the
/// sink (outputs 0 left, 1 right). Throws std::runtime_error for a voice count
/// outside 1 to kMaxReadOnlyVoices, or when a module cannot be made or
/// initialised or a link is refused. GUI thread; takes the
/// engine lock.
std::unique_ptr<BoardLayout> makeReferenceLayout(int voices);

/// The modules of a grouped reference layout with that many voices: the same
/// 4 per voice and 2 shared, the groups not counted.
constexpr int groupedReferenceModuleCount(int voices) { return referenceModuleCount(voices); }

/// The reference layout with each voice in a group of its own: voice i's
/// group, named "Output <i + 1>" in place of its Gain, holds the voice's
/// frequency Constant, Oscillator, Basic Filter and Gain. The group has two
/// sample inputs, fed from the shared amplitude and cutoff Constants outside
/// and linked inside through the input connector to the oscillator's amplitude
/// and the filter's cutoff, and two sample outputs, fed inside through the
/// output connector by the Gain's left and right. It makes the same sound as
/// makeReferenceLayout and the sink plays the groups as it plays the gains
/// there. Throws as makeReferenceLayout does. GUI thread; takes the engine lock.
std::unique_ptr<BoardLayout> makeGroupedReferenceLayout(int voices);

/// The most voices of a polyphonic reference layout: each holds a note of its own, 24 to 123.
inline constexpr int kMaxPolyphonicVoices = 100;

/// The voices one polyphony adapter of the polyphonic reference holds at most.
inline constexpr int kVoicesPerAdapter = 50;

/// The modules of a polyphonic reference layout with that many voices: inside
/// each voice a Note Extractor, an Oscillator, a Basic Filter, its cutoff
/// Constant and a Gain; outside, per voice, a Note Creator and its frequency
/// Constant, and 2 shared Constants (the adapters not counted).
constexpr int polyphonicReferenceModuleCount(int voices) { return 7 * voices + 2; }

/// The reference work played by polyphony adapters: voice i (from 0) sounds
/// note 24 + i, held for the whole run. Each adapter (one per kVoicesPerAdapter
/// voices, named "Output <k + 1>") plays a voice group of a Note Extractor
/// ("com.sarnox.MIDINoteExtractor") on the group's MIDI input, whose frequency
/// and amplitude drive an Oscillator (sine) into a Basic Filter (One-Pole LP,
/// cutoff from a Constant of 1000 Hz inside) into a Gain of 1/N; the gain's
/// left and right are the group's outputs 0 and 1, the extractor's amplitude
/// its activity output 2. Outside, each voice's Note Creator
/// ("com.sarnox.MIDINoteCreator") holds its note from a frequency Constant, a
/// shared amplitude Constant of 1 and a shared gate Constant of 1, into its
/// adapter's MIDI input. Every voice of an adapter sounds (an adapter holds at
/// least two voices: with one note, one stays silent). Throws
/// std::runtime_error for a voice count outside 1 to kMaxPolyphonicVoices, or
/// when a module, adapter or link cannot be made. GUI thread; takes the engine lock.
std::unique_ptr<BoardLayout> makePolyphonicReferenceLayout(int voices);

/// makePolyphonicReferenceLayout written as a layout file, as writeReferenceLayout does.
void writePolyphonicReferenceLayout(int voices, const std::string& fileName);

/// makeReferenceLayout written as a layout file with the layout writer.
/// Throws FileWriteError when the file cannot be written, std::runtime_error
/// when the layout cannot be built. GUI thread; takes the engine lock.
void writeReferenceLayout(int voices, const std::string& fileName);

/// makeGroupedReferenceLayout written as a layout file, as writeReferenceLayout does.
void writeGroupedReferenceLayout(int voices, const std::string& fileName);

}  // namespace sarnox::bench
