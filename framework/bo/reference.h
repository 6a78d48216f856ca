#pragma once
// The reference manager of a kind: the one list every other list of the
// kind looks its records up in. Made once, when the kind is installed;
// installing the kind again keeps the list it has.

namespace framework::bo {

template <class Manager, class Held>
void MakeReference(Held*& reference) {
    if (reference) return;
    auto* made = new Manager();
    reference = made;
    made->SetAsReference();
}

} // namespace framework::bo
