#pragma once
// Named hooks: the slots through which a lower layer reaches a layer built
// above it (a till-side helper asking the local database, the shell asking
// the links to start). The lower layer declares the slot with its name; the
// program entry fills it, through the install function of the folder that
// provides it, in one place (shell/entry/programinstall.cpp). A slot left empty means that
// part is not in this program; its caller skips the step.
//
// Every live slot is listed by name, so a started program can say which
// slots nobody filled (EmptyHooks) and a test can hold that list to the
// subsystems not built yet.
//
// A slot is filled and read on the main thread unless its owner says
// otherwise and guards it; the list is read on the main thread too.
// Copying a slot copies what fills it, never its name.

#include <atomic>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>
#include <QString>

namespace platform {

class HookSlot {
public:
    const char* name() const { return name_; }
    virtual bool filled() const = 0;

protected:
    explicit HookSlot(const char* name);
    HookSlot(const HookSlot& other);
    HookSlot& operator=(const HookSlot&) { return *this; }
    virtual ~HookSlot();

private:
    const char* name_;
};

// A function slot: assigned, tested and called like a std::function.
template <class Sig>
class Hook final : public HookSlot {
public:
    explicit Hook(const char* name) : HookSlot(name) {}
    Hook(const Hook&) = default;
    Hook& operator=(const Hook& other) {
        fn_ = other.fn_;
        return *this;
    }
    template <class F>
        requires(!std::is_same_v<std::remove_cvref_t<F>, Hook> && std::is_constructible_v<std::function<Sig>, F &&>)
    Hook& operator=(F&& f) {
        fn_ = std::function<Sig>(std::forward<F>(f));
        return *this;
    }
    Hook& operator=(std::nullptr_t) {
        fn_ = nullptr;
        return *this;
    }

    explicit operator bool() const { return bool(fn_); }
    bool filled() const override { return bool(fn_); }
    template <class... A>
    decltype(auto) operator()(A&&... args) const {
        return fn_(std::forward<A>(args)...);
    }
    const std::function<Sig>& function() const { return fn_; }

private:
    std::function<Sig> fn_;
};

// An object slot: a higher layer hands in an object it owns (and takes it
// back with nullptr before the object goes).
template <class T>
class ObjectHook final : public HookSlot {
public:
    explicit ObjectHook(const char* name) : HookSlot(name) {}
    ObjectHook(const ObjectHook&) = delete;
    ObjectHook& operator=(const ObjectHook&) = delete;
    // Any thread may read it while the owner hands it in or takes it back.
    void install(T* object) { object_.store(object); }
    T* get() const { return object_.load(); }
    bool filled() const override { return object_.load() != nullptr; }

private:
    std::atomic<T*> object_{nullptr};
};

// Names of the live slots, sorted, each once.
std::vector<QString> HookNames();
// Names no live slot of that name fills, sorted.
std::vector<QString> EmptyHooks();

} // namespace platform
