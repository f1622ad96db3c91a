#pragma once
// A small physics scene for the stage devices, written as JSON, with frames of 1/60 s.
#include <functional>
#include <memory>
#include <string>

#include "../json_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_module.h"

namespace devtest {

inline constexpr double kFrame = 1.0 / 60.0;

// objects: the scene's object entries as JSON text; more: extra asset files (templates).
inline std::string physicsScene(const std::string& objects) {
    return R"({ "settings": { "physics": { "gravity": [0, -20, 0], "solverIterations": 20 } },
               "objects": [ )" +
           objects + " ] }";
}

struct DeviceScene {
    gametest::JsonScene scene;
    engine::Engine& e = scene.e;

    explicit DeviceScene(const std::string& objects, gametest::AssetFiles more = {},
                         engine::EngineConfig config = {})
        : scene(physicsScene(objects), std::move(more), withClock(config)) {
        e.addModule(std::make_unique<engine::PhysicsModule>());
        scene.load();
    }
    static engine::EngineConfig withClock(engine::EngineConfig c) {
        if (!c.clockStart) c.clockStart = engine::DateTime::fromCivil(2024, 5, 1, 12, 0, 0);
        return c;
    }
    template <class T>
    T* get(const std::string& path) {
        return scene.get<T>(path);
    }
    engine::SceneObject* object(const std::string& path) { return scene.object(path); }
    void frame(double dt = kFrame) { e.runFrame(dt); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    void seconds(double s) { frames(int(s / kFrame + 0.5)); }
    // Frames until pred holds (checked after each); the number run, or -1 after maxFrames.
    int framesUntil(const std::function<bool()>& pred, int maxFrames) {
        for (int i = 1; i <= maxFrames; ++i) {
            frame();
            if (pred()) return i;
        }
        return -1;
    }
};

}  // namespace devtest
