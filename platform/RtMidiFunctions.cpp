// The RtMidi C functions the MIDI ports call, loaded from librtmidi.so.6 on the first one (see DelayLoadedLibrary).
//
// Listing or opening ports loads it, on the GUI thread; sending on the
// processing thread needs an open port, so the library is loaded by then.
// Hidden definitions: RtMidi's C layer binds to its own functions.
#include <rtmidi_c.h>

#include "platform/DelayLoadedLibrary.h"

#define GIZMOL_RTMIDI_FORWARDED(F)                                                                              \
    F(rtmidi_in_create, nullptr, (enum RtMidiApi api, const char* clientName, unsigned int queueSizeLimit),     \
      (api, clientName, queueSizeLimit))                                                                        \
    F(rtmidi_in_free, void(), (RtMidiInPtr device), (device))                                                   \
    F(rtmidi_out_create, nullptr, (enum RtMidiApi api, const char* clientName), (api, clientName))              \
    F(rtmidi_out_free, void(), (RtMidiOutPtr device), (device))                                                 \
    F(rtmidi_get_port_count, 0u, (RtMidiPtr device), (device))                                                  \
    F(rtmidi_get_port_name, -1, (RtMidiPtr device, unsigned int portNumber, char* name, int* nameSize),         \
      (device, portNumber, name, nameSize))                                                                     \
    F(rtmidi_open_port, void(), (RtMidiPtr device, unsigned int portNumber, const char* portName),              \
      (device, portNumber, portName))                                                                           \
    F(rtmidi_close_port, void(), (RtMidiPtr device), (device))                                                  \
    F(rtmidi_in_set_callback, void(), (RtMidiInPtr device, RtMidiCCallback callback, void* userData),           \
      (device, callback, userData))                                                                             \
    F(rtmidi_in_cancel_callback, void(), (RtMidiInPtr device), (device))                                        \
    F(rtmidi_in_ignore_types, void(), (RtMidiInPtr device, bool sysex, bool timing, bool sensing),              \
      (device, sysex, timing, sensing))                                                                         \
    F(rtmidi_out_send_message, -1, (RtMidiOutPtr device, const unsigned char* message, int length),            \
      (device, message, length))

#define GIZMOL_RTMIDI_RESOLVED(R)

GIZMOL_DELAY_LOADED_LIBRARY(rtmidi_functions, "librtmidi.so.6", GIZMOL_RTMIDI_FORWARDED, GIZMOL_RTMIDI_RESOLVED,
                            nullptr)
