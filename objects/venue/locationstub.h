#pragma once
// The light reference to a location that tills and locations own: ID,
// LogicalID and Description, resolved through LocationRef by ID, else by
// LogicalID (location.h). Reading a row fills only the ID.

#include "framework/bo/bobject.h"

namespace objects::venue {

class TLocation;

class TLocationStub : public framework::bo::TBASEObject {
public:
    qint32 LogicalID = 0;
    QString Description;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }

    void LoadFromLocation(const TLocation* location);
    void LoadFromLocationReference();
    void LoadFromLocationReferenceByLogicalID();
    // The location of LocationRef with the stub's ID, else the first with
    // its LogicalID; null when neither. It belongs to LocationRef.
    TLocation* LocationReference() const;
    TLocation* LocationReferenceByLogicalID() const;
};

} // namespace objects::venue
