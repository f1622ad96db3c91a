#pragma once
// Until the real menus exist, the opening scene offers the built stages through this: a button
// picks a free stage and opens the cabinet.
#include "engine/core/component.h"
#include "engine/reflect/registry.h"

namespace game {

class StageShortcut : public engine::Component {
  public:
    void Play(int freeStageNo);
    static void registerType(engine::Registry& r);
};

}  // namespace game
