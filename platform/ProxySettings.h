// The proxy the program's downloads go through, from the environment.
#pragma once

#include <string>

namespace sarnox {

/// The proxy for downloads: the first non-empty value of https_proxy,
/// HTTPS_PROXY, http_proxy, HTTP_PROXY, all_proxy, ALL_PROXY; empty when none
/// is set. Writes "Proxy detected : " and the value to standard output, with
/// any user name and password in it replaced by "***" (the returned value
/// keeps them). GUI thread.
std::string detectProxy();

/// A proxy address with its user name and password replaced by "***":
/// everything between the scheme and the last "@", whatever it holds
/// ("http://***@proxy:3128"). Any thread.
std::string redactProxyCredentials(const std::string& proxy);

}  // namespace sarnox
