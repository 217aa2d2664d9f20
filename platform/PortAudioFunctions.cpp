// The PortAudio functions the program calls, loaded from libportaudio.so.2 on the first one (see DelayLoadedLibrary).
//
// Pa_Initialize runs before any stream opens, so the load never happens on the
// processing thread. Hidden definitions: PortAudio's own calls stay inside it.
#include <portaudio.h>

#include "platform/DelayLoadedLibrary.h"

// Each entry gives a PortAudio function's name, a value of its return type, its parameter list as
// declared in portaudio.h, and those parameter names as the argument list of the forwarded call;
// the two lists must agree in names and order. paNotInitialized is a negative PaError, and
// PortAudio's count and index functions also report failure as a negative value, so callers'
// checks for negative results catch it. The pointer functions get nullptr, and the two text
// functions get the text of library().errorText().
#define GIZMOL_PORTAUDIO_FORWARDED(F)                                                                           \
    F(Pa_Initialize, paNotInitialized, (void), ())                                                              \
    F(Pa_Terminate, paNotInitialized, (void), ())                                                               \
    F(Pa_GetVersionText, library().errorText().c_str(), (void), ())                                             \
    F(Pa_GetErrorText, library().errorText().c_str(), (PaError code), (code))                                   \
    F(Pa_GetDeviceCount, paNotInitialized, (void), ())                                                          \
    F(Pa_GetDeviceInfo, nullptr, (PaDeviceIndex device), (device))                                              \
    F(Pa_GetHostApiInfo, nullptr, (PaHostApiIndex hostApi), (hostApi))                                          \
    F(Pa_HostApiTypeIdToHostApiIndex, paNotInitialized, (PaHostApiTypeId type), (type))                         \
    F(Pa_IsFormatSupported, paNotInitialized,                                                                   \
      (const PaStreamParameters* input, const PaStreamParameters* output, double sampleRateHz),                 \
      (input, output, sampleRateHz))                                                                            \
    F(Pa_OpenStream, paNotInitialized,                                                                          \
      (PaStream * *stream, const PaStreamParameters* input, const PaStreamParameters* output,                   \
       double sampleRateHz, unsigned long framesPerBuffer, PaStreamFlags flags, PaStreamCallback* callback,     \
       void* userData),                                                                                         \
      (stream, input, output, sampleRateHz, framesPerBuffer, flags, callback, userData))                        \
    F(Pa_StartStream, paNotInitialized, (PaStream * stream), (stream))                                          \
    F(Pa_CloseStream, paNotInitialized, (PaStream * stream), (stream))                                          \
    F(Pa_GetStreamInfo, nullptr, (PaStream * stream), (stream))

// Empty: no function is named in the macro's fourth list, so only the forwarded entries above are
// given.
#define GIZMOL_PORTAUDIO_RESOLVED(R)

GIZMOL_DELAY_LOADED_LIBRARY(portaudio_functions, "libportaudio.so.2", GIZMOL_PORTAUDIO_FORWARDED,
                            GIZMOL_PORTAUDIO_RESOLVED, nullptr)
