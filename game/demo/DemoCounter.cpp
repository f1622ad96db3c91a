#include "game/demo/DemoCounter.h"

namespace game {

int DemoCounter::totalPresses = 0;

void DemoCounter::Press() {
    count += step;
    ++totalPresses;
}

void DemoCounter::AddMany(int times) {
    for (int i = 0; i < times; ++i) Press();
}

void DemoCounter::onUpdate() {
    ++framesSeen;
}

void DemoCounter::registerType(engine::Registry& r) {
    r.add<DemoCounter>("DemoCounter")
        .field("count", &DemoCounter::count)
        .field("step", &DemoCounter::step)
        .field("label", &DemoCounter::label)
        .field("framesSeen", &DemoCounter::framesSeen)
        .method("Press", &DemoCounter::Press)
        .method("AddMany", &DemoCounter::AddMany)
        .staticField("totalPresses", &DemoCounter::totalPresses);
}

}  // namespace game
