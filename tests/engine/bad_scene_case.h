#pragma once
// A scene asset that must fail to load with exactly one problem, reported with its file, line,
// JSON pointer and what was expected.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/reflect/asset_error.h"

namespace testsupport {

struct BadSceneCase {
    const char* scene;
    int line;
    const char* pointer;
    const char* message;  // a part of the problem's message
};

inline void expectLoadFails(engine::Engine& engine, const BadSceneCase& c) {
    SCOPED_TRACE(c.scene);
    try {
        engine.loadSceneNow(c.scene);
        ADD_FAILURE() << "no error";
    } catch (const engine::AssetError& e) {
        ASSERT_EQ(e.problems().size(), 1u) << e.what();
        const auto& p = e.problems()[0];
        EXPECT_EQ(p.file, std::string("scenes/") + c.scene + ".json");
        EXPECT_EQ(p.line, c.line);
        EXPECT_EQ(p.jsonPath, c.pointer);
        EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
        EXPECT_NE(p.text().find(p.file), std::string::npos) << p.text();
    }
}

}  // namespace testsupport
