#pragma once
// A prize, or another loose object of a stage. It remembers the pose every part was built in,
// so the reset control, the reset volume and the stage's devices can put it back there.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/enum_names.h"

namespace engine {
class Registry;
class SceneObject;
}  // namespace engine

namespace game {

class ItemManager : public engine::Component {
  public:
    // The member names also go out as text in analytics events: keep their spelling.
    CLAW_NESTED_ENUM(ITEM_TYPE, PIG = 0, PENGIN = 1, BEAR = 2, BALL = 3, RABBIT = 4, HIYOKO = 5,
                     KAGO = 6, CAT = 7, SNAKE = 8, ELEPHANT = 9, METAL_PIG = 10, METAL_PENGIN = 11,
                     METAL_BEAR = 12, METAL_RABBIT = 13, METAL_HIYOKO = 14, METAL_CAT = 15,
                     METAL_SNAKE = 16, METAL_ELEPHANT = 17, BALLET = 18, FUTA = 19, UFO = 20,
                     PLANE = 21, OCTOPUS = 22, TURTLE = 23, TYRANNO = 24, GIRAFFE = 25,
                     METAL_OCTOPUS = 26, METAL_TYRANNO = 27, PLESIOSAURS = 28, SHARK = 29,
                     TRICERATOPS = 30, STEGOSAURUS = 31, METAL_STEGOSAURUS = 32,
                     METAL_TRICERATOPS = 33, VELOCIRAPTOR = 34, METAL_VELOCIRAPTOR = 35);
    CLAW_NESTED_ENUM(ITEM_GET_TYPE, GET_OBJECT = 0, NOT_GET_OBJECT = 1);

    int score = 100;
    bool getflg = false;
    engine::Ref<engine::SceneObject> gameMng;
    ITEM_TYPE type = ITEM_TYPE::PIG;
    ITEM_GET_TYPE getType = ITEM_GET_TYPE::GET_OBJECT;

    void onCreate() override;

    // Got: the prize stays where it entered the chute until it is removed.
    void OnGet();
    // Removed from the stage (deactivated, not destroyed).
    void erase();
    // Stopped and every part put back at the pose the stage was built in.
    void Rest();

    // The member name of a kind ("PENGIN"), or "" for a value outside the enumeration.
    static std::string_view typeName(ITEM_TYPE t) { return engine::enumName(t); }
    // Kinds that are never presented nor counted (balls, baskets, cannon shots, lids).
    static bool isNeverPresented(ITEM_TYPE t);
    // The ItemManager on an object or its nearest ancestor that has one.
    static ItemManager* findFrom(const engine::SceneObject* o);

    static void registerType(engine::Registry& r);
};

}  // namespace game
