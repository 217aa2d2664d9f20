// Stand-in audio stream backends for the audio device's tests: one the test drives by hand, one with a thread.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/devices/AudioStreamBackend.h"

namespace sarnox::test {

/// Counts of what the devices asked of a backend.
struct StreamJournal {
    // How often checkFormat was called, accepted or not.
    int checks = 0;
    // Counts failed opens too; the `open` field below counts only the streams actually made.
    int opens = 0;
    int starts = 0;
    int closes = 0;
    // Goes up on each successful open and down on each first close of a stream.
    int open = 0;  ///< streams open right now
    // The request from whichever came last, checkFormat or open.
    AudioStreamRequest lastRequest;
};

/// A backend whose streams never call back by themselves: the test calls
/// AudioDevice::processCallback. Error codes for each step can be set.
class ManualStreamBackend : public AudioStreamBackend {
public:
    // install returns the backend that was current; the destructor puts it back, so these fixtures
    // must be destroyed in the reverse of their creation order.
    ManualStreamBackend() : previous_(AudioStreamBackend::install(this)) {}
    ~ManualStreamBackend() override { AudioStreamBackend::install(previous_); }

    // Returns formatError unchanged; its default of 0 accepts every format.
    int checkFormat(const AudioStreamRequest& request) override {
        ++journal.checks;
        journal.lastRequest = request;
        return formatError;
    }
    // The callback and user data are dropped, so nothing calls the device back by itself.
    int open(const AudioStreamRequest& request, AudioStreamCallback, void*,
             std::unique_ptr<AudioStream>& stream) override {
        ++journal.opens;
        journal.lastRequest = request;
        if (openError != 0) return openError;
        stream = std::make_unique<Stream>(*this);
        ++journal.open;
        return 0;
    }
    std::string errorText(int errorCode) override { return "Stand-in error " + std::to_string(errorCode); }
    // With rateError = 5, code 5 gives true and code 4 gives false; with rateError = 0, every code
    // gives false, 0 included.
    bool refusesSampleRate(int errorCode) override { return rateError != 0 && errorCode == rateError; }

    int formatError = 0;
    /// The code that stands for a refused sample rate (0: none does).
    int rateError = 0;
    int openError = 0;
    int startError = 0;
    // Handed to every stream's latency(); set it to std::nullopt to make streams report none.
    std::optional<AudioStreamLatency> latency = AudioStreamLatency{0.0058, 0.0116};
    StreamJournal journal;

private:
    class Stream : public AudioStream {
    public:
        explicit Stream(ManualStreamBackend& backend) : backend_(backend) {}
        // Closing here balances `open` for a stream that is dropped without an explicit close.
        ~Stream() override { close(); }
        int start() override {
            ++backend_.journal.starts;
            return backend_.startError;
        }
        // The closed_ flag makes a second close, such as the destructor's after an explicit one,
        // return 0 without counting again.
        int close() override {
            if (closed_) return 0;
            closed_ = true;
            ++backend_.journal.closes;
            --backend_.journal.open;
            return 0;
        }
        std::optional<AudioStreamLatency> latency() override { return backend_.latency; }

    private:
        // Held by reference, so a stream must be gone before its backend.
        ManualStreamBackend& backend_;
        bool closed_ = false;
    };

    AudioStreamBackend* previous_;
};

/// A backend whose started streams call back from a thread of their own, one
/// block of silence in (framesPerBuffer frames) every period, as an audio API does.
class ThreadedStreamBackend : public AudioStreamBackend {
public:
    // The period is the sleep between one callback and the next, 500 microseconds by default.
    explicit ThreadedStreamBackend(std::chrono::microseconds period = std::chrono::microseconds(500))
        : period_(period), previous_(AudioStreamBackend::install(this)) {}
    ~ThreadedStreamBackend() override { AudioStreamBackend::install(previous_); }

    int checkFormat(const AudioStreamRequest&) override { return 0; }
    int open(const AudioStreamRequest& request, AudioStreamCallback callback, void* userData,
             std::unique_ptr<AudioStream>& stream) override {
        // Every stream shares the backend's counter by reference, so the backend must outlive
        // them.
        stream = std::make_unique<Stream>(request, callback, userData, period_, callbacks);
        return 0;
    }
    std::string errorText(int errorCode) override { return "Stand-in error " + std::to_string(errorCode); }

    /// Callbacks made by all streams so far.
    std::atomic<long> callbacks{0};

private:
    class Stream : public AudioStream {
    public:
        Stream(const AudioStreamRequest& request, AudioStreamCallback callback, void* userData,
               std::chrono::microseconds period, std::atomic<long>& callbacks)
            : request_(request), callback_(callback), userData_(userData), period_(period), callbacks_(callbacks) {}
        ~Stream() override { close(); }
        // The thread captures this; close, which the destructor also calls, joins it before the
        // stream's members go away.
        int start() override {
            thread_ = std::thread([this] { run(); });
            return 0;
        }
        // Sets done_ and then joins, so once close returns no callback is running or will start;
        // the device thread test relies on this.
        int close() override {
            done_.store(true);
            if (thread_.joinable()) thread_.join();
            return 0;
        }
        std::optional<AudioStreamLatency> latency() override { return AudioStreamLatency{0.0, 0.0058}; }

    private:
        // Buffers and pointer arrays are built once from the request, so each callback reuses the
        // same silent input; done_ is checked before each callback, so a close during the sleep
        // ends the loop within about one period.
        void run() {
            const std::size_t frames = request_.framesPerBuffer;
            std::vector<std::vector<float>> in(static_cast<std::size_t>(request_.inputChannels),
                                               std::vector<float>(frames, 0.0f));
            std::vector<std::vector<float>> out(static_cast<std::size_t>(request_.outputChannels),
                                                std::vector<float>(frames, 0.0f));
            std::vector<const float*> inPointers;
            std::vector<float*> outPointers;
            for (auto& channel : in) inPointers.push_back(channel.data());
            for (auto& channel : out) outPointers.push_back(channel.data());
            while (!done_.load()) {
                // With no input channels the callback gets null for its inputs; the callback's
                // return value is ignored.
                callback_(inPointers.empty() ? nullptr : inPointers.data(), outPointers.data(), frames, userData_);
                // Counted only after the callback returns.
                callbacks_.fetch_add(1);
                std::this_thread::sleep_for(period_);
            }
        }

        AudioStreamRequest request_;
        AudioStreamCallback callback_;
        void* userData_;
        std::chrono::microseconds period_;
        std::atomic<long>& callbacks_;
        std::atomic<bool> done_{false};
        std::thread thread_;
    };

    std::chrono::microseconds period_;
    AudioStreamBackend* previous_;
};

}  // namespace sarnox::test
