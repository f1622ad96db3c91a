/*
 * Keeps a running count per object, raised by that object's step, and one press total shared by
 * every instance, and registers both for use by name.
 */
#include "game/demo/DemoCounter.h"

namespace game {

int DemoCounter::totalPresses = 0;

void DemoCounter::Press() {
    count += step;
    ++totalPresses;
}

void DemoCounter::AddMany(int times) {
    // With step 2, AddMany(3) adds 6 to count and 3 to totalPresses; zero or less does nothing.
    for (int i = 0; i < times; ++i) Press();
}

void DemoCounter::onUpdate() {
    ++framesSeen;
}

void DemoCounter::registerType(engine::Registry& r) {
    r.add<DemoCounter>("DemoCounter")
        .state<&DemoCounter::count>()
        .setting<&DemoCounter::step>()
        .setting<&DemoCounter::label>()
        .state<&DemoCounter::framesSeen>()
        .method<&DemoCounter::Press>()
        .method<&DemoCounter::AddMany>()
        .staticField<&DemoCounter::totalPresses>();
}

}  // namespace game
