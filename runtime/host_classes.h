// The host's element classes in one table: identifier, name, element size and, for the classes
// whose elements are values, the C++ type of an element. The arrays, the C++ helpers, the
// Python conversions, the fuzz argument decoder and the tests all take classes from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "host_interface.h"

namespace ql {

struct HostClass {
    qlClassID id;
    const char* name;
    int32_t elementSize;
};

inline constexpr HostClass HOST_CLASSES[] = {
    {qlCELL_CLASS, "cell", sizeof(qlArray*)},
    {qlSTRUCT_CLASS, "struct", sizeof(qlArray*)},
    {qlLOGICAL_CLASS, "logical", sizeof(qlLogical)},
    {qlCHAR_CLASS, "char", sizeof(qlChar)},
    {qlDOUBLE_CLASS, "double", 8},
    {qlSINGLE_CLASS, "single", 4},
    {qlINT8_CLASS, "int8", 1},
    {qlUINT8_CLASS, "uint8", 1},
    {qlINT16_CLASS, "int16", 2},
    {qlUINT16_CLASS, "uint16", 2},
    {qlINT32_CLASS, "int32", 4},
    {qlUINT32_CLASS, "uint32", 4},
    {qlINT64_CLASS, "int64", 8},
    {qlUINT64_CLASS, "uint64", 8},
};

// The entry of `id`, or null for an identifier that is no class.
constexpr const HostClass* findHostClass(qlClassID id) {
    for (const HostClass& c : HOST_CLASSES)
        if (c.id == id) return &c;
    return nullptr;
}

// A class whose elements are values of T.
template <qlClassID Id, typename T>
struct TypedClass {
    static constexpr qlClassID id = Id;
    using type = T;
};

template <typename... Classes>
struct ClassList {};

// The classes with typed elements. Where two share a type, the one that type stands for comes
// first: uint8 before logical (qlLogical is a byte), uint16 before char (qlChar is 16 bits).
using TypedClasses = ClassList<
    TypedClass<qlDOUBLE_CLASS, double>, TypedClass<qlSINGLE_CLASS, float>, TypedClass<qlINT8_CLASS, int8_t>,
    TypedClass<qlUINT8_CLASS, uint8_t>, TypedClass<qlINT16_CLASS, int16_t>, TypedClass<qlUINT16_CLASS, uint16_t>,
    TypedClass<qlINT32_CLASS, int32_t>, TypedClass<qlUINT32_CLASS, uint32_t>, TypedClass<qlINT64_CLASS, int64_t>,
    TypedClass<qlUINT64_CLASS, uint64_t>, TypedClass<qlLOGICAL_CLASS, qlLogical>, TypedClass<qlCHAR_CLASS, qlChar>>;

namespace host_classes_detail {

template <typename T, typename First, typename... Rest>
constexpr qlClassID classOfIn(ClassList<First, Rest...>) {
    if constexpr (std::is_same_v<T, typename First::type>) {
        return First::id;
    } else {
        static_assert(sizeof...(Rest) > 0, "no host class has elements of this type");
        return classOfIn<T>(ClassList<Rest...>{});
    }
}

template <typename Fn, typename... Classes>
void forEachIn(Fn& fn, ClassList<Classes...>) {
    (fn.template operator()<Classes>(), ...);
}

template <typename Result, typename Fn, typename Refuse, typename First, typename... Rest>
Result withTypedIn(qlClassID id, Fn& fn, Refuse& refuse, ClassList<First, Rest...>) {
    if (id == First::id) return fn.template operator()<typename First::type>();
    if constexpr (sizeof...(Rest) == 0) return refuse();
    else return withTypedIn<Result>(id, fn, refuse, ClassList<Rest...>{});
}

}  // namespace host_classes_detail

// The class of elements of type T (uint8 for uint8_t: logical arrays are made as such).
template <typename T>
constexpr qlClassID classOf() {
    return host_classes_detail::classOfIn<T>(TypedClasses{});
}

// fn.template operator()<C>() for every TypedClass C, in the list's order.
template <typename Fn>
void forEachTypedClass(Fn&& fn) {
    host_classes_detail::forEachIn(fn, TypedClasses{});
}

// fn.template operator()<T>() with T the element type of class `id`; refuse() (of the same
// result type) for classes without typed elements.
template <typename Fn, typename Refuse>
decltype(auto) withTypedClass(qlClassID id, Fn&& fn, Refuse&& refuse) {
    using Result = decltype(fn.template operator()<double>());
    return host_classes_detail::withTypedIn<Result>(id, fn, refuse, TypedClasses{});
}

}  // namespace ql
