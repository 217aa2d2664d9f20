// One piece of a block cut at its MIDI events, and the routine that cuts a block into such pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Gizmol.h"
#include "engine/MidiEvent.h"

namespace sarnox {

/// What a slice stands for. Layouts never store it; the numbers follow the slice table.
enum class BlockSliceKind : std::int32_t {
    Span = 0,   ///< a run of `length` samples without events
    Event = 1,  ///< one MIDI event, applied between the span before it and the span after it
};

/// One entry of a block's slice list. A span covers `length` samples; an event
/// slice carries one event (a copy of the input event with all its fields) and
/// no length.
struct BlockSlice {
    BlockSliceKind kind = BlockSliceKind::Span;
    MidiEvent event;
    std::int32_t length = 0;
};

/// A module's slice list: emptied and rebuilt every block.
using BlockSliceList = std::vector<BlockSlice>;

/// Slices a list needs for the events one MIDI list holds during a block
/// (Gizmol::kMidiListCapacity): a span before each event, the event, and a final span.
constexpr std::size_t kBlockSliceCapacity = 2 * Gizmol::kMidiListCapacity + 1;

/// Reserves kBlockSliceCapacity slices, so that slicing during a block never
/// grows the list. Modules call it once, when they are built.
/// GUI thread; takes no lock.
void reserveBlockSlices(BlockSliceList& slices);

/// Empties `slices` and cuts a block of blockLength samples at the events:
/// a span up to each new offset, then one event slice per event (events at
/// the same offset stand next to each other, each in a slice of its own),
/// then a final span up to blockLength when the last event lies before it.
/// No events give one span of the whole block. The spans always add up to
/// blockLength: an event before the previous one's offset is placed at that
/// offset, one beyond the block at its end. During a block the list keeps to
/// its capacity: events that would not fit (with their spans) are dropped and
/// counted with the other dropped MIDI events (droppedMidiEvents()), and the
/// final span still closes the block. Outside a block the list grows as needed.
/// Processing thread only; does not allocate.
void splitBlockAtMidiEvents(const MidiEventList& events, BlockSliceList& slices, int blockLength);

}  // namespace sarnox
