/*
 * Fills a grid under ballRoot with randomly chosen, randomly turned balls, once at start.
 * MakeBalls is also registered as a callable method, and each call adds another set without
 * removing the earlier one.
 */
#include "game/BallMaker.h"

#include "engine/assets/asset_library.h"
#include "engine/assets/template_ref.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"

namespace game {

void BallMaker::onStart() {
    MakeBalls();
}

void BallMaker::MakeBalls() {
    if (!ballRoot || balls.empty()) return;
    auto& library = engine::AssetLibrary::of(engine());
    auto& random = engine().random();
    // Rows run along local -z, columns along local +x, from the root's origin.
    for (int i = 0; i < zCounts; ++i) {
        for (int j = 0; j < xCounts; ++j) {
            const int r = random.rangeClosed(0, 3);
            // The draw is always 0 to 3, whatever the list's length. An index past the end or a
            // null entry leaves that cell empty.
            const engine::TemplateAsset* kind =
                std::size_t(r) < balls.size() ? balls[std::size_t(r)] : nullptr;
            if (!kind) continue;
            engine::SceneObject* ball =
                library.instantiate(*kind, ballRoot->scene(), ballRoot.get());
            if (!ball) continue;
            const float x = random.range(0.0f, 359.0f);
            const float y = random.range(0.0f, 359.0f);
            const float z = random.range(0.0f, 359.0f);
            // Local coordinates keep the grid attached to the root. With a spacing of 3.1, row 2
            // and column 3 land at (9.3, 0, -6.2).
            ball->setLocalPosition({addPosition * float(j), 0.0f, -addPosition * float(i)});
            ball->setLocalEulerAngles({x, y, z});
        }
    }
}

void BallMaker::registerType(engine::Registry& r) {
    r.add<BallMaker>("BallMaker")
        .setting<&BallMaker::balls>()
        .setting<&BallMaker::ballRoot>()
        .setting<&BallMaker::addPosition>()
        .setting<&BallMaker::xCounts>()
        .setting<&BallMaker::zCounts>()
        .method<&BallMaker::MakeBalls>();
}

}  // namespace game
