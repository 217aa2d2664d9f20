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

/// makeReferenceLayout written as a layout file with the layout writer.
/// Throws FileWriteError when the file cannot be written, std::runtime_error
/// when the layout cannot be built. GUI thread; takes the engine lock.
void writeReferenceLayout(int voices, const std::string& fileName);

}  // namespace sarnox::bench
