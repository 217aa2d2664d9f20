// The JACK client functions the program calls, loaded from libjack.so.0 on the first one (see DelayLoadedLibrary).
//
// Hidden definitions: the libraries that link JACK themselves (PortAudio, RtMidi)
// bind to the real functions, never to these.
#include <jack/jack.h>

#include <cstdarg>

#include "platform/DelayLoadedLibrary.h"

#define GIZMOL_JACK_FORWARDED(F)                                                                                \
    F(jack_client_close, -1, (jack_client_t * client), (client))                                                \
    F(jack_activate, -1, (jack_client_t * client), (client))                                                    \
    F(jack_on_shutdown, void(), (jack_client_t * client, JackShutdownCallback callback, void* argument),       \
      (client, callback, argument))

#define GIZMOL_JACK_RESOLVED(R) R(jack_client_open)

GIZMOL_DELAY_LOADED_LIBRARY(jack_functions, "libjack.so.0", GIZMOL_JACK_FORWARDED, GIZMOL_JACK_RESOLVED, nullptr)

namespace jack_functions {

extern "C" GIZMOL_DELAY_LOADED_HIDDEN jack_client_t* jack_client_open(const char* clientName, jack_options_t options,
                                                                     jack_status_t* status, ...) {
    const auto open = sarnox::delay_loaded::loadedFunction(library(), jack_client_openSlot);
    if (!open) {
        if (status) *status = static_cast<jack_status_t>(JackFailure | JackInitFailure);
        return nullptr;
    }
    // The one optional argument: the server's name, passed only with JackServerName.
    if (!(options & JackServerName)) return open(clientName, options, status);
    va_list arguments;
    va_start(arguments, status);
    const char* const serverName = va_arg(arguments, const char*);
    va_end(arguments);
    return open(clientName, options, status, serverName);
}

}  // namespace jack_functions
