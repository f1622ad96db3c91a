#pragma once
// The scripted demo's counter: a field a script changes through a call and checks.
#include "engine/core/component.h"
#include "engine/reflect/registry.h"

namespace game {

class DemoCounter : public engine::Component {
  public:
    int count = 0;
    int step = 1;
    std::string label;
    static int totalPresses;

    void Press();
    void AddMany(int times);
    void onUpdate() override;
    int framesSeen = 0;

    static void registerType(engine::Registry& r);
};

}  // namespace game
