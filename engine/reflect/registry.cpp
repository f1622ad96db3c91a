/*
 * Keeps one description per registered class and finds it by name or by C++ type. addClass files a
 * class in both maps: classes_ owns the ClassInfo and byType_ points to it. Member lookups start
 * at the class and climb its base links, so a derived member hides a base one of the same name.
 * create builds a component from its class's factory, while classOf goes from a live component
 * back to its class.
 */
#include "engine/reflect/registry.h"

namespace engine {

const FieldInfo* ClassInfo::field(const std::string& n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (auto& f : c->fields)
            if (f.name == n) return &f;
    return nullptr;
}
const MethodInfo* ClassInfo::method(const std::string& n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (auto& m : c->methods)
            if (m.name == n) return &m;
    return nullptr;
}
const StaticFieldInfo* ClassInfo::staticField(const std::string& n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (auto& s : c->statics)
            if (s.name == n) return &s;
    return nullptr;
}
const StaticMethodInfo* ClassInfo::staticMethod(const std::string& n) const {
    for (const ClassInfo* c = this; c; c = c->base)
        for (auto& s : c->staticMethods)
            if (s.name == n) return &s;
    return nullptr;
}
std::vector<const FieldInfo*> ClassInfo::allFields() const {
    std::vector<const ClassInfo*> chain;
    // Inserting at the front reverses the climb: for C deriving from B deriving from A, the chain
    // is A, B, C.
    for (const ClassInfo* c = this; c; c = c->base) chain.insert(chain.begin(), c);
    std::vector<const FieldInfo*> out;
    for (auto* c : chain)
        for (auto& f : c->fields) out.push_back(&f);
    return out;
}
bool ClassInfo::isA(const ClassInfo& other) const {
    for (const ClassInfo* c = this; c; c = c->base)
        if (c == &other) return true;
    return false;
}

Registry& Registry::get() {
    static Registry r;
    // Components made from here on learn their registered class as they are added.
    static const bool named = [] {
        Component::setClassNaming(
            {[](const Component& c) { return r.classOf(c); },
             [](const ClassInfo& ci) -> const std::string& { return ci.name; }});
        return true;
    }();
    (void)named;
    return r;
}

ClassInfo& Registry::addClass(const std::string& name, std::type_index type) {
    // A name seen before keeps its ClassInfo, emptied in place, so base links and byType_ entries
    // to it stay valid; pointers to its fields or methods do not.
    auto& slot = classes_[name];
    if (!slot) {
        slot = std::make_unique<ClassInfo>();
    } else {
        // Registering twice (several engines in one test process) starts the class afresh.
        *slot = ClassInfo{};
    }
    slot->name = name;
    slot->type = type;
    byType_[type] = slot.get();
    return *slot;
}

const ClassInfo* Registry::find(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : it->second.get();
}

const ClassInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::unique_ptr<Component> Registry::create(const std::string& name) const {
    const ClassInfo* ci = find(name);
    if (!ci || !ci->create) return nullptr;
    auto c = ci->create();
    // The class is recorded here, before the component is added to anything.
    c->classInfo_ = ci;
    return c;
}

const ClassInfo* Registry::classOf(const Component& c) const {
    // The match is on the exact dynamic type, with no climb to a base.
    return find(typeid(c));
}

}  // namespace engine
