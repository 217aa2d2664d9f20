// The proxy the program's downloads go through, from the environment.
#include "platform/ProxySettings.h"

#include <cstdlib>

#include "platform/Log.h"

namespace sarnox {

std::string redactProxyCredentials(const std::string& proxy) {
    std::size_t authorityStart = proxy.find("://");
    authorityStart = authorityStart == std::string::npos ? 0 : authorityStart + 3;
    // A password may hold "@", "/", "?" or "#" as typed: nothing but the last
    // "@" tells where the credentials end, so everything before it is hidden
    // (a path holding "@" too, which costs only some of the log line).
    const std::size_t at = proxy.rfind('@');
    if (at == std::string::npos || at < authorityStart) return proxy;
    return proxy.substr(0, authorityStart) + "***" + proxy.substr(at);
}

std::string detectProxy() {
    std::string proxy;
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char* value = std::getenv(name);
        if (value && value[0]) {
            proxy = value;
            break;
        }
    }
    logLine("Proxy detected : " + redactProxyCredentials(proxy));
    return proxy;
}

}  // namespace sarnox
