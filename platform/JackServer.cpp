// The JACK server probe.
#include "platform/JackServer.h"

#include <jack/jack.h>

namespace sarnox {

bool jackServerAnswers() {
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("Gizmol probe", JackNoStartServer, &status);
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}

}  // namespace sarnox
