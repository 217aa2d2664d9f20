// Tests of an audio stream on JACK whose server goes away while it runs.
#include <gtest/gtest.h>

#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/AudioDeviceSource.h"
#include "io/devices/AudioStreamBackend.h"
#include "support/VanishingJackServer.h"

namespace sarnox {
namespace {

std::atomic<int> callbacks{0};

int countingCallback(const float* const*, float* const* outputs, unsigned long frames, void*) {
    for (int c = 0; c < 2; ++c)
        for (unsigned long i = 0; i < frames; ++i) outputs[c][i] = 0.0f;
    callbacks.fetch_add(1);
    return 0;
}

// The user stops the JACK server (or restarts it) while processing runs on it, then
// stops processing: closing the stream must not wait for a server that is gone.
TEST(AudioStreamServerGoneJackTest, ClosingAStreamWhoseServerWentAwayReturns) {
    test::VanishingJackServer::expectEachFateEndsCleanly(
        [](const std::function<bool()>& goAway) {
            std::unique_ptr<AudioDeviceSource> audio = AudioDeviceSource::makePortAudio();
            audio->initialize();
            const PaHostApiIndex jack = Pa_HostApiTypeIdToHostApiIndex(paJACK);
            if (jack < 0) return 4;
            AudioStreamRequest request;
            request.outputDevice = Pa_GetHostApiInfo(jack)->defaultOutputDevice;
            request.outputChannels = 2;
            request.sampleRateHz = 44100;
            request.framesPerBuffer = 256;
            std::unique_ptr<AudioStream> stream;
            if (AudioStreamBackend::current().open(request, countingCallback, nullptr, stream) != 0) return 5;
            if (stream->start() != 0) return 6;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (callbacks.load() < 4 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (callbacks.load() < 4) return 7;
            if (!goAway()) return 3;
            stream->close();
            stream.reset();
            return 0;
        },
        60, "the program was ended by a signal or did not return from closing");
}

}  // namespace
}  // namespace sarnox
