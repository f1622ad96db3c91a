#pragma once
// Attack-decay-sustain-release loudness of one note. The release happens inside the note's own
// duration so that a note never rings past its slot: loops join cleanly and a clip's length is
// exactly the sum of its notes.
namespace engine {

struct Envelope {
    double attack = 0.005;  // seconds from silence to full level
    double decay = 0.05;    // seconds from full level down to the sustain level
    double sustain = 0.8;   // level held after the decay, 0..1
    double release = 0.05;  // seconds of fade at the end of the note (at most half the note)

    // Level in [0, 1] at t seconds into a note lasting duration seconds.
    double level(double t, double duration) const;
};

}  // namespace engine
