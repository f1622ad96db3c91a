// A got prize's path: the chute queues it once, the presentation shows it with its name, counts
// and saves it, removes it, and the last prize of a stage brings the clear logo. Objects that
// are no prize go silently; the reset control and the reset volume put things back.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "game/GiantClawManager.h"
#include "game/armManager.h"
#include "prize_scene.h"

namespace {

using prizetest::PrizeScene;

TEST_F(PrizeScene, APrizeInTheChuteIsShownOnceCountedSavedAndRemoved) {
    start(prizetest::kPigCatBall);
    engine::SceneObject* pig = prize("Pig");
    dropIntoChute(pig);
    ASSERT_TRUE(runUntil([&] { return presenting(); }, 3));

    // The pig's display model alone, its name under "GET!", the controls away, the sound.
    EXPECT_TRUE(object("/Cameras/MainCamera/GetRoot/Items/Pig")->activeSelf());
    EXPECT_FALSE(object("/Cameras/MainCamera/GetRoot/Items/Cat")->activeSelf());
    EXPECT_TRUE(object("/UI/GetInfo")->activeSelf());
    EXPECT_EQ(text("/UI/GetInfo/Card/Name"), "Pig");
    EXPECT_FALSE(object("/UI/Main/SafeArea/Bottom/RightButton")->activeSelf());
    EXPECT_EQ(lastEffect(), "se_get");
    EXPECT_EQ(stored("Pig_COUNT"), 1);
    EXPECT_EQ(gm->viewMode, 0);

    // Several of the pig's colliders went through the sensor: still one presentation.
    ASSERT_TRUE(runUntil([&] { return !presenting(); }, 5));
    EXPECT_FALSE(pig->activeSelf());
    EXPECT_FALSE(object("/UI/GetInfo")->activeSelf());
    EXPECT_TRUE(object("/UI/Main/SafeArea/Bottom/RightButton")->activeSelf());
    EXPECT_FALSE(gm->getViewOn);
    frames(120);
    EXPECT_EQ(gotReports(), std::vector<std::string>{"PIG"});
    EXPECT_EQ(stored("Pig_COUNT"), 1);
    EXPECT_EQ(gm->GetRestItems(), 1);
    EXPECT_FALSE(object("/UI/ClearLogo")->activeSelf());
}

TEST_F(PrizeScene, TwoPrizesOfOnePlayAreShownInTurnAndTheLastClearsTheStage) {
    start(prizetest::kPigCatBall);
    dropIntoChute(prize("Pig"));
    frames(6);
    dropIntoChute(prize("Cat"));
    ASSERT_TRUE(runUntil([&] { return presenting(); }, 3));
    EXPECT_TRUE(object("/Cameras/MainCamera/GetRoot/Items/Pig")->activeSelf());
    // Got but waiting: the cat still counts, so the stage is not clear after the pig.
    EXPECT_EQ(gm->GetRestItems(), 2);
    ASSERT_TRUE(runUntil([&] { return !presenting(); }, 5));
    EXPECT_FALSE(object("/UI/ClearLogo")->activeSelf());

    ASSERT_TRUE(runUntil([&] { return presenting(); }, 1));
    EXPECT_TRUE(object("/Cameras/MainCamera/GetRoot/Items/Cat")->activeSelf());
    EXPECT_FALSE(object("/Cameras/MainCamera/GetRoot/Items/Pig")->activeSelf());
    EXPECT_EQ(text("/UI/GetInfo/Card/Name"), "Cat");
    ASSERT_TRUE(runUntil([&] { return !presenting(); }, 5));

    // The ball is no prize: with the cat gone the stage is clear.
    EXPECT_EQ(gm->GetRestItems(), 0);
    EXPECT_TRUE(object("/UI/ClearLogo")->activeSelf());
    EXPECT_TRUE(object("/UI/ClearConfetti")->activeSelf());
    EXPECT_EQ(lastEffect(), "se_clear");
    EXPECT_FALSE(object("/UI/Main/SafeArea/Bottom/RightButton")->activeSelf());
    EXPECT_EQ(gotReports(), (std::vector<std::string>{"PIG", "CAT"}));
    EXPECT_EQ(stored("Cat_COUNT"), 1);

    // The logo's animation ends: the clear award of 5 coins follows the pig's 3, nothing more
    // is presented, and when its dialog closes the stage reports its end and goes home.
    ASSERT_TRUE(runUntil([&] { return !object("/UI/ClearLogo")->activeSelf(); }, 5));
    EXPECT_FALSE(object("/UI/ClearConfetti")->activeSelf());
    EXPECT_TRUE(gm->getViewOn);
    const char* const counter = "/UI/ReDialog/SafeArea/Panel/CoinGetInfoArea/Counter/GetCoinCounts";
    ASSERT_TRUE(runUntil([&] { return text(counter) == "+5"; }, 5));
    EXPECT_EQ(stored("LIFE_COUNT"), 18);
    EXPECT_EQ(text("/UI/Main/SafeArea/Top/Coins/Count"), "18");
    ASSERT_TRUE(runUntil([&] { return e().scene().name() == "MenuScene"; }, 8));
    std::vector<std::string> ends;
    for (const auto& ev : engine::AnalyticsSdk::of(e()).events())
        if (ev.name == "earn_virtual_currency") ends.push_back(ev.params.dump());
    EXPECT_EQ(ends,
              std::vector<std::string>{R"({"virtual_currency_name":"test_stage_get","value":0})"});
}

// With the automatic view on, letting go of the sideways button asks for the side view. A
// prize that fell in during the move is being shown in front of the main camera then: the
// presentation must run to its end and give the controls back, the side view coming after it.
TEST_F(PrizeScene, AViewAskedForDuringAPresentationComesAfterIt) {
    start(prizetest::kPigCatBall);
    gm->viewAuto = true;
    auto* arm = object("/Claw")->getComponent<game::armManager>();
    arm->OnLeftButtonDown();
    frames(10);
    dropIntoChute(prize("Pig"));
    ASSERT_TRUE(runUntil([&] { return presenting(); }, 3));
    arm->OnLeftButtonUp();
    EXPECT_EQ(gm->viewMode, 0);
    EXPECT_TRUE(object("/Cameras/MainCamera")->activeInHierarchy());

    ASSERT_TRUE(runUntil([&] { return !presenting(); }, 5));
    EXPECT_FALSE(object("/UI/GetInfo")->activeSelf());
    EXPECT_EQ(gm->viewMode, 1);
    EXPECT_TRUE(object("/UI/Main/SafeArea/Bottom/BackButton")->activeSelf());
    arm->OnBackButtonDown();
    EXPECT_EQ(arm->status, game::armManager::ARM_STATUS::MOVE_BACK);
}

TEST_F(PrizeScene, AnObjectThatIsNoPrizeIsRemovedSilently) {
    start(prizetest::kPigCatBall);
    engine::SceneObject* ball = prize("Ball");
    dropIntoChute(ball);
    ASSERT_TRUE(runUntil([&] { return !ball->activeSelf(); }, 3));
    frames(30);
    EXPECT_FALSE(presenting());
    EXPECT_TRUE(gotReports().empty());
    EXPECT_EQ(lastEffect(), "");
    EXPECT_EQ(gm->GetRestItems(), 2);
    EXPECT_TRUE(object("/UI/Main/SafeArea/Bottom/RightButton")->activeSelf());
}

TEST_F(PrizeScene, AQueuedEntryThatShowsNothingLetsTheNextOneThrough) {
    // A basket wrongly left a prize: it is never shown, and must not hold up the pig behind it.
    const std::string basket = R"({"name": "Basket", "tag": "Item",
      "components": [{"class": "RigidBody", "mass": 0.3}, {"class": "ItemManager", "type": "KAGO"}],
      "children": [{"name": "Collider", "tag": "Item", "position": [0, 0.6, 0],
                    "components": [{"class": "BoxCollider", "size": [1.2, 1.2, 1.2]}]}]})";
    start(prizetest::stage(R"(
      {"template": "test/Basket", "position": [30, 0, 4]},
      {"template": "prizes/Pig", "position": [35, 0, 7]})"),
          {{"templates/test/Basket.json", basket}});
    dropIntoChute(prize("Basket"));
    frames(40);
    EXPECT_FALSE(prize("Basket")->activeSelf());
    dropIntoChute(prize("Pig"));
    ASSERT_TRUE(runUntil([&] { return presenting(); }, 3));
    EXPECT_TRUE(object("/Cameras/MainCamera/GetRoot/Items/Pig")->activeSelf());
    EXPECT_EQ(gotReports(), std::vector<std::string>{"PIG"});
}

TEST_F(PrizeScene, APrizeGotWithTheGiantClawIsReportedAsSuch) {
    for (bool giant : {false, true}) {
        SCOPED_TRACE(giant);
        start(prizetest::kPigCatBall);
        object("/GameManager")->getComponent<game::GiantClawManager>()->useGiantClaw = giant;
        dropIntoChute(prize("Pig"));
        ASSERT_TRUE(runUntil([&] { return presenting(); }, 3));
        EXPECT_EQ(gotReports(), std::vector<std::string>{giant ? "PIG_GIANT_CLAW" : "PIG"});
        TearDown();
        SetUp();
    }
}

TEST_F(PrizeScene, TheResetControlPutsTheClawAndEveryLooseObjectBack) {
    start(prizetest::kPigCatBall);
    struct Pose {
        engine::SceneObject* o;
        glm::vec3 pos;
        glm::quat rot;
    };
    // Where the stage template puts them (they have settled a little since).
    const std::vector<Pose> built = {
        {prize("Pig"), {30, 0, 4}, engine::eulerDegrees({0, 20, 0})},
        {prize("Cat"), {35, 0, 7}, glm::quat(1, 0, 0, 0)},
        {prize("Ball"), {37, 0, 0}, glm::quat(1, 0, 0, 0)},
    };
    for (const Pose& p : built) {
        engine::SceneObject* o = p.o;
        o->setPosition(o->position() + glm::vec3(-3.0f, 2.0f, 1.5f));
        o->setRotation(glm::angleAxis(1.0f, glm::vec3(0, 0, 1)));
    }
    auto* arm = object("/Claw")->getComponent<game::armManager>();
    arm->armBody->setPosition({33.0f, 12.0f, 6.0f});
    frames(2);

    gm->ItemReset();
    for (const Pose& p : built) {
        SCOPED_TRACE(p.o->name());
        EXPECT_LT(glm::distance(p.o->position(), p.pos), 1e-4f);
        EXPECT_GT(std::abs(glm::dot(p.o->rotation(), p.rot)), 0.9999f);
        auto* body = p.o->getComponent<engine::RigidBody>();
        EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
        // The reset effect sits on the object's effect point.
        EXPECT_NE(p.o->findChild("Particle_point/ResetPuff"), nullptr);
    }
    EXPECT_LT(glm::distance(arm->armBody->localPosition(), arm->homePos), 1e-3f);
    EXPECT_LT(glm::distance(arm->armBody->position(), glm::vec3(22, 16, -4)), 1e-3f);
}

TEST_F(PrizeScene, WhatFallsOutOfTheCabinetComesBackToWhereTheStageSetIt) {
    start(prizetest::kPigCatBall);
    engine::SceneObject* cat = prize("Cat");
    const glm::vec3 home = cat->position();
    cat->setPosition({29.0f, -34.0f, 2.0f});
    cat->getComponent<engine::RigidBody>()->setVelocity({4.0f, -20.0f, 1.0f});
    frames(3);
    EXPECT_LT(glm::distance(cat->position(), home), 0.2f);
    EXPECT_LT(glm::length(cat->getComponent<engine::RigidBody>()->velocity()), 1.0f);
    EXPECT_TRUE(cat->activeSelf());
    EXPECT_TRUE(gotReports().empty());
}

}  // namespace
