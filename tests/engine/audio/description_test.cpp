/*
 * Checks the path from a sound's JSON description or WAV file to a loaded clip. The first tests
 * hand bad descriptions straight to the parser and look at the place and wording of the first
 * problem. The others write files into a scratch assets folder and load them by name through an
 * asset library, covering error positions, refused names, sharing, lengths, resampling and clip
 * fields that are read from JSON.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/asset_library.h"
#include "engine/audio/clip_codec.h"
#include "engine/audio/sound_description.h"
#include "engine/audio/sound_library.h"
#include "engine/audio/wav_file.h"
#include "engine/core/engine.h"
#include "engine/reflect/asset_error.h"

namespace {

using nlohmann::json;

// One bad description and the first problem it must give. The pointer is a JSON pointer to the
// offending value, empty for the whole document; messagePart need only occur somewhere in the
// message.
struct BadCase {
    const char* name;
    const char* description;
    const char* pointer;
    const char* messagePart;
};

class BadDescription : public testing::TestWithParam<BadCase> {};

TEST_P(BadDescription, IsReportedAtItsPlaceWithWhatWasExpected) {
    const BadCase& c = GetParam();
    std::vector<engine::DescriptionProblem> problems;
    engine::parseSoundDescription(json::parse(c.description), problems);
    // Stops here when nothing was reported, since the checks below read the first problem.
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems[0].pointer, c.pointer);
    EXPECT_NE(problems[0].message.find(c.messagePart), std::string::npos) << problems[0].message;
}

// Notes written as one string are reported at /notes as a whole, while notes in an array are
// reported by index. In BadChordMember, /notes/0/0/1 is the first note, its pitch entry, and the
// second chord member, the number 7. The function at the end turns each case's name into the
// test's name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDescription,
    testing::Values(
        BadCase{"NotAnObject", R"([1, 2])", "", "expected a sound description"},
        BadCase{"NoNotes", R"({"tempo": 100})", "", "needs \"notes\""},
        BadCase{"EmptyNotes", R"({"notes": ""})", "/notes", "at least one note"},
        BadCase{"UnknownWaveform", R"({"waveform": "sqare", "notes": "C4:1"})", "/waveform",
                "sine, square, triangle, saw or noise"},
        BadCase{"BadPitch", R"({"notes": "C4:1 H4:1"})", "/notes", "found \"H4\""},
        BadCase{"MissingBeats", R"({"notes": "C4:1 E4"})", "/notes", "PITCH:BEATS"},
        BadCase{"ZeroBeats", R"({"notes": [["C4", 0]]})", "/notes/0/1", "positive length"},
        BadCase{"BadChordMember", R"({"notes": [[["C4", 7], 1]]})", "/notes/0/0/1",
                "expected a pitch"},
        BadCase{"NoteWithoutBeats", R"({"notes": [{"pitch": "C4"}]})", "/notes/0",
                "needs \"beats\""},
        BadCase{"BadSlideTarget", R"({"notes": "C4>Q4:1"})", "/notes", "slide to"},
        BadCase{"TempoZero", R"({"tempo": 0, "notes": "C4:1"})", "/tempo", "from 1 to 2000"},
        BadCase{"LoudVolume", R"({"volume": 3, "notes": "C4:1"})", "/volume", "from 0 to 1"},
        BadCase{"SustainAboveOne", R"({"envelope": {"sustain": 1.5}, "notes": "C4:1"})",
                "/envelope/sustain", "from 0 to 1"},
        BadCase{"ShortEnvelopeArray", R"({"envelope": [0.1, 0.2], "notes": "C4:1"})", "/envelope",
                "[attack, decay, sustain, release]"},
        BadCase{"UnknownKey", R"({"tempoo": 120, "notes": "C4:1"})", "/tempoo",
                "unknown key \"tempoo\""},
        BadCase{"LayerProblem", R"({"layers": [{"notes": "C4:1"}, {"waveform": "saw"}]})",
                "/layers/1", "needs \"notes\""},
        BadCase{"LayerUnknownKey", R"({"layers": [{"notes": "C4:1", "tempo": 3}]})",
                "/layers/0/tempo", "unknown key"},
        BadCase{"NotesAndLayers", R"({"notes": "C4:1", "layers": [{"notes": "C4:1"}]})", "/notes",
                "either"},
        BadCase{"FractionalRepeat", R"({"repeat": 1.5, "notes": "C4:1"})", "/repeat",
                "whole number"}),
    [](const auto& info) { return std::string(info.param.name); });

// A scratch assets folder with a sounds/ directory.
class SoundAssets : public testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders. Anything left under that name by an earlier run is removed first.
        root_ = std::filesystem::temp_directory_path() /
                ("claw-audio-" + std::to_string(::getpid()) + "-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "sounds");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void write(const std::string& rel, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before anything loads it. Only sounds/ is created, so other folders in rel would have to
        // be made first.
        std::ofstream(root_ / rel) << text;
    }
    std::filesystem::path root_;
};

TEST_F(SoundAssets, ProblemsNameTheFileLineAndPath) {
    // The comment in the JSON is accepted and still counts as a line: brace 1, comment 2, tempo 3,
    // waveform 4.
    write("sounds/bad.json",
          "{\n  // a comment\n  \"tempo\": 120,\n  \"waveform\": \"sqare\",\n"
          "  \"notes\": \"C4:1\"\n}\n");
    engine::AssetLibrary assets(root_);
    try {
        engine::loadAudioClip(assets, "bad");
        // Reached only if loading did not throw; without it the test would pass with no error
        // reported.
        FAIL() << "a bad description loaded";
    } catch (const engine::AssetError& e) {
        ASSERT_EQ(e.problems().size(), 1u);
        const auto& p = e.problems()[0];
        EXPECT_EQ(p.file, "sounds/bad.json");
        EXPECT_EQ(p.line, 4);
        EXPECT_EQ(p.jsonPath, "/waveform");
    }
}

TEST_F(SoundAssets, MissingAndUnsafeNamesAreErrors) {
    // A valid description just outside sounds/, so "../secret" has a real file to find and must be
    // refused for its name, not because the file is absent.
    write("secret.json", R"({"notes": "C4:1"})");
    engine::AssetLibrary assets(root_);
    for (const char* name : {"nothing", "../secret", "/etc/passwd", "a//b", "", "x.json"}) {
        EXPECT_THROW(engine::loadAudioClip(assets, name), engine::AssetError) << name;
        EXPECT_FALSE(engine::soundExists(assets, name)) << name;
    }
}

TEST_F(SoundAssets, DescriptionsAreSynthesisedAndWavFilesRead) {
    // At 60 beats a minute a beat lasts one second, so half a beat gives the 0.5 s expected below.
    write("sounds/beep.json", R"({"tempo": 60, "notes": "A4:0.5"})");
    engine::writeWav(root_ / "sounds/ramp.wav", {0.0f, 0.25f, 0.5f, -0.5f}, 44100);
    engine::AssetLibrary assets(root_);
    auto beep = engine::loadAudioClip(assets, "beep");
    EXPECT_EQ(beep->name(), "beep");
    EXPECT_DOUBLE_EQ(beep->length(), 0.5);
    // Compares the pointers, not the contents: a second load from the same library gives the same
    // clip object.
    EXPECT_EQ(engine::loadAudioClip(assets, "beep"), beep);  // loaded once, shared
    auto ramp = engine::loadAudioClip(assets, "ramp");
    ASSERT_EQ(ramp->sampleCount(), 4u);
    EXPECT_NEAR(ramp->samples()[1], 0.25f, 1e-4);
    EXPECT_NEAR(ramp->samples()[3], -0.5f, 1e-4);
}

TEST_F(SoundAssets, ASynthesisedClipKnowsItsLengthBeforeItsSamplesAreMade) {
    // Headless runs never make the samples, yet play and time sounds by their length.
    const std::pair<const char*, std::size_t> cases[] = {
        {R"({"tempo": 60, "notes": "A4:0.5"})", 22050},
        {R"({"tempo": 97, "notes": "C4:1 E4:0.5"})", 40918},
        {R"({"tempo": 133, "notes": "G4:0.33"})", 6565},
    };
    int i = 0;
    // The counts are beats * 60 / tempo * 44100, rounded to the nearest sample. 1.5 beats at tempo
    // 97 give 40917.53, so 40918; 0.33 beats at tempo 133 give 6565.26, so 6565.
    for (auto [text, count] : cases) {
        const std::string name = "s" + std::to_string(i++);
        write("sounds/" + name + ".json", text);
        engine::AssetLibrary assets(root_);
        auto clip = engine::loadAudioClip(assets, name);
        // The count and length are checked before samples() is called, so they are the ones known
        // in advance. The last check then shows that the samples made really have that count.
        EXPECT_EQ(clip->sampleCount(), count) << text;
        EXPECT_DOUBLE_EQ(clip->length(), double(count) / engine::AudioClip::kSampleRate) << text;
        EXPECT_EQ(clip->samples().size(), count) << text;
    }
}

TEST_F(SoundAssets, WavAtAnotherRateIsResampled) {
    // One second of sound at half the clip rate. Taken over without resampling, its 22050 samples
    // would last only 0.5 s at 44100 Hz.
    engine::writeWav(root_ / "sounds/slow.wav", std::vector<float>(22050, 0.1f), 22050);
    engine::AssetLibrary assets(root_);
    EXPECT_NEAR(engine::loadAudioClip(assets, "slow")->length(), 1.0, 0.01);
}

TEST_F(SoundAssets, ClipFieldsReadSoundNamesAndReportMissingOnes) {
    write("sounds/beep.json", R"({"notes": "A4:1"})");
    // The file exists but its note has a negative length, so reading a field that names it must
    // report the broken file rather than a missing sound.
    write("sounds/broken.json", R"({"notes": "A4:-1"})");
    // The engine is here only to provide the scene that a load context needs.
    engine::Engine e;
    auto& scene = e.resetScene("T");
    engine::AssetLibrary assets(root_);
    using Codec = engine::FieldCodec<std::shared_ptr<engine::AudioClip>>;

    engine::LoadContext ok(assets, scene);
    std::shared_ptr<engine::AudioClip> clip;
    Codec::read("beep", clip, ok);
    EXPECT_FALSE(ok.failed());
    ASSERT_TRUE(clip);
    EXPECT_EQ(Codec::write(clip), json("beep"));
    // A JSON null is a valid value: it clears the clip set above without a problem, and an empty
    // clip is written back as null.
    Codec::read(nullptr, clip, ok);
    EXPECT_FALSE(clip);
    EXPECT_EQ(Codec::write(clip), json(nullptr));

    struct Bad {
        json value;
        const char* messagePart;
    } bad[] = {{"boop", "no sound named \"boop\""},
               {"broken", "sounds/broken.json"},
               {3, "expected a sound name"},
               {"../x", "not a sound name"}};
    for (auto& b : bad) {
        // A new context for each case, so that problems()[0] belongs to this value and not to an
        // earlier one.
        engine::LoadContext ctx(assets, scene);
        Codec::read(b.value, clip, ctx);
        // The value is printed on failure, and the test stops before reading a first problem that
        // would not be there.
        ASSERT_TRUE(ctx.failed()) << b.value;
        EXPECT_NE(ctx.problems()[0].message.find(b.messagePart), std::string::npos)
            << ctx.problems()[0].message;
    }
}

}  // namespace
