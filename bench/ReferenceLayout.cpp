// The reference layout of the benchmarks, built in code.
#include "ReferenceLayout.h"

#include "modules/BasicFilter.h"
#include "modules/Constant.h"
#include "modules/Gain.h"
#include "modules/ToneGenerator.h"

namespace sarnox::bench {

namespace {

Constant* addConstant(BenchGraph& graph, float value) {
    Constant* constant = graph.add<Constant>();
    if (!constant) return nullptr;
    constant->setParameterFloat(Constant::ValueParameter, value);
    constant->notifyParameterChanged(Constant::ValueParameter);
    return constant;
}

}  // namespace

bool buildReferenceLayout(BenchGraph& graph, OfflineSink& sink, int voices) {
    Constant* amplitude = addConstant(graph, 1.0f);
    Constant* cutoff = addConstant(graph, 1000.0f);
    if (!amplitude || !cutoff) return false;
    for (int i = 0; i < voices; ++i) {
        Constant* frequency = addConstant(graph, 220.0f + static_cast<float>(i));
        ToneGenerator* oscillator = graph.add<ToneGenerator>();
        BasicFilter* filter = graph.add<BasicFilter>();
        Gain* gain = graph.add<Gain>();
        if (!frequency || !oscillator || !filter || !gain) return false;

        oscillator->setParameterFloat(ToneGenerator::WaveTypeParameter, ToneGenerator::Sine);
        oscillator->notifyParameterChanged(ToneGenerator::WaveTypeParameter);
        filter->setParameterFloat(BasicFilter::TypeParameter, 1.0f);  // "One-Pole LP"
        filter->notifyParameterChanged(BasicFilter::TypeParameter);
        gain->setParameterFloat(Gain::AmplitudeParameter, 1.0f / static_cast<float>(voices));
        gain->notifyParameterChanged(Gain::AmplitudeParameter);

        graph.link(*frequency, 0, *oscillator, 0);
        graph.link(*amplitude, 0, *oscillator, 1);
        graph.link(*oscillator, 0, *filter, 0);
        graph.link(*cutoff, 0, *filter, 1);
        graph.link(*filter, 0, *gain, 0);
        graph.link(*filter, 0, *gain, 1);
        sink.connect(*gain, 0, OfflineSink::Side::Left);
        sink.connect(*gain, 1, OfflineSink::Side::Right);
    }
    return true;
}

}  // namespace sarnox::bench
