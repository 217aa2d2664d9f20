// The particle arpeggiator's simulation: emission, gravity, the obstacle sphere, floor bounces and rests.
#include "midi/ParticleSimulation.h"

#include <algorithm>
#include <cmath>

#include "engine/DspTables.h"

namespace sarnox {

namespace {

// A particle rests once it is below this height with vertical speed inside ±restSpeed; advance()
// then deactivates it and sends velocity 0.
constexpr float restHeight = 0.1f;
constexpr float restSpeed = 0.1f;

// Takes the place of a missing random source, so uniform() gives 0 and every emission takes the
// same values; in fountain mode vx, vz and restitution are then all 0.
int alwaysZero() { return 0; }

/// A byte value from 0 to 255 (NaN gives 0) as a colour part from 0 to 1.
float byteShare(float value) {
    // The negated comparison makes NaN give 0, like 0 and negatives do; for example, 188.7 rounds
    // to 189 and gives 189/255.
    if (!(value > 0.0f)) return 0.0f;
    if (value >= 255.0f) return 1.0f;
    return static_cast<float>(std::lround(value)) / 255.0f;
}

}  // namespace

ParticleSimulation::ParticleSimulation(TimerRectifier::TimeSource timeSource, RandomSource random)
    : limiter_(stepsPerSecond, timeSource), random_(random ? random : &alwaysZero) {
    // Ties each slot to its note once; placeParticle keeps this by rewriting the note.
    for (int i = 0; i < slotCount; ++i) particles_[i].note = i;
    sphere_ = Sphere{-0.1f, 0.6f, 0.0f, 0.4f};
}

void ParticleSimulation::placeParticle(int i, const Particle& particle) {
    if (i < 0 || i >= slotCount) return;
    particles_[i] = particle;
    particles_[i].note = i;
}

bool ParticleSimulation::step(const Settings& settings, NoteTarget& notes) {
    bool due = false;
    double elapsed = 0.0;
    // The limiter fills both outputs, and elapsed (capped at one period per call) becomes the
    // length of the step.
    limiter_.isDueClamped(due, elapsed);
    if (!due) return false;
    advance(static_cast<float>(elapsed), settings, notes);
    return true;
}

void ParticleSimulation::advance(float dt, const Settings& settings, NoteTarget& notes) {
    // This also bounds the indexing below: a count of 200 runs 128 slots, and a negative count
    // runs none.
    const int count = std::clamp(settings.count, 0, slotCount);

    // Slots given up: their particles would otherwise hold their notes for ever
    if (count < lastCount_) {
        for (int i = count; i < lastCount_; ++i) {
            particles_[i].active = 0;
            notes.setNoteVelocity(i, 0);
        }
    }
    lastCount_ = count;

    // Emit into the ring of slots in use (the index may lie past a count that just dropped)
    if (count > 0) {
        // The count is rounded per step: flow 50 at dt 1/24 gives 2.08, so 2 particles; a negative
        // result becomes 0 and anything above 128 becomes 128.
        const long wanted = std::lround(settings.flow * dt);
        const int emitted = static_cast<int>(std::clamp<long>(wanted, 0, slotCount));
        if (nextEmission_ >= count) nextEmission_ = 0;
        for (int k = 0; k < emitted; ++k) {
            emit(particles_[nextEmission_], dt, settings);
            // When more particles are wanted than there are slots in use, the ring wraps within
            // this step and restarts particles that are still in flight.
            if (++nextEmission_ >= count) nextEmission_ = 0;
        }
    }

    // Move, deflect, bounce, rest
    for (int i = 0; i < count; ++i) {
        Particle& particle = particles_[i];
        if (particle.active) move(particle, dt, settings.gravity);
        if (settings.showBalls && particle.active) collide(particle, sphere_);
        if (particle.y <= 0.0f && particle.active) bounce(particle, dt, notes);
        // This test ignores active, so any slot lying still near the floor is sent velocity 0
        // again on every step.
        if (particle.y < restHeight && particle.vy > -restSpeed && particle.vy < restSpeed) {
            particle.active = 0;
            notes.setNoteVelocity(i, 0);
        }
    }
}

float ParticleSimulation::uniform() const {
    // Clamping keeps a source that strays outside 0..32767 within 0 to 1.
    return static_cast<float>(std::clamp(random_(), 0, randomMax)) / static_cast<float>(randomMax);
}

void ParticleSimulation::emit(Particle& particle, float dt, const Settings& settings) {
    const float u1 = uniform();
    const float u2 = uniform();
    const float u3 = uniform();
    if (settings.emissionMode == 0) {
        particle.vy = 0.0f;
        particle.vx = -2.0f * u1;
        particle.x = particle.previousX = 0.0f;
        particle.y = particle.previousY = 2.0f;
        particle.z = particle.previousZ = 0.0f;
        particle.vz = 0.5f * u2;
        particle.restitution = 0.45f * u3;
    } else {
        particle.vy = 5.0f;
        particle.vx = 2.0f * (u1 - 0.5f);
        particle.x = particle.previousX = -0.1f;
        particle.y = particle.previousY = 0.9f;
        particle.z = particle.previousZ = 0.0f;
        particle.vz = 2.0f * (u2 - 0.5f);
        particle.restitution = 0.35f * u3;
    }
    particle.active = 1;
    // New particles spread over the step
    const float h = 2.0f * uniform() * dt;
    move(particle, h, settings.gravity);
}

void ParticleSimulation::move(Particle& particle, float dt, float gravity) {
    // Velocity is updated before position, so the position uses the new vy, and previous* keeps
    // the pre-move point that bounce() times from.
    particle.vy = particle.vy + dt * gravity;
    particle.previousX = particle.x;
    particle.previousY = particle.y;
    particle.previousZ = particle.z;
    particle.x = particle.x + dt * particle.vx;
    particle.y = particle.y + dt * particle.vy;
    particle.z = particle.z + dt * particle.vz;
}

void ParticleSimulation::collide(Particle& particle, const Sphere& sphere) {
    const float dx = particle.x - sphere.x;
    const float dy = particle.y - sphere.y;
    const float dz = particle.z - sphere.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The negated test also skips a NaN distance; a particle on or outside the surface is left
    // alone.
    if (!(length < sphere.radius)) return;
    // A particle at the very centre has no normal of its own: it leaves upwards.
    float nx = 0.0f, ny = 1.0f, nz = 0.0f;
    if (length > 0.0f) {
        nx = dx / length;
        ny = dy / length;
        nz = dz / length;
    }
    // Setting previous* to the surface point makes a bounce() later in this step time its fall
    // from here.
    particle.x = particle.previousX = sphere.x + sphere.radius * nx;
    particle.y = particle.previousY = sphere.y + sphere.radius * ny;
    particle.z = particle.previousZ = sphere.z + sphere.radius * nz;
    // The outgoing speed is always 1 along the normal, whatever the speed of arrival.
    particle.vx = nx;
    particle.vy = ny;
    particle.vz = nz;
}

void ParticleSimulation::bounce(Particle& particle, float dt, NoteTarget& notes) {
    // Not falling (gravity 0, or pushed up by the sphere): there is no way
    // down to the floor to time, and dividing by the speed would give NaN.
    if (!(particle.vy < 0.0f)) {
        particle.y = 0.0f;
        return;
    }
    const float e = particle.restitution;
    // t0 is the time to fall from previousY to y = 0 at vy, and r is the rest of the step scaled
    // by restitution. Example: previousY 0.1, vy -4, dt 1/24 give t0 0.025 and 0.0167 left; with e
    // 0.3, r is 0.005, so y becomes 0.02 and vy becomes 1.2.
    const float t0 = -(particle.previousY / particle.vy);
    const float r = (dt - t0) * e;
    const float t = t0 + r;
    particle.x = particle.previousX + particle.vx * t;
    particle.z = particle.previousZ + particle.vz * t;
    particle.y = -(particle.vy * r);
    particle.vx = e * particle.vx;
    particle.vy = -(e * particle.vy);
    particle.vz = e * particle.vz;
    // This is sent on every floor contact, not only the first one.
    notes.setNoteVelocity(particle.note, 127);
}

ParticleSimulation::Colour ParticleSimulation::particleColour(float colourMode, int note, float y) {
    // Only a mode of exactly 0 takes this branch. Example, y = 1: red 121.4 rounds to 121, green
    // 188.7 rounds to 189, and blue is full.
    if (colourMode == 0.0f) {
        const float a = y * (850.0f / 7.0f);
        return Colour{byteShare(a), byteShare(a / 2.0f + 128.0f), 1.0f};
    }
    // A note outside 0..127 gets the default colour, with all parts at 0.
    if (note < 0 || note >= slotCount) return Colour{};
    const RgbColour& c = midiNoteColours[note];
    return Colour{c.r, c.g, c.b};
}

}  // namespace sarnox
