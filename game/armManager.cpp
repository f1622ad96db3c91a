/*
 * Runs one play as a state machine over status. The button handlers start and end the two
 * horizontal moves and the drop, and onUpdate carries the claw on through closing, rising,
 * returning and opening. Every handler checks status first, so a late or repeated event does
 * nothing. Moves follow one order: a FreezeArmBody call stops everything and picks the free axes,
 * then a velocity is set. onUpdate tests the states one after another, so one frame can pass
 * through several. Each wait on physics has a time limit or a stall check that moves the play on.
 */
#include "game/armManager.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/rigid_body.h"
#include "engine/reflect/registry.h"
#include "game/ArmPipeManager.h"
#include "game/CoinManager.h"
#include "game/GameManager.h"
#include "game/GiantClawManager.h"
#include "game/OperationButtonManager.h"
#include "game/armHandManager.h"

namespace game {

namespace {

// Gives null for an empty reference as well as for an object without the component, so the loops
// over armObj can skip such entries with one test.
armHandManager* handOf(const engine::Ref<engine::SceneObject>& o) {
    return o ? o->getComponent<armHandManager>() : nullptr;
}

void setActive(const engine::Ref<engine::SceneObject>& o, bool on) {
    if (o) o->setActive(on);
}

// Shown anew at every swap: an effect that is still active restarts.
void showEffect(const engine::Ref<engine::SceneObject>& o) {
    if (!o) return;
    o->setActive(false);
    o->setActive(true);
}

}  // namespace

// The one clock for every timer here: startTime_to_close, startTime_to_home and the Progress times
// are all compared with it, so they must be stamped from it too.
double armManager::now() const {
    return engine().time().gameTime();
}

// The three managers are components of the same gameMng object and are looked up at each call. The
// result is null without that object or component, so callers test it before use.
GameManager* armManager::gameManager() const {
    return gameMng ? gameMng->getComponent<GameManager>() : nullptr;
}
CoinManager* armManager::coinManager() const {
    return gameMng ? gameMng->getComponent<CoinManager>() : nullptr;
}
GiantClawManager* armManager::giantClawManager() const {
    return gameMng ? gameMng->getComponent<GiantClawManager>() : nullptr;
}

// Must run while the claw still hangs at rest: the position read here becomes the home corner, the
// travel height and the end of each rise. The buttons get the same state that the end of a play
// gives them.
void armManager::onStart() {
    homePos = armBody->localPosition();
    yLimit = homePos.y;
    if (rightBtn) rightBtn->SetEnable(true);
    if (backBtn) backBtn->SetDisable(true, false);
    if (resetBtn) resetBtn->SetEnable(false);
    armBodyRigi = armBody->getComponent<engine::RigidBody>();
    handRestPos_.clear();
    // An empty entry still stores a zero vector, so that index i here and in armOrgObj stays the
    // same part.
    for (const auto& o : armOrgObj) handRestPos_.push_back(o ? o->localPosition() : glm::vec3(0));
}

// The parts hung below the body (the hands) take the same velocity, so a start or a stop moves
// the claw as one piece instead of sharing momentum through the hinges.
void armManager::setBodyVelocity(const glm::vec3& v) {
    if (!armBody) return;
    armBody->visit(false, [&](const engine::SceneObject& o) {
        for (engine::RigidBody* rb : o.getComponents<engine::RigidBody>()) rb->setVelocity(v);
        return true;
    });
}

void armManager::setMoveSw(bool on) {
    if (!armBody) return;
    if (auto* anim = armBody->getComponentInChildren<engine::Animator>())
        anim->setBool("moveSw", on);
}

// Starts from this component's own object, not from armBody, so bodies outside the claw body are
// stopped as well.
void armManager::AllStop() {
    object().visit(false, [](const engine::SceneObject& o) {
        for (engine::RigidBody* rb : o.getComponents<engine::RigidBody>()) {
            rb->setVelocity(glm::vec3(0.0f));
        }
        return true;
    });
}

// The three freeze methods zero the velocities before they change axes. A velocity for the next
// move therefore has to be set after them, or it is lost.
void armManager::FreezeArmBody_all_freeze() {
    AllStop();
    if (!armBodyRigi) return;
    armBodyRigi->freezePosition(true, true, true);
    armBodyRigi->freezeRotation(true, true, true);
}

// Leaves x and z free and holds the height, for the sideways, away and homeward moves.
void armManager::FreezeArmBody_Move() {
    AllStop();
    if (!armBodyRigi) return;
    armBodyRigi->freezePosition(false, true, false);
    armBodyRigi->freezeRotation(true, true, true);
}

// Leaves only y free, so the drop and the rise stay on the column where the away move ended.
void armManager::FreezeArmBody_UpDown() {
    AllStop();
    if (!armBodyRigi) return;
    armBodyRigi->freezePosition(true, false, true);
    armBodyRigi->freezeRotation(true, true, true);
}

// Starts the play, only from home, and spends the coin at the press, not at the drop. Despite the
// name the claw moves towards +x, up to ARM_RIGHT_LIMIT.
void armManager::OnLeftButtonDown() {
    if (status != ARM_STATUS::HOME_POSION) return;
    FreezeArmBody_Move();
    setBodyVelocity(glm::vec3(1, 0, 0) * ARM_MOVE_SPEED);
    status = ARM_STATUS::MOVE_LEFT;
    GameManager* gm = gameManager();
    if (gm && gm->viewAuto) gm->ViewChange(0);
    if (gm) gm->StartBGM(GameManager::BGM_MODE::BGM_MOVE);
    if (CoinManager* coins = coinManager()) coins->Coin_Decliment();
    if (gm) gm->UseCoinAdd();
    setMoveSw(true);
    if (resetBtn) resetBtn->SetDisable(false, false);
    if (GiantClawManager* giant = giantClawManager()) giant->setButtonInteractable(false);
}

// Reached by the release or by onUpdate at the limit, whichever is first. A release after the
// limit finds MOVE_LEFT_STOP and returns, so the view and the buttons change once.
void armManager::OnLeftButtonUp() {
    if (status != ARM_STATUS::MOVE_LEFT) return;
    FreezeArmBody_Move();
    status = ARM_STATUS::MOVE_LEFT_STOP;
    if (rightBtn) rightBtn->SetDisable(true, false);
    if (backBtn) backBtn->SetEnable(true);
    GameManager* gm = gameManager();
    if (gm && gm->viewAuto) gm->ViewChange(1);
}

void armManager::OnBackButtonDown() {
    if (status != ARM_STATUS::MOVE_LEFT_STOP) return;
    // No freeze call is needed here: OnLeftButtonUp has already left x and z free.
    setBodyVelocity(glm::vec3(0, 0, 1) * ARM_MOVE_SPEED);
    status = ARM_STATUS::MOVE_BACK;
    GameManager* gm = gameManager();
    if (gm && gm->viewAuto) gm->ViewChange(1);
}

void armManager::OnBackButtonUp() {
    if (status != ARM_STATUS::MOVE_BACK) return;
    // The axes are switched before ArmDown, since the switch would zero the drop's velocity. The
    // close timer is stamped here and not in ArmDown, which onUpdate repeats each frame and which
    // would keep restarting it.
    FreezeArmBody_UpDown();
    startTime_to_close = now();
    ArmDown();
    if (backBtn) backBtn->SetDisable(true, false);
    GameManager* gm = gameManager();
    if (gm && gm->viewAuto) gm->ViewChange(0);
    if (gm) gm->StartBGM(GameManager::BGM_MODE::BGM_DOWN);
}

void armManager::ArmDown() {
    status = ARM_STATUS::DOWN;
    setBodyVelocity(glm::vec3(0, -1, 0) * ARM_DOWN_SPEED);
}

// Called on each frame of the rise, so the speed is renewed even when a load or an obstacle has
// slowed the claw.
void armManager::ArmUp() {
    setBodyVelocity(glm::vec3(0, 1, 0) * ARM_DOWN_SPEED);
    for (const auto& h : armObj)
        if (armHandManager* hand = handOf(h)) hand->SetUpDown();
    status = ARM_STATUS::UP;
}

void armManager::armClose() {
    for (const auto& h : armObj)
        if (armHandManager* hand = handOf(h)) hand->Close();
}

void armManager::SetFreeze_nomal() {
    for (const auto& h : armObj)
        if (armHandManager* hand = handOf(h)) hand->SetFreeze_Normal();
}

void armManager::setAllHandColliders(bool on) {
    for (const auto& h : armObj)
        if (armHandManager* hand = handOf(h)) hand->SetColliderActive(on);
}

// An entry without a hand component counts as not ready. An empty armObj gives true, so the types
// without closing hands (PUSH, BALL, CHAIN) pass the closing and opening waits at once.
bool armManager::allHandsIn(int handStatus) const {
    for (const auto& h : armObj) {
        armHandManager* hand = handOf(h);
        if (!hand || int(hand->status) != handStatus) return false;
    }
    return true;
}

// The shared end of a drop, whether by contact, depth or time. The body is locked on all axes
// first, so the closing hands cannot shift it.
void armManager::landDrop() {
    FreezeArmBody_all_freeze();
    status = ARM_STATUS::DOWN_CLOSE;
    armClose();
}

void armManager::OnCollisionArmBody_or_Hand() {
    if (status != ARM_STATUS::DOWN) return;
    landDrop();
}

// Lets go of the prize on the way but leaves status at RETURN_HOME, so the next onUpdate drives
// the claw on. The -1 marks the hands as opened: it switches off the RETURN_HOME_LIMIT timer and
// lets the stall time in returnStalled build up.
void armManager::OnHomeSencer() {
    if (status != ARM_STATUS::RETURN_HOME) return;
    startTime_to_home = -1;
    AllStop();
    for (const auto& h : armObj)
        if (armHandManager* hand = handOf(h)) hand->Open();
}

// Plays move towards +x and +z, so home is the low corner of the field and any point at or beyond
// it on both axes counts as arrived. With home at (0, 0), (-0.1, 0) is in; (-0.1, 0.2) is not.
bool armManager::inHomeCorner(const glm::vec3& localPos) const {
    return localPos.x <= homePos.x && localPos.z <= homePos.z;
}

// A hand that a blocked body left behind on its frozen axes comes back to its place under it.
void armManager::putHandsBack() {
    for (std::size_t i = 0; i < armOrgObj.size() && i < handRestPos_.size(); ++i)
        if (armOrgObj[i]) armOrgObj[i]->setLocalPosition(handRestPos_[i]);
}

// The hands' height follows the speed the body is driven at, not the way it really goes: a body
// held up by something leaves them sinking on through whatever holds it. Their height under
// the body is kept; sideways they stay free. Only the hands that close: a pusher or a scoop
// presses on through by design. (Rising, hands that run ahead of a body weighed down by a heavy
// prize are how it slips out of them, so the rise leaves them be.)
void armManager::keepHandsUnder() {
    for (std::size_t i = 0; i < armOrgObj.size() && i < handRestPos_.size(); ++i) {
        const engine::Ref<engine::SceneObject>& o = armOrgObj[i];
        if (!o || std::find(armObj.begin(), armObj.end(), o) == armObj.end()) continue;
        glm::vec3 at = o->localPosition();
        // Small swings are left to the physics. With a rest height of -1.00, a hand at -1.04 is
        // left alone and one at -1.06 is set back.
        if (std::abs(at.y - handRestPos_[i].y) <= kHandSlip) continue;
        at.y = handRestPos_[i].y;
        o->setLocalPosition(at);
    }
}

// Takes the height from the caller, so a claw set on home shifts only sideways.
void armManager::putOnHome(float height) {
    armBody->setLocalPosition(glm::vec3(homePos.x, height, homePos.z));
    putHandsBack();
}

// The hands may already be open from the sensor or the timer; opening them here covers a claw that
// arrives before either. Their colliders stay off until all hands report HOME in onUpdate.
void armManager::arriveHome() {
    FreezeArmBody_all_freeze();
    for (const auto& h : armObj)
        if (armHandManager* hand = handOf(h)) hand->Open();
    status = ARM_STATUS::RETURN_HOME_OPEN;
    setAllHandColliders(false);
}

// A way home that something blocks would otherwise push for ever. Once the hands have let go
// (at the home sensor or after RETURN_HOME_LIMIT), a claw that has come no nearer home for
// kStallSeconds is set on home so the play still ends.
bool armManager::returnStalled(float distance) {
    const double t = now();
    // Called for its bookkeeping; the result is worked out below, after the start time may have
    // been moved. While the hands are still closed the stall is thus 0, and a claw stuck until the
    // 15 s limit is set on home about 3 s later.
    returnProgress_.sinceProgress(distance, t);
    // The stall is timed from the hands' letting go at the earliest.
    if (startTime_to_home >= 0) returnProgress_.at = t;
    return t - returnProgress_.at > kStallSeconds;
}

double armManager::Progress::sinceProgress(float left, double t) {
    // Compares with the least distance so far, not the last frame's, so slow creeping adds up to
    // progress. From a least of 2.00, 1.96 leaves the clock running and 1.94 restarts it. The
    // first call after watched is cleared starts afresh.
    if (!watched || left < least - kMoveProgress) {
        watched = true;
        least = left;
        at = t;
    }
    return t - at;
}

void armManager::onUpdate() {
    if (!bgmStart) {
        if (GameManager* gm = gameManager()) gm->StartBGM(GameManager::BGM_MODE::BGM_NORMAL);
        bgmStart = true;
    }
    // The limits are tested against position(), while the drop, rise and return below use
    // localPosition(). Ending a move here acts just like a release of the button.
    if (status == ARM_STATUS::MOVE_LEFT && armBody->position().x >= ARM_RIGHT_LIMIT)
        OnLeftButtonUp();
    if (status == ARM_STATUS::MOVE_BACK && armBody->position().z >= ARM_BACK_LIMIT)
        OnBackButtonUp();
    if (pipePar)
        if (ArmPipeManager* pipe = pipePar->getComponent<ArmPipeManager>()) pipe->SetPosition();

    if (status == ARM_STATUS::DOWN) {
        const float y = armBody->localPosition().y;
        // Ends the drop at the stage's depth or CLOSE_LIMIT seconds after the release, in case no
        // contact is reported.
        if (y < armDownLimit || now() - startTime_to_close > CLOSE_LIMIT) {
            landDrop();
        } else {
            // Pushed on down every frame, also when something that is not a prize holds it up
            // until the close time; its hands kept under it.
            keepHandsUnder();
            ArmDown();
        }
    }
    if (status == ARM_STATUS::DOWN_CLOSE) {
        if (allHandsIn(int(armHandManager::HAND_STATUS::STOP))) {
            // landDrop locked all axes, so y has to be freed before the rise can move the body.
            FreezeArmBody_UpDown();
            ArmUp();
        }
    }
    if (status == ARM_STATUS::UP) {
        const glm::vec3 pos = armBody->localPosition();
        bool risen = pos.y >= yLimit;
        // The distance left shrinks as the claw rises; 3 s without a gain of more than 0.05 means
        // it is stuck.
        if (!risen && riseProgress_.sinceProgress(yLimit - pos.y, now()) > kStallSeconds) {
            // Held under something: set on its travel height, so the play goes on home.
            armBody->setLocalPosition(glm::vec3(pos.x, yLimit, pos.z));
            putHandsBack();
            risen = true;
        }
        if (risen) {
            // Holds the height from here on, so the return is a purely horizontal move.
            FreezeArmBody_Move();
            SetFreeze_nomal();
            status = ARM_STATUS::RETURN_HOME;
            startTime_to_home = now();
        } else {
            ArmUp();
        }
    }
    if (status == ARM_STATUS::RETURN_HOME) {
        // Opens the hands after 15 s if the home sensor has not done so. Setting -1 makes this
        // happen once per return and starts the stall check; the colliders go off so the hands no
        // longer catch on what blocks them.
        if (startTime_to_home > 0 && now() - startTime_to_home > RETURN_HOME_LIMIT) {
            startTime_to_home = -1;
            for (const auto& h : armObj) {
                if (armHandManager* hand = handOf(h)) {
                    hand->SetColliderActive(false);
                    hand->Open();
                }
            }
        }
        const glm::vec3 pos = armBody->localPosition();
        if (inHomeCorner(pos)) {
            arriveHome();
        } else {
            const glm::vec3 d = homePos - pos;
            const float len = glm::length(d);
            returnVec = len <= 0.00001f ? glm::vec3(0.0f) : d / len * ARM_MOVE_SPEED;
            // At full speed the last tick carries the claw up to a tick's travel past home.
            // Coming in along an axis, that lands it beside the corner instead of in it, and it
            // then swings across home tick after tick; so once home is within the next tick's
            // travel and that tick would not end in the corner, the claw is set on home.
            const float tick = float(engine::Time::kFixedStep);
            // Height is left out, as it is frozen during the return and would hide that home is
            // near.
            const float left = glm::length(glm::vec2(d.x, d.z));
            const float travel = glm::length(glm::vec2(returnVec.x, returnVec.z)) * tick;
            // If a tick were 0.02 s, travel would be 0.16. A claw at x -0.03, z 0.04 from home is
            // 0.05 away and would land at x 0.066, z -0.088: past home in x, so outside the
            // corner, and it is set on home instead.
            const bool passesHome =
                len <= 0.00001f || (left <= travel && !inHomeCorner(pos + returnVec * tick));
            if (passesHome || returnStalled(left)) {
                putOnHome(pos.y);
                arriveHome();
            } else {
                setBodyVelocity(returnVec);
            }
        }
    }
    // Cleared outside their states so that each play measures afresh. Otherwise the small least
    // distance and old time of the last play would make the next rise look stalled on its first
    // frame.
    if (status != ARM_STATUS::UP) riseProgress_.watched = false;
    if (status != ARM_STATUS::RETURN_HOME) returnProgress_.watched = false;
    if (status == ARM_STATUS::RETURN_HOME_OPEN) {
        // The play ends only when all hands are fully open; until then status keeps the sideways
        // button from starting another.
        if (allHandsIn(int(armHandManager::HAND_STATUS::HOME))) {
            status = ARM_STATUS::HOME_POSION;
            if (rightBtn) rightBtn->SetEnable(true);
            if (backBtn) backBtn->SetDisable(true, false);
            if (resetBtn) resetBtn->SetEnable(false);
            setAllHandColliders(true);
            // Tested first because ChangeNormalClaw has no guard of its own and would show the
            // change effect after every play.
            if (giantClawMode) ChangeNormalClaw();
            if (GiantClawManager* giant = giantClawManager()) giant->finishArmWork();
            if (GameManager* gm = gameManager()) gm->StartBGM(GameManager::BGM_MODE::BGM_NORMAL);
            setMoveSw(false);
            SetFreeze_nomal();
            if (gameMng)
                if (CoinManager* coins = coinManager(); coins && coins->Coin_check_zero())
                    if (GameManager* gm = gameManager(); gm && gm->homeBtn)
                        gm->homeBtn->setActive(true);
        }
    }
}

// Shows the parts of one type and rebuilds armObj, the list that all hand commands run over. PUSH,
// BALL and CHAIN show a part but list no hand, so closing, opening and collider calls pass them
// by.
void armManager::SetArmType(ARM_TYPE type) {
    armType = type;
    for (const auto& o : armOrgObj) setActive(o, false);
    // The indices run up to 6 while armOrgObj starts with 3 entries; a part beyond the end gives
    // null and is skipped.
    auto entry = [this](std::size_t i) -> engine::SceneObject* {
        return i < armOrgObj.size() ? armOrgObj[i].get() : nullptr;
    };
    std::vector<std::size_t> shown, hands;
    switch (type) {
        case ARM_TYPE::NORMAL:
            shown = hands = {0, 1};
            break;
        case ARM_TYPE::ONE_ARM:
            shown = hands = {1};
            break;
        case ARM_TYPE::PUSH:
            shown = {2};
            break;
        case ARM_TYPE::BALL:
            shown = {3};
            break;
        case ARM_TYPE::CHAIN:
            shown = {4};
            break;
        case ARM_TYPE::TATE:
            shown = hands = {5, 6};
            break;
    }
    for (std::size_t i : shown) setActive(entry(i), true);
    armObj.clear();
    for (std::size_t i : hands)
        if (engine::SceneObject* o = entry(i)) armObj.push_back(o);
}

// DEF_VAL ignores downLimit and takes ARM_DOWN_LIMIT. armDownLimit starts at 0, so unless it is
// set before the first drop, the claw closes as soon as its local y is below 0.
void armManager::SetArmDownLimit(StageArmDownLimitType limitType, float downLimit) {
    armDownLimit = limitType == StageArmDownLimitType::DEF_VAL ? ARM_DOWN_LIMIT : downLimit;
}

void armManager::setAllHandMotorForce(bool giant) {
    for (const auto& h : armObj)
        if (armHandManager* hand = handOf(h))
            hand->SetMotorForce(giant ? armHandManager::MOTER_FOCE_MODE::GIANT
                                      : armHandManager::MOTER_FOCE_MODE::NORMAL);
}

// Returns false and changes nothing when the giant claw is already on, so a caller can tell
// whether this call made the switch.
bool armManager::ChangeGiantClaw() {
    if (giantClawMode) return false;
    setActive(powerHand_left, true);
    setActive(powerHand_right, true);
    setActive(normalHand_left, false);
    setActive(normalHand_right, false);
    giantClawMode = true;
    setAllHandMotorForce(true);
    showEffect(handChangeParticle_left);
    showEffect(handChangeParticle_right);
    return true;
}

void armManager::ChangeNormalClaw() {
    setActive(powerHand_left, false);
    setActive(powerHand_right, false);
    setActive(normalHand_left, true);
    setActive(normalHand_right, true);
    giantClawMode = false;
    setAllHandMotorForce(false);
    showEffect(handChangeParticle_left);
    showEffect(handChangeParticle_right);
}

// Hides or shows the button objects themselves, apart from the enabled state that the play
// switches.
void armManager::SetMoveButtonActive(bool set) {
    if (rightBtn) rightBtn->object().setActive(set);
    if (backBtn) backBtn->object().setActive(set);
}

// Sets the position only; status, velocity and frozen axes stay as they were.
void armManager::ResetArm() {
    armBody->setLocalPosition(homePos);
}

void armManager::MoveToStartPoint() {
    status = ARM_STATUS::RETURN_HOME;
    startTime_to_home = now();
}

// armBodyRigi and handRestPos_ are not registered, as onStart derives them. armBody is checked
// because onStart and onUpdate use it without a null test.
void armManager::registerType(engine::Registry& r) {
    r.add<armManager>("armManager")
        .setting<&armManager::armBody>()
        .check([](const armManager& a) {
            return a.armBody ? "" : "expected armBody, the claw's body object (it moves the claw)";
        })
        .setting<&armManager::armOrgObj>()
        .setting<&armManager::armPipe>()
        .setting<&armManager::rightBtn>()
        .setting<&armManager::backBtn>()
        .setting<&armManager::resetBtn>()
        .setting<&armManager::pipePar>()
        .setting<&armManager::gameMng>()
        .state<&armManager::status>()
        .state<&armManager::armType>()
        .setting<&armManager::powerHand_left>()
        .setting<&armManager::powerHand_right>()
        .setting<&armManager::normalHand_left>()
        .setting<&armManager::normalHand_right>()
        .setting<&armManager::handChangeParticle_left>()
        .setting<&armManager::handChangeParticle_right>()
        .state<&armManager::armObj>()
        .state<&armManager::homePos>()
        .state<&armManager::yLimit>()
        .state<&armManager::returnVec>()
        .state<&armManager::startTime_to_home>()
        .state<&armManager::startTime_to_close>()
        .state<&armManager::armDownLimit>()
        .state<&armManager::bgmStart>()
        .state<&armManager::giantClawMode>()
        .method<&armManager::OnLeftButtonDown>()
        .method<&armManager::OnLeftButtonUp>()
        .method<&armManager::OnBackButtonDown>()
        .method<&armManager::OnBackButtonUp>()
        .method<&armManager::OnCollisionArmBody_or_Hand>()
        .method<&armManager::OnHomeSencer>()
        .method<&armManager::SetArmType>()
        .method<&armManager::SetArmDownLimit>()
        .method<&armManager::ChangeGiantClaw>()
        .method<&armManager::ChangeNormalClaw>()
        .method<&armManager::SetMoveButtonActive>()
        .method<&armManager::ResetArm>()
        .method<&armManager::AllStop>()
        .method<&armManager::ArmDown>()
        .method<&armManager::ArmUp>()
        .method<&armManager::armClose>()
        .method<&armManager::SetFreeze_nomal>();
}

}  // namespace game
