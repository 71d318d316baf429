// The one class switch of the modules: a routine written once as a template over the element
// type is called with the type a class identifier stands for. Each caller names the types it
// takes; every other class goes to the caller's own refusal, so each module keeps its errors.
#pragma once

#include <cstdint>
#include <type_traits>

#include "host_interface.h"

// Logical arrays hold qlLogical (one byte, like uint8) but are a class of their own, so a
// routine takes them only when it names this tag among its types; it then runs on qlLogical.
struct LogicalElements {};

namespace element_type_detail {

template <typename T, typename... Accepted>
inline constexpr bool accepts = (std::is_same_v<T, Accepted> || ...);

template <typename T, typename Run, typename... Accepted, typename Fn, typename Refuse>
decltype(auto) runIfAccepted(Fn& fn, Refuse& refuse) {
    if constexpr (accepts<T, Accepted...>) return fn.template operator()<Run>();
    else return refuse();
}

}  // namespace element_type_detail

// Calls fn.template operator()<T>() for the element type T of `classId` when T is among
// `Accepted`; otherwise calls refuse() (which should end the call: its result stands in for
// fn's). Example: withElementType<double, float>(id, kernel, [] { raiseError(...); }).
template <typename... Accepted, typename Fn, typename Refuse>
decltype(auto) withElementType(qlClassID classId, Fn&& fn, Refuse&& refuse) {
    using namespace element_type_detail;
    switch (classId) {
        case qlDOUBLE_CLASS: return runIfAccepted<double, double, Accepted...>(fn, refuse);
        case qlSINGLE_CLASS: return runIfAccepted<float, float, Accepted...>(fn, refuse);
        case qlINT8_CLASS: return runIfAccepted<int8_t, int8_t, Accepted...>(fn, refuse);
        case qlUINT8_CLASS: return runIfAccepted<uint8_t, uint8_t, Accepted...>(fn, refuse);
        case qlINT16_CLASS: return runIfAccepted<int16_t, int16_t, Accepted...>(fn, refuse);
        case qlUINT16_CLASS: return runIfAccepted<uint16_t, uint16_t, Accepted...>(fn, refuse);
        case qlINT32_CLASS: return runIfAccepted<int32_t, int32_t, Accepted...>(fn, refuse);
        case qlUINT32_CLASS: return runIfAccepted<uint32_t, uint32_t, Accepted...>(fn, refuse);
        case qlINT64_CLASS: return runIfAccepted<int64_t, int64_t, Accepted...>(fn, refuse);
        case qlUINT64_CLASS: return runIfAccepted<uint64_t, uint64_t, Accepted...>(fn, refuse);
        case qlLOGICAL_CLASS: return runIfAccepted<LogicalElements, qlLogical, Accepted...>(fn, refuse);
        default: return refuse();
    }
}
