// Every catalogue kind has a prize template that plays in the cabinet and shows in the
// presentation and on its card: the same template, built by the real loader.
#include <gtest/gtest.h>

#include <string>

#include "../json_scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/renderers.h"
#include "game/ItemDataManger.h"
#include "game/ItemManager.h"

namespace {

using T = game::ItemManager::ITEM_TYPE;

// Ties a template to its kind. The templ is both the file under prizes/ and the name of the loaded
// root object. It is not the catalogue name: MetalTyrannosaurus is shown as Metal T-REX. A Metal
// prefix must be followed by the exact templ of the plain toy, as the chrome test relies on it.
struct Kind {
    const char* templ;
    T type;
};
// In catalogue order.
const Kind kKinds[] = {
    {"Bear", T::BEAR},
    {"Chick", T::HIYOKO},
    {"Penguin", T::PENGIN},
    {"Pig", T::PIG},
    {"Rabbit", T::RABBIT},
    {"Cat", T::CAT},
    {"Snake", T::SNAKE},
    {"Elephant", T::ELEPHANT},
    {"UFO", T::UFO},
    {"Plane", T::PLANE},
    {"Octopus", T::OCTOPUS},
    {"Turtle", T::TURTLE},
    {"Tyrannosaurus", T::TYRANNO},
    {"Giraffe", T::GIRAFFE},
    {"Plesiosaurus", T::PLESIOSAURS},
    {"Shark", T::SHARK},
    {"Triceratops", T::TRICERATOPS},
    {"Stegosaurus", T::STEGOSAURUS},
    {"Velociraptor", T::VELOCIRAPTOR},
    {"MetalBear", T::METAL_BEAR},
    {"MetalChick", T::METAL_HIYOKO},
    {"MetalPenguin", T::METAL_PENGIN},
    {"MetalPig", T::METAL_PIG},
    {"MetalRabbit", T::METAL_RABBIT},
    {"MetalCat", T::METAL_CAT},
    {"MetalSnake", T::METAL_SNAKE},
    {"MetalElephant", T::METAL_ELEPHANT},
    {"MetalOctopus", T::METAL_OCTOPUS},
    {"MetalTyrannosaurus", T::METAL_TYRANNO},
    {"MetalStegosaurus", T::METAL_STEGOSAURUS},
    {"MetalTriceratops", T::METAL_TRICERATOPS},
    {"MetalVelociraptor", T::METAL_VELOCIRAPTOR},
};

// Loads the prizes of the whole table into one scene for each test, so that a metal kind and its
// toy can be compared side by side.
class PrizeTemplates : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string objects;
        for (const Kind& k : kKinds) {
            // Commas go between entries only, as JSON allows none after the last.
            if (!objects.empty()) objects += ",";
            objects += std::string(R"({"template": "prizes/)") + k.templ + R"("})";
        }
        scene_ = std::make_unique<gametest::JsonScene>(R"({"objects": [)" + objects + "]}");
        scene_->load();
    }
    engine::SceneObject* root(const Kind& k) { return scene_->object(std::string("/") + k.templ); }
    // A missing object or body counts as 0, so a metal kind without a body fails the weight
    // comparison: 0 is never greater than 1.2 times its toy's mass.
    float mass(const char* templ) {
        auto* o = scene_->object(std::string("/") + templ);
        auto* body = o ? o->getComponent<engine::RigidBody>() : nullptr;
        return body ? body->mass : 0.0f;
    }
    std::unique_ptr<gametest::JsonScene> scene_;
};

TEST_F(PrizeTemplates, EveryCatalogueKindHasAPlayablePrize) {
    game::ItemDataManger::Init();
    // Fatal, because the loop uses one index for both the rows and kKinds.
    ASSERT_EQ(game::ItemDataManger::settings.size(), std::size(kKinds));
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        const Kind& k = kKinds[i];
        SCOPED_TRACE(k.templ);
        // Together with the check on the ItemManager below, this makes three places agree on the
        // kind: the table, the catalogue row at the same position and the template itself.
        EXPECT_EQ(game::ItemDataManger::settings[i].type, k.type);
        engine::SceneObject* o = root(k);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->tag(), "Item");
        auto* item = o->getComponent<game::ItemManager>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->type, k.type);
        auto* body = o->getComponent<engine::RigidBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_GE(body->mass, 0.3f);
        // The upper limit also bounds the toys that have a metal twin. The twin must weigh over
        // 1.2 times as much, so such a toy has to stay below 1.5 / 1.2 = 1.25.
        EXPECT_LE(body->mass, 1.5f);
        // The chute finds the prize from a collider's parent: colliders sit on tagged children.
        EXPECT_TRUE(o->getComponents<engine::Collider>().empty());
        // Counts colliders on direct children only; one nested deeper is not seen here.
        int colliders = 0;
        for (int c = 0; c < o->childCount(); ++c)
            for (auto* col : o->child(c)->getComponents<engine::Collider>()) {
                (void)col;
                ++colliders;
                EXPECT_EQ(o->child(c)->tag(), "Item") << o->child(c)->name();
            }
        EXPECT_GE(colliders, 2);
        engine::SceneObject* point = o->findChild("Particle_point");
        ASSERT_NE(point, nullptr);
        // The point must lie more than one unit above the prize's root. The size test below uses
        // the same height as its measure and divides by it.
        EXPECT_GT(point->localPosition().y, 1.0f);
        auto* model = o->findChild("Model");
        ASSERT_NE(model, nullptr);
        auto* renderer = model->getComponent<engine::ModelRenderer>();
        ASSERT_NE(renderer, nullptr);
        ASSERT_NE(renderer->model, nullptr);
        EXPECT_GT(renderer->model->parts.size(), 5u);
    }
    // The rows are static and this fixture has no TearDown, so the test drops them itself.
    game::ItemDataManger::settings.clear();
}

TEST_F(PrizeTemplates, AMetalKindIsItsToyInChromeAndHeavier) {
    for (const Kind& k : kKinds) {
        const std::string name = k.templ;
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test. Kinds without a metal twin, such as UFO or Giraffe, are not compared at
        // all.
        if (name.rfind("Metal", 0) != 0) continue;
        SCOPED_TRACE(name);
        // Drops the five letters of Metal, so MetalBear is compared with Bear.
        const std::string plain = name.substr(5);
        EXPECT_GT(mass(name.c_str()), mass(plain.c_str()) * 1.2f);
        auto* metal =
            root(k)->findChild("Model")->getComponent<engine::ModelRenderer>()->model.get();
        // Raw pointers are enough here: the renderers in scene_ keep both models for the length of
        // the test.
        auto* toy = scene_->object("/" + plain)
                        ->findChild("Model")
                        ->getComponent<engine::ModelRenderer>()
                        ->model.get();
        ASSERT_EQ(metal->parts.size(), toy->parts.size());
        int shiny = 0;
        // The comparison adds 1 for a chrome part and 0 for others.
        for (const auto& p : metal->parts) shiny += p.material == engine::Material::metal;
        int toyShiny = 0;
        for (const auto& p : toy->parts) toyShiny += p.material == engine::Material::metal;
        // All but the eyes and the little face details.
        EXPECT_GE(shiny * 2, int(metal->parts.size()));
        // A toy may have some metal of its own, so half the parts being chrome is not enough. A
        // toy with one metal part needs a twin with at least four.
        EXPECT_GT(shiny, toyShiny + 2);
        // Same colliders as the toy.
        EXPECT_EQ(root(k)->childCount(), scene_->object("/" + plain)->childCount());
    }
}

TEST_F(PrizeTemplates, SizesDifferFromKindToKind) {
    // The tallest and the smallest prizes differ by far more than rounding.
    float lo = 1e9f, hi = 0;
    // The start values give way to the first prize, so both ends come from real heights.
    for (const Kind& k : kKinds) {
        const float top = root(k)->findChild("Particle_point")->localPosition().y;
        lo = std::min(lo, top);
        hi = std::max(hi, top);
    }
    EXPECT_GT(hi / lo, 2.0f);
}

}  // namespace
