#pragma once
// An object another object owns by its ID, made when first used. Until then
// only the ID is held, so a list of owners builds none of the owned objects
// (nor their database and display companions) that nobody reads.
//
// Threads: as the owner; Object() and Get() make the object, so they are
// writes of the owner.

#include <memory>

#include <QtGlobal>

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

} // namespace objects::venue
