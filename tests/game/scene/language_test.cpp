// The display language rule: Japanese or everything else, --lang over the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "game/DebugManager.h"
#include "game/GameManager.h"
#include "game/system_language.h"

namespace {

using game::GameManager;
using game::SystemLanguage;

// Sets the locale variables for one test and puts the old values back afterwards.
class LocaleEnv {
  public:
    // Records each variable and then clears it, so a test begins with none of the four set,
    // whatever the machine's own locale.
    LocaleEnv() {
        for (const char* v : kVars) {
            const char* old = std::getenv(v);
            // The value is copied into a string before unsetenv, which may invalidate the pointer
            // from getenv. nullopt keeps "was not set" distinct from "was set but empty".
            saved_.push_back(old ? std::optional<std::string>(old) : std::nullopt);
            unsetenv(v);
        }
    }
    ~LocaleEnv() {
        // saved_[i] belongs to kVars[i] because the constructor pushed one entry per name in the
        // same order.
        for (std::size_t i = 0; i < std::size(kVars); ++i) {
            if (saved_[i])
                setenv(kVars[i], saved_[i]->c_str(), 1);
            else
                unsetenv(kVars[i]);
        }
    }
    // Use only names listed in kVars: the destructor restores no others, so another variable would
    // leak into later tests.
    void set(const char* var, const char* value) { setenv(var, value, 1); }

  private:
    static constexpr const char* kVars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

TEST(Language, CodesToLanguages) {
    // In a colon-separated list the first entry decides: "ja:en_US" is Japanese, "en_GB:ja"
    // English. Other is a real language without its own value here, while Unknown means the code
    // names no language.
    const struct {
        const char* code;
        SystemLanguage lang;
    } cases[] = {
        {"ja", SystemLanguage::Japanese},         {"ja_JP.UTF-8", SystemLanguage::Japanese},
        {"JA_jp", SystemLanguage::Japanese},      {"ja:en_US", SystemLanguage::Japanese},
        {"en_US.UTF-8", SystemLanguage::English}, {"en_GB:ja", SystemLanguage::English},
        {"fr_FR", SystemLanguage::French},        {"zh_CN.UTF-8", SystemLanguage::Chinese},
        {"pt_BR", SystemLanguage::Other},         {"C", SystemLanguage::Unknown},
        {"POSIX", SystemLanguage::Unknown},       {"", SystemLanguage::Unknown}};
    for (const auto& c : cases) EXPECT_EQ(game::languageFromCode(c.code), c.lang) << c.code;
}

TEST(Language, TheFirstSetVariableDecides) {
    LocaleEnv env;
    engine::Engine e;  // no --lang
    // Variables are added from weakest to strongest, and each expected language differs from the
    // one before, so every check proves the new variable took over.
    env.set("LANG", "ja_JP.UTF-8");
    EXPECT_TRUE(GameManager::IsJapanese());
    env.set("LC_MESSAGES", "fr_FR.UTF-8");
    EXPECT_EQ(GameManager::GetLang(), SystemLanguage::French);
    EXPECT_FALSE(GameManager::IsJapanese());
    env.set("LC_ALL", "ja_JP.UTF-8");
    EXPECT_TRUE(GameManager::IsJapanese());
    env.set("LANGUAGE", "en_US:ja");
    EXPECT_EQ(GameManager::GetLang(), SystemLanguage::English);
    // An empty variable counts as unset.
    env.set("LANGUAGE", "");
    // With LANGUAGE empty the answer falls back to LC_ALL, Japanese; falling through to
    // LC_MESSAGES would give French.
    EXPECT_TRUE(GameManager::IsJapanese());
}

TEST(Language, LangFlagWinsOverTheEnvironment) {
    LocaleEnv env;
    env.set("LANG", "ja_JP.UTF-8");
    {
        // The block ends this engine before the second is built with another flag.
        engine::EngineConfig cfg;
        cfg.lang = "en";
        engine::Engine e(cfg);
        EXPECT_EQ(GameManager::GetLang(), SystemLanguage::English);
    }
    // With a German environment, Japanese below can come only from the flag.
    env.set("LANG", "de_DE.UTF-8");
    engine::EngineConfig cfg;
    cfg.lang = "ja";
    engine::Engine e(cfg);
    EXPECT_TRUE(GameManager::IsJapanese());
}

TEST(Language, ForceEnglishSwitchBeatsAJapaneseDevice) {
    LocaleEnv env;
    env.set("LANG", "ja_JP.UTF-8");
    engine::Engine e;
    ASSERT_TRUE(game::DebugManager::DEBUG_FORCE_ENGLISH);  // a program of its own
    // Detection still reports Japanese, so the switch acts in GetLang and not in systemLanguage.
    ASSERT_EQ(game::systemLanguage(), SystemLanguage::Japanese);
    EXPECT_EQ(GameManager::GetLang(), SystemLanguage::English);
    EXPECT_FALSE(GameManager::IsJapanese());
    // Asked afresh at every call, and still English.
    env.set("LANG", "fr_FR.UTF-8");
    EXPECT_EQ(GameManager::GetLang(), SystemLanguage::English);
}

}  // namespace
