#pragma once
// How the data-access calls read the venue objects (objects/venue) by the
// numbers a till sends: fresh from the back office, never from a shared
// reference copy, since another program may have changed the row since the
// copy was made. A number of 0 finds nothing (no row is keyed by it).
//
// Threads: the calling thread's own back-office connection.

#include "framework/bo/bobject.h"
#include "framework/bo/bobjectdb.h"

namespace dataaccess {

// Loads the object whose LogicalID is the number; false when none.
template <class T>
bool LoadVenueByLogicalID(T& object, qint32 logicalID) {
    object.Clear();
    object.LoadFromReferenceFlag = false;
    object.MatchByKey = true;
    object.LogicalID = logicalID;
    if (logicalID == 0)
        return false;
    object.Load();
    return object.DB && object.DB->IsLoaded();
}

// Loads the object whose row key is the ID; false when none.
template <class T>
bool LoadVenueByID(T& object, qint32 id) {
    object.Clear();
    object.LoadFromReferenceFlag = false;
    object.ID = id;
    if (id == 0)
        return false;
    object.Load();
    return object.DB && object.DB->IsLoaded();
}

// A save that stored nothing.
inline bool SaveFailed(const framework::bo::TBASEObject& object) {
    return !object.DB || object.DB->IsSaveErr() || object.DB->IsLoadErr();
}

} // namespace dataaccess
