// Cutting a block at its MIDI events.
#include "midi/BlockSlice.h"

#include <algorithm>

#include "engine/EngineLock.h"
#include "engine/MidiListAppend.h"

namespace sarnox {

void reserveBlockSlices(BlockSliceList& slices) { slices.reserve(kBlockSliceCapacity); }

void splitBlockAtMidiEvents(const MidiEventList& events, BlockSliceList& slices, int blockLength) {
    slices.clear();
    const std::int32_t length = std::max(0, blockLength);
    // During a block the list never grows: an event is taken only while its
    // span, its own slice and the final span still fit.
    const bool bounded = EngineLock::isProcessingBlock();
    const std::size_t capacity = slices.capacity();

    std::int32_t lastOffset = 0;
    std::size_t dropped = 0;
    for (const MidiEvent& event : events) {
        if (bounded && slices.size() + 3 > capacity) {
            ++dropped;
            continue;
        }
        // Out of order or beyond the block: keep the spans inside the block.
        const std::int64_t wanted = static_cast<std::int64_t>(event.sampleOffset);
        const std::int32_t offset =
            static_cast<std::int32_t>(std::clamp<std::int64_t>(wanted, lastOffset, length));
        if (offset != lastOffset) {
            BlockSlice span;
            span.length = offset - lastOffset;
            slices.push_back(span);
            lastOffset = offset;
        }
        BlockSlice slice;
        slice.kind = BlockSliceKind::Event;
        slice.event = event;
        slices.push_back(slice);
    }
    if (dropped > 0) detail::droppedMidiEventCount.fetch_add(dropped, std::memory_order_relaxed);

    // The final span; with no events it is the whole block.
    if (lastOffset != length || slices.empty()) {
        if (bounded && slices.size() >= capacity) return;  // an unreserved list: nothing can be written
        BlockSlice span;
        span.length = length - lastOffset;
        slices.push_back(span);
    }
}

}  // namespace sarnox
