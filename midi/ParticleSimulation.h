// ParticleSimulation: the falling, bouncing particles whose floor contacts play the particle arpeggiator's notes.
#pragma once

#include <array>
#include <cstdint>

#include "engine/TimerRectifier.h"

namespace sarnox {

/// 128 particle slots; slot i plays note i. Particles are emitted from a
/// fountain or a waterfall, fall under gravity, are pushed out of an obstacle
/// sphere and bounce on the floor plane y = 0 (which has no edges). A
/// particle's first floor contact asks for its note at velocity 127; coming to
/// rest (height below 0.1, vertical speed within +-0.1) asks for velocity 0
/// and deactivates it.
///
/// The clock and the random numbers come from outside: a TimerRectifier time
/// source (the program's high-resolution clock unless given) and a generator
/// of 0 to 32767 (the program-wide Random::next for the module). step() asks
/// the rate limiter and runs at most 24 times a second with the time gathered
/// since the last step; advance() runs one step of a given length.
///
/// Not thread-safe on its own: the module runs its steps on the processing
/// thread and lets the editor copy the particles under a lock of its own.
/// Nothing here allocates after construction.
class ParticleSimulation {
public:
    /// Particle slots (and notes) in all.
    static constexpr int slotCount = 128;
    /// Steps per second at most.
    static constexpr double stepsPerSecond = 24.0;
    /// The largest value of a random source.
    static constexpr int randomMax = 32767;
    /// The floor is drawn from -floorHalfWidth to +floorHalfWidth in x and z.
    static constexpr float floorHalfWidth = 2.0f;

    /// A generator of whole numbers from 0 to 32767.
    using RandomSource = int (*)();

    /// One particle: twelve 32-bit fields.
    struct Particle {
        std::int32_t note = 0;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float previousX = 0.0f, previousY = 0.0f, previousZ = 0.0f;
        float vx = 0.0f, vy = 0.0f, vz = 0.0f;
        float restitution = 0.0f;
        std::int32_t active = 0;
    };

    /// An obstacle sphere.
    struct Sphere {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float radius = 0.0f;
    };

    /// What a step reads of the module's parameters, already in range.
    struct Settings {
        int count = 64;           ///< particle slots in use, 0 to 128
        float flow = 50.0f;       ///< particles emitted per second
        float gravity = -5.0f;    ///< vertical acceleration, units per second squared
        bool showBalls = true;    ///< the obstacle sphere takes part (and is drawn)
        float colourMode = 1.0f;  ///< 0: shades of blue by height; else the note's colour
        int emissionMode = 0;     ///< 0 fountain, 1 waterfall
        int pointSize = 5;        ///< drawn point size in pixels
    };

    /// A drawn colour, each part from 0 to 1.
    struct Colour {
        float red = 0.0f, green = 0.0f, blue = 0.0f;
    };

    /// Where a step's note requests go.
    class NoteTarget {
    public:
        /// Note 0 to 127 wants this velocity (127 on, 0 off).
        virtual void setNoteVelocity(int note, int velocity) = 0;

    protected:
        ~NoteTarget() = default;
    };

    /// Every slot inactive with its note number, the emission index at 0,
    /// one obstacle sphere at (-0.1, 0.6, 0) with radius 0.4. The rate limiter
    /// starts counting now. Null sources: the program's clock; a generator
    /// that always gives 0. Any thread; lock-free.
    explicit ParticleSimulation(TimerRectifier::TimeSource timeSource = nullptr, RandomSource random = nullptr);

    /// One step when the rate limiter says one is due (its time, capped at
    /// one period per call, has passed 1/24 s): advance() with that time.
    /// True when a step ran. Processing thread only; does not allocate.
    bool step(const Settings& settings, NoteTarget& notes);

    /// One step of dt seconds: emit flow * dt particles into the ring of
    /// settings.count slots, move, deflect and bounce the particles of the
    /// slots in use, and end the notes of particles that came to rest. When
    /// the count dropped since the previous step, the particles at and above
    /// the new count are deactivated and their notes ended; an emission
    /// index at or past the count starts again at slot 0. A count of 0 emits
    /// and moves nothing.
    /// Processing thread only; does not allocate.
    void advance(float dt, const Settings& settings, NoteTarget& notes);

    /// The slots. Any thread; lock-free (the caller keeps steps out).
    const std::array<Particle, slotCount>& particles() const { return particles_; }
    /// Replaces slot i (0 to 127; its note stays i). Any thread; lock-free (the caller keeps steps out).
    void placeParticle(int i, const Particle& particle);
    /// The slot the next emission takes. Any thread; lock-free.
    int nextEmission() const { return nextEmission_; }
    /// The obstacle sphere. Any thread; lock-free.
    const Sphere& sphere() const { return sphere_; }

    /// The colour of particle `note` at height y: colour mode 0 gives shades
    /// of blue by height (in bytes: red y * 850/7, green half that + 128,
    /// blue 255, in single precision, each rounded and kept within 0 to 255,
    /// then divided by 255); any other mode the colour of the note's pitch
    /// class (midiNoteColours; black for a note outside 0 to 127).
    /// Any thread; lock-free.
    static Colour particleColour(float colourMode, int note, float y);

private:
    void emit(Particle& particle, float dt, const Settings& settings);
    static void move(Particle& particle, float dt, float gravity);
    static void collide(Particle& particle, const Sphere& sphere);
    static void bounce(Particle& particle, float dt, NoteTarget& notes);
    float uniform() const;

    std::array<Particle, slotCount> particles_{};
    Sphere sphere_;
    int nextEmission_ = 0;
    int lastCount_ = -1;  // the count of the previous step (none yet: -1)
    TimerRectifier limiter_;
    RandomSource random_;
};

}  // namespace sarnox
