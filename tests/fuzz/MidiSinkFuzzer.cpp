// libFuzzer target: arbitrary MIDI byte streams into the MIDI sinks (controller and note parameters, MIDI to
// sync, the monitor), as they might arrive from a MIDI input port.
//
// Every 8 bytes make one event: status, data 1, data 2, a sample offset, a 32-bit time stamp. Events are cut
// into blocks of at most 16. After each block the parameters must lie in 0..1 and the transport block must be
// finite; the monitor's text is built at the end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "midi/MIDICCToParams.h"
#include "midi/MIDINoteNumberToParam.h"
#include "midi/MIDINoteVelocityToParams.h"
#include "midi/MIDIToSync.h"
#include "midi/MidiMonitor.h"

namespace {

using namespace sarnox;

void check(bool condition) {
    if (!condition) std::abort();
}

float value(const ParameterSource& module, int id) {
    float out = 0.0f;
    module.getParameter(id)->getFloat(out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!std::freopen("/dev/null", "w", stdout)) return 0;
    StaticDSP::init(44100, 64, 0, 512, 2, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MIDICCToParams controllers;
    MIDINoteNumberToParam noteNumber;
    MIDINoteVelocityToParams velocities;
    MIDIToSync sync;
    MidiMonitor monitor;
    for (Gizmol* module : std::initializer_list<Gizmol*>{&controllers, &noteNumber, &velocities, &sync, &monitor})
        check(module->init());
    noteNumber.setParameterBool(MIDINoteNumberToParam::ResetParameter, size % 2 == 1);
    noteNumber.notifyParameterChanged(MIDINoteNumberToParam::ResetParameter);

    std::vector<MidiEventList> inputs(1);
    std::vector<MidiEventList> outputs;
    std::int64_t time = 0;
    for (std::size_t at = 0; at + 8 <= size;) {
        inputs[0].clear();
        for (int n = 0; n < 16 && at + 8 <= size; ++n, at += 8) {
            MidiEvent event;
            event.status = data[at];
            event.data1 = data[at + 1];
            event.data2 = data[at + 2];
            event.sampleOffset = data[at + 3];
            std::memcpy(&event.timeStamp, data + at + 4, sizeof event.timeStamp);
            inputs[0].push_back(event);
        }
        for (Gizmol* module :
             std::initializer_list<Gizmol*>{&controllers, &noteNumber, &velocities, &sync, &monitor})
            module->processMidi(inputs, outputs);
        monitor.tick(time);  // no links: an empty block
        time += 64;

        for (int id = 0; id < 128; ++id) {
            const float cc = value(controllers, id), note = value(velocities, id + 1);
            check(cc >= 0.0f && cc <= 1.0f);
            check(note >= 0.0f && note <= 1.0f);
        }
        const float number = value(noteNumber, MIDINoteNumberToParam::ValueParameter);
        check(number >= 0.0f && number <= 1.0f);
        const SyncInfo& info = sync.getOwnSyncInfo();
        check(std::isfinite(info.tempo) && info.tempo >= 0.0);
        check(std::isfinite(info.ppqPos) && std::isfinite(info.barStartPos));
        check(info.samplesToNextBar >= 0);
    }
    monitor.publishActivity();
    return 0;
}
