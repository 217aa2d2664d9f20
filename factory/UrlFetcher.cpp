// Downloading a document over HTTP or HTTPS into memory, with time and size limits, optionally behind a progress dialog.
//
// Implementation notes: the transfer itself (Transfer::perform) touches only libcurl and its own Transfer, so it
// can run on a worker thread. It drives libcurl's multi interface in steps of at most a tenth of a second, so that a
// cancel and a stall are noticed that quickly whatever the server does. Everything the user reads (translated
// messages, the proxy lookup's report, the progress dialog) happens on the calling thread, before the worker starts
// and after it has been joined; while it runs the two share only the atomics of Transfer.
#include "factory/UrlFetcher.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "platform/ProxySettings.h"
#include "platform/ReceiveBuffer.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {
namespace {

using Clock = std::chrono::steady_clock;

/// The longest libcurl waits for the network in one step of a transfer: how
/// late a cancel or a stall may be noticed.
constexpr int stepMs = 100;
/// How often the calling thread reports to a progress dialog.
constexpr auto progressPeriod = std::chrono::milliseconds(50);

bool startsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

void initializeCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

/// The receive target: the platform's receive buffer, capped at the allowed
/// size, and whether the cap stopped the transfer.
struct Receiver {
    ReceiveBuffer buffer;
    bool tooLarge = false;
    bool keepFirstBytes = false;  // a longer answer is cut at maxSize instead of failing
    size_t headerBytes = 0;       // with the body's bytes: whether anything arrived lately

    Receiver(size_t maxBytes, bool keepFirst) : keepFirstBytes(keepFirst) { buffer.maxSize = maxBytes; }
    ~Receiver() { freeReceiveBuffer(&buffer); }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    size_t bytesArrived() const { return headerBytes + buffer.size; }
};

size_t receive(char* source, size_t itemSize, size_t itemCount, void* target) {
    auto* receiver = static_cast<Receiver*>(target);
    const size_t count = itemSize * itemCount;
    const size_t room = receiver->buffer.maxSize - receiver->buffer.size;
    if (count > room) {
        receiver->tooLarge = true;
        if (receiver->keepFirstBytes && room > 0) appendReceivedData(source, 1, room, &receiver->buffer);
        return 0;  // fewer bytes than given ends the transfer
    }
    return appendReceivedData(source, itemSize, itemCount, &receiver->buffer);
}

size_t receiveHeader(char*, size_t itemSize, size_t itemCount, void* target) {
    static_cast<Receiver*>(target)->headerBytes += itemSize * itemCount;
    return itemSize * itemCount;
}

struct EasyHandle {
    CURL* curl = curl_easy_init();
    ~EasyHandle() {
        if (curl) curl_easy_cleanup(curl);
    }
};

/// One transfer: set up on the calling thread, performed on any one thread,
/// judged on the calling thread again.
class Transfer {
public:
    Transfer(const std::string& url, const FetchOptions& options, const std::string& proxy)
        : receiver_(options.maxBytes, options.keepFirstBytesOnly),
          stallLimit_(std::chrono::seconds(options.stallTimeoutSeconds)) {
        CURL* curl = handle_.curl;
        if (!curl) return;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options.maxRedirects);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.totalTimeoutSeconds);
        if (!options.keepFirstBytesOnly)
            curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "Gizmol");
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText_);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &receive);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiver_);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &receiveHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &receiver_);
        // An empty proxy turns off the proxies of the environment too: the system setting decides alone.
        curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    }

    bool ready() const { return handle_.curl != nullptr; }

    /// Runs the transfer to its end, a stall or a cancel. Any one thread.
    void perform() {
        CURLM* multi = curl_multi_init();
        if (!multi || curl_multi_add_handle(multi, handle_.curl) != CURLM_OK) {
            result_ = CURLE_OUT_OF_MEMORY;
            if (multi) curl_multi_cleanup(multi);
            return;
        }
        size_t arrived = 0;
        Clock::time_point lastArrival = Clock::now();
        for (;;) {
            int running = 0;
            const CURLMcode step = curl_multi_perform(multi, &running);
            publishProgress();
            if (step != CURLM_OK) {
                result_ = CURLE_OUT_OF_MEMORY;
                break;
            }
            if (running == 0) {
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(multi, &left))
                    if (message->msg == CURLMSG_DONE) result_ = message->data.result;
                break;
            }
            if (cancel_.load(std::memory_order_acquire)) {
                cancelled_ = true;
                break;
            }
            const Clock::time_point now = Clock::now();
            if (receiver_.bytesArrived() != arrived) {
                arrived = receiver_.bytesArrived();
                lastArrival = now;
            } else if (stallLimit_.count() > 0 && now - lastArrival >= stallLimit_) {
                stalled_ = true;
                break;
            }
            curl_multi_poll(multi, nullptr, 0, stepMs, nullptr);
        }
        curl_multi_remove_handle(multi, handle_.curl);
        curl_multi_cleanup(multi);
    }

    /// Asks a running perform() to stop. Any thread; lock-free.
    void cancel() { cancel_.store(true, std::memory_order_release); }

    /// The share received in thousandths, 0 while the length is unknown. Any thread; lock-free.
    int progress() const {
        const curl_off_t expected = expected_.load(std::memory_order_relaxed);
        const curl_off_t received = received_.load(std::memory_order_relaxed);
        if (expected <= 0) return 0;
        // Not the maximum before the end: a dialog may hide itself there.
        const curl_off_t share = received * fetchProgressMaximum / expected;
        return static_cast<int>(std::min<curl_off_t>(share, fetchProgressMaximum - 1));
    }

    /// The document, or the failure. Calling thread, after perform().
    std::string judge(const FetchOptions& options) {
        if (cancelled_) throw FetchError(FetchFailure::Cancelled, tr("The transfer was cancelled"));
        if (stalled_) {
            throw FetchError(FetchFailure::TimedOut, tr("Nothing arrived for") + " " +
                                                         std::to_string(options.stallTimeoutSeconds) + " " +
                                                         tr("seconds"));
        }
        // Cut short on purpose: the transfer's write error is the end asked for.
        const bool cut = options.keepFirstBytesOnly && receiver_.tooLarge;
        if (!cut && (receiver_.tooLarge || result_ == CURLE_FILESIZE_EXCEEDED)) {
            throw FetchError(FetchFailure::TooLarge, tr("The answer is larger than the allowed") + " " +
                                                         std::to_string(options.maxBytes) + " " + tr("bytes"));
        }
        switch (cut ? CURLE_OK : result_) {
            case CURLE_OK: break;
            case CURLE_COULDNT_RESOLVE_PROXY:
                throw FetchError(FetchFailure::ProxyNotResolved, tr("Could not resolve proxy"));
            case CURLE_COULDNT_RESOLVE_HOST:
                throw FetchError(FetchFailure::HostNotResolved, tr("Could not resolve host"));
            case CURLE_COULDNT_CONNECT: throw FetchError(FetchFailure::ConnectFailed, tr("Could not connect to host"));
            case CURLE_OPERATION_TIMEDOUT: throw FetchError(FetchFailure::TimedOut, tr("The transfer timed out"));
            default:
                throw FetchError(FetchFailure::Other,
                                 errorText_[0] ? std::string(errorText_) : curl_easy_strerror(result_));
        }
        long status = 0;
        curl_easy_getinfo(handle_.curl, CURLINFO_RESPONSE_CODE, &status);
        if (status >= 400) {
            throw FetchError(FetchFailure::HttpStatus,
                             tr("The server answered with the HTTP status") + " " + std::to_string(status), status);
        }
        if (receiver_.buffer.size == 0) throw FetchError(FetchFailure::Empty, tr("The server sent nothing"));
        return std::string(receiver_.buffer.data, receiver_.buffer.size);
    }

private:
    void publishProgress() {
        curl_off_t expected = -1;
        if (curl_easy_getinfo(handle_.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) != CURLE_OK) expected = -1;
        expected_.store(expected, std::memory_order_relaxed);
        received_.store(static_cast<curl_off_t>(receiver_.buffer.size), std::memory_order_relaxed);
    }

    EasyHandle handle_;
    Receiver receiver_;
    char errorText_[CURL_ERROR_SIZE] = "";
    const std::chrono::seconds stallLimit_;
    CURLcode result_ = CURLE_OK;
    bool cancelled_ = false;
    bool stalled_ = false;
    // Shared with the calling thread while perform() runs on a worker.
    std::atomic<bool> cancel_{false};
    std::atomic<curl_off_t> received_{0};
    std::atomic<curl_off_t> expected_{-1};
};

/// Runs the transfer on a worker thread while the calling thread reports its
/// progress; a progress update that answers false cancels it.
void performBesideProgress(Transfer& transfer, ProgressReporter& progress) {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        transfer.perform();
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_one();
    });
    // However the waiting ends (an update may throw), the worker is stopped and joined.
    struct Joiner {
        Transfer& transfer;
        std::thread& worker;
        ~Joiner() {
            transfer.cancel();
            worker.join();
        }
    } joiner{transfer, worker};

    bool cancelled = false;
    std::unique_lock<std::mutex> lock(mutex);
    while (!ended.wait_for(lock, progressPeriod, [&] { return done; })) {
        if (cancelled) continue;
        lock.unlock();
        cancelled = !progress.update(transfer.progress());
        if (cancelled) transfer.cancel();
        lock.lock();
    }
}

}  // namespace

std::string fetchUrl(const std::string& url, const FetchOptions& options) {
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) {
        throw FetchError(FetchFailure::UnsupportedAddress, tr("Only http and https addresses can be fetched"));
    }
    initializeCurlOnce();
    const std::string proxy = options.proxy ? *options.proxy : detectProxy();
    Transfer transfer(url, options, proxy);
    if (!transfer.ready()) throw FetchError(FetchFailure::Other, tr("Unable to start a transfer"));

    if (options.progress) {
        performBesideProgress(transfer, *options.progress);
        // The transfer has ended: a dialog that hides at its maximum goes before any box about the result.
        options.progress->update(fetchProgressMaximum);
    } else {
        transfer.perform();
    }
    return transfer.judge(options);
}

}  // namespace sarnox
