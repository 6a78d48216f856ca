#pragma once
// The batch stores of the venue kinds the data-access API serves in
// numbered batches (framework/bo/stakkum.h holds the one store template).
// Each store is the template on its kind's manager, in its style:
//   retrying (TStakLock::List)          clerk types, locations, price levels,
//                                        seat assignments, media, volunteer
//                                        groups, report lists, report-list
//                                        reports;
//   locked-creation (TStakLock::Creation) departments, discount types, GL
//                                        codes, keypads, keypad keys, keypad
//                                        menus, location types;
//   plain (TStakLock::Plain)             members, tags, tag statuses, tag
//                                        types, tax levels, tax styles, till
//                                        prompts, tills, online tills, till
//                                        ports.
// A set request puts the list into the filter field its kind names (IDs or
// logical IDs); the retrying stores keyed by logical ID (price levels, seat
// assignments, report lists, report-list reports, media) say so when a set
// batch cannot be numbered and listed. The keypad-key store holds one keypad's keys per batch, the
// keypad-menu store one keypad's menu nodes (or those under one node); the
// report-list store's whole batch reads the table, its set batch the
// reference list. The seat-assignment store adds the range pops of the
// assignment popped last; the till-port store its three creators, and a
// popped port carries its own copy of the batch's till.
//
// Threads: any thread may call a store; a batch serves one consumer (pops
// and the close of one batch come from one thread).

#include "framework/bo/stakkum.h"
#include "objects/venue/clerktype.h"
#include "objects/venue/department.h"
#include "objects/venue/discounttype.h"
#include "objects/venue/glcode.h"
#include "objects/venue/keypad.h"
#include "objects/venue/location.h"
#include "objects/venue/locationtype.h"
#include "objects/venue/media.h"
#include "objects/venue/member.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/reportlist.h"
#include "objects/venue/seatassignment.h"
#include "objects/venue/tag.h"
#include "objects/venue/tagtype.h"
#include "objects/venue/taxlevel.h"
#include "objects/venue/till.h"
#include "objects/venue/tillmessages.h"
#include "objects/venue/volunteergroup.h"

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
using TDepartmentStakManager = TStakManager<TmgrDepartment, TfltDepartment, &TfltDepartment::IDList>;
using TVolunteerGroupStakManager = TStakManager<TmgrVolunteerGroup, TfltVolunteerGroup, &TfltVolunteerGroup::IDList>;
using TReportListReportStakManager =
    TStakManager<TmgrReportListReport, TfltReportListReport, &TfltReportListReport::IDList>;

// Report lists: a whole batch reads the table, a set batch copies from the
// reference list.
class TReportListStakManager : public TmgrReportList {
public:
    TReportListStakManager() { LoadFromReferenceFlag = false; }
    void SetStakList(const QString& list, bool) {
        Filter.IDList = list;
        LoadFromReferenceFlag = ReportListRef != nullptr;
    }
};

// The keys of one keypad: the batch owns the keypad, read from the keypad
// reference list by its number; the keys are read from the table.
class TKeypadKeyStakManager : public TmgrKeypadKey {
public:
    TKeypadKeyStakManager() {
        LoadFromReferenceFlag = false;
        Keypad = &OwnKeypad;
    }
    void SetStakList(const QString& list, bool) { Filter.LogicalIDList = list; }
    TKeypad OwnKeypad;
};

// Menu nodes, read from the table through the filter.
class TKeypadMenuStakManager : public TmgrKeypadMenu {
public:
    TKeypadMenuStakManager() { LoadFromReferenceFlag = false; }
    void SetStakList(const QString& list, bool) { Filter.IDList = list; }
};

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
class TVenueStakkum : public framework::bo::TStakkum<M> {
public:
    TVenueStakkum(const char* name, framework::bo::TStakLock style) : framework::bo::TStakkum<M>(QLatin1String(name), style) {}
};

struct TClerkTypeStakkum : TVenueStakkum<TClerkTypeStakManager> {
    TClerkTypeStakkum() : TVenueStakkum("TClerkTypeStakkum", framework::bo::TStakLock::List) { FillFromReferenceCopy(); }
};
struct TDiscountTypeStakkum : TVenueStakkum<TDiscountTypeStakManager> {
    TDiscountTypeStakkum() : TVenueStakkum("TDiscountTypeStakkum", framework::bo::TStakLock::Creation) {}
};
struct TGLCodeStakkum : TVenueStakkum<TGLCodeStakManager> {
    TGLCodeStakkum() : TVenueStakkum("TGLCodeStakkum", framework::bo::TStakLock::Creation) {}
};
struct TKeypadStakkum : TVenueStakkum<TKeypadStakManager> {
    TKeypadStakkum() : TVenueStakkum("TKeypadStakkum", framework::bo::TStakLock::Creation) {}
};
struct TLocationStakkum : TVenueStakkum<TLocationStakManager> {
    TLocationStakkum() : TVenueStakkum("TLocationStakkum", framework::bo::TStakLock::List) {}
};
struct TLocationTypeStakkum : TVenueStakkum<TLocationTypeStakManager> {
    TLocationTypeStakkum() : TVenueStakkum("TLocationTypeStakkum", framework::bo::TStakLock::Creation) {}
};
struct TMemberStakkum : TVenueStakkum<TMemberStakManager> {
    TMemberStakkum() : TVenueStakkum("TMemberStakkum", framework::bo::TStakLock::Plain) {}
};
struct TPriceLevelStakkum : TVenueStakkum<TPriceLevelStakManager> {
    TPriceLevelStakkum() : TVenueStakkum("TPriceLevelStakkum", framework::bo::TStakLock::List) { GeneratingForLogicalIDs(); }
};
struct TTagStakkum : TVenueStakkum<TTagStakManager> {
    TTagStakkum() : TVenueStakkum("TTagStakkum", framework::bo::TStakLock::Plain) {}
};
struct TTagStatusStakkum : TVenueStakkum<TTagStatusStakManager> {
    TTagStatusStakkum() : TVenueStakkum("TTagStatusStakkum", framework::bo::TStakLock::Plain) {}
};
struct TTagTypeStakkum : TVenueStakkum<TTagTypeStakManager> {
    TTagTypeStakkum() : TVenueStakkum("TTagTypeStakkum", framework::bo::TStakLock::Plain) {}
};
struct TTaxLevelStakkum : TVenueStakkum<TTaxLevelStakManager> {
    TTaxLevelStakkum() : TVenueStakkum("TTaxLevelStakkum", framework::bo::TStakLock::Plain) {}
};
struct TTaxStyleStakkum : TVenueStakkum<TTaxStyleStakManager> {
    TTaxStyleStakkum() : TVenueStakkum("TTaxStyleStakkum", framework::bo::TStakLock::Plain) {}
};
struct TTillPromptStakkum : TVenueStakkum<TTillPromptStakManager> {
    TTillPromptStakkum() : TVenueStakkum("TTillPromptStakkum", framework::bo::TStakLock::Plain) {}
};
struct TTillStakkum : TVenueStakkum<TTillStakManager> {
    TTillStakkum() : TVenueStakkum("TTillStakkum", framework::bo::TStakLock::Plain) {}
};
struct TTillOnlineStakkum : TVenueStakkum<TTillOnlineStakManager> {
    TTillOnlineStakkum() : TVenueStakkum("TTillOnlineStakkum", framework::bo::TStakLock::Plain) {}
};
struct TMediaStakkum : TVenueStakkum<TMediaStakManager> {
    TMediaStakkum() : TVenueStakkum("TMediaStakkum", framework::bo::TStakLock::List) { GeneratingForLogicalIDs(); }
};

struct TDepartmentStakkum : TVenueStakkum<TDepartmentStakManager> {
    TDepartmentStakkum() : TVenueStakkum("TDepartmentStakkum", framework::bo::TStakLock::Creation) {}
};
struct TVolunteerGroupStakkum : TVenueStakkum<TVolunteerGroupStakManager> {
    TVolunteerGroupStakkum() : TVenueStakkum("TVolunteerGroupStakkum", framework::bo::TStakLock::List) {}
};
struct TReportListStakkum : TVenueStakkum<TReportListStakManager> {
    TReportListStakkum() : TVenueStakkum("TReportListStakkum", framework::bo::TStakLock::List) { GeneratingForLogicalIDs(); }
};
struct TReportListReportStakkum : TVenueStakkum<TReportListReportStakManager> {
    TReportListReportStakkum() : TVenueStakkum("TReportListReportStakkum", framework::bo::TStakLock::List) { GeneratingForLogicalIDs(); }
    // The entries of one report list (by its ID).
    int CreateStakByReportList(qint32 reportListID);
};

// Keypad keys: one keypad per batch, found by its number (none found: an
// open batch without keys); a set request keeps the listed key numbers.
class TKeypadKeyStakkum : public TVenueStakkum<TKeypadKeyStakManager> {
public:
    TKeypadKeyStakkum() : TVenueStakkum("TKeypadKeyStakkum", framework::bo::TStakLock::Creation) {}
    int CreateStak(qint32 keypadLogicalID);
    int CreateStakSet(qint32 keypadLogicalID, const QString& list);
};

// Keypad menus: every node of a keypad, the nodes under one node (0: all
// of the keypad's), or the listed node IDs of any keypad.
class TKeypadMenuStakkum : public TVenueStakkum<TKeypadMenuStakManager> {
public:
    TKeypadMenuStakkum() : TVenueStakkum("TKeypadMenuStakkum", framework::bo::TStakLock::Creation) {}
    int CreateStak(qint32 keypadLogicalID);
    int CreateStakParentNode(qint32 keypadLogicalID, qint32 rootNodeIndex);
    using TVenueStakkum::CreateStakSet;
};

// Seat assignments: PopStak also makes the popped assignment the batch's
// current one with its ranges read from the table; the range pops take
// its section, row and seat ranges one by one.
class TSeatAssignmentStakkum : public TVenueStakkum<TSeatAssignmentStakManager> {
public:
    TSeatAssignmentStakkum() : TVenueStakkum("TSeatAssignmentStakkum", framework::bo::TStakLock::List) { GeneratingForLogicalIDs(); }
    bool PopStak(int stakID, framework::bo::TBASEObject* target);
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
    TTillPortStakkum() : TVenueStakkum("TTillPortStakkum", framework::bo::TStakLock::Plain) {}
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
