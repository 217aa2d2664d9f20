// Links a few parts of gizmol_core from an outside project and checks they answer.
#include "engine/StaticDSP.h"
#include "platform/AppConfig.h"

int main() {
    bool ok = sarnox::StaticDSP::validSampleRate(44000) == 44100 && !sarnox::StaticDSP::isInitialised();
    return ok ? 0 : 1;
}
