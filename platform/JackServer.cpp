// The JACK server probe and watch.
#include "platform/JackServer.h"

#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

namespace sarnox {

namespace {

/// One watching client and what it noted. A watch is never closed or freed:
/// once its server is gone, closing it is no safer than leaving it, and the
/// process's end closes its connection.
struct Watch {
    jack_client_t* client = nullptr;
    std::string server;  // the JACK_DEFAULT_SERVER it was made under
    pid_t process = 0;   // a child made by fork shares no client with its parent
    std::atomic<bool> gone{false};
};

std::vector<Watch*>& watches() {
    static std::vector<Watch*> all;
    return all;
}

std::string serverName() {
    const char* name = std::getenv("JACK_DEFAULT_SERVER");
    return name ? name : "";
}

void onWatchedServerShutdown(void* watch) { static_cast<Watch*>(watch)->gone.store(true, std::memory_order_release); }

/// The watch of this process on the server its clients reach now, or null.
Watch* currentWatch() {
    const std::vector<Watch*>& all = watches();
    if (all.empty()) return nullptr;
    Watch* last = all.back();
    return last->process == getpid() && last->server == serverName() ? last : nullptr;
}

}  // namespace

bool jackServerAnswers() {
    jack_status_t status{};
    jack_client_t* probe = jack_client_open("Gizmol probe", JackNoStartServer, &status);
    if (!probe) return false;
    jack_client_close(probe);
    return true;
}

bool watchJackServer() {
    if (Watch* watch = currentWatch(); watch && !watch->gone.load(std::memory_order_acquire)) return true;
    jack_status_t status{};
    jack_client_t* client = jack_client_open("Gizmol watch", JackNoStartServer, &status);
    if (!client) return false;
    auto* watch = new Watch;
    watch->client = client;
    watch->server = serverName();
    watch->process = getpid();
    jack_on_shutdown(client, &onWatchedServerShutdown, watch);
    if (jack_activate(client) != 0) {
        jack_client_close(client);
        delete watch;
        return false;
    }
    watches().push_back(watch);
    return true;
}

bool jackServerWentAway() {
    // The watch hears of a shutdown a little after the server stops answering.
    if (Watch* watch = currentWatch(); watch && watch->gone.load(std::memory_order_acquire)) return true;
    return !jackServerAnswers();
}

}  // namespace sarnox
