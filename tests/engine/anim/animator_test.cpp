/*
 * Checks the animator from key interpolation and events through state changes to error reports.
 * Most tests build a small object tree, bind a controller written as JSON, move time on and
 * compare object fields or AnimRelay's counters. Time moves in two ways: advance() steps one
 * animator by an exact amount, while run() goes through whole engine frames and so also covers
 * activity and destruction. The last test loads its controllers from asset files instead.
 */
#include "engine/anim/animator.h"

#include "anim_fixture.h"
#include "engine/reflect/asset_error.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace {

using Animators = AnimFixture;

// One second long by its last key, with no loop, so the end event is due once for each full play.
const char* kMove = R"({"states": [
    {"name": "move", "tracks": [{"property": "position", "keys": [[0, [0, 0, 0]], [1, [10, 20, 0]]]}],
     "events": [{"time": "end", "call": "AnimRelay.End"}]}]})";

TEST_F(Animators, KeyframesAreInterpolated) {
    auto* o = scene_->createObject("Box");
    o->addComponent<AnimRelay>();
    auto* a = animator(o, kMove);
    a->play("move");
    struct Case {
        float dt;
        glm::vec3 expect;
    };
    // The steps add up to 0.25, 0.5, 1.0 and 1.5 s. The last one lies past the final key and must
    // hold its value, not run on to 15 and 30.
    const Case cases[] = {
        {0.25f, {2.5f, 5, 0}}, {0.25f, {5, 10, 0}}, {0.5f, {10, 20, 0}}, {0.5f, {10, 20, 0}}};
    for (const auto& c : cases) {
        a->advance(c.dt);
        EXPECT_NEAR(o->localPosition().x, c.expect.x, 1e-4);
        EXPECT_NEAR(o->localPosition().y, c.expect.y, 1e-4);
    }
}

TEST_F(Animators, AnEndEventCallsItsMethodOncePerPlay) {
    auto* o = scene_->createObject("Box");
    auto* relay = o->addComponent<AnimRelay>();
    auto* a = animator(o, kMove);
    a->play("move");
    // Twice the clip's length, so an end event that repeated after the finish would show up as a
    // second count.
    run(2.0);
    EXPECT_EQ(relay->ends, 1);
    EXPECT_TRUE(a->ended());
    a->play("move");
    // Halfway through the second play the count must still be 1; the further second below carries
    // it past the end.
    run(0.5);
    EXPECT_EQ(relay->ends, 1);
    run(1.0);
    EXPECT_EQ(relay->ends, 2);
    // Playing again from inside the end event restarts the clip cleanly.
    a->onStateEnd.subscribe([a](const std::string&) { a->play("move"); });
    a->play("move");
    // 186 frames hold three one-second rounds with 6 frames to spare, so the count goes from 2 to
    // 5.
    run(3.1);
    EXPECT_EQ(relay->ends, 5);
}

TEST_F(Animators, TargetsDestroyedWhileItPlaysAreLeftAlone) {
    auto* o = scene_->createObject("Box");
    auto* part = scene_->createObject("Part", o);
    auto* relayObj = scene_->createObject("Relay");
    auto* relay = relayObj->addComponent<AnimRelay>();
    auto* a = animator(o, R"({"states": [{"name": "s", "loop": true,
        "tracks": [{"target": "Part", "property": "position", "keys": [[0, [0, 0, 0]], [1, [4, 0, 0]]]},
                   {"property": "scale", "keys": [[0, [1, 1, 1]], [1, [3, 3, 3]]]}],
        "events": [{"time": 0.5, "call": "/Relay:AnimRelay.Hit"}]}]})");
    a->play("s");
    run(1.0);
    // Proves that the event reaches the relay while it lives; without this, silence after the
    // destruction would show nothing. From here on relay is not read, as its object is destroyed.
    ASSERT_EQ(relay->hits, 1);
    part->destroy();
    relayObj->destroy();
    // Takes the clip from 1.0 to 3.25 s: the event time comes round twice more, at 1.5 and 2.5.
    // The stop is a quarter into a round, where the scale is about 1.5 and can be told from its
    // starting value of 1.
    run(2.25);  // the freed part and relay are neither moved nor called
    EXPECT_EQ(o->childCount(), 0);
    EXPECT_GT(o->localScale().x, 1.0f) << "the animator's own track goes on";
}

TEST_F(Animators, AClipOnAnInactiveObjectDoesNotAdvance) {
    auto* parent = scene_->createObject("Parent");
    auto* o = scene_->createObject("Box", parent);
    auto* relay = o->addComponent<AnimRelay>();
    auto* a = animator(o, kMove);
    a->play("move");
    run(0.5);
    float t = a->stateTime();
    // The tolerance is a little more than one frame of about 0.0167 s.
    EXPECT_NEAR(t, 0.5f, 0.02f);
    // The parent is switched off, not the animated object, so this covers inactivity that is
    // inherited.
    parent->setActive(false);
    run(2.0);
    // Compared exactly, since a stopped clip must not move by even one frame.
    EXPECT_EQ(a->stateTime(), t);
    EXPECT_EQ(relay->ends, 0);
    parent->setActive(true);
    // Resumes from about 0.5 s and reaches 1.1 s, past the end; had the clip started over, it
    // would stop at 0.6 s with no event.
    run(0.6);
    EXPECT_EQ(relay->ends, 1);
}

TEST_F(Animators, BoolParametersSwitchStatesAndRestoreWhatTheyLeave) {
    auto* button = scene_->createObject("Button");
    auto* icon = scene_->createObject("Icon", button);
    // The clip writes values between 1 and 1.5, so a scale of 2 at the end can come only from
    // restoring the old one.
    icon->setLocalScale({2, 2, 2});
    auto* a = animator(button, R"({
        "defaultState": "idle",
        "states": [
          {"name": "idle", "tracks": []},
          {"name": "run", "loop": true, "length": 1,
           "tracks": [{"target": "Icon", "property": "scale", "keys": [[0, 1], [0.5, 1.5], [1, 1]]}]}],
        "transitions": [
          {"from": "idle", "to": "run", "when": {"run_anime": true}},
          {"from": "run", "to": "idle", "when": {"run_anime": false}}]})");
    run(0.2);
    EXPECT_EQ(a->currentState(), "idle");
    // The parameter has not been set yet, and reading it must give false.
    EXPECT_FALSE(a->getBool("run_anime"));
    a->setBool("run_anime", true);
    // A quarter second in, the scale is near 1.25, halfway between the keys 1 and 1.5. The loose
    // bounds leave room for the frame in which the state switches.
    run(0.25);
    EXPECT_EQ(a->currentState(), "run");
    EXPECT_GT(icon->localScale().x, 1.05f);
    EXPECT_LT(icon->localScale().x, 1.5f);
    a->setBool("run_anime", false);
    // One frame has to be enough both to change state and to put the icon's scale back.
    run(kFrame);
    EXPECT_EQ(a->currentState(), "idle");
    EXPECT_FLOAT_EQ(icon->localScale().x, 2.0f);
}

TEST_F(Animators, ALoopingClipWrapsAndCallsItsEventsEveryRound) {
    auto* o = scene_->createObject("Lamp");
    auto* relay = o->addComponent<AnimRelay>();
    auto* a = animator(o, R"({"states": [{"name": "blink", "loop": true, "length": 0.5,
        "events": [{"time": 0.25, "call": "AnimRelay.Hit"}]}]})");
    // No play() call comes first: the only state has to start by itself. In 1.6 s the event falls
    // at 0.25, 0.75 and 1.25, and the next would be at 1.75, hence three hits. The state time
    // wraps to about 0.1.
    run(1.6);
    EXPECT_EQ(a->currentState(), "blink");
    EXPECT_EQ(relay->hits, 3);
    EXPECT_LT(a->stateTime(), 0.5f);
}

TEST_F(Animators, OpacityColourActiveAndFieldTracks) {
    auto* layer = scene_->createObject("Layer");
    auto* group = layer->addComponent<engine::CanvasGroup>();
    auto* img = scene_->createObject("Img", layer)->addComponent<engine::Image>();
    auto* spark = scene_->createObject("Spark", layer);
    // Starts opposite to the value that the track sets at 0.5 s, so the later change must come
    // from the clip.
    spark->setActive(false);
    auto* relay = layer->addComponent<AnimRelay>();
    auto* a = animator(layer, R"({"states": [{"name": "fade", "tracks": [
        {"property": "opacity", "keys": [[0, 0], [1, 1]]},
        {"target": "Img", "property": "color", "keys": [[0, "#FF000000"], [1, "#0000FFFF"]]},
        {"target": "Spark", "property": "active", "keys": [[0, false], [0.5, true]]},
        {"property": "AnimRelay.speed", "keys": [[0, 0], [1, 8]]}]}]})");
    a->play("fade");
    // At a quarter of the way red has fallen from 1 to 0.75, alpha has risen to 0.25 and speed is
    // 2 of 8. The active track does not blend: it keeps false until its key at 0.5.
    a->advance(0.25f);
    EXPECT_NEAR(group->alpha, 0.25f, 1e-5);
    EXPECT_NEAR(img->color.r, 0.75f, 1e-5);
    EXPECT_NEAR(img->color.a, 0.25f, 1e-5);
    EXPECT_FALSE(spark->activeSelf());
    EXPECT_NEAR(relay->speed, 2.0f, 1e-5);
    // Brings the clip to 0.75 s, past the active key.
    a->advance(0.5f);
    EXPECT_TRUE(spark->activeSelf());
    EXPECT_NEAR(group->alpha, 0.75f, 1e-5);
}

TEST_F(Animators, BadTargetsFieldsAndMethodsAreReported) {
    struct Case {
        const char* json;
        const char* words;
    };
    // The JSON of every case parses without problems, as controller() expects; the faults are in
    // names that can be checked only against the object, so they come from bind().
    const Case cases[] = {
        {R"({"states": [{"name": "s", "tracks": [{"target": "Nope", "property": "scale", "keys": [[0, 1]]}]}]})",
         "no child \"Nope\""},
        {R"({"states": [{"name": "s", "tracks": [{"property": "AnimRelay.missing", "keys": [[0, 1]]}]}]})",
         "no field \"missing\""},
        {R"({"states": [{"name": "s", "events": [{"call": "AnimRelay.Missing"}]}]})",
         "no method \"Missing\""},
        {R"({"states": [{"name": "s", "events": [{"call": "Nobody.End"}]}]})",
         "no component class \"Nobody\""},
        {R"({"states": [{"name": "s", "tracks": [{"property": "color", "keys": [[0, "#FFFFFF"]]}]}]})",
         "no image or text"},
    };
    for (const auto& c : cases) {
        auto* o = scene_->createObject("Box");
        o->addComponent<AnimRelay>();
        // Built by hand because the animator() helper expects binding to succeed.
        auto* a = o->addComponent<engine::Animator>();
        a->setController(controller(c.json));
        auto problems = a->bind();
        // ASSERT stops the test here, as the next line reads the first problem and an empty list
        // has none.
        ASSERT_FALSE(problems.empty()) << c.json;
        // Looks for a part of the message, so the words around it may change.
        EXPECT_NE(problems[0].message.find(c.words), std::string::npos) << problems[0].message;
    }
}

TEST_F(Animators, ControllersComeFromAssetsAndTheirErrorsNameThePlace) {
    // Replaces the fixture's scene, so the objects below are looked up through engine_.scene() and
    // not scene_.
    engine_.loadSceneNow("Anims");
    auto* coin = engine_.scene().find("/Coin");
    auto* relay = coin->getComponent<AnimRelay>();
    coin->getComponent<engine::Animator>()->play("coin_add_view");
    run(1.0);
    EXPECT_EQ(relay->ends, 1);
    try {
        engine_.loadSceneNow("BadAnims");
        // Reached only if the load did not throw, which would otherwise let the test pass with
        // nothing checked.
        FAIL() << "expected an asset error";
    } catch (const engine::AssetError& e) {
        // One exception has to carry it all: the controller file with line and JSON path, the
        // scene that uses it, and both the bad track and the bad event. Stopping at the first
        // problem would fail the last check.
        std::string m = e.what();
        EXPECT_NE(m.find("anims/broken.json:4: /states/0/tracks/0"), std::string::npos) << m;
        EXPECT_NE(m.find("no child \"Gone\""), std::string::npos) << m;
        EXPECT_NE(m.find("scenes/BadAnims.json"), std::string::npos) << m;
        EXPECT_NE(m.find("no method \"Nope\""), std::string::npos) << m;
    }
}

}  // namespace
