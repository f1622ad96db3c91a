// Physics from scene assets: settings, fields, and bad values reported as asset errors.
#include "../bad_scene_case.h"
#include "engine/assets/asset_library.h"
#include "engine/physics/physics_types.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/registry.h"
#include "physics_fixture.h"

namespace phystest {
namespace {

// Prepares an engine that can load scenes with physics components. The physics module is not part
// of it, so a test that needs a working simulation adds the module itself.
class PhysicsAssetTest : public ::testing::Test {
  protected:
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.assetsDir = CLAW_TEST_DATA;
        return c;
    }
    void SetUp() override {
        // The scenes name component types, so these must be registered before the first load.
        engine::registerPhysicsTypes(engine::Registry::get());
        engine::AssetLibrary::of(engine);
    }
    // The member has the namespace's name. Before :: only namespaces and types are looked up, so
    // engine::Registry still works inside the tests.
    engine::Engine engine{config()};
};

TEST_F(PhysicsAssetTest, BadValuesAreAssetErrors) {
    // Each row pairs a scene with the path of its bad value and the error text. MissingBody points
    // to an object that does not exist, NoBodyThere to one without a RigidBody. The misspelt
    // "froce" is the error being tested, so keep it.
    const testsupport::BadSceneCase cases[] = {
        {"BadMass", 5, "/objects/0/components/0/mass", "expected a mass above 0, found -1"},
        {"ZeroSize", 5, "/objects/0/components/0/size", "expected a size above 0 on every axis"},
        {"ZeroRadius", 4, "/objects/0/components/0/radius", "expected a radius above 0"},
        {"MissingBody", 7, "/objects/0/components/2/connectedBody", "no object at path \"/Frame\""},
        {"NoBodyThere", 8, "/objects/1/components/2/connectedBody", "no RigidBody on \"/Frame\""},
        {"BadMotor", 7, "/objects/0/components/2/motor/froce", "unknown key \"froce\""},
    };
    for (const auto& c : cases) testsupport::expectLoadFails(engine, c);
}

TEST_F(PhysicsAssetTest, SceneAssetBuildsAWorkingWorld) {
    // Added before the load, so that the module is there when the scene is built.
    engine.addModule(std::make_unique<engine::PhysicsModule>());
    engine::Scene& s = engine.loadSceneNow("Hinged");
    SceneObject* ball = s.find("/Ball");
    SceneObject* door = s.find("/Door");
    ASSERT_TRUE(ball && door);
    // The recorder is attached before the first frame, so the ball's entry into the zone cannot be
    // missed.
    auto* zoneLog = s.find("/Zone")->addComponent<Recorder>();
    // 25 steps of 0.02 s make 0.5 s, and a gravity of 2 then gives a speed of 2 * 0.5 = 1
    // downwards.
    for (int i = 0; i < 25; ++i) engine.runFrame(0.02);
    EXPECT_NEAR(ball->getComponent<RigidBody>()->velocity().y, -1.0f, 0.02f)
        << "the scene's gravity of 2 for half a second";
    // Another 4 seconds let the ball come to rest and the motor reach the hinge's limit.
    for (int i = 0; i < 200; ++i) engine.runFrame(0.02);
    auto* hinge = door->getComponent<HingeJoint>();
    EXPECT_NEAR(hinge->angle(), 30.0f, 1.5f) << "the motor opened it to its limit";
    EXPECT_EQ(zoneLog->count("enter"), 1) << "the ball fell through the trigger";
    EXPECT_NEAR(ball->position().y, 0.5f, 0.03f);
    EXPECT_NEAR(s.find("/Pill")->position().y, 0.5f, 0.03f) << "a capsule lying along x";
    EXPECT_NEAR(s.find("/Can")->position().y, 0.5f, 0.03f) << "a cylinder standing up";
    auto* world = s.findExtension<engine::PhysicsWorld>();
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->settings().solverIterations, 20);
}

TEST_F(PhysicsAssetTest, FieldsAreRegisteredForAssetsAndDumps) {
    const engine::ClassInfo* hinge = engine::Registry::get().find("HingeJoint");
    ASSERT_NE(hinge, nullptr);
    engine::HingeJoint h;
    // The values are given in field order: target velocity, force, free spin. The joint belongs to
    // no object, so writing a field needs neither a scene nor a world.
    h.motor = {20, 50, true};
    EXPECT_EQ(hinge->field("motor")->write(h),
              (nlohmann::json{{"targetVelocity", 20}, {"force", 50}, {"freeSpin", true}}));
    const engine::ClassInfo* box = engine::Registry::get().find("BoxCollider");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->field("friction"), nullptr) << "collider fields come from the base";
    EXPECT_NE(engine::Registry::get().find("RigidBody")->method("setVelocity"), nullptr);
}

}  // namespace
}  // namespace phystest
