// Whether a JACK server answers now, and whether the one the program started with went away.
#pragma once

namespace sarnox {

/// True when the JACK server that this process's clients would reach (the
/// default one, or the one JACK_DEFAULT_SERVER names) answers now: a probe
/// client opens without starting a server, and closes again. GUI thread; takes no lock.
bool jackServerAnswers();

/// Starts watching the JACK server that answers now: a client without ports
/// ("Gizmol watch") that notes when its server shuts down, since clients opened
/// on that server stay dead even when a server of the same name is started
/// again. Nothing when this process already watches a server of the current
/// name that has not gone away. False when no server answers. GUI thread; takes no lock.
bool watchJackServer();

/// True when the watched server (of the current name) shut down since the watch
/// began, or when no server answers now. GUI thread; takes no lock.
bool jackServerWentAway();

}  // namespace sarnox
