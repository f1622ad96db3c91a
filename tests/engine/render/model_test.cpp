/*
 * Checks how model files become flat lists of parts, how a scene's renderers become draw items,
 * and how render settings and colours are read from JSON. The model tests load scenes from the
 * test data directory through an engine, which needs the render types registered first. The
 * settings tests only parse JSON and need no engine. Nothing is drawn: the tests look at the data
 * a renderer would be given.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset_library.h"
#include "engine/core/engine.h"
#include "engine/reflect/asset_error.h"
#include "engine/reflect/registry.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/renderers.h"

namespace {

class Models : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::registerRenderTypes(engine::Registry::get());
        engine::AssetLibrary::of(engine);
    }
    // Static because it runs while the engine member is being initialised, before SetUp; the
    // assets directory has to be in the config the engine is built from.
    static engine::EngineConfig config() {
        engine::EngineConfig c;
        c.assetsDir = CLAW_TEST_DATA;
        return c;
    }
    engine::Engine engine{config()};
};

TEST_F(Models, TreesFlattenIntoPartsWithTheirPlaceInTheModel) {
    auto& s = engine.loadSceneNow("Toys");
    auto* r = s.find("Toy")->getComponent<engine::ModelRenderer>();
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(r->model);
    ASSERT_EQ(r->model->parts.size(), 2u) << "the grouping part draws nothing";
    const auto& body = r->model->parts[0];
    EXPECT_EQ(body.shape.shape, engine::geometry::Shape::sphere);
    EXPECT_EQ(body.material, engine::Material::matte);
    EXPECT_EQ(body.color, glm::vec4(1, 0, 0, 1));
    EXPECT_TRUE(body.castShadows);
    const auto& hand = r->model->parts[1];
    EXPECT_EQ(hand.name, "hand");
    EXPECT_EQ(hand.material, engine::Material::glass);
    EXPECT_FALSE(hand.castShadows) << "glass casts no shadow unless asked";
    // The hand sits 1 up inside an arm moved 1 right and scaled 2: at (1, 2, 0), twice as big.
    glm::vec3 at = glm::vec3(hand.transform * glm::vec4(0, 0, 0, 1));
    // The arm's scale acts on the hand's offset before the arm's move: (1 + 2 * 0, 0 + 2 * 1, 0).
    // The other way round would give (2, 2, 0).
    EXPECT_NEAR(glm::distance(at, glm::vec3(1, 2, 0)), 0.0f, 1e-5f);
    // The first column is where the x axis ends up, so its length is the scale along x.
    EXPECT_NEAR(glm::length(glm::vec3(hand.transform[0])), 2.0f, 1e-5f);
    // The field is written as the model's name, not its contents.
    EXPECT_EQ(engine::FieldCodec<std::shared_ptr<const engine::Model>>::write(r->model), "Toy");
}

TEST_F(Models, MissingOrBrokenModelsAreAssetErrorsNamingTheProblem) {
    struct Case {
        const char* scene;
        std::vector<std::string> mentions;
    } cases[] = {{"MissingModel", {"Nowhere"}},
                 {"BadModel", {"models/BadShape.json", "blob", "rubber", "/parts/1/material"}}};
    for (auto& c : cases) {
        try {
            engine.loadSceneNow(c.scene);
            ADD_FAILURE() << c.scene << " loaded";
        } catch (const engine::AssetError& e) {
            // The expected words may be spread over several problems, so the texts are joined
            // before the search. All four for BadModel must come from a single throw.
            std::string all;
            for (auto& p : e.problems()) all += p.text() + "\n";
            for (auto& m : c.mentions)
                EXPECT_NE(all.find(m), std::string::npos) << m << " in\n" << all;
        }
    }
}

TEST_F(Models, OnlyEnabledRenderersOnActiveObjectsAreCollected) {
    auto& s = engine.loadSceneNow("Toys");
    auto* extra = s.createObject("Extra");
    auto* prim = extra->addComponent<engine::PrimitiveRenderer>();
    prim->shape = engine::geometry::Shape::torus;
    std::vector<engine::DrawItem> items;
    engine::Renderer::collect(s, items);
    // Two parts from the Toy model and one torus.
    EXPECT_EQ(items.size(), 3u);

    // Toy counts for 2 and Extra for 1, so the four totals differ and show which of them was left
    // out.
    struct Case {
        bool objectActive, toyEnabled;
        std::size_t expected;
    } cases[] = {{true, true, 3}, {false, true, 2}, {true, false, 1}, {false, false, 0}};
    auto* toy = s.find("Toy")->getComponent<engine::ModelRenderer>();
    for (auto& c : cases) {
        extra->setActive(c.objectActive);
        toy->setEnabled(c.toyEnabled);
        // Emptied so that the count is of this call alone.
        items.clear();
        engine::Renderer::collect(s, items);
        EXPECT_EQ(items.size(), c.expected) << c.objectActive << " " << c.toyEnabled;
    }
}

TEST(RenderSettings, SceneValuesOverrideDefaultsAndBadOnesAreListed) {
    auto j =
        nlohmann::json::parse(R"({"render": {"backgroundTop": "#FF8000", "ambientIntensity": 0.3,
        "ambientSky": "blue", "shadowMapSize": 100000}})");
    std::vector<std::string> problems;
    auto r = engine::RenderSettings::fromSceneSettings(j, &problems);
    EXPECT_NEAR(r.backgroundTop.r, 1.0f, 1e-6f);
    EXPECT_NEAR(r.backgroundTop.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(r.ambientIntensity, 0.3f);
    // A colour that cannot be parsed leaves the default in place and is listed as a problem.
    EXPECT_EQ(r.ambientSky, engine::RenderSettings{}.ambientSky);
    // 100000 is brought down to 8192 without being listed, which is why one problem is expected
    // below and not two.
    EXPECT_EQ(r.shadowMapSize, 8192);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("ambientSky"), std::string::npos);
}

TEST(RenderSettings, ColoursParseFromHexAndArrays) {
    struct Case {
        const char* json;
        bool ok;
        glm::vec4 want;
    } cases[] = {{R"("#000000")", true, {0, 0, 0, 1}},
                 {R"("#FFFFFF80")", true, {1, 1, 1, 128.0f / 255.0f}},
                 {R"([0.5, 0.25, 1])", true, {0.5f, 0.25f, 1, 1}},
                 {R"("#12345")", false, {}},
                 {R"("#GG0000")", false, {}},
                 {R"([1, "x", 0])", false, {}}};
    for (auto& c : cases) {
        // Starts outside the 0 to 1 range, so a component left unwritten fails the comparison.
        // This matters for alpha, which must become 1 when the text gives only three components.
        glm::vec4 got(-1.0f);
        EXPECT_EQ(engine::parseColor(nlohmann::json::parse(c.json), got), c.ok) << c.json;
        if (!c.ok) continue;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-6f) << c.json;
    }
}

}  // namespace
