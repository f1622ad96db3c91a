/*
 * Checks the service flags at three depths. First parseServiceFlags() alone turns name and value
 * pairs into settings or an error line; then the whole program is run with a bad value to see its
 * exit status; last, parsed settings are installed into an engine and the services are asked what
 * they received. Flag names have no leading dashes in the parser's map, but carry them on the
 * command line and in error texts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.h"
#include "game/game_setup.h"
#include "services_fixture.h"

using namespace engine;

namespace {

// One set of flags and its verdict; errorStart is looked at only when ok is false.
struct FlagCase {
    std::vector<std::pair<std::string, std::string>> flags;
    bool ok;
    const char* errorStart;  // the error line begins so
};

class ServiceFlags : public ::testing::TestWithParam<FlagCase> {};

TEST_P(ServiceFlags, AreCheckedWhole) {
    const FlagCase& c = GetParam();
    std::map<std::string, std::string> flags(c.flags.begin(), c.flags.end());
    ServiceSettings s;
    std::string error;
    EXPECT_EQ(parseServiceFlags(flags, s, error), c.ok) << error;
    if (!c.ok) {
        // A match at position 0 means the line begins with the flag's name, so the user sees at
        // once which flag is meant.
        EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// The fill rate takes both ends of 0 to 1, so 1.01 and -0.1 fall outside. Latency may exceed 1 but
// must be finite and not negative. Numbers must use up the whole text, which rules out "0.8x" and
// "1.5s", and words must match in case, so "Ask" is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceFlags,
    ::testing::Values(
        FlagCase{{}, true, ""}, FlagCase{{{"ads-fill", "0.8"}}, true, ""},
        FlagCase{{{"ads-fill", "0"}}, true, ""}, FlagCase{{{"ads-fill", "1"}}, true, ""},
        FlagCase{{{"ads-fill", "1.01"}}, false, "--ads-fill"},
        FlagCase{{{"ads-fill", "-0.1"}}, false, "--ads-fill"},
        FlagCase{{{"ads-fill", "0.8x"}}, false, "--ads-fill"},
        FlagCase{{{"ads-fill", ""}}, false, "--ads-fill"},
        FlagCase{{{"ads-fill", "nan"}}, false, "--ads-fill"},
        FlagCase{{{"ads-latency", "1.5"}}, true, ""}, FlagCase{{{"ads-latency", "0"}}, true, ""},
        FlagCase{{{"ads-latency", "-1"}}, false, "--ads-latency"},
        FlagCase{{{"ads-latency", "inf"}}, false, "--ads-latency"},
        FlagCase{{{"ads-latency", "1.5s"}}, false, "--ads-latency"},
        FlagCase{{{"consent", "ask"}}, true, ""}, FlagCase{{{"consent", "granted"}}, true, ""},
        FlagCase{{{"consent", "denied"}}, true, ""}, FlagCase{{{"consent", "error"}}, true, ""},
        FlagCase{{{"consent", "yes"}}, false, "--consent"},
        FlagCase{{{"consent", "Ask"}}, false, "--consent"},
        FlagCase{{{"analytics", "available"}}, true, ""},
        FlagCase{{{"analytics", "unavailable"}}, true, ""},
        FlagCase{{{"analytics", "off"}}, false, "--analytics"}));

TEST(ServiceFlagsRead, ValuesReachTheSettings) {
    std::map<std::string, std::string> flags = {{"ads-fill", "0.25"},
                                                {"ads-latency", "2"},
                                                {"offline", "1"},
                                                {"consent", "error"},
                                                {"analytics", "unavailable"}};
    ServiceSettings s;
    std::string error;
    ASSERT_TRUE(parseServiceFlags(flags, s, error));
    // Both 0.25 and 2 are exact in binary, so plain equality is enough.
    EXPECT_EQ(s.adsFill, 0.25);
    EXPECT_EQ(s.adsLatency, 2.0);
    EXPECT_TRUE(s.offline);
    EXPECT_EQ(s.consent, ConsentMode::Error);
    EXPECT_FALSE(s.analyticsAvailable);
}

TEST(ServiceFlagsRead, DefaultsMakeAPleasantRun) {
    // With no flags, parsing has to succeed and leave these defaults as they are.
    ServiceSettings s;
    std::string error;
    ASSERT_TRUE(parseServiceFlags({}, s, error));
    EXPECT_EQ(s.adsFill, 1.0);
    EXPECT_FALSE(s.offline);
    EXPECT_EQ(s.consent, ConsentMode::Ask);
    EXPECT_TRUE(s.analyticsAvailable);
}

// Arguments with one bad value, and the flag that the error line must name.
struct ProgramCase {
    std::vector<std::string> args;
    const char* flag;
};

class ProgramFlags : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramFlags, ABadValueExitsTwoWithOneLine) {
    // Headless and limited to one frame, so that a value accepted by mistake would still let the
    // run end and fail on its status.
    std::vector<std::string> args = {"clawcabinet", "--headless", "--frames", "1"};
    for (auto& a : GetParam().args) args.push_back(a);
    // The pointers lead into the strings held by args, so args must be complete before this loop
    // and stay unchanged until runApp() returns.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    int status = runApp(int(argv.size()), argv.data(), game::makeGameSetup());
    // Ends the capture and drops the text; only the error stream counts here.
    testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    // One newline means one line: no usage text and no second message.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(GetParam().flag), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFlags,
                         ::testing::Values(ProgramCase{{"--ads-fill", "2"}, "--ads-fill"},
                                           ProgramCase{{"--ads-latency", "soon"}, "--ads-latency"},
                                           ProgramCase{{"--consent", "maybe"}, "--consent"},
                                           ProgramCase{{"--analytics", "yes"}, "--analytics"}));

TEST(ProgramServices, TheFlagsReachTheInstalledServices) {
    // Built by hand instead of through runApp(), so the installed services can be questioned
    // afterwards.
    AppOptions options;
    options.headless = true;
    options.config.headless = true;
    std::string error;
    ASSERT_TRUE(
        parseServiceFlags({{"offline", "1"}, {"consent", "denied"}}, options.services, error));
    Engine e(options.config);
    installModules(e, options, game::makeGameSetup());
    // The one offline flag has to show in both of the network's answers.
    EXPECT_FALSE(Network::of(e).online());
    EXPECT_EQ(Network::of(e).reachability(), Network::Reachability::NotReachable);
    EXPECT_FALSE(ConsentSdk::of(e).canRequestAds());
    // Neither flag concerns timing, so the worker must come up in Frames mode.
    EXPECT_EQ(AdsSdk::of(e).worker().timing(), SdkTiming::Frames);
}

}  // namespace
