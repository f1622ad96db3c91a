#pragma once
// The opening scene's stand-in for the menus until they are built: a button picks a free stage
// and opens the cabinet. Part of the shipped game, since that scene is what a player sees first.
// It also does the menu's ad duties: the consent step on the first start of a run, then the ads
// SDK's start and the first loads; the banner hidden in the menu; the app-open ad on resume.
#include "engine/core/component.h"
#include "engine/reflect/registry.h"

namespace game {

class StageShortcut : public engine::Component {
  public:
    void onStart() override;
    void onPause(bool paused) override;
    void Play(int freeStageNo);

    // The consent step has been started in this run.
    static inline bool adSystemStarted = false;

    static void registerType(engine::Registry& r);
};

}  // namespace game
