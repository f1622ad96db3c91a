#pragma once
// The prize catalogue: the fixed, ordered list of collectable kinds with their names and how
// many of each the player has got. The counts live in the stored settings.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/reflect/codec.h"
#include "game/ItemManager.h"

namespace engine {
class Registry;
}

namespace game {

class ItemDataManger : public engine::Component {
  public:
    // One catalogue row.
    class ItemDataSettings {
      public:
        ItemDataSettings() = default;
        ItemDataSettings(ItemManager::ITEM_TYPE type, std::string jpn, std::string eng, int count);

        ItemManager::ITEM_TYPE type = ItemManager::ITEM_TYPE::PIG;
        std::string name_jpn;
        std::string name_eng;
        int count = 0;

        // The name in the device language.
        std::string getName() const;
        void Load();
        void Save();

      private:
        // The row's stored-settings key.
        std::string getDataName() const;
    };

    // Shared by every scene; replaced whole by each Init.
    static inline std::vector<ItemDataSettings> settings;

    static void Init();
    static void LoadItemCount();
    static void SaveItemCount();
    static void AddItem(ItemManager::ITEM_TYPE type);
    // mode 0: the Japanese name, any other: the English one; "" for a kind without a row.
    std::string GetName(ItemManager::ITEM_TYPE type, int mode);

    static void registerType(engine::Registry& r);

  private:
    static void SetSettings();
};

}  // namespace game

// Catalogue rows in scripts and dumps: {"type", "name_jpn", "name_eng", "count"}.
template <>
struct engine::FieldCodec<game::ItemDataManger::ItemDataSettings> {
    static void read(const nlohmann::json& j, game::ItemDataManger::ItemDataSettings& v,
                     LoadContext& ctx);
    static nlohmann::json write(const game::ItemDataManger::ItemDataSettings& v);
};
