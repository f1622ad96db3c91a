// Registration by member pointer, enum name tables, and what settings and state allow.
#include "engine/reflect/registry.h"

#include <gtest/gtest.h>

#include "engine/assets/asset_library.h"
#include "engine/harness/scenario.h"
#include "test_components.h"

using engine::detail::memberName;

namespace names {
// The asserts below need only the spelled names, so count, Close and Twice are declared and not
// defined.
struct Plain {
    int speed;
    static int count;
    void Close();
    static int Twice(int);
    struct Inner {
        float depth;
    };
};
// Template arguments put more brackets and "::" into the spelled text ahead of the member name, as
// in Holder<std::vector<int>>::held.
template <class T>
struct Holder {
    T held;
    template <int N>
    struct Deep {
        int level;
    };
};
namespace deeper {
struct Far {
    bool on_off_2;
};
}  // namespace deeper
}  // namespace names
namespace {
// Compilers spell an unnamed namespace with a placeholder in brackets, which the name taken must
// leave out.
struct Hidden {
    double secret;
};
}  // namespace

// Classes in namespaces, nested, templated and unnamed-namespace classes; statics and methods.
static_assert(memberName<&names::Plain::speed>() == "speed");
static_assert(memberName<&names::Plain::count>() == "count");
static_assert(memberName<&names::Plain::Close>() == "Close");
static_assert(memberName<&names::Plain::Twice>() == "Twice");
static_assert(memberName<&names::Plain::Inner::depth>() == "depth");
static_assert(memberName<&names::Holder<std::vector<int>>::held>() == "held");
static_assert(memberName<&names::Holder<names::Plain>::Deep<3>::level>() == "level");
static_assert(memberName<&names::deeper::Far::on_off_2>() == "on_off_2");
static_assert(memberName<&Hidden::secret>() == "secret");

// The asserts above cover only the compiler that builds the test; here the signatures are plain
// strings, so both the "with auto M =" and the "M =" spelling are checked on any compiler.
TEST(MemberName, TakesTheLastNameOfTheArgumentAsEachCompilerSpellsIt) {
    struct Case {
        const char* signature;
        const char* name;
    };
    // The first row has a further "::" after the argument: taking what follows the last one in the
    // whole string would give basic_string_view<char>] and not status. In B<int [3]> a "]" comes
    // before the one that closes the list. The last row names no M, so the result is empty.
    const Case cases[] = {
        {"constexpr std::string_view f() [with auto M = &game::armHandManager::status; "
         "std::string_view = std::basic_string_view<char>]",
         "status"},
        {"void f() [with auto M = &a::B<std::pair<int, int> >::x]", "x"},
        {"void f() [with auto M = (& game::GameManager::soundFlg)]", "soundFlg"},
        {"void f() [with auto M = &main()::Local::q]", "q"},
        {"void f() [with auto M = &a::B<int [3]>::arr]", "arr"},
        {"auto f() [M = &ns::C::value]", "value"},
        {"void f() [with T = int]", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::detail::nameInSignature(c.signature), c.name) << c.signature;
}

namespace names {
// The trailing comma must not add a member: the size asserted below is 3.
CLAW_ENUM(Plainly, A, B, C, );
// MID follows -2 and is -1; HIGH is 16, so TOP is 17.
CLAW_ENUM(Valued, LOW = -2, MID, HIGH = 0x10, TOP);
struct Owner {
    CLAW_NESTED_ENUM(STATUS, HOME = 0, OPEN = 1);
};
}  // namespace names

// Values as C++ gives them: from 0, one after the previous, explicit where written.
static_assert(engine::enumMembers<names::Plainly>().size() == 3);
static_assert(engine::enumMembers<names::Plainly>()[2].value == 2);
static_assert(static_cast<int>(names::Valued::MID) == -1);
static_assert(engine::enumMembers<names::Valued>()[1].value == -1);
static_assert(engine::enumMembers<names::Valued>()[3].value == 17);
static_assert(engine::enumName(names::Valued::TOP) == "TOP");
// 5 lies between MID and HIGH but belongs to no member, so there is no name for it.
static_assert(engine::enumName(static_cast<names::Valued>(5)).empty());
static_assert(engine::enumFromName<names::Owner::STATUS>("OPEN") == names::Owner::STATUS::OPEN);
// Names are matched with case, so "open" is not OPEN.
static_assert(!engine::enumFromName<names::Owner::STATUS>("open"));
static_assert(engine::enumTypeName<names::Owner::STATUS>() == "STATUS");
static_assert(!engine::NamedEnum<int>);

namespace {
class Registered : public ::testing::Test {
  protected:
    void SetUp() override {
        coretest::Knobs::registerType();
        engine::AssetLibrary::of(e);
    }
    engine::Engine e{coretest::testConfig()};
};
}  // namespace

TEST_F(Registered, EnumsOfRegisteredMembersAreListedWithTheirNames) {
    auto& enums = engine::Registry::get().enums();
    auto it = enums.find(typeid(coretest::Mood));
    ASSERT_NE(it, enums.end()) << "Knobs.mood's enum is listed without registering it";
    EXPECT_EQ(it->second.name, "Mood");
    // GRUMPY is third in the list but has the value 5, so position and value must be kept apart.
    ASSERT_EQ(it->second.members.size(), 3u);
    EXPECT_EQ(it->second.members[2].name, "GRUMPY");
    EXPECT_EQ(it->second.members[2].value, 5);
    EXPECT_EQ(it->second.write(5), "GRUMPY");
    EXPECT_EQ(it->second.write(4), 4) << "a value that is no member is written as its number";
}

TEST_F(Registered, AnUnknownFieldListsOnlyTheSettings) {
    try {
        e.loadSceneNow("BadField");
        FAIL() << "no error";
    } catch (const engine::AssetError& err) {
        const std::string& m = err.problems().at(0).message;
        // Only the start of the list is matched, so a setting listed after "on" needs no change
        // here, while one put before it does.
        EXPECT_NE(m.find("(settings: count, speed, on,"), std::string::npos) << m;
        EXPECT_EQ(m.find("ticks"), std::string::npos) << m;
    }
}

TEST_F(Registered, ScriptsAndDumpsReachStateAsWellAsSettings) {
    auto* k = e.resetScene("Play").createObject("Thing")->addComponent<coretest::Knobs>();
    engine::ScenarioRunner r(e);
    std::string msg;
    ASSERT_EQ(r.run(nlohmann::json::parse(R"({"steps": [
        {"set": {"Knobs.ticks": 7, "Knobs.count": 2}},
        {"expect": {"get": "Knobs.ticks", "equals": 7}}
    ]})"),
                    msg),
              0)
        << msg;
    EXPECT_EQ(k->ticks, 7);
    // ticks is run-time state, yet the script wrote it and the dump shows it next to count.
    EXPECT_EQ(r.dump()["objects"][0]["components"]["Knobs"]["ticks"], 7);
    EXPECT_EQ(r.dump()["objects"][0]["components"]["Knobs"]["count"], 2);
}
