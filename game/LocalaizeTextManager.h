#pragma once
// Fills the UI text on its own object in the display language.
#include <string>

#include "engine/core/component.h"

namespace engine {
class Registry;
}

namespace game {

class LocalaizeTextManager : public engine::Component {
  public:
    std::string text_jpn;
    std::string text_other;

    void onCreate() override;

    static void registerType(engine::Registry& r);
};

}  // namespace game
