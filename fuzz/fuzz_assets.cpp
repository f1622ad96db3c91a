// The asset loader on any text: every file the check reads (a scene, a template, a model, an
// animation, a sprite, a sound) holds the input, so references between them lead back to it.
// No scene starts: an execution takes milliseconds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/app/engine_types.h"
#include "engine/assets/asset_library.h"
#include "engine/core/engine.h"
#include "engine/reflect/registry.h"
#include "fuzz/fuzz_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::Engine* eng = [] {
        engine::registerEngineTypes(engine::Registry::get());
        engine::EngineConfig config;
        config.headless = true;
        return new engine::Engine(config);
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto root = fuzz::workDir() / "assets";
    for (const char* file : {"scenes/Fuzz.json", "templates/fuzz.json", "models/fuzz.json",
                             "anims/fuzz.json", "sprites/fuzz.json", "sounds/fuzz.json"})
        fuzz::writeFile(root / file, text);
    engine::AssetLibrary library(root);
    for (const engine::AssetProblem& p : library.checkAll(*eng))
        if (p.file.empty()) __builtin_trap();  // every problem names its file
    return 0;
}
