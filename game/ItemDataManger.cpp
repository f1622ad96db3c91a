/*
 * Builds the catalogue rows from a constant table and ties each row's count to the settings store.
 * Init fills the shared static list with zero counts and then loads the stored ones; AddItem
 * raises one count and writes it straight away. Until the list is filled, AddItem and GetName find
 * no row. The codec at the end turns a row into JSON and back.
 */
#include "game/ItemDataManger.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/reflect/registry.h"
#include "engine/storage/settings_store.h"
#include "game/DebugManager.h"
#include "game/GameManager.h"

namespace game {

namespace {

using T = ItemManager::ITEM_TYPE;

// The text pointers refer to string literals; SetSettings copies them into the std::string members
// of the real rows.
struct Row {
    T type;
    const char* jpn;
    const char* eng;
};

// In catalogue order: the animals, the others, then the metal kinds.
const Row kCatalogue[] = {
    {T::BEAR, "くま", "Bear"},
    {T::HIYOKO, "ひよこ", "Chick"},
    {T::PENGIN, "ペンギン", "Penguin"},
    {T::PIG, "ブタ", "Pig"},
    {T::RABBIT, "うさぎ", "Rabbit"},
    {T::CAT, "ねこ", "Cat"},
    {T::SNAKE, "へび", "Snake"},
    {T::ELEPHANT, "ぞう", "Elephant"},
    {T::UFO, "UFO", "UFO"},
    {T::PLANE, "ひこうき", "PLANE"},
    {T::OCTOPUS, "タコ", "OCTOPUS"},
    {T::TURTLE, "カメ", "TURTLE"},
    {T::TYRANNO, "ティラノサウルス", "Tyrannosaurus"},
    {T::GIRAFFE, "キリン", "Giraffe"},
    {T::PLESIOSAURS, "プレシオサウルス", "Plesiosaurus"},
    {T::SHARK, "サメ", "SHARK"},
    {T::TRICERATOPS, "トリケラトプス", "Triceratops"},
    {T::STEGOSAURUS, "ステゴサウルス", "Stegosaurus"},
    {T::VELOCIRAPTOR, "ヴェロキラプトル", "Velociraptor"},
    {T::METAL_BEAR, "メタルくま", "Metal Bear"},
    {T::METAL_HIYOKO, "メタルひよこ", "Metal Chick"},
    {T::METAL_PENGIN, "メタルペンギン", "Metal Penguin"},
    {T::METAL_PIG, "メタルブタ", "Metal Pig"},
    {T::METAL_RABBIT, "メタルうさぎ", "Metal Rabbit"},
    {T::METAL_CAT, "メタルねこ", "Metal Cat"},
    {T::METAL_SNAKE, "メタルへび", "Metal Snake"},
    {T::METAL_ELEPHANT, "メタルぞう", "Metal Elephant"},
    {T::METAL_OCTOPUS, "メタルタコ", "Metal Octopus"},
    {T::METAL_TYRANNO, "メタルティラノ", "Metal T-REX"},
    {T::METAL_STEGOSAURUS, "メタルステゴサウルス", "Metal Stegosaurus"},
    {T::METAL_TRICERATOPS, "メタルトリケラトプス", "Metal Triceratops"},
    {T::METAL_VELOCIRAPTOR, "メタルヴェロキラプトル", "Metal Velociraptor"},
};

engine::SettingsStore& store() {
    return engine::SettingsStore::of(engine::Engine::instance());
}

}  // namespace

using Settings = ItemDataManger::ItemDataSettings;

Settings::ItemDataSettings(ItemManager::ITEM_TYPE type, std::string jpn, std::string eng, int count)
    : type(type), name_jpn(std::move(jpn)), name_eng(std::move(eng)), count(count) {}

std::string Settings::getName() const {
    return GameManager::GetLang() == SystemLanguage::Japanese ? name_jpn : name_eng;
}

// The key comes from the English name, so T::BEAR is stored under "Bear_COUNT". Changing an
// English name changes the key, and the count under the old one is no longer read.
std::string Settings::getDataName() const {
    return name_eng + "_COUNT";
}

void Settings::Load() {
    count = store().getInt32(getDataName(), 0);
    // The debug switch replaces whatever was read, so each loaded row shows 1.
    if (DebugManager::DEBUG_FORCE_COUNT) count = 1;
}

void Settings::Save() {
    // The store is saved after each setInt, so SaveItemCount saves it once per row.
    auto& s = store();
    s.setInt(getDataName(), count);
    s.save();
}

// The new list is built aside and moved in whole, so pointers or references to earlier rows don't
// survive a call.
void ItemDataManger::SetSettings() {
    std::vector<ItemDataSettings> rows;
    rows.reserve(std::size(kCatalogue));
    for (const Row& r : kCatalogue) rows.emplace_back(r.type, r.jpn, r.eng, 0);
    settings = std::move(rows);
}

void ItemDataManger::Init() {
    // The rows must exist first, as LoadItemCount only walks the rows already present.
    SetSettings();
    LoadItemCount();
}

void ItemDataManger::LoadItemCount() {
    for (auto& row : settings) row.Load();
}

void ItemDataManger::SaveItemCount() {
    for (auto& row : settings) row.Save();
}

// Adds one to the first row of this kind and saves just that row: a count of 4 becomes 5. A kind
// without a row, such as BALL or KAGO, changes nothing.
void ItemDataManger::AddItem(ItemManager::ITEM_TYPE type) {
    for (auto& row : settings) {
        if (row.type == type) {
            ++row.count;
            row.Save();
            return;
        }
    }
}

std::string ItemDataManger::GetName(ItemManager::ITEM_TYPE type, int mode) {
    for (const auto& row : settings)
        if (row.type == type) return mode == 0 ? row.name_jpn : row.name_eng;
    return "";
}

void ItemDataManger::registerType(engine::Registry& r) {
    r.add<ItemDataManger>("ItemDataManger")
        .staticField("settings", &settings)
        .staticMethod<&ItemDataManger::Init>()
        .staticMethod<&ItemDataManger::LoadItemCount>()
        .staticMethod<&ItemDataManger::SaveItemCount>()
        .staticMethod<&ItemDataManger::AddItem>()
        .method<&ItemDataManger::GetName>();
}

}  // namespace game

// Keys are optional: an absent one leaves that member of v as it was, so {"count": 3} changes the
// count alone. Anything but an object reports an error and leaves v untouched.
void engine::FieldCodec<game::ItemDataManger::ItemDataSettings>::read(
    const nlohmann::json& j, game::ItemDataManger::ItemDataSettings& v, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.error("expected a catalogue row object, found " + describeJson(j));
        return;
    }
    if (j.contains("type")) {
        PathScope s(ctx, "type");
        FieldCodec<game::ItemManager::ITEM_TYPE>::read(j["type"], v.type, ctx);
    }
    if (j.contains("name_jpn")) {
        PathScope s(ctx, "name_jpn");
        FieldCodec<std::string>::read(j["name_jpn"], v.name_jpn, ctx);
    }
    if (j.contains("name_eng")) {
        PathScope s(ctx, "name_eng");
        FieldCodec<std::string>::read(j["name_eng"], v.name_eng, ctx);
    }
    if (j.contains("count")) {
        PathScope s(ctx, "count");
        FieldCodec<int>::read(j["count"], v.count, ctx);
    }
}

// Uses the same four keys that read looks for; the two have to change together.
nlohmann::json engine::FieldCodec<game::ItemDataManger::ItemDataSettings>::write(
    const game::ItemDataManger::ItemDataSettings& v) {
    return {{"type", FieldCodec<game::ItemManager::ITEM_TYPE>::write(v.type)},
            {"name_jpn", v.name_jpn},
            {"name_eng", v.name_eng},
            {"count", v.count}};
}
