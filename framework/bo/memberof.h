#pragma once
// The class and the value type that a pointer to a data member names.

namespace framework::bo {

template <class M>
struct MemberOf;
template <class C, class V>
struct MemberOf<V C::*> {
    using Class = C;
    using Value = V;
};

} // namespace framework::bo
