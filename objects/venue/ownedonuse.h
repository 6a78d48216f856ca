#pragma once
// An object another object owns by its ID, made when first used. Until then
// only the ID is held, so a list of owners builds none of the owned objects
// (nor their database and display companions) that nobody reads.
//
// Threads: as the owner; Object() and Get() make the object, so they are
// writes of the owner.

#include <atomic>
#include <memory>

#include <QtGlobal>

#include "framework/bo/kind.h"

namespace objects::venue {

template <class T>
class TOwnedOnUse {
public:
    TOwnedOnUse() = default;
    TOwnedOnUse(const TOwnedOnUse&) = delete;
    TOwnedOnUse& operator=(const TOwnedOnUse&) = delete;

    // The owned object's ID, in the object when it is made.
    qint32 ID() const { return object_ ? object_->ID : id_; }
    // A new ID: a made object is cleared to that ID (not loaded).
    void SetID(qint32 id) {
        id_ = id;
        if (object_) {
            object_->Clear();
            object_->ID = id;
        }
    }
    void Clear() { SetID(0); }
    // The object, made (not loaded) when there is none yet.
    T& Object() {
        if (!object_) {
            object_ = std::make_unique<T>();
            object_->ID = id_;
        }
        return *object_;
    }
    // The object, loaded first when it names a row and is not loaded.
    T& Get() {
        T& o = Object();
        if (o.ID != 0 && (!o.DB || !o.DB->IsLoaded()))
            o.Load();
        return o;
    }
    // The object when it is made; null otherwise.
    const T* IfMade() const { return object_.get(); }
    T* IfMade() { return object_.get(); }
    // True when the object is made and loaded.
    bool IsLoaded() const { return object_ && object_->DB && object_->DB->IsLoaded(); }
    // Copies what the source holds: its object when it is made, else its ID.
    void Assign(const TOwnedOnUse& source) {
        if (source.object_) {
            Object().Assign(source.object_.get());
        } else if (object_) {
            // As the source's object would be: not loaded, only its ID.
            T unloaded;
            unloaded.ID = source.id_;
            object_->Assign(&unloaded);
        } else {
            id_ = source.id_;
        }
    }

private:
    std::unique_ptr<T> object_;
    qint32 id_ = 0;
};

// An owned object that owners holding the same row may share while none of
// them changes it: a copy, and the tags of a list naming one row, hold one
// object (made once, with its companions) instead of one each. An owner
// changing it gets an object of its own first (a copy when it shares one),
// so a change never reaches another owner.
//
// Threads: ID(), IfMade(), IsLoaded(), Assign's source and Get() on a made,
// loaded object only read the owner, so a shared owner (a reference list's
// object) may be read so from any thread; the object is never written while
// shared. Object(), SetID() and Get() otherwise are writes of the owner.
// A reference taken from Object() is the owner's until it is next copied.
template <class T>
class TSharedOnUse {
public:
    TSharedOnUse() = default;
    TSharedOnUse(const TSharedOnUse&) = delete;
    TSharedOnUse& operator=(const TSharedOnUse&) = delete;

    qint32 ID() const { return object_ ? object_->ID : id_; }
    // A new ID, nothing made for it.
    void SetID(qint32 id) {
        object_.reset();
        id_ = id;
    }
    void Clear() { SetID(0); }
    // The owner's own object to change: made (not loaded) when there is
    // none, copied first when another owner shares it.
    T& Object() {
        if (!object_) {
            object_ = std::make_shared<T>();
            object_->ID = id_;
        } else if (object_.use_count() > 1) {
            auto own = std::make_shared<T>();
            own->Assign(object_.get());
            object_ = std::move(own);
        } else {
            // The last other owner's reads end before its release.
            std::atomic_thread_fence(std::memory_order_acquire);
        }
        return *object_;
    }
    // The object, loaded first (in an object of the owner's own) when it
    // names a row and is not loaded.
    const T& Get() {
        if (!object_ || (object_->ID != 0 && !IsLoaded())) {
            T& o = Object();
            if (o.ID != 0)
                o.Load();
        }
        return *object_;
    }
    const T* IfMade() const { return object_.get(); }
    bool IsLoaded() const { return object_ && object_->DB && object_->DB->IsLoaded(); }
    // Holds what the source holds: its object, shared, or its ID.
    void Assign(const TSharedOnUse& source) {
        if (&source == this)
            return;
        object_ = source.object_;
        id_ = source.id_;
    }

private:
    std::shared_ptr<T> object_;
    qint32 id_ = 0;
};

// A kind's column of an owned object held on use (either holder): written
// and read as its ID (a read makes nothing), assigned and cleared as the
// holder does it.
template <auto M, class C = typename framework::bo::kinddetail::MemberOf<decltype(M)>::Class>
framework::bo::TKindColumn<C> OnUseColumn(const char* name) {
    return framework::bo::Custom<C>(
        name, framework::db::TColumnKind::Integer, 0, [](const C& o) { return framework::db::SqlInt((o.*M).ID()); },
        [](C& o, const framework::db::TFieldValue& f) { (o.*M).SetID(f.AsInteger()); },
        [](C& to, const C& from) { (to.*M).Assign(from.*M); }, [](C& o) { (o.*M).Clear(); });
}

} // namespace objects::venue
