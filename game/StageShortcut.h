#pragma once
// The opening scene's stand-in for the menus until they are built: a button picks a free stage
// and opens the cabinet. Part of the shipped game, since that scene is what a player sees first.
#include "engine/core/component.h"
#include "engine/reflect/registry.h"

namespace game {

class StageShortcut : public engine::Component {
  public:
    void Play(int freeStageNo);
    static void registerType(engine::Registry& r);
};

}  // namespace game
