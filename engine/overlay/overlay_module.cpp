/*
 * Shows ads, consent, review and inspector states as one canvas of scene objects, fed by polling
 * the three services. Each lateUpdate runs sync(), which asks the services what is up, builds the
 * object tree the first time something is, switches the parts on or off, refreshes their texts and
 * positions, and last tells Input which touches to withhold. Control goes the other way through
 * the buttons: a press calls the service and leaves the objects alone, so its effect appears when
 * a later sync() reads the changed state. The Ref handles in Nodes are shared by all the sync
 * steps and are valid only after build() has run.
 */
#include "engine/overlay/overlay_module.h"

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/screen.h"
#include "engine/services/ads_sdk.h"
#include "engine/services/consent_sdk.h"
#include "engine/services/review_sdk.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/vector_sprite.h"

namespace engine {

namespace {

using nlohmann::json;

// The look: white cards with 24-unit corners and a soft shadow, coral primary and sky
// secondary buttons, near-black text on light, white on colour.
const glm::vec4 kInk{0x22 / 255.f, 0x22 / 255.f, 0x3B / 255.f, 1};
const glm::vec4 kMuted{0x6B / 255.f, 0x6B / 255.f, 0x80 / 255.f, 1};
const glm::vec4 kWhite{1, 1, 1, 1};
const glm::vec4 kCoral{0xFF / 255.f, 0x7A / 255.f, 0x59 / 255.f, 1};
const glm::vec4 kNight{0x1E / 255.f, 0x23 / 255.f, 0x40 / 255.f, 1};
// Black at 55% opacity, so the game stays visible behind the review and consent cards. kNight,
// behind the full-screen ad, is opaque.
const glm::vec4 kDim{0, 0, 0, 0.55f};
const glm::vec4 kBannerFill{0xF4 / 255.f, 0xF1 / 255.f, 0xFF / 255.f, 1};
const glm::vec4 kGold{0xFF / 255.f, 0xC9 / 255.f, 0x4A / 255.f, 1};

// The description must be well-formed JSON, as json::parse throws on a syntax error. Problems
// found by the rasterizer are only logged, and whatever sprite it returned is passed on.
std::shared_ptr<const Sprite> draw(const char* name, const char* description) {
    std::vector<VectorProblem> problems;
    auto s =
        rasterizeVectorSprite(std::string("overlay/") + name, json::parse(description), problems);
    for (auto& p : problems)
        logLine("overlay sprite " + std::string(name) + p.pointer + ": " + p.message);
    return s;
}

// Both anchors are the same point, so sizeDelta is the element's real size and not a margin around
// its parent's. The position counts from that anchor, y upwards: anchor {0.5, 1} with a negative y
// hangs below the parent's top edge.
SceneObject* element(Scene& scene, SceneObject* parent, const std::string& name, glm::vec2 anchor,
                     glm::vec2 pos, glm::vec2 size) {
    SceneObject* o = scene.createObject(name, parent);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return o;
}

// For children that take their rectangle from the parent: the labels inside buttons and the
// full-screen panels. No size is given here, so they follow when the parent is resized, as the
// banner strips are.
SceneObject* filling(Scene& scene, SceneObject* parent, const std::string& name) {
    SceneObject* o = scene.createObject(name, parent);
    o->addComponent<RectTransform>()->stretch();
    return o;
}

// Flat panels pass a null sprite and get their look from the colour alone. Sprites drawn in their
// final colours pass kWhite, while the white star takes its gold from this colour.
Image* image(SceneObject* o, std::shared_ptr<const Sprite> sprite, glm::vec4 color) {
    auto* i = o->addComponent<Image>();
    i->sprite = std::move(sprite);
    i->color = color;
    return i;
}

// Puts the Text on the given object itself, without a child. With shrinkToFit on, the size is the
// largest the text may have, and a longer string is made smaller to stay in its rectangle.
Text* label(SceneObject* o, const std::string& s, int size, bool bold, glm::vec4 color,
            TextAnchor alignment = TextAnchor::MiddleCenter) {
    auto* t = o->addComponent<Text>();
    t->text = s;
    t->fontSize = size;
    t->bold = bold;
    t->color = color;
    t->alignment = alignment;
    t->shrinkToFit = true;
    return t;
}

// Positions count from the parent's centre, so a new text must be placed with half its size in
// mind.
Text* textNode(Scene& scene, SceneObject* parent, const std::string& name, const std::string& s,
               glm::vec2 pos, glm::vec2 size, int fontSize, bool bold, glm::vec4 color,
               TextAnchor alignment = TextAnchor::MiddleCenter) {
    SceneObject* o = element(scene, parent, name, {0.5f, 0.5f}, pos, size);
    return label(o, s, fontSize, bold, color, alignment);
}

// Runs every frame while a part is shown, so it writes only on a difference and leaves unchanged
// text untouched. A null pointer, from a handle whose object is gone, is ignored.
void setText(Text* t, const std::string& s) {
    if (t && t->text != s) t->text = s;
}

// Compares the object's own flag and not its state in the hierarchy. Under an inactive parent the
// latter would read false even for a child whose flag is on, and the comparison would mislead.
void setActive(SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}

}  // namespace

// Kept apart from Nodes because these images outlast the object tree: a rebuilt tree uses them
// again.
struct ServiceOverlayModule::Sprites {
    std::shared_ptr<const Sprite> card, coral, sky, round, star;
};

// Handles into the tree that build() makes. They don't keep the tree in being, so the sync steps
// pass them to helpers that accept null.
struct ServiceOverlayModule::Nodes {
    struct Row {
        Ref<Text> name, state;
    };
    Ref<SceneObject> bannerList;
    // Runs parallel to bannerLabels: index i is the same strip in both, and syncBanners grows the
    // two together.
    std::vector<Ref<SceneObject>> banners;
    std::vector<Ref<Text>> bannerLabels;
    Ref<SceneObject> inspector;
    Ref<Text> inspectorStatus;
    // In the order build() creates them; syncInspector pairs them with the service's rows by
    // index.
    std::vector<Row> rows;
    Ref<SceneObject> fullScreen, countdown, close, skip;
    Ref<Text> format, message, seconds, unitId;
    Ref<SceneObject> review, consent;
};

// Defined here, where Sprites and Nodes are complete types. The unique_ptr members could not
// destroy them from the header, which only declares them.
ServiceOverlayModule::ServiceOverlayModule() = default;
ServiceOverlayModule::~ServiceOverlayModule() = default;

// Until this has run, sync() returns at once. The button handlers keep a reference to this engine,
// so it must outlive the overlay's objects.
void ServiceOverlayModule::attach(Engine& engine) {
    engine_ = &engine;
}

// The time step is unused because the overlay has no clock of its own: the seconds left are read
// from the ad service.
void ServiceOverlayModule::lateUpdate(double) {
    sync();
}

// Makes all parts at once, except the banner strips, and leaves the changing texts empty for the
// sync steps to fill. Sibling order matters: later children of the root lie over earlier ones, so
// moving a block changes what covers what.
void ServiceOverlayModule::build() {
    // Rasterizing is done once; a second build after the scene went skips it.
    if (!sprites_) {
        sprites_ = std::make_unique<Sprites>();
        // The rounded corner ends at 8 + 24 = 32, well inside the 60-unit border. Stretching the
        // card to 920 units therefore widens only the middle 240 - 60 - 60 = 120 and keeps the
        // corners round. A larger radius needs a larger border.
        sprites_->card =
            draw("card", R"({"size": [240, 240], "border": [60, 60, 60, 60], "shapes": [
            {"shape": "roundRect", "rect": [10, 16, 220, 216], "radius": 24, "fill": "#00000038", "blur": 10},
            {"shape": "roundRect", "rect": [8, 8, 224, 216], "radius": 24, "fill": "#FFFFFF"}]})");
        // The radius is half the height, 104 / 2 = 52, which gives a pill. Its curve ends at 8 +
        // 52 = 60, just within the 62-unit border, so the ends keep their shape at any button
        // width.
        sprites_->coral =
            draw("coral", R"({"size": [160, 128], "border": [62, 62, 62, 62], "shapes": [
            {"shape": "roundRect", "rect": [8, 16, 144, 104], "radius": 52, "fill": "#7A2A1A44", "blur": 6},
            {"shape": "roundRect", "rect": [8, 8, 144, 104], "radius": 52, "gradient": ["#FF9A7E", "#FF7A59"]}]})");
        sprites_->sky = draw("sky", R"({"size": [160, 128], "border": [62, 62, 62, 62], "shapes": [
            {"shape": "roundRect", "rect": [8, 16, 144, 104], "radius": 52, "fill": "#1A3A7A44", "blur": 6},
            {"shape": "roundRect", "rect": [8, 8, 144, 104], "radius": 52, "gradient": ["#7DBDFF", "#4DA3FF"]}]})");
        // No border here or on the star: both are shown at the size they are drawn, 160 and 140
        // units, and would be distorted in an oblong rectangle.
        sprites_->round = draw("round", R"({"size": [160, 160], "shapes": [
            {"shape": "circle", "center": [80, 86], "radius": 72, "fill": "#00000040", "blur": 8},
            {"shape": "circle", "center": [80, 78], "radius": 70, "fill": "#FFFFFF"}]})");
        sprites_->star = draw("star", R"({"size": [140, 140], "shapes": [
            {"shape": "star", "center": [70, 74], "points": 5, "outer": 64, "inner": 28, "fill": "#00000030", "blur": 5},
            {"shape": "star", "center": [70, 70], "points": 5, "outer": 62, "inner": 27, "fill": "#FFFFFF"}]})");
    }
    Scene& scene = engine_->persistentScene();
    // Replaces the whole set of handles, so none from an earlier tree survives, including the list
    // of banner strips.
    nodes_ = std::make_unique<Nodes>();
    SceneObject* root = scene.createObject(kRootName);
    auto* canvas = root->addComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    root_ = root;
    Nodes& n = *nodes_;
    Sprites& sp = *sprites_;
    // Actions get the engine and look their service up at the moment of the press, so a button
    // does nothing when the service isn't there. An empty text makes no label, and the font size
    // is then unused.
    auto button = [&](SceneObject* parent, const std::string& name, const std::string& text,
                      std::shared_ptr<const Sprite> sprite, glm::vec2 anchor, glm::vec2 pos,
                      glm::vec2 size, int fontSize, std::function<void(Engine&)> action) {
        SceneObject* o = element(scene, parent, name, anchor, pos, size);
        image(o, std::move(sprite), kWhite);
        auto* b = o->addComponent<Button>();
        Engine& e = *engine_;
        // The handler outlives build(), so it must not refer to locals: the action is moved in,
        // and &e binds to the engine itself.
        b->onClick.subscribe(*o, [&e, action = std::move(action)] { action(e); });
        if (!text.empty()) label(filling(scene, o, "Label"), text, fontSize, true, kWhite);
        return o;
    };

    // Banner strips are made as they come (syncBanners), under everything else.
    n.bannerList = filling(scene, root, "Banners");
    // The ad inspector: a small card at the top; touches elsewhere still reach the game.
    {
        // Anchor and pivot are both the top centre, so the y offset is the gap between the canvas
        // top and the card. syncInspector sets it each frame, which makes the zero here a
        // placeholder.
        SceneObject* p = element(scene, root, "AdInspector", {0.5f, 1.0f}, {0, 0}, {1000, 660});
        p->getComponent<RectTransform>()->pivot = {0.5f, 1.0f};
        image(p, sp.card, kWhite);
        // Title and status share a left edge although their widths differ: -170 - 560 / 2 = -450
        // and -100 - 700 / 2 = -450. Changing one width means moving that text's centre too.
        textNode(scene, p, "Title", "Ad inspector", {-170, 260}, {560, 80}, 52, true, kInk,
                 TextAnchor::MiddleLeft);
        n.inspectorStatus = textNode(scene, p, "Status", "", {-100, 190}, {700, 50}, 32, false,
                                     kMuted, TextAnchor::MiddleLeft);
        button(p, "Close", "Close", sp.sky, {0.5f, 0.5f}, {340, 245}, {220, 100}, 38,
               [](Engine& e) {
                   if (auto* a = e.service<AdsSdk>()) a->closeAdInspector();
               });
        // Four rows 100 units apart fill the 400-unit box: their centres lie at -50, -150, -250
        // and -350 from its top, and a height of 90 leaves 10 between neighbours.
        SceneObject* rows = element(scene, p, "Rows", {0.5f, 0.5f}, {0, -70}, {880, 400});
        // These become object names and so part of the paths scripts use. The visible names come
        // from the service's rows, so the two agree only while both have the same order.
        const char* names[] = {"Banner", "Interstitial", "Rewarded", "AppOpen"};
        for (int i = 0; i < 4; ++i) {
            SceneObject* r =
                element(scene, rows, names[i], {0.5f, 1.0f}, {0, -50.f - 100.f * i}, {880, 90});
            Nodes::Row row;
            row.name = textNode(scene, r, "Name", "", {-260, 0}, {360, 80}, 40, true, kInk,
                                TextAnchor::MiddleLeft);
            row.state = textNode(scene, r, "State", "", {180, 0}, {520, 80}, 36, false, kMuted,
                                 TextAnchor::MiddleRight);
            n.rows.push_back(row);
        }
        n.inspector = p;
    }
    // The full-screen test ad: it covers the game whole.
    {
        SceneObject* p = filling(scene, root, "FullScreenAd");
        image(p, nullptr, kNight);
        SceneObject* card = element(scene, p, "Card", {0.5f, 0.5f}, {0, 0}, {920, 1120});
        image(card, sp.card, kWhite);
        SceneObject* badge = element(scene, p, "Badge", {0.5f, 0.5f}, {0, 420}, {320, 110});
        image(badge, sp.coral, kWhite);
        label(filling(scene, badge, "Label"), "Test Ad", 48, true, kWhite);
        n.format = textNode(scene, p, "Format", "", {0, 270}, {820, 130}, 96, true, kInk);
        n.message = textNode(scene, p, "Message", "", {0, 40}, {780, 300}, 42, false, kMuted);
        button(p, "LearnMore", "Learn more", sp.coral, {0.5f, 0.5f}, {0, -250}, {540, 140}, 48,
               [](Engine& e) {
                   if (auto* a = e.service<AdsSdk>()) a->clickFullScreen();
               });
        n.unitId = textNode(scene, p, "UnitId", "", {0, -450}, {820, 60}, 30, false, kMuted);
        // The countdown sits where the close button comes.
        SceneObject* cd = element(scene, p, "Countdown", {1.0f, 1.0f}, {-120, -120}, {160, 160});
        image(cd, sp.round, kWhite);
        n.seconds = label(filling(scene, cd, "Label"), "", 72, true, kCoral);
        n.countdown = cd;
        n.close = button(p, "Close", "", sp.round, {1.0f, 1.0f}, {-120, -120}, {160, 160}, 0,
                         [](Engine& e) {
                             if (auto* a = e.service<AdsSdk>()) a->closeFullScreen();
                         });
        // Added by hand because button() would make a white label, which could not be seen on the
        // white disc.
        label(filling(scene, n.close.get(), "Label"), "×", 96, true, kInk);
        n.skip = button(p, "Skip", "Skip (no reward)", sp.sky, {0.0f, 1.0f}, {230, -120},
                        {400, 120}, 40, [](Engine& e) {
                            if (auto* a = e.service<AdsSdk>()) a->skipFullScreen();
                        });
        // The root of this part alone is switched to show or hide the ad; its badge, card and
        // LearnMore button follow as children.
        n.fullScreen = p;
    }
    // The review prompt: five stars and "Not now" on a card over the dimmed game.
    {
        SceneObject* p = filling(scene, root, "ReviewPrompt");
        image(p, nullptr, kDim);
        image(element(scene, p, "Card", {0.5f, 0.5f}, {0, 0}, {900, 660}), sp.card, kWhite);
        textNode(scene, p, "Title", "Enjoying the game?", {0, 220}, {800, 90}, 60, true, kInk);
        textNode(scene, p, "Message", "Tap a star to rate it.", {0, 130}, {800, 60}, 40, false,
                 kMuted);
        for (int i = 1; i <= 5; ++i) {
            // The centres run -300, -150, 0, 150, 300, which leaves 10 units between stars 140
            // wide. The handler captures i by value, so each star reports its own number from 1 to
            // 5.
            SceneObject* s =
                button(p, "Star" + std::to_string(i), "", sp.star, {0.5f, 0.5f},
                       {-300.f + 150.f * float(i - 1), -10}, {140, 140}, 0, [i](Engine& e) {
                           if (auto* r = e.service<ReviewSdk>()) r->ratePrompt(i);
                       });
            // button() tints its image white, so the gold has to be set afterwards.
            s->getComponent<Image>()->color = kGold;
        }
        button(p, "NotNow", "Not now", sp.sky, {0.5f, 0.5f}, {0, -200}, {460, 120}, 44,
               [](Engine& e) {
                   if (auto* r = e.service<ReviewSdk>()) r->dismissPrompt();
               });
        n.review = p;
    }
    // The consent form, asked on first run: topmost, the game waits for the answer.
    {
        SceneObject* p = filling(scene, root, "ConsentForm");
        image(p, nullptr, kDim);
        image(element(scene, p, "Card", {0.5f, 0.5f}, {0, 0}, {940, 1080}), sp.card, kWhite);
        textNode(scene, p, "Title", "Your privacy", {0, 410}, {820, 100}, 64, true, kInk);
        textNode(scene, p, "Message",
                 "This game shows ads to stay free. May our ad partner use data from this "
                 "device to choose the ads and measure them?\nIf you decline, no ads are "
                 "requested.",
                 {0, 130}, {820, 420}, 42, false, kInk);
        button(p, "Accept", "Accept", sp.coral, {0.5f, 0.5f}, {0, -210}, {760, 140}, 50,
               [](Engine& e) {
                   if (auto* c = e.service<ConsentSdk>()) c->acceptConsent();
               });
        button(p, "Decline", "Decline", sp.sky, {0.5f, 0.5f}, {0, -380}, {760, 140}, 50,
               [](Engine& e) {
                   if (auto* c = e.service<ConsentSdk>()) c->declineConsent();
               });
        n.consent = p;
    }
}

// The order matters: visibility is settled first, then the parts are refreshed, and the cover
// comes last because it reads the active flags and the final modal value. A service that isn't
// there counts as showing nothing.
void ServiceOverlayModule::sync() {
    if (!engine_) return;
    AdsSdk* ads = engine_->service<AdsSdk>();
    ConsentSdk* consent = engine_->service<ConsentSdk>();
    ReviewSdk* review = engine_->service<ReviewSdk>();
    bool consentUp = consent && consent->formShowing();
    bool reviewUp = review && review->promptShowing();
    bool adUp = ads && ads->fullScreen().has_value();
    bool bannerUp = ads && !ads->banners().empty();
    bool inspectorUp = ads && ads->inspector().open;
    bool any = consentUp || reviewUp || adUp || bannerUp || inspectorUp;
    if (!root_) {
        // With nothing to show, no objects are made. The cover is still refreshed, since one set
        // earlier would go on blocking touches if the tree went away while a part was up.
        if (!any) {
            updateCover(false);
            return;
        }
        // Made on first use, and again if the persistent scene went.
        build();
    }
    // When nothing is up this hides the whole canvas, yet the steps below still run, so each
    // part's own flag is cleared as well.
    setActive(root_.get(), any);
    bool modal = consentUp || reviewUp;
    setActive(nodes_->consent.get(), consentUp);
    setActive(nodes_->review.get(), reviewUp);
    syncFullScreen(modal);
    syncBanners();
    syncInspector();
    updateCover(modal);
}

// Raises modal to true when an ad is up and otherwise leaves it alone, so a consent form or review
// prompt already counted by the caller is kept.
void ServiceOverlayModule::syncFullScreen(bool& modal) {
    Nodes& n = *nodes_;
    AdsSdk* ads = engine_->service<AdsSdk>();
    auto st = ads ? ads->fullScreen() : std::nullopt;
    setActive(n.fullScreen.get(), st.has_value());
    if (!st) return;
    modal = true;
    setText(n.format.get(), adFormatName(st->format));
    std::string message = st->format == AdFormat::Rewarded
                              ? "A test rewarded ad. Watch to the end of the countdown to earn "
                                "the reward."
                              : "A test ad. It can be closed when the countdown ends.";
    // Replaces either message above, so it must come after the choice by format.
    if (st->rewardEarned) message = "Reward earned. Close the ad to go back to the game.";
    setText(n.message.get(), message);
    setText(n.unitId.get(), st->unitId);
    // Whole seconds left, counted up: 10 ... 1, then the close button.
    int left = int(std::ceil(st->secondsLeft - 1e-9));
    // 9.2 seconds left shows 10, and 0 shows 0. The 1e-9 absorbs rounding noise, so 9.0000000001
    // shows 9 and not 10. A negative time is raised to 0.
    setText(n.seconds.get(), std::to_string(std::max(left, 0)));
    // One flag drives both lines, so the countdown and the close button, which share a place, are
    // not shown together.
    setActive(n.countdown.get(), !st->closeButton);
    setActive(n.close.get(), st->closeButton);
    setActive(n.skip.get(), st->canSkip);
    // Clear of a notch: the corner buttons keep below the top inset.
    float top = -120.f - topInset();
    // Only y is changed, so the corners chosen in build() stay. With no inset the result is the
    // -120 used there; an inset of 60 units gives -180.
    for (SceneObject* o : {n.countdown.get(), n.close.get(), n.skip.get()})
        if (auto* rt = o ? o->getComponent<RectTransform>() : nullptr)
            if (rt->anchoredPosition.y != top) rt->anchoredPosition.y = top;
}

// Falls back to 1 without a canvas or UI module, so callers can still divide by the result.
float ServiceOverlayModule::canvasScale() const {
    auto* c = root_ ? root_->getComponent<Canvas>() : nullptr;
    auto* ui = engine_->module<UiModule>();
    return c && ui ? c->scaleFor(ui->screenSize()) : 1.0f;
}

// The inset comes in pixels: 90 pixels at a scale of 1.5 are 60 canvas units. Without a Screen it
// is 0.
float ServiceOverlayModule::topInset() const {
    Screen* s = Screen::of(*engine_);
    return s ? float(s->insetTop()) / canvasScale() : 0.0f;
}

// Keeps a pool of strips by index: missing ones are made, existing ones reused, and surplus ones
// hidden below.
void ServiceOverlayModule::syncBanners() {
    Nodes& n = *nodes_;
    AdsSdk* ads = engine_->service<AdsSdk>();
    std::vector<BannerState> banners = ads ? ads->banners() : std::vector<BannerState>{};
    Scene& scene = engine_->persistentScene();
    float scale = canvasScale();
    for (std::size_t i = 0; i < banners.size(); ++i) {
        // The second test catches a strip whose object is gone while its slot remains; it is made
        // again in the same slot.
        if (i >= n.banners.size() || !n.banners[i]) {
            std::string name = i == 0 ? "Banner" : "Banner" + std::to_string(i + 1);
            SceneObject* o = element(scene, n.bannerList.get(), name, {0, 0}, {0, 0}, {0, 0});
            // Anchor and pivot are both the bottom-left corner, so the service's x and y can be
            // used as the position without adding half the size.
            o->getComponent<RectTransform>()->pivot = {0, 0};
            image(o, nullptr, kBannerFill);
            Text* t = label(filling(scene, o, "Label"), "", 40, true, kInk);
            t->minFontSize = 8;
            // Takes the larger size so that remaking strip 0 of 3 doesn't cut off the other two.
            // The labels are then brought to the same length.
            n.banners.resize(std::max(n.banners.size(), i + 1));
            n.bannerLabels.resize(n.banners.size());
            n.banners[i] = o;
            n.bannerLabels[i] = t;
        }
        SceneObject* o = n.banners[i].get();
        setActive(o, true);
        // The SDK's rectangle in pixels, exactly: its height is the anchored adaptive one.
        auto* rt = o->getComponent<RectTransform>();
        // Dividing by the canvas scale cancels the scaling done when drawing: 1080 pixels at a
        // scale of 1.5 become 720 units, which cover 1080 pixels again.
        glm::vec2 pos{banners[i].x / scale, banners[i].y / scale};
        glm::vec2 size{banners[i].width / scale, banners[i].height / scale};
        if (rt->anchoredPosition != pos) rt->anchoredPosition = pos;
        if (rt->sizeDelta != size) rt->sizeDelta = size;
        Text* t = n.bannerLabels[i].get();
        setText(t, banners[i].label);
        // The text is 42% of the strip's height: 160 units give 67, while 12 units would give 5
        // and are raised to 8, the same floor as minFontSize.
        if (t) t->fontSize = std::max(8, int(size.y * 0.42f));
    }
    // Going from three banners to one hides strips 1 and 2 but keeps them for later use.
    for (std::size_t i = banners.size(); i < n.banners.size(); ++i)
        setActive(n.banners[i].get(), false);
}

void ServiceOverlayModule::syncInspector() {
    Nodes& n = *nodes_;
    AdsSdk* ads = engine_->service<AdsSdk>();
    AdInspectorState st = ads ? ads->inspector() : AdInspectorState{};
    setActive(n.inspector.get(), st.open);
    // A closed inspector keeps its old texts; they are refreshed in the same call that shows it
    // again.
    if (!st.open) return;
    std::string status = st.initialized ? "SDK started" : "SDK not started";
    // An empty name means there is no rating to show, and the status then ends after the first
    // part. The pointer is dereferenced, so it must not be null.
    if (const char* rating = contentRatingName(st.configuration.maxAdContentRating); *rating)
        status += std::string(", content rated ") + rating;
    setText(n.inspectorStatus.get(), status);
    // Stops at the shorter list: extra service rows are not shown, and a row without a counterpart
    // keeps its previous text.
    for (std::size_t i = 0; i < n.rows.size() && i < st.rows.size(); ++i) {
        const auto& row = st.rows[i];
        setText(n.rows[i].name.get(), adFormatName(row.format));
        std::string state = adStateName(row.state);
        if (!row.detail.empty()) state += " (" + row.detail + ")";
        setText(n.rows[i].state.get(), state);
    }
    // Leaves 40 units between the top inset and the card, whose pivot is its top edge.
    if (auto* rt = n.inspector->getComponent<RectTransform>()) {
        float y = -40.f - topInset();
        if (rt->anchoredPosition.y != y) rt->anchoredPosition.y = y;
    }
}

// Builds the cover afresh from what is visible now, so a part that has closed drops out by itself.
// With the root missing or inactive no areas are added.
void ServiceOverlayModule::updateCover(bool modal) {
    Input* in = Input::of(*engine_);
    if (!in) return;
    InputCover cover;
    cover.modal = modal;
    if (root_ && root_->activeSelf()) {
        if (UiModule* ui = engine_->module<UiModule>()) {
            const UiLayout& layout = ui->layout();
            auto add = [&](SceneObject* o) {
                // Asks for the state in the hierarchy, since an object may be switched on under a
                // hidden parent.
                if (!o || !o->activeInHierarchy()) return;
                const UiNode* node = layout.node(o);
                // An object the layout has no node for adds no area now; the next sync tries
                // again.
                if (!node) return;
                glm::vec2 mn, mx;
                node->bounds(mn, mx);
                // Bounds are in canvas units while the cover uses screen coordinates. The two
                // corners then become origin and size: (100, 0) and (300, 50) give {100, 0, 200,
                // 50}.
                mn = layout.toScreen(node->canvas, mn);
                mx = layout.toScreen(node->canvas, mx);
                cover.areas.push_back({mn.x, mn.y, mx.x - mn.x, mx.y - mn.y});
            };
            // The full-screen ad, consent form and review prompt need no area, as the modal flag
            // covers them. nodes_ is set here because build() creates it before root_.
            for (auto& b : nodes_->banners) add(b.get());
            add(nodes_->inspector.get());
        }
    }
    // Input is told only when the cover differs from the one it holds, so an unchanged frame makes
    // no call.
    if (!(in->cover() == cover)) in->setCover(std::move(cover));
}

}  // namespace engine
