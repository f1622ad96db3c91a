// Renders a sound asset to a 16-bit WAV file to listen to or inspect (sox x.wav -n stat).
//   render_sound NAME OUT.wav [--assets DIR]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "engine/assets/asset_library.h"
#include "engine/audio/sound_library.h"
#include "engine/audio/wav_file.h"
#include "engine/reflect/asset_error.h"

// Turns the arguments into a clip name and an output path, writes the clip's samples there, then
// measures those same samples for a one-line summary. Exit code 2 means an asset error, 1 bad
// usage or another exception.
int main(int argc, char** argv) {
    std::string assetsDir = engine::AssetLibrary::defaultRoot().string();
    std::string name, out;
    for (int i = 1; i < argc; ++i) {
        // A trailing --assets with no value fails this test and is taken as NAME or OUT.
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc)
            assetsDir = argv[++i];
        else if (name.empty())
            name = argv[i];
        else if (out.empty())
            out = argv[i];
        else
            name.clear(), i = argc;
    }
    // A third positional also ends here: the loop clears name and sets i to argc to stop.
    if (name.empty() || out.empty()) {
        std::fprintf(stderr, "usage: render_sound NAME OUT.wav [--assets DIR]\n");
        return 1;
    }
    try {
        engine::AssetLibrary assets(assetsDir);
        auto clip = engine::loadAudioClip(assets, name);
        engine::writeWav(out, clip->samples(), engine::AudioClip::kSampleRate);
        float peak = 0;
        double sum = 0;
        for (float s : clip->samples()) {
            peak = std::max(peak, std::abs(s));
            // Squares are summed in double, as a float total would lose small terms over many
            // samples.
            sum += double(s) * s;
        }
        // The empty check avoids 0/0. Samples 0.5 and -0.5 sum to 0.5, mean 0.25, rms 0.5.
        const double rms = clip->samples().empty() ? 0 : std::sqrt(sum / clip->sampleCount());
        std::printf("%s: %.3f s, peak %.3f, rms %.3f -> %s\n", name.c_str(), clip->length(), peak,
                    rms, out.c_str());
        return 0;
    } catch (const engine::AssetError& e) {
        for (auto& p : e.problems()) std::fprintf(stderr, "%s\n", p.text().c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "render_sound: %s\n", e.what());
        return 1;
    }
}
