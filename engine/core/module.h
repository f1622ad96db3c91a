#pragma once
// An engine module (physics, rendering, input, audio, UI, ...) hooks into the frame loop.
// Modules are installed into the Engine at start-up; the core knows them only through this.
namespace engine {

class Engine;
class Scene;

class EngineModule {
  public:
    virtual ~EngineModule() = default;
    // Called once the module is installed.
    virtual void attach(Engine&) {}
    // A scene's objects have been built from its asset (creation hooks already ran).
    virtual void sceneLoaded(Scene&) {}
    // A scene is about to be destroyed.
    virtual void sceneUnloading(Scene&) {}
    // Start of a frame: pump events, sample input. Returning false asks the app to quit.
    virtual bool beginFrame() { return true; }
    // After the physics-step hooks of one fixed tick: simulate and deliver contact events.
    virtual void fixedStep(double /*dt*/) {}
    // After per-frame steps and sequences: fades, animations, particles.
    virtual void lateUpdate(double /*dt*/) {}
    // Draw the frame, in install order (3D first, then UI over it). Headless modules skip it.
    virtual void render() {}
    // After every module rendered: screenshots, buffer swap.
    virtual void present() {}
    // After deferred destruction and scene loads.
    virtual void endFrame() {}
};

}  // namespace engine
