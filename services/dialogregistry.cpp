/*
 * Keeps one opener per dialog id in a fixed array, and one listener that is called after each
 * stored registration, removals included. Ids are range-checked before they index the array, so a
 * bad id is ignored on registering and answered with false elsewhere.
 */
#include "services/dialogregistry.h"

#include <array>

namespace services {

namespace {
std::array<DialogOpener, size_t(DialogId::Count)>& openers() {
    static std::array<DialogOpener, size_t(DialogId::Count)> list;
    return list;
}
std::function<void()>& listener() {
    static std::function<void()> l;
    return l;
}
// Both 0 and Count are refused, so slot 0 of the array stays empty.
bool valid(DialogId id) { return int(id) > 0 && int(id) < int(DialogId::Count); }
} // namespace

void RegisterDialog(DialogId id, DialogOpener opener) {
    if (!valid(id)) return;
    openers()[size_t(id)] = std::move(opener);
    if (listener()) listener()();
}

bool IsDialogRegistered(DialogId id) { return valid(id) && bool(openers()[size_t(id)]); }

bool OpenDialog(DialogId id, QWidget* owner) {
    if (!IsDialogRegistered(id)) return false;
    // A copy: the dialog may re-register while it runs its modal loop.
    DialogOpener opener = openers()[size_t(id)];
    opener(owner);
    return true;
}

void setDialogRegistryListener(std::function<void()> l) { listener() = std::move(l); }

} // namespace services
