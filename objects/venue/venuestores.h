#pragma once
// The batch stores of the venue kinds the data-access API serves in
// numbered batches (framework/bo/stakkum.h holds the one store template).
// Each store is the template on its kind's manager, in its style:
//   retrying (TStakLock::List)          clerk types, locations, price levels,
//                                        seat assignments, media;
//   locked-creation (TStakLock::Creation) discount types, GL codes, keypads,
//                                        location types;
//   plain (TStakLock::Plain)             members, tags, tag statuses, tag
//                                        types, tax levels, tax styles, till
//                                        prompts, tills, online tills, till
//                                        ports.
// A set request puts the list into the filter field its kind names (IDs or
// logical IDs). The seat-assignment store adds the range pops of the
// assignment popped last; the till-port store its three creators, and a
// popped port carries its own copy of the batch's till.
//
// Threads: any thread may call a store; a batch serves one consumer (pops
// and the close of one batch come from one thread).

#include "framework/bo/stakkum.h"
#include "objects/venue/clerktype.h"
#include "objects/venue/discounttype.h"
#include "objects/venue/glcode.h"
#include "objects/venue/keypad.h"
#include "objects/venue/location.h"
#include "objects/venue/locationtype.h"
#include "objects/venue/media.h"
#include "objects/venue/member.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/seatassignment.h"
#include "objects/venue/tag.h"
#include "objects/venue/tagtype.h"
#include "objects/venue/taxlevel.h"
#include "objects/venue/till.h"
#include "objects/venue/tillmessages.h"

namespace objects::venue {

using framework::bo::TStakkum;
using framework::bo::TStakLock;

// A kind's manager as a batch holds it: the set request's list goes into
// one text field of its filter.
template <class M, class F, QString F::*Field>
class TStakManager : public M {
public:
    void SetStakList(const QString& list, bool) { this->Filter.*Field = list; }
};

// A manager without a filter (price levels): a set request takes every object.
template <class M>
class TUnfilteredStakManager : public M {
public:
    void SetStakList(const QString&, bool) {}
};

// A manager whose set request reads the table itself (tags, tag types).
template <class M, class F, QString F::*Field>
class TDatabaseSetStakManager : public M {
public:
    void SetStakList(const QString& list, bool) {
        this->Filter.*Field = list;
        this->LoadFromReferenceFlag = false;
    }
};

using TClerkTypeStakManager = TStakManager<TmgrClerkType, TfltClerkType, &TfltClerkType::LogicalIDList>;
using TDiscountTypeStakManager = TStakManager<TmgrDiscountType, TfltDiscountType, &TfltDiscountType::LogicalIDList>;
using TGLCodeStakManager = TStakManager<TmgrGLCode, TfltGLCode, &TfltGLCode::IDList>;
using TKeypadStakManager = TStakManager<TmgrKeypad, TfltKeypad, &TfltKeypad::LogicalIDList>;
using TLocationStakManager = TStakManager<TmgrLocation, TfltLocation, &TfltLocation::LogicalIDList>;
using TLocationTypeStakManager = TStakManager<TmgrLocationType, TfltLocationType, &TfltLocationType::LogicalIDList>;
using TMemberStakManager = TStakManager<TmgrMember, TfltMember, &TfltMember::LogicalIDList>;
using TPriceLevelStakManager = TUnfilteredStakManager<TmgrPriceLevel>;
using TSeatAssignmentStakManager = TStakManager<TmgrSeatAssignment, TfltSeatAssignment, &TfltSeatAssignment::IDList>;
using TTagStakManager = TDatabaseSetStakManager<TmgrTag, TfltTag, &TfltTag::LogicalIDList>;
using TTagStatusStakManager = TStakManager<TmgrTagStatus, TfltTagStatus, &TfltTagStatus::IDList>;
using TTagTypeStakManager = TDatabaseSetStakManager<TmgrTagType, TfltTagType, &TfltTagType::IDList>;
using TTaxLevelStakManager = TStakManager<TmgrTaxLevel, TfltTaxLevel, &TfltTaxLevel::LogicalIDList>;
using TTaxStyleStakManager = TStakManager<TmgrTaxStyle, TfltTaxStyle, &TfltTaxStyle::IDList>;
using TTillPromptStakManager = TStakManager<TmgrTillPrompt, TfltTillPrompt, &TfltTillPrompt::LogicalIDList>;
using TTillStakManager = TStakManager<TmgrTill, TfltTill, &TfltTill::LogicalIDList>;
using TMediaStakManager = TStakManager<TmgrMedia, TfltMedia, &TfltMedia::IDList>;

// Online tills: read from the table, only those with a tblTillOnline row.
class TTillOnlineStakManager : public TmgrTill {
public:
    TTillOnlineStakManager();
    void SetStakList(const QString& list, bool) { Filter.LogicalIDList = list; }
};

// The ports of a batch; SetStakList is unused (no set request).
class TTillPortStakManager : public TmgrTillPort {
public:
    void SetStakList(const QString&, bool) {}
};

// Names the store after its kind and gives it its style.
template <class M>
class TVenueStakkum : public TStakkum<M> {
public:
    TVenueStakkum(const char* name, TStakLock style) : TStakkum<M>(QLatin1String(name), style) {}
};

struct TClerkTypeStakkum : TVenueStakkum<TClerkTypeStakManager> {
    TClerkTypeStakkum() : TVenueStakkum("TClerkTypeStakkum", TStakLock::List) {}
};
struct TDiscountTypeStakkum : TVenueStakkum<TDiscountTypeStakManager> {
    TDiscountTypeStakkum() : TVenueStakkum("TDiscountTypeStakkum", TStakLock::Creation) {}
};
struct TGLCodeStakkum : TVenueStakkum<TGLCodeStakManager> {
    TGLCodeStakkum() : TVenueStakkum("TGLCodeStakkum", TStakLock::Creation) {}
};
struct TKeypadStakkum : TVenueStakkum<TKeypadStakManager> {
    TKeypadStakkum() : TVenueStakkum("TKeypadStakkum", TStakLock::Creation) {}
};
struct TLocationStakkum : TVenueStakkum<TLocationStakManager> {
    TLocationStakkum() : TVenueStakkum("TLocationStakkum", TStakLock::List) {}
};
struct TLocationTypeStakkum : TVenueStakkum<TLocationTypeStakManager> {
    TLocationTypeStakkum() : TVenueStakkum("TLocationTypeStakkum", TStakLock::Creation) {}
};
struct TMemberStakkum : TVenueStakkum<TMemberStakManager> {
    TMemberStakkum() : TVenueStakkum("TMemberStakkum", TStakLock::Plain) {}
};
struct TPriceLevelStakkum : TVenueStakkum<TPriceLevelStakManager> {
    TPriceLevelStakkum() : TVenueStakkum("TPriceLevelStakkum", TStakLock::List) {}
};
struct TTagStakkum : TVenueStakkum<TTagStakManager> {
    TTagStakkum() : TVenueStakkum("TTagStakkum", TStakLock::Plain) {}
};
struct TTagStatusStakkum : TVenueStakkum<TTagStatusStakManager> {
    TTagStatusStakkum() : TVenueStakkum("TTagStatusStakkum", TStakLock::Plain) {}
};
struct TTagTypeStakkum : TVenueStakkum<TTagTypeStakManager> {
    TTagTypeStakkum() : TVenueStakkum("TTagTypeStakkum", TStakLock::Plain) {}
};
struct TTaxLevelStakkum : TVenueStakkum<TTaxLevelStakManager> {
    TTaxLevelStakkum() : TVenueStakkum("TTaxLevelStakkum", TStakLock::Plain) {}
};
struct TTaxStyleStakkum : TVenueStakkum<TTaxStyleStakManager> {
    TTaxStyleStakkum() : TVenueStakkum("TTaxStyleStakkum", TStakLock::Plain) {}
};
struct TTillPromptStakkum : TVenueStakkum<TTillPromptStakManager> {
    TTillPromptStakkum() : TVenueStakkum("TTillPromptStakkum", TStakLock::Plain) {}
};
struct TTillStakkum : TVenueStakkum<TTillStakManager> {
    TTillStakkum() : TVenueStakkum("TTillStakkum", TStakLock::Plain) {}
};
struct TTillOnlineStakkum : TVenueStakkum<TTillOnlineStakManager> {
    TTillOnlineStakkum() : TVenueStakkum("TTillOnlineStakkum", TStakLock::Plain) {}
};
struct TMediaStakkum : TVenueStakkum<TMediaStakManager> {
    TMediaStakkum() : TVenueStakkum("TMediaStakkum", TStakLock::List) {}
};

// Seat assignments: PopStak also makes the popped assignment the batch's
// current one with its ranges read from the table; the range pops take
// its section, row and seat ranges one by one.
class TSeatAssignmentStakkum : public TVenueStakkum<TSeatAssignmentStakManager> {
public:
    TSeatAssignmentStakkum() : TVenueStakkum("TSeatAssignmentStakkum", TStakLock::List) {}
    bool PopStak(int stakID, TBASEObject* target);
    bool PopStakSection(int stakID, QString& start, QString& end, QString& description, qint32& length);
    bool PopStakRow(int stakID, QString& start, QString& end, QString& description, qint32& length);
    bool PopStakSeat(int stakID, QString& start, QString& end, QString& description, qint32& length);

private:
    bool popRange(int stakID, TEnumSeatAssignmentRangeType level, QString& start, QString& end, QString& description,
                  qint32& length);
    std::mutex currentLock_;
    std::map<int, std::shared_ptr<TSeatAssignment>> current_; // by batch, of the batches popped from
};

// Till ports: the ports of one till, the printer ports (numbers 1 to 3 of
// port types 1, 9 and 30) of every till, or the ports whose primary or
// secondary port type names a till. A failed creation reaches the caller.
class TTillPortStakkum : public TVenueStakkum<TTillPortStakManager> {
public:
    TTillPortStakkum() : TVenueStakkum("TTillPortStakkum", TStakLock::Plain) {}
    int CreateStak(qint32 tillLogicalID);
    int CreateStakPrinters();
    int CreateStakPrimarySecondary(qint32 tillLogicalID, bool primary);
    // The port, with a copy of the batch's till of its own (the port keeps
    // it after the batch is closed).
    bool PopStak(int stakID, TTillPort* target);

private:
    std::mutex tillsLock_;
    std::map<int, std::shared_ptr<TTill>> tills_; // the till of each batch (empty for the many-till batches)
};

} // namespace objects::venue
