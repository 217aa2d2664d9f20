// The recursive function module: history readers and the per-sample loop.
#include "modules/GizmolRecursiveFunction.h"

#include <algorithm>
#include <cmath>

#include "modules/SampleMath.h"

namespace sarnox {

namespace {
// Adapter for the formula's binding call: the context is the one history row given in bindingsFor,
// cast back and handed to readHistory.
double readBoundHistory(void* context, double argument) {
    return GizmolRecursiveFunction::readHistory(static_cast<const double*>(context), argument);
}
}  // namespace

GizmolRecursiveFunction::GizmolRecursiveFunction()
    : FormulaModule("com.sarnox.RecursiveFunction", "Function (Recursive)") {}

double GizmolRecursiveFunction::readHistory(const double* history, double argument) {
    // Written as a negated range test so that NaN, which fails every comparison, reads 0 as well.
    if (!(argument >= 0.5 && argument <= 4.5)) return 0.0;  // NaN too
    // Halves go to even: 2.5 gives 2, and 4.5 gives 4 and entry 3, while 0.5 gives 0, which the
    // test below turns into 0.
    const int k = SampleMath::roundToEven(argument);
    return k >= 1 && k <= historyLength ? history[k - 1] : 0.0;
}

std::vector<Formula::Binding> GizmolRecursiveFunction::bindingsFor(Compiled& compiled) {
    return {{"prevX", &readBoundHistory, compiled.histories[HistoryX]},
            {"prevY", &readBoundHistory, compiled.histories[HistoryY]},
            {"prevZ", &readBoundHistory, compiled.histories[HistoryZ]},
            {"prevR", &readBoundHistory, compiled.histories[HistoryR]}};
}

void GizmolRecursiveFunction::processSamples(float** inputs, float** outputs, int frames) {
    Compiled* compiled = currentFormula();
    float* out = outputs[0];
    if (!compiled) {
        std::fill(out, out + frames, 0.0f);
        return;
    }
    Formula& formula = *compiled->formula;
    double (&histories)[historyRows][historyLength] = compiled->histories;
    const float* xIn = linkedInput(inputs, 0);
    const float* yIn = linkedInput(inputs, 1);
    const float* zIn = linkedInput(inputs, 2);
    // Each sample is evaluated before the histories move, so prevX(1) while computing sample i
    // reads the x of sample i - 1.
    for (int i = 0; i < frames; ++i) {
        const float x = xIn ? xIn[i] : 0.0f;
        const float y = yIn ? yIn[i] : 0.0f;
        const float z = zIn ? zIn[i] : 0.0f;
        const double r = formula.evaluate(x, y, z);
        out[i] = static_cast<float>(r);
        // Shifts every row one place older; entry 3, the oldest, is overwritten.
        for (double* history : histories) {
            history[3] = history[2];
            history[2] = history[1];
            history[1] = history[0];
        }
        histories[HistoryX][0] = x;
        histories[HistoryY][0] = y;
        histories[HistoryZ][0] = z;
        // Only the stored history is cleaned; out[i] above keeps the raw result.
        histories[HistoryR][0] = std::isfinite(r) ? r : 0.0;
    }
}

}  // namespace sarnox
