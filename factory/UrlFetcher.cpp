// Downloading a document over HTTP or HTTPS into memory, with time and size limits.
#include "factory/UrlFetcher.h"

#include <cctype>
#include <mutex>

#include <curl/curl.h>

#include "platform/ProxySettings.h"
#include "platform/ReceiveBuffer.h"
#include "platform/Translation.h"

namespace sarnox {
namespace {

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

    Receiver(size_t maxBytes, bool keepFirst) : keepFirstBytes(keepFirst) { buffer.maxSize = maxBytes; }
    ~Receiver() { freeReceiveBuffer(&buffer); }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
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

struct EasyHandle {
    CURL* curl = curl_easy_init();
    ~EasyHandle() {
        if (curl) curl_easy_cleanup(curl);
    }
};

}  // namespace

std::string fetchUrl(const std::string& url, const FetchOptions& options) {
    if (!startsWithNoCase(url, "http://") && !startsWithNoCase(url, "https://")) {
        throw FetchError(FetchFailure::UnsupportedAddress, tr("Only http and https addresses can be fetched"));
    }
    initializeCurlOnce();
    EasyHandle handle;
    if (!handle.curl) throw FetchError(FetchFailure::Other, tr("Unable to start a transfer"));
    CURL* curl = handle.curl;

    Receiver receiver(options.maxBytes, options.keepFirstBytesOnly);
    char errorText[CURL_ERROR_SIZE] = "";
    const std::string proxy = options.proxy ? *options.proxy : detectProxy();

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
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiver);
    // An empty proxy turns off the proxies of the environment too: the system setting decides alone.
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());

    const CURLcode result = curl_easy_perform(curl);
    // Cut short on purpose: the transfer's write error is the end asked for.
    const bool cut = options.keepFirstBytesOnly && receiver.tooLarge;
    if (!cut && (receiver.tooLarge || result == CURLE_FILESIZE_EXCEEDED)) {
        throw FetchError(FetchFailure::TooLarge, tr("The answer is larger than the allowed") + " " +
                                                     std::to_string(options.maxBytes) + " " + tr("bytes"));
    }
    switch (cut ? CURLE_OK : result) {
        case CURLE_OK: break;
        case CURLE_COULDNT_RESOLVE_PROXY: throw FetchError(FetchFailure::ProxyNotResolved, tr("Could not resolve proxy"));
        case CURLE_COULDNT_RESOLVE_HOST: throw FetchError(FetchFailure::HostNotResolved, tr("Could not resolve host"));
        case CURLE_COULDNT_CONNECT: throw FetchError(FetchFailure::ConnectFailed, tr("Could not connect to host"));
        case CURLE_OPERATION_TIMEDOUT: throw FetchError(FetchFailure::TimedOut, tr("The transfer timed out"));
        default:
            throw FetchError(FetchFailure::Other, errorText[0] ? std::string(errorText) : curl_easy_strerror(result));
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 400) {
        throw FetchError(FetchFailure::HttpStatus,
                         tr("The server answered with the HTTP status") + " " + std::to_string(status), status);
    }
    if (receiver.buffer.size == 0) throw FetchError(FetchFailure::Empty, tr("The server sent nothing"));
    return std::string(receiver.buffer.data, receiver.buffer.size);
}

}  // namespace sarnox
