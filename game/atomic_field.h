#pragma once
// Fields shared with SDK threads are atomics; scripts and dumps read and write them like the
// plain value.
#include <atomic>

#include "engine/reflect/codec.h"

namespace engine {

template <class T>
struct FieldCodec<std::atomic<T>> {
    static void read(const nlohmann::json& j, std::atomic<T>& v, LoadContext& ctx) {
        T plain = v.load();
        FieldCodec<T>::read(j, plain, ctx);
        v.store(plain);
    }
    static nlohmann::json write(const std::atomic<T>& v) { return FieldCodec<T>::write(v.load()); }
};

}  // namespace engine
