// Every command-line value is read whole: a value with anything after it is refused with one
// line naming the flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.h"

namespace {

// Runs the parser on the arguments as main would receive them, for a game that has ja and en. The
// list is taken by value because the program name is put in front and the strings are handed out
// as writable pointers.
std::optional<engine::AppOptions> parse(std::vector<std::string> args, std::string& error) {
    engine::GameSetup game;
    game.name = "game";
    game.languages = {"ja", "en"};
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so the program name had to go in first: a later
    // insert could move the strings and leave the pointers dangling.
    for (auto& a : args) argv.push_back(a.data());
    return engine::parseCommandLine(int(argv.size()), argv.data(), game, error);
}

TEST(CommandLine, ValuesWithTrailingTextOrOutOfRangeAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* error;  // the start of the one-line reason
    } cases[] = {
        {{"--seed", "12abc"}, "--seed takes a whole number"},
        {{"--seed", ""}, "--seed takes a whole number"},
        {{"--seed", "-3"}, "--seed takes a whole number"},
        {{"--frames", "3x"}, "--frames takes a count"},
        {{"--frames", "-1"}, "--frames takes a count"},
        {{"--screen", "540x1170abc"}, "--screen takes WxH"},
        {{"--screen", "540x"}, "--screen takes WxH"},
        {{"--screen", "0x100"}, "--screen takes WxH"},
        {{"--safe-area", "10,2x"}, "--safe-area takes TOP,BOTTOM"},
        {{"--safe-area", "10"}, "--safe-area takes TOP,BOTTOM"},
        {{"--lang", "fr"}, "--lang takes ja|en"},
        {{"--clock", "2026-13-01T00:00:00"}, "--clock takes"},
        {{"--frames"}, "--frames needs a value"},
        {{"--nope"}, "unknown option --nope"},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, error)) << c.args[0];
        // rfind from position 0 can match only at the start, so this is a prefix test and the rest
        // of the message may vary.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.args[0] << ": " << error;
    }
}

TEST(CommandLine, WholeValuesAreRead) {
    std::string error;
    auto o = parse({"--seed", "42", "--frames", "7", "--screen", "720x1280", "--safe-area",
                    "100,50", "--lang", "ja", "--headless"},
                   error);
    // Stops here on a refusal, since the lines below read through the optional.
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->config.seed, 42u);
    EXPECT_EQ(o->frames, 7);
    EXPECT_EQ(o->config.screenWidth, 720);
    EXPECT_EQ(o->config.screenHeight, 1280);
    // The safe area is kept as its text, not as two numbers.
    EXPECT_EQ(o->flags.at("safe-area"), "100,50");
    EXPECT_EQ(o->config.lang, "ja");
}

}  // namespace
