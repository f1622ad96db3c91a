/*
 * Reads a sound description from JSON into tempo, length and layers of notes, checking types and
 * ranges on the way. A Reader is passed down through the readers of layers, envelopes and notes;
 * it tracks the current place in the document and appends each problem with a JSON pointer to it.
 * A wrong value is reported and reading goes on, so one pass can report several mistakes. The
 * caller must therefore look at the problem list before using the result.
 */
#include "engine/audio/sound_description.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace engine {

namespace {

using nlohmann::json;

std::string describe(const json& j) {
    if (j.is_object()) return "an object";
    if (j.is_array()) return "an array";
    if (j.is_null()) return "null";
    std::string s = j.dump();
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

// JSON pointers use '/' as separator and '~' as escape, so both are replaced inside a key: "a/b"
// becomes "a~1b". Working character by character keeps the '~' of one replacement from being
// escaped again.
std::string escapeKey(const std::string& k) {
    std::string out;
    for (char c : k) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

const std::set<std::string> kLayerKeys = {"waveform", "envelope", "volume", "duty",
                                          "vibrato",  "repeat",   "seed",   "notes"};
const std::set<std::string> kTopKeys = {"tempo", "beats", "layers"};

class Reader {
  public:
    explicit Reader(std::vector<DescriptionProblem>& problems) : problems_(problems) {}

    // Builds the pointer from the open scopes plus an optional key below them. The entries of
    // keys_ were escaped when pushed, so only the extra key is escaped here. With no scope and no
    // key the result is empty, which points at the whole document.
    std::string at(const std::string& key = {}) const {
        std::string p;
        for (auto& k : keys_) p += "/" + k;
        if (!key.empty()) p += "/" + escapeKey(key);
        return p;
    }
    void error(const std::string& message, const std::string& key = {}) {
        problems_.push_back({at(key), message});
    }
    void push(const std::string& k) { keys_.push_back(escapeKey(k)); }
    void push(std::size_t i) { keys_.push_back(std::to_string(i)); }
    void pop() { keys_.pop_back(); }

    // A number in [lo, hi] under key; keeps v when absent or wrong.
    void number(const json& obj, const char* key, double& v, double lo, double hi) {
        auto it = obj.find(key);
        if (it == obj.end()) return;
        if (!it->is_number()) {
            error("expected a number, found " + describe(*it), key);
            return;
        }
        const double x = it->get<double>();
        // Written as a negated "inside the range" so that a NaN, which fails both comparisons, is
        // rejected too.
        if (!(x >= lo && x <= hi)) {
            std::ostringstream m;
            m << "expected a number from " << lo << " to " << hi << ", found " << x;
            error(m.str(), key);
            return;
        }
        v = x;
    }

  private:
    std::vector<DescriptionProblem>& problems_;
    std::vector<std::string> keys_;
};

// Keeps the path in step with the nesting: the key is pushed on construction and popped on
// destruction, so the early returns and continues in the readers cannot leave a stale entry
// behind. Scopes must end in reverse order of their creation, which block scoping gives.
struct Scope {
    template <class K>
    Scope(Reader& r, K k) : r_(r) {
        r.push(k);
    }
    ~Scope() { r_.pop(); }
    Reader& r_;
};

bool isRest(std::string_view s) {
    return s == "r" || s == "rest" || s == "-";
}

const char* kPitchHint = "expected a pitch like \"C4\", \"F#3\", \"Bb2\" or \"r\" for a rest";

// "C4", "C4+E4+G4", "C4>C5", "r". Returns false with a message on a bad token.
bool parsePitchText(std::string_view text, SynthNote& note, std::string& message) {
    std::string_view from = text, to;
    if (auto gt = text.find('>'); gt != std::string_view::npos) {
        from = text.substr(0, gt);
        to = text.substr(gt + 1);
    }
    // A rest succeeds with the frequencies left empty, which is how the rest of the program
    // recognises one. A rest with a slide target, such as "r>C4", falls through and is reported,
    // since "r" is not a pitch.
    if (isRest(from) && to.empty()) return true;
    std::vector<double> freqs;
    while (!from.empty()) {
        const auto plus = from.find('+');
        const std::string_view one = from.substr(0, plus);
        double hz = 0;
        if (!parsePitch(one, hz)) {
            message = std::string(kPitchHint) + ", found \"" + std::string(one) + "\"";
            return false;
        }
        freqs.push_back(hz);
        if (plus == std::string_view::npos) break;
        from = from.substr(plus + 1);
    }
    if (freqs.empty()) {
        message = std::string(kPitchHint) + ", found \"" + std::string(text) + "\"";
        return false;
    }
    // The note receives its frequencies only once the whole chord has parsed, so a bad pitch in
    // "C4+X+G4" leaves it without a partial chord.
    note.frequencies = std::move(freqs);
    if (!to.empty()) {
        double target = 0;
        if (!parsePitch(to, target)) {
            message = "expected a pitch to slide to after '>', found \"" + std::string(to) + "\"";
            return false;
        }
        // The slide is stored as an interval in semitones from the first pitch: C4>C5 doubles the
        // frequency and gives 12. In a chord the same interval applies to every voice, so
        // "C4+E4>D4" moves both up by 2.
        note.glide = 12.0 * std::log2(target / note.frequencies.front());
    }
    return true;
}

bool validBeats(double b) {
    return std::isfinite(b) && b > 0 && b <= 4096;
}

void readNoteToken(Reader& r, std::string_view token, SynthNote& note) {
    const auto colon = token.find(':');
    if (colon == std::string_view::npos) {
        r.error("expected PITCH:BEATS like \"C4:1\", found \"" + std::string(token) + "\"");
        return;
    }
    std::string message;
    if (!parsePitchText(token.substr(0, colon), note, message)) {
        r.error(message);
        return;
    }
    const std::string beats(token.substr(colon + 1));
    char* end = nullptr;
    const double b = std::strtod(beats.c_str(), &end);
    // strtod stops at the first character it cannot use, so requiring the end of the string
    // rejects "1x" and "1:2". Empty text has to be tested separately because there the end is
    // reached at once. validBeats() then turns away the infinities and NaN that strtod also
    // accepts.
    if (beats.empty() || *end != '\0' || !validBeats(b)) {
        r.error("expected a positive length in beats after ':', found \"" + std::string(token) +
                "\"");
        return;
    }
    note.beats = b;
}

// Accepts either the text form, with chords, slides and rests, or an array of single pitches. key
// is where the value sits in its parent, so that problems point to it. Inside an array a bad entry
// is reported under its own index and skipped while the others are still read; rests and '+'
// chords are not accepted there.
void readPitchValue(Reader& r, const json& p, SynthNote& note, const std::string& key) {
    std::string message;
    if (p.is_string()) {
        if (!parsePitchText(p.get<std::string>(), note, message)) r.error(message, key);
        return;
    }
    if (p.is_array() && !p.empty()) {
        Scope s(r, key);
        for (std::size_t i = 0; i < p.size(); ++i) {
            double hz = 0;
            if (!p[i].is_string() || !parsePitch(p[i].get<std::string>(), hz)) {
                r.error(std::string(kPitchHint) + ", found " + describe(p[i]), std::to_string(i));
                continue;
            }
            note.frequencies.push_back(hz);
        }
        return;
    }
    r.error(std::string(kPitchHint) + " (or an array of them), found " + describe(p), key);
}

void readNote(Reader& r, const json& j, SynthNote& note) {
    if (j.is_string()) {
        readNoteToken(r, j.get<std::string>(), note);
    } else if (j.is_array()) {
        if (j.size() < 2 || j.size() > 3) {
            r.error("expected [pitch, beats] or [pitch, beats, velocity], found an array of " +
                    std::to_string(j.size()));
            return;
        }
        readPitchValue(r, j[0], note, "0");
        // The type test must come first, because get<double>() throws on a value that is not a
        // number. On a problem the note keeps its default length of 1.
        if (!j[1].is_number() || !validBeats(j[1].get<double>()))
            r.error("expected a positive length in beats, found " + describe(j[1]), "1");
        else
            note.beats = j[1].get<double>();
        if (j.size() == 3) {
            if (!j[2].is_number() || j[2].get<double>() < 0 || j[2].get<double>() > 1)
                r.error("expected a velocity from 0 to 1, found " + describe(j[2]), "2");
            else
                note.velocity = j[2].get<double>();
        }
    } else if (j.is_object()) {
        for (auto& [k, _] : j.items())
            if (k != "pitch" && k != "to" && k != "beats" && k != "velocity")
                r.error("unknown key \"" + k + "\" (a note has pitch, to, beats, velocity)", k);
        if (!j.contains("pitch"))
            r.error("a note needs a \"pitch\" (\"r\" for a rest)");
        else
            readPitchValue(r, j["pitch"], note, "pitch");
        if (!j.contains("beats"))
            r.error("a note needs \"beats\", its length");
        else
            r.number(j, "beats", note.beats, 1e-6, 4096);
        r.number(j, "velocity", note.velocity, 0, 1);
        if (auto it = j.find("to"); it != j.end()) {
            double target = 0;
            if (!it->is_string() || !parsePitch(it->get<std::string>(), target))
                r.error(std::string(kPitchHint) + ", found " + describe(*it), "to");
            else if (!note.frequencies.empty())
                note.glide = 12.0 * std::log2(target / note.frequencies.front());
        }
    } else {
        r.error(
            "expected a note like \"C4:1\", [\"C4\", 1] or {\"pitch\": \"C4\", \"beats\": 1}, "
            "found " +
            describe(j));
    }
}

// Fills notes from a string split at whitespace or from an array. Problems in the string form
// point at "notes" as a whole, with the offending token in the message; in the array form they
// carry the index of the note. A note that failed is still appended, so a layer whose only note is
// wrong is not also reported as having none.
void readNotes(Reader& r, const json& j, std::vector<SynthNote>& notes) {
    Scope s(r, "notes");
    notes.clear();
    if (j.is_string()) {
        std::istringstream in(j.get<std::string>());
        std::string token;
        while (in >> token) {
            SynthNote n;
            readNoteToken(r, token, n);
            notes.push_back(std::move(n));
        }
    } else if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i) {
            Scope e(r, i);
            SynthNote n;
            readNote(r, j[i], n);
            notes.push_back(std::move(n));
        }
    } else {
        r.error("expected an array of notes or a string of them, found " + describe(j));
        return;
    }
    if (notes.empty()) r.error("a layer needs at least one note");
}

void readEnvelope(Reader& r, const json& j, Envelope& e) {
    if (j.is_array()) {
        if (j.size() != 4 ||
            !std::all_of(j.begin(), j.end(), [](auto& x) { return x.is_number(); })) {
            r.error("expected [attack, decay, sustain, release] (four numbers), found " +
                        describe(j) + " of " + std::to_string(j.size()),
                    "envelope");
            return;
        }
        // The short form is rewritten as the object form and read again, so both share the same
        // range checks. The recursion goes one level deep, since the second call gets an object.
        json obj = {{"attack", j[0]}, {"decay", j[1]}, {"sustain", j[2]}, {"release", j[3]}};
        readEnvelope(r, obj, e);
        return;
    }
    if (!j.is_object()) {
        r.error("expected an envelope {attack, decay, sustain, release}, found " + describe(j),
                "envelope");
        return;
    }
    Scope s(r, "envelope");
    for (auto& [k, _] : j.items())
        if (k != "attack" && k != "decay" && k != "sustain" && k != "release")
            r.error("unknown key \"" + k + "\" (an envelope has attack, decay, sustain, release)",
                    k);
    // An absent key keeps the value already in e, so a layer that gives only "attack" inherits the
    // other three from the defaults.
    r.number(j, "attack", e.attack, 0, 60);
    r.number(j, "decay", e.decay, 0, 60);
    r.number(j, "sustain", e.sustain, 0, 1);
    r.number(j, "release", e.release, 0, 60);
}

// Reads the layer keys present in obj over the values already in layer.
void readLayerKeys(Reader& r, const json& obj, SynthLayer& layer, bool needNotes) {
    if (auto it = obj.find("waveform"); it != obj.end()) {
        // parseWaveform() writes its output only on a match, so an unknown name leaves the
        // inherited waveform in place.
        if (!it->is_string() || !parseWaveform(it->get<std::string>().c_str(), layer.waveform))
            r.error("expected a waveform (sine, square, triangle, saw or noise), found " +
                        describe(*it),
                    "waveform");
    }
    if (auto it = obj.find("envelope"); it != obj.end()) readEnvelope(r, *it, layer.envelope);
    r.number(obj, "volume", layer.volume, 0, 1);
    r.number(obj, "duty", layer.duty, 0.05, 0.95);
    if (auto it = obj.find("vibrato"); it != obj.end()) {
        // The order of the tests matters: the size is checked before the elements are indexed, and
        // their types before they are read as numbers.
        if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
            (*it)[0].get<double>() < 0 || (*it)[0].get<double>() > 50 ||
            std::abs((*it)[1].get<double>()) > 12)
            r.error("expected [rate in Hz (0..50), depth in semitones (-12..12)], found " +
                        describe(*it),
                    "vibrato");
        else {
            layer.vibratoRate = (*it)[0].get<double>();
            layer.vibratoDepth = (*it)[1].get<double>();
        }
    }
    // Goes through a double to reuse the range check of number(). An absent or out-of-range value
    // leaves the old whole number, which passes the next test, while 2.5 is in range but differs
    // from its floor and is reported.
    double repeat = layer.repeat;
    r.number(obj, "repeat", repeat, 1, 1024);
    if (repeat != std::floor(repeat))
        r.error("expected a whole number of repeats", "repeat");
    else
        layer.repeat = int(repeat);
    if (auto it = obj.find("seed"); it != obj.end()) {
        // An unsigned value too large for long long comes out negative in the conversion and is
        // caught by the first comparison. A seed written as 7.0 is refused, because the parser
        // stores it as floating point.
        if (!it->is_number_integer() || it->get<long long>() < 0 ||
            it->get<long long>() > 0xffffffffLL)
            r.error("expected a whole number seed, found " + describe(*it), "seed");
        else
            layer.seed = std::uint32_t(it->get<long long>());
    }
    if (auto it = obj.find("notes"); it != obj.end())
        readNotes(r, *it, layer.notes);
    else if (needNotes)
        r.error("a sound needs \"notes\" (or \"layers\" that have them)");
}

}  // namespace

double SynthLayer::lengthBeats() const {
    double b = 0;
    for (auto& n : notes) b += n.beats;
    return b * repeat;
}

double SoundDescription::lengthBeats() const {
    // An explicit length wins even when the layers are longer, and the renderer then cuts them
    // off. Otherwise layers of 8 and 6 beats give 8, and the shorter one ends in silence.
    if (beats > 0) return beats;
    double b = 0;
    for (auto& l : layers) b = std::max(b, l.lengthBeats());
    return b;
}

bool parsePitch(std::string_view name, double& hz) {
    static constexpr int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return false;
    int semi = kSemis[name[0] - 'A'];
    std::size_t i = 1;
    if (name[i] == '#')
        ++semi, ++i;
    else if (name[i] == 'b')
        --semi, ++i;
    bool negative = false;
    if (i < name.size() && name[i] == '-') negative = true, ++i;
    // Exactly one character may remain, so "C#" and "C44" both fail here.
    if (i >= name.size() || i + 1 < name.size()) return false;  // one octave digit
    if (name[i] < '0' || name[i] > '9') return false;
    const int octave = negative ? -(name[i] - '0') : name[i] - '0';
    if (octave < -1) return false;
    // Numbers the keys as MIDI does, 12 to an octave with C-1 at 0. A4 gives 5 * 12 + 9 = 69 and
    // so exactly 440 Hz; Bb2 gives 3 * 12 + 10 = 46. Flats may cross the octave: Cb4 is 59, the
    // same key as B3.
    const int midi = (octave + 1) * 12 + semi;
    hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    return true;
}

SoundDescription parseSoundDescription(const json& j, std::vector<DescriptionProblem>& problems) {
    Reader r(problems);
    SoundDescription d;
    if (!j.is_object()) {
        r.error("expected a sound description (an object with notes or layers), found " +
                describe(j));
        return d;
    }
    for (auto& [k, _] : j.items())
        if (!kTopKeys.count(k) && !kLayerKeys.count(k)) r.error("unknown key \"" + k + "\"", k);
    r.number(j, "tempo", d.tempo, 1, 2000);
    r.number(j, "beats", d.beats, 0, 4096);

    SynthLayer defaults;
    auto layers = j.find("layers");
    if (layers == j.end()) {
        // In the one-layer form "volume" goes to the layer, and the sound's own gain stays at 1.
        // The renderer multiplies the two, so setting both would turn 0.3 into 0.09.
        d.volume = 1;
        readLayerKeys(r, j, defaults, true);
        d.layers.push_back(std::move(defaults));
        return d;
    }
    // Beside layers, the top-level volume is the whole sound's; the other keys are defaults.
    r.number(j, "volume", d.volume, 0, 1);
    json defaultKeys = j;
    // The same care the other way round: the volume has already gone to the whole sound and must
    // not also become each layer's default. "notes" is removed as well, so that layers cannot
    // inherit any and each has to bring its own.
    defaultKeys.erase("volume");
    if (defaultKeys.contains("notes"))
        r.error("give either \"notes\" or \"layers\", not both", "notes");
    defaultKeys.erase("notes");
    readLayerKeys(r, defaultKeys, defaults, false);
    if (!layers->is_array() || layers->empty()) {
        r.error("expected a non-empty array of layers, found " + describe(*layers), "layers");
        return d;
    }
    Scope s(r, "layers");
    for (std::size_t i = 0; i < layers->size(); ++i) {
        Scope e(r, i);
        const json& l = (*layers)[i];
        if (!l.is_object()) {
            r.error("expected a layer (an object with notes), found " + describe(l));
            continue;
        }
        for (auto& [k, _] : l.items())
            if (!kLayerKeys.count(k)) r.error("unknown key \"" + k + "\" in a layer", k);
        SynthLayer layer = defaults;
        // Noise layers without a seed of their own would otherwise play the same sequence. With a
        // default seed of 7 the layers get 7, 8, 9 and so on; a "seed" in the layer then overrides
        // this.
        layer.seed = defaults.seed + std::uint32_t(i);
        readLayerKeys(r, l, layer, true);
        d.layers.push_back(std::move(layer));
    }
    return d;
}

}  // namespace engine
