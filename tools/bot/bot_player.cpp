#include "bot_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>

#include "engine/app/app.h"
#include "engine/app/engine_types.h"
#include "engine/core/datetime.h"
#include "engine/core/engine.h"
#include "engine/core/enum_names.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/harness/scenario.h"
#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/render/renderers.h"
#include "game/GameManager.h"
#include "game/ItemManager.h"
#include "game/OperationButtonManager.h"
#include "game/StageInfoManager.h"
#include "game/armManager.h"
#include "game/game_setup.h"
#include "game/register_types.h"

namespace bot {

namespace {

using json = nlohmann::json;

// What the player touches and looks at on the play screen.
constexpr const char* kSidewaysButton = "/UI/Main/SafeArea/Bottom/RightButton";
constexpr const char* kAwayButton = "/UI/Main/SafeArea/Bottom/BackButton";
constexpr const char* kResetButton = "/UI/Main/SafeArea/Bottom/ResetButton";
// Plays in a row that led nowhere before the bot puts the prizes back with the reset button.
constexpr int kResetAfter = 10;
constexpr const char* kCoinCounter = "/UI/Main/SafeArea/Top/Coins/Count";
constexpr const char* kCoinDialog = "/UI/ReDialog";
constexpr const char* kWaitArea = "/UI/ReDialog/SafeArea/Panel/TimeGetArea";
constexpr const char* kWaitLabel = "/UI/ReDialog/SafeArea/Panel/TimeGetArea/RecovryTime/Label";
constexpr const char* kVideoArea = "/UI/ReDialog/SafeArea/Panel/AdVideoArea";
constexpr const char* kVideoButton = "/UI/ReDialog/SafeArea/Panel/AdVideoArea/AdMovieBtn";
constexpr const char* kGetCard = "/UI/GetInfo";
constexpr const char* kClearLogo = "/UI/ClearLogo";
constexpr const char* kFade = "/UI/BlackFeed";
constexpr const char* kGameScene = "GameScene";

constexpr double kReadyTimeout = 120.0;  // game seconds for the claw to come home and settle
constexpr double kMoveTimeout = 30.0;

// A rectangle on screen in pixels.
struct ScreenBox {
    glm::vec2 lo{std::numeric_limits<float>::max()};
    glm::vec2 hi{std::numeric_limits<float>::lowest()};
    bool valid() const { return lo.x <= hi.x && lo.y <= hi.y; }
    glm::vec2 centre() const { return (lo + hi) * 0.5f; }
    glm::vec2 half() const { return (hi - lo) * 0.5f; }
    void add(glm::vec2 p) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
};

// Half the extent of a drawn primitive along its own axes.
glm::vec3 halfExtent(const engine::geometry::PrimitiveDesc& d) {
    using engine::geometry::Shape;
    switch (d.shape) {
        case Shape::box:
        case Shape::roundedBox:
            return d.size * 0.5f;
        case Shape::sphere:
            return glm::vec3(d.size.x * 0.5f);
        case Shape::torus:
            return {d.size.x * 0.5f, d.radius, d.size.x * 0.5f};
        default:  // capsule, cylinder, cone: diameter and height
            return {d.size.x * 0.5f, d.size.y * 0.5f, d.size.x * 0.5f};
    }
}

void addPart(ScreenBox& box, const engine::Camera& cam, const glm::mat4& toWorld,
             const glm::vec3& half) {
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                               i & 4 ? half.z : -half.z};
        const glm::vec3 s = cam.worldToScreenPoint(glm::vec3(toWorld * glm::vec4(corner, 1.0f)));
        if (s.z > 0) box.add({s.x, s.y});
    }
}

// Where an object's drawn parts cover the picture of a camera.
ScreenBox boxOn(const engine::Camera& cam, const engine::SceneObject& root) {
    ScreenBox box;
    root.visit(false, [&](const engine::SceneObject& o) {
        const glm::mat4 world = o.worldMatrix();
        for (auto* r : o.getComponents<engine::ModelRenderer>())
            if (r->enabled() && r->model)
                for (const auto& part : r->model->parts)
                    addPart(box, cam, world * part.transform, halfExtent(part.shape));
        for (auto* r : o.getComponents<engine::PrimitiveRenderer>())
            if (r->enabled()) addPart(box, cam, world, halfExtent(r->desc()));
        return true;
    });
    return box;
}

// The point nearest to both sight lines: how a player who looks from the front and from the
// side judges where a thing stands.
glm::vec3 triangulate(const engine::Camera& a, glm::vec2 pa, const engine::Camera& b,
                      glm::vec2 pb) {
    const engine::Ray r1 = a.screenPointToRay(pa);
    const engine::Ray r2 = b.screenPointToRay(pb);
    const glm::vec3 w0 = r1.origin - r2.origin;
    const float k = glm::dot(r1.direction, r2.direction);
    const float d = glm::dot(r1.direction, w0);
    const float e = glm::dot(r2.direction, w0);
    const float denom = 1.0f - k * k;
    if (denom < 1e-6f) return r1.origin + r1.direction * 50.0f;
    const float s = (k * e - d) / denom;
    const float t = (e - k * d) / denom;
    return ((r1.origin + r1.direction * s) + (r2.origin + r2.direction * t)) * 0.5f;
}

// The world width a half extent on screen stands for at a point seen by a camera.
float worldHalf(const engine::Camera& cam, const glm::vec3& at, float halfPixels) {
    const glm::vec3 s = cam.worldToScreenPoint(at);
    const glm::vec3 l = cam.screenToWorldPoint({s.x - halfPixels, s.y, s.z});
    const glm::vec3 r = cam.screenToWorldPoint({s.x + halfPixels, s.y, s.z});
    return glm::length(r - l) * 0.5f;
}

// Something seen in both views.
struct Sighting {
    const engine::SceneObject* object = nullptr;
    glm::vec3 at{0.0f};
    float radius = 0.5f;  // its half size across the floor, in world units
};

std::optional<Sighting> sight(const engine::Camera& main, const engine::Camera& side,
                              const engine::SceneObject& o) {
    const ScreenBox a = boxOn(main, o);
    const ScreenBox b = boxOn(side, o);
    if (!a.valid() || !b.valid()) return std::nullopt;
    Sighting s;
    s.object = &o;
    s.at = triangulate(main, a.centre(), side, b.centre());
    s.radius = std::max(
        0.2f, 0.5f * (worldHalf(main, s.at, a.half().x) + worldHalf(side, s.at, b.half().x)));
    return s;
}

std::string floorName(game::StageFloorType f) {
    switch (f) {
        case game::StageFloorType::NORMAL:
            return "normal";
        case game::StageFloorType::FOR_GRIP:
            return "forGrip";
        case game::StageFloorType::NOTHING:
            return "nothing";
        case game::StageFloorType::NORMAL_ADD_BALL:
            return "normal_add_ball";
        case game::StageFloorType::NOTHING_2:
            return "nothing_2";
    }
    return std::string(engine::enumName(f));
}

// The stage's devices by what a player would call them, in the order they appear.
std::vector<std::string> devicesOf(const engine::SceneObject& stage) {
    static const std::map<std::string, std::string> kNames = {
        {"BallMaker", "ball pit"},
        {"roteTableManager", "rotating table"},
        {"ElevatorManager", "elevator"},
        {"WarpManager", "warp"},
        {"ButtonManager", "push button"},
        {"ShotManager", "cannon"},
        {"ItemBoxCatchManager", "box catch"},
        {"caseManger", "case"},
        {"PoleManager", "poles"}};
    std::vector<std::string> out;
    stage.visit(true, [&](const engine::SceneObject& o) {
        for (const auto& c : o.components()) {
            auto it = kNames.find(c->className());
            if (it != kNames.end() && std::find(out.begin(), out.end(), it->second) == out.end())
                out.push_back(it->second);
        }
        return true;
    });
    return out;
}

std::optional<int> parseCount(const std::string& text) {
    if (text.empty()) return std::nullopt;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Offsets of an aim from a prize's centre in units of its size, along the way to the chute
// (u) and across it (w).
struct Offset {
    float u, w;
    float prior;
};
const std::vector<Offset> kOffsets = {
    {0.0f, 0.0f, 0.35f},  {0.4f, 0.0f, 0.2f},    {-0.4f, 0.0f, 0.2f}, {0.0f, 0.4f, 0.2f},
    {0.0f, -0.4f, 0.2f},  {0.8f, 0.0f, 0.1f},    {-0.8f, 0.0f, 0.1f}, {0.0f, 0.8f, 0.1f},
    {0.0f, -0.8f, 0.1f},  {-1.3f, 0.0f, 0.05f},  {0.4f, 0.4f, 0.12f}, {0.4f, -0.4f, 0.12f},
    {-0.4f, 0.4f, 0.12f}, {-0.4f, -0.4f, 0.12f}, {1.3f, 0.0f, 0.05f}, {0.0f, 1.3f, 0.05f},
    {0.0f, -1.3f, 0.05f},
};

class Player {
  public:
    Player(const BotOptions& options, StageReport& report)
        : options_(options), report_(report), rng_(options.seed) {}

    void run();

  private:
    // One frame, then what the player notices on the screen.
    void tick();
    bool step(const json& s, std::string* why = nullptr);
    bool inGame() { return engine_->scene().name() == kGameScene; }
    engine::SceneObject* find(const char* path) { return engine_->scene().find(path); }
    bool shown(const char* path) {
        engine::SceneObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    bool readyToPlay();
    // Waits until a play can start, handling the coin dialog; false when the stage was cleared
    // (or the scene left) meanwhile.
    bool waitReady();
    void refill();
    std::vector<Sighting> prizesInView();
    std::vector<Sighting> devicesInView();
    std::optional<glm::vec3> clawAt();
    // Holds a button until the claw's coordinate `axis` reaches the aim, which follows a target
    // that moves; returns where the claw stopped.
    float hold(const char* button, int axis, const std::function<float()>& aim);
    // Where to drop the claw for an aim at a target seen now.
    glm::vec2 aimPoint(const Sighting& target, glm::vec2 offset) const;
    void playOnce();
    // The reset button, when every prize left is out of the claw's reach or many plays led
    // nowhere; true when pressed.
    bool maybeReset();
    float outOfReach(const Sighting& p) const {
        const glm::vec2 flat{p.at.x, p.at.z};
        return glm::length(flat - glm::clamp(flat, reachMin_, reachMax_));
    }
    int choosePrize(const std::vector<Sighting>& prizes);
    int chooseOffset(const engine::SceneObject* prize);
    float distanceToChute(const glm::vec3& p) const {
        return glm::length(glm::vec2(p.x - chute_.x, p.z - chute_.z));
    }

    const BotOptions& options_;
    StageReport& report_;
    std::mt19937_64 rng_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::ScenarioRunner> runner_;
    engine::Ref<engine::Camera> main_, side_;
    engine::Ref<engine::SceneObject> claw_;
    glm::vec3 chute_{0.0f};
    // Where the claw can go: from home it only moves right and away, up to the walls it has
    // run into.
    glm::vec2 reachMin_{0.0f};
    glm::vec2 reachMax_{std::numeric_limits<float>::max()};

    // What the screen showed last frame.
    int coins_ = -1;
    bool cardShown_ = false;
    bool clearSeen_ = false;
    bool refilling_ = false;
    int gotThisPlay_ = 0;

    // Learning: the mean reward of each offset, the plays on each prize that led nowhere, the
    // aims already tried on a prize that has not moved since, and how many frames the claw
    // travels after the decision to let go.
    struct Stat {
        int n = 0;
        double sum = 0;
    };
    std::vector<Stat> offsetStats_ = std::vector<Stat>(kOffsets.size());
    std::map<const engine::SceneObject*, int> fruitless_;
    std::map<const engine::SceneObject*, std::set<int>> triedHere_;
    std::set<const engine::SceneObject*> devicesTried_;  // since a prize last moved
    double leadFrames_ = 1.0;
    int leadSamples_ = 0;
    int barren_ = 0;        // plays in a row with no prize got and none moved towards the chute
    int lastResetAt_ = -1;  // the play count at the last reset
};

bool Player::step(const json& s, std::string* why) {
    std::string message;
    const int status = runner_->run(json{{"steps", json::array({s})}}, message);
    if (status != 0 && why) *why = message;
    return status == 0;
}

void Player::tick() {
    runner_->frame();
    if (!inGame()) return;
    if (shown(kClearLogo)) clearSeen_ = true;
    const bool card = shown(kGetCard);
    if (card && !cardShown_) {
        ++report_.prizesGot;
        ++gotThisPlay_;
    }
    cardShown_ = card;
    std::optional<json> text = runner_->get(std::string("text:") + kCoinCounter);
    if (!text || !text->is_string()) return;
    std::optional<int> now = parseCount(text->get<std::string>());
    if (!now) return;
    if (coins_ >= 0) {
        if (*now < coins_) report_.coinsSpent += coins_ - *now;
        if (*now > coins_) (refilling_ ? report_.coinsRefilled : report_.coinsWon) += *now - coins_;
    }
    coins_ = *now;
}

bool Player::readyToPlay() {
    engine::SceneObject* btn = find(kSidewaysButton);
    if (!btn || !btn->activeInHierarchy()) return false;
    auto* look = btn->getComponent<game::OperationButtonManager>();
    if (look && look->status != game::OperationButtonManager::OP_BUTTON_STATUS::ON) return false;
    return !shown(kGetCard) && !shown(kCoinDialog) && !shown(kFade) && coins_ > 0;
}

bool Player::waitReady() {
    const double start = engine_->time().gameTime();
    while (engine_->time().gameTime() - start < kReadyTimeout) {
        if (clearSeen_ || !inGame()) return false;
        if (shown(kCoinDialog) && shown(kWaitArea) && coins_ == 0) {
            refill();
            continue;
        }
        if (readyToPlay()) {
            refilling_ = false;
            return true;
        }
        tick();
    }
    throw std::runtime_error("the claw was not ready for a play within " +
                             std::to_string(int(kReadyTimeout)) + " s");
}

void Player::refill() {
    refilling_ = true;
    if (options_.refill == CoinRefill::Video) {
        // The video button shows once a video has loaded.
        for (int i = 0; i < 600 && !shown(kVideoArea); ++i) tick();
        if (shown(kVideoArea) && step(json{{"click", kVideoButton}}) &&
            step(json{{"ad", "finish"}, {"timeout", 30}})) {
            ++report_.videoRefills;
            for (int i = 0; i < 600 && coins_ == 0; ++i) tick();
            return;
        }
    }
    // The countdown on the dialog says how long the refill takes: come back after it.
    std::optional<json> text = runner_->get(std::string("text:") + kWaitLabel);
    int seconds = 600;
    if (text && text->is_string()) {
        int m = 0, s = 0;
        if (std::sscanf(text->get<std::string>().c_str(), "Wait:%dmin %dsec", &m, &s) == 2)
            seconds = m * 60 + s;
    }
    step(json{{"clock", "+" + std::to_string(seconds + 1) + "s"}});
    ++report_.waitRefills;
    for (int i = 0; i < 600 && coins_ == 0; ++i) tick();
}

std::vector<Sighting> Player::prizesInView() {
    std::vector<Sighting> out;
    engine::SceneObject* root = find("/ItemRoot");
    if (!root || !main_ || !side_) return out;
    for (auto* item : root->getComponentsInChildren<game::ItemManager>()) {
        // Balls, lids and shots look like what they are: not prizes. A box is worth carrying
        // for what it holds.
        using T = game::ItemManager::ITEM_TYPE;
        if (game::ItemManager::isNeverPresented(item->type) && item->type != T::KAGO) continue;
        if (auto s = sight(*main_, *side_, item->object())) out.push_back(*s);
    }
    return out;
}

std::vector<Sighting> Player::devicesInView() {
    std::vector<Sighting> out;
    engine::SceneObject* root = find("/ItemRoot");
    if (!root || !main_ || !side_) return out;
    // What a player would drop the claw on besides the prizes: buttons and poles.
    root->visit(false, [&](const engine::SceneObject& o) {
        for (const auto& c : o.components()) {
            const std::string cls = c->className();
            if (cls != "ButtonManager" && cls != "PoleManager") continue;
            if (auto s = sight(*main_, *side_, o)) out.push_back(*s);
            break;
        }
        return true;
    });
    return out;
}

std::optional<glm::vec3> Player::clawAt() {
    if (!claw_ || !main_ || !side_) return std::nullopt;
    auto s = sight(*main_, *side_, *claw_);
    if (!s) return std::nullopt;
    return s->at;
}

float Player::hold(const char* button, int axis, const std::function<float()>& aimNow) {
    std::optional<glm::vec3> start = clawAt();
    if (!start) throw std::runtime_error("the claw is not in view");
    std::string why;
    if (!step(json{{"press", button}}, &why))
        throw std::runtime_error("cannot press " + std::string(button) + ": " + why);
    float prev = (*start)[axis];
    float speed = 0;
    float decidedAt = prev;
    int still = 0;
    const int maxFrames = int(kMoveTimeout / engine::ScenarioRunner::kFrameTime);
    for (int i = 0; i < maxFrames; ++i) {
        std::optional<glm::vec3> at = clawAt();
        if (!at) break;
        const float cur = (*at)[axis];
        const float v = cur - prev;
        if (v > 1e-3f) {
            speed = v;
            still = 0;
        } else if (speed > 0) {
            ++still;  // at the cabinet's wall
        }
        decidedAt = cur;
        if (still >= 3) break;
        if (speed > 0 && aimNow() - cur <= speed * float(leadFrames_ + 0.5)) break;
        prev = cur;
        tick();
    }
    step(json{{"release", button}});
    std::optional<glm::vec3> end = clawAt();
    const float stopped = end ? (*end)[axis] : decidedAt;
    if (still >= 3) (axis == 0 ? reachMax_.x : reachMax_.y) = stopped;
    // Learn how far the claw runs on after the decision, to let go earlier or later next time.
    if (speed > 0 && still < 3 && end) {
        const double frames = std::clamp(double((stopped - decidedAt) / speed), 0.0, 4.0);
        ++leadSamples_;
        leadFrames_ += (frames - leadFrames_) / std::min(leadSamples_, 8);
    }
    return stopped;
}

int Player::choosePrize(const std::vector<Sighting>& prizes) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (prizes.size() > 1 && unit(rng_) < 0.12)
        return int(std::uniform_int_distribution<std::size_t>(0, prizes.size() - 1)(rng_));
    int best = 0;
    double bestCost = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < prizes.size(); ++i) {
        const Sighting& p = prizes[i];
        const double cost =
            distanceToChute(p.at) / 4.0 + 1.2 * fruitless_[p.object] + 0.01 * unit(rng_);
        if (cost < bestCost) {
            bestCost = cost;
            best = int(i);
        }
    }
    return best;
}

int Player::chooseOffset(const engine::SceneObject* prize) {
    int total = 1;
    for (const Stat& s : offsetStats_) total += s.n;
    std::uniform_real_distribution<double> noise(0.0, 0.02);
    int best = 0;
    double bestScore = std::numeric_limits<double>::lowest();
    const std::set<int>& tried = triedHere_[prize];
    for (std::size_t i = 0; i < kOffsets.size(); ++i) {
        const Stat& s = offsetStats_[i];
        const double mean = (s.sum + kOffsets[i].prior * 2.0) / (s.n + 2.0);
        double score = mean + 0.25 * std::sqrt(std::log(double(total)) / (s.n + 1.0));
        if (tried.count(int(i))) score -= 0.3;
        score += noise(rng_);
        if (score > bestScore) {
            bestScore = score;
            best = int(i);
        }
    }
    return best;
}

glm::vec2 Player::aimPoint(const Sighting& target, glm::vec2 offset) const {
    const glm::vec2 toChute{chute_.x - target.at.x, chute_.z - target.at.z};
    const float len = glm::length(toChute);
    const glm::vec2 u = len > 1e-3f ? toChute / len : glm::vec2(-1.0f, 0.0f);
    const glm::vec2 w{-u.y, u.x};
    const glm::vec2 p =
        glm::vec2(target.at.x, target.at.z) + (u * offset.x + w * offset.y) * target.radius;
    return glm::clamp(p, reachMin_, reachMax_);
}

bool Player::maybeReset() {
    const std::vector<Sighting> prizes = prizesInView();
    bool allOut = !prizes.empty();
    for (const Sighting& p : prizes) allOut = allOut && outOfReach(p) > p.radius;
    // At most once between plays: prizes that start out of reach stay there.
    if (report_.plays == lastResetAt_ || (!allOut && barren_ < kResetAfter)) return false;
    lastResetAt_ = report_.plays;
    if (!step(json{{"click", kResetButton}})) return false;
    ++report_.resets;
    barren_ = 0;
    fruitless_.clear();
    triedHere_.clear();
    devicesTried_.clear();
    waitReady();
    if (options_.verbose)
        std::fprintf(stderr, "%s: reset after play %d\n", report_.stage.c_str(), report_.plays);
    return true;
}

void Player::playOnce() {
    std::vector<Sighting> prizes = prizesInView();
    // After a few plays that led nowhere, drop the claw on a button or a pole not tried yet.
    std::optional<Sighting> device;
    if (barren_ >= 3)
        for (const Sighting& d : devicesInView())
            if (!devicesTried_.count(d.object) &&
                (!device || distanceToChute(d.at) < distanceToChute(device->at)))
                device = d;
    int offsetNo = 0;
    glm::vec2 offset{0.0f};
    Sighting target;
    if (device) {
        target = *device;
        devicesTried_.insert(target.object);
    } else {
        target = prizes[std::size_t(choosePrize(prizes))];
        offsetNo = chooseOffset(target.object);
        std::uniform_real_distribution<float> jitter(-0.1f, 0.1f);
        offset = glm::vec2(kOffsets[std::size_t(offsetNo)].u + jitter(rng_),
                           kOffsets[std::size_t(offsetNo)].w + jitter(rng_));
    }
    const float before = distanceToChute(target.at);
    // The aim follows the target while the claw travels (a prize on a turntable moves on).
    glm::vec2 aim = aimPoint(target, offset);
    auto follow = [&](int axis) {
        if (auto s = sight(*main_, *side_, *target.object)) aim = aimPoint(*s, offset);
        return axis == 0 ? aim.x : aim.y;
    };

    gotThisPlay_ = 0;
    ++report_.plays;
    hold(kSidewaysButton, 0, [&] { return follow(0); });
    // The away button lights once the claw has stopped, or once a prize that fell in during
    // the move has been shown (3 s) and its coins counted in. A play that goes on without it is
    // watched to its end.
    bool awayShown = false;
    for (int i = 0; i < 1200; ++i) {
        engine::SceneObject* btn = find(kAwayButton);
        auto* look = btn ? btn->getComponent<game::OperationButtonManager>() : nullptr;
        awayShown = btn && btn->activeInHierarchy();
        if (look && awayShown && !shown(kCoinDialog) &&
            look->status == game::OperationButtonManager::OP_BUTTON_STATUS::ON)
            break;
        tick();
    }
    if (awayShown) hold(kAwayButton, 2, [&] { return follow(2); });
    waitReady();

    // What came of it: prizes got, and how much nearer the chute the aimed prize stands.
    double reward = 0;
    float progress = 0;
    if (gotThisPlay_ > 0) {
        reward = 1.0;
        progress = before;
    } else if (inGame() && !clearSeen_) {
        for (const Sighting& p : prizesInView())
            if (p.object == target.object) progress = before - distanceToChute(p.at);
        reward = std::clamp(double(progress / std::max(target.radius, 0.3f)), -1.0, 1.0) * 0.3;
    }
    const bool useful = gotThisPlay_ > 0 || (!device && progress > 0.5f * target.radius);
    if (!device) {
        Stat& s = offsetStats_[std::size_t(offsetNo)];
        ++s.n;
        s.sum += reward;
        if (!useful) {
            ++fruitless_[target.object];
            triedHere_[target.object].insert(offsetNo);
        }
    }
    if (useful) {
        fruitless_[target.object] = 0;
        triedHere_.clear();  // the prizes have moved: every aim is worth a new try
        devicesTried_.clear();
        barren_ = 0;
    } else {
        ++barren_;
    }
    if (options_.verbose)
        std::fprintf(stderr,
                     "%s play %d: %s at (%.2f, %.2f) aim %+.1f/%+.1f -> (%.2f, %.2f): got %d, "
                     "%.2f nearer the chute\n",
                     report_.stage.c_str(), report_.plays, device ? "device" : "prize", target.at.x,
                     target.at.z, offset.x, offset.y, aim.x, aim.y, gotThisPlay_, progress);
}

void Player::run() {
    registerTypes();
    engine::AppOptions app;
    app.headless = true;
    app.config.headless = true;
    app.config.seed = options_.seed;
    app.config.lang = "en";
    app.config.screenWidth = 540;
    app.config.screenHeight = 1170;
    app.config.assetsDir = options_.assets;
    // A fixed start, so that the same seed gives the same run; the runner moves this clock.
    app.config.clockStart = engine::DateTime::fromCivil(2024, 4, 1, 10, 0, 0);
    app.scene = kGameScene;
    app.flags["stage"] = options_.stage;
    app.services.consent = engine::ConsentMode::Granted;
    const engine::GameSetup setup = game::makeGameSetup();
    engine_ = std::make_unique<engine::Engine>(app.config);
    engine::installModules(*engine_, app, setup);
    if (setup.configure) setup.configure(*engine_, app);
    engine_->loadSceneNow(kGameScene);
    runner_ = std::make_unique<engine::ScenarioRunner>(*engine_);
    engine::addModuleScenarioSteps(*runner_);
    if (setup.addScenarioSteps) setup.addScenarioSteps(*runner_);

    runner_->frame();  // the stage is built on the scene's first frame

    auto* gm = engine_->findFirst<game::GameManager>();
    engine::SceneObject* root = find("/ItemRoot");
    if (!gm || !root || root->childCount() == 0)
        throw std::runtime_error("no stage " + options_.stage + " in the game's lists");
    engine::SceneObject* stage = root->child(0);
    if (auto* info = stage->getComponent<game::StageInfoManager>()) {
        report_.name = info->stageName;
        report_.claw = std::string(engine::enumName(info->armType));
        report_.floor = floorName(info->floorType);
        char depth[32];
        std::snprintf(depth, sizeof depth, "own (%.2f)", double(info->armDownLimit));
        report_.depth = info->armDownLimitType == game::StageArmDownLimitType::DEF_VAL
                            ? std::string("default")
                            : std::string(depth);
    }
    report_.devices = devicesOf(*stage);
    for (auto* item : stage->getComponentsInChildren<game::ItemManager>(true))
        if (item->getType == game::ItemManager::ITEM_GET_TYPE::GET_OBJECT) ++report_.prizes;

    main_ = gm->mainView;
    side_ = gm->sideView;
    if (auto* arm = engine_->findFirst<game::armManager>()) claw_ = arm->armBody;
    if (!main_ || !side_ || !claw_) throw std::runtime_error("no claw or views in the scene");

    if (!waitReady()) throw std::runtime_error("the stage ended before the first play");
    // The claw rests over the chute at home.
    if (std::optional<glm::vec3> home = clawAt()) chute_ = *home;
    reachMin_ = {chute_.x, chute_.z};

    report_.stop = "play budget";
    while (true) {
        if (clearSeen_ || !inGame()) break;
        if (report_.plays >= options_.playBudget) break;
        if (options_.giveUpAfter > 0 && barren_ >= options_.giveUpAfter) {
            report_.stop = "no progress";
            break;
        }
        if (prizesInView().empty()) {
            report_.stop = "no prize in view";
            break;
        }
        if (maybeReset()) continue;
        playOnce();
    }
    if (clearSeen_) {
        report_.cleared = true;
        report_.stop = "cleared";
        // The clear's coins come in before the game goes back to the menu.
        const double start = engine_->time().gameTime();
        while (inGame() && engine_->time().gameTime() - start < 60.0) tick();
    }
}

}  // namespace

json StageReport::toJson() const {
    return json{{"stage", stage},
                {"name", name},
                {"claw", claw},
                {"floor", floor},
                {"depth", depth},
                {"devices", devices},
                {"prizes", prizes},
                {"cleared", cleared},
                {"stop", stop},
                {"plays", plays},
                {"prizes_got", prizesGot},
                {"capture_rate", captureRate()},
                {"coins_spent", coinsSpent},
                {"coins_won", coinsWon},
                {"coins_refilled", coinsRefilled},
                {"wait_refills", waitRefills},
                {"video_refills", videoRefills},
                {"resets", resets},
                {"seed", seed},
                {"play_budget", budget}};
}

void registerTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        engine::registerEngineTypes(engine::Registry::get());
        game::registerGameTypes();
    });
}

std::vector<std::string> listStages(const std::filesystem::path& assets) {
    registerTypes();
    engine::AppOptions app;
    app.headless = true;
    app.config.headless = true;
    app.config.assetsDir = assets;
    const engine::GameSetup setup = game::makeGameSetup();
    engine::Engine e(app.config);
    engine::installModules(e, app, setup);
    // No stage is built: only the lists are read.
    game::GameManager::stageNo = -1;
    e.loadSceneNow(kGameScene);
    auto* gm = e.findFirst<game::GameManager>();
    if (!gm) throw std::runtime_error("the game scene has no GameManager");
    std::vector<std::string> out;
    for (std::size_t i = 0; i < gm->stageData.size(); ++i)
        if (gm->stageData[i]) out.push_back("free:" + std::to_string(i));
    for (std::size_t i = 0; i < gm->stageChallengeStageData.size(); ++i)
        if (gm->stageChallengeStageData[i]) out.push_back("challenge:" + std::to_string(i));
    return out;
}

StageReport playStage(const BotOptions& options) {
    if (!game::parseStageFlag(options.stage))
        throw std::runtime_error("no stage \"" + options.stage + "\"");
    StageReport report;
    report.stage = options.stage;
    report.seed = options.seed;
    report.budget = options.playBudget;
    Player(options, report).run();
    return report;
}

}  // namespace bot
