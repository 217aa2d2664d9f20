// The reference layout of the benchmarks: N oscillator voices through a one-pole low-pass and a gain into a stereo sink.
#pragma once

#include "BenchGraph.h"
#include "OfflineSink.h"

namespace sarnox::bench {

/// Builds the reference layout into the graph and connects it to the sink.
/// Voice i (from 0) is an Oscillator (sine, frequency from a Constant of
/// 220 + i Hz), a Basic Filter of type "One-Pole LP" with its cutoff from a
/// Constant of 1000 Hz, and a Gain of 1/N fed on both inputs by the filter; the
/// gains' outputs sum into the sink's left and right. One Constant of 1 feeds
/// every oscillator's amplitude input (without it every voice would be silent)
/// and the cutoff Constant is shared. Modules: 3N + 2. False when a module
/// failed to initialise. GUI thread; takes the engine lock.
bool buildReferenceLayout(BenchGraph& graph, OfflineSink& sink, int voices);

}  // namespace sarnox::bench
