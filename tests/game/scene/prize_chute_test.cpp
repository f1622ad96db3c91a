// A prize that goes down the chute stays in its well: the game scene's cabinet (its glass and its
// chute, as shipped) with prizes dropped into the chute at its corners and edges.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../json_scene.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_module.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/shape_colliders.h"

namespace {

using nlohmann::json;

// The inside of the well: the chute's opening in the cabinet floor, down to its bottom.
constexpr float kMinX = 18.5f, kMaxX = 25.5f, kMinZ = -7.5f, kMaxZ = -0.5f;
constexpr float kBottomTop = -6.0f;

json shippedGameScene() {
    std::ifstream in(CLAW_SOURCE_DIR "/assets/scenes/GameScene.json");
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, true, true);
}

// Only the colliders and the looks of an object and its children: what a prize meets.
json solidPart(const json& o) {
    json out = o;
    out["components"] = json::array();
    for (const json& c : o.value("components", json::array())) {
        const std::string cls = c.value("class", "");
        if (cls.find("Collider") != std::string::npos || cls == "ModelRenderer")
            out["components"].push_back(c);
    }
    if (o.contains("children")) {
        out["children"] = json::array();
        for (const json& child : o["children"]) out["children"].push_back(solidPart(child));
    }
    return out;
}

// The shipped cabinet's glass and chute, and the prizes given.
std::string chuteScene(const json& prizes) {
    const json game = shippedGameScene();
    json cabinet = {{"name", "Cabinet"}, {"children", json::array()}};
    for (const json& o : game.at("objects"))
        if (o.value("name", "") == "Cabinet")
            for (const json& child : o.at("children"))
                if (child.value("name", "") == "Glass" || child.value("name", "") == "PrizeChute")
                    cabinet["children"].push_back(solidPart(child));
    json scene = {{"settings", {{"physics", game.at("settings").at("physics")}}},
                  {"objects", json::array({cabinet})}};
    for (const json& p : prizes) scene["objects"].push_back(p);
    return scene.dump();
}

bool insideBox(const engine::SceneObject& volume, glm::vec3 p) {
    auto* box = volume.getComponent<engine::BoxCollider>();
    if (!box) return false;
    const glm::vec3 local = volume.inverseTransformPoint(p) - box->center;
    const glm::vec3 half = box->size * 0.5f;
    return std::abs(local.x) <= half.x && std::abs(local.y) <= half.y &&
           std::abs(local.z) <= half.z;
}

struct Drop {
    const char* where;
    float x, z;
    // Outwards, as a prize swinging off the claw's hands.
    float vx, vz;
};

TEST(PrizeChute, PrizesDroppedAtItsCornersAndEdgesStayInTheWell) {
    // Just clear of the well's walls: the widest of these prizes is 3.1 across.
    const float in = 1.6f;
    const Drop drops[] = {
        {"corner -x -z", kMinX + in, kMinZ + in, -3.0f, -3.0f},
        {"corner -x +z", kMinX + in, kMaxZ - in, -3.0f, 3.0f},
        {"corner +x -z", kMaxX - in, kMinZ + in, 3.0f, -3.0f},
        {"corner +x +z", kMaxX - in, kMaxZ - in, 3.0f, 3.0f},
        {"edge -x", kMinX + in, -4.0f, -3, 0},
        {"edge +x", kMaxX - in, -4.0f, 3, 0},
        {"edge -z", 22.0f, kMinZ + in, 0, -3},
        {"edge +z", 22.0f, kMaxZ - in, 0, 3},
    };
    const char* const kinds[] = {"Bear", "Chick", "Pig", "Rabbit", "Penguin"};
    int i = 0;
    // One prize at a time: prizes this big would start inside each other in a shared well.
    for (const Drop& d : drops) {
        const std::string kind = kinds[i++ % 5];
        SCOPED_TRACE(std::string(d.where) + ", " + kind);
        json prizes = json::array();
        prizes.push_back(
            {{"template", "prizes/" + kind}, {"name", "Prize"}, {"position", {d.x, -1.0f, d.z}}});
        gametest::JsonScene scene(chuteScene(prizes));
        scene.e.addModule(std::make_unique<engine::PhysicsModule>());
        scene.load();
        engine::SceneObject* sensor = scene.object("/Cabinet/PrizeChute/Sensor");
        ASSERT_NE(sensor, nullptr);
        engine::SceneObject* body = scene.object("/Prize");
        ASSERT_NE(body, nullptr);
        body->getComponent<engine::RigidBody>()->setVelocity({d.vx, -2.0f, d.vz});
        bool passedSensor = false;
        for (int f = 0; f < 60 * 4; ++f) {
            scene.e.runFrame(1.0 / 60.0);
            if (insideBox(*sensor, body->position())) passedSensor = true;
        }
        // The prize and every solid part of it are down in the well.
        body->visit(false, [&](const engine::SceneObject& part) {
            if (&part != body && !part.getComponent<engine::Collider>()) return true;
            const glm::vec3 p = part.position();
            EXPECT_GT(p.y, kBottomTop - 0.05f) << part.name();
            EXPECT_LT(p.y, 0.0f) << part.name();
            EXPECT_GT(p.x, kMinX) << part.name();
            EXPECT_LT(p.x, kMaxX) << part.name();
            EXPECT_GT(p.z, kMinZ) << part.name();
            EXPECT_LT(p.z, kMaxZ) << part.name();
            return true;
        });
        EXPECT_TRUE(passedSensor);
    }
}

}  // namespace
