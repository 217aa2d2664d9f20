// Whether a JACK server answers now.
#pragma once

namespace sarnox {

/// True when the JACK server that this process's clients would reach (the
/// default one, or the one JACK_DEFAULT_SERVER names) answers now: a probe
/// client opens without starting a server, and closes again. GUI thread; takes no lock.
bool jackServerAnswers();

}  // namespace sarnox
