#include "objects/venue/venuestores.h"

#include "framework/bo/boservices.h"

using namespace framework::bo;

namespace objects::venue {

TTillOnlineStakManager::TTillOnlineStakManager() {
    LoadFromReferenceFlag = false;
    NamedReferenceFlag = false;
    Filter.Online = bfFilterYes;
}

// ---- seat assignments -----------------------------------------------------------

bool TSeatAssignmentStakkum::PopStak(int stakID, TBASEObject* target) {
    if (!TVenueStakkum::PopStak(stakID, target))
        return false;
    try {
        auto current = std::make_shared<TSeatAssignment>();
        current->Assign(target);
        current->ActivateSubjects(true, true);
        std::lock_guard<std::mutex> g(currentLock_);
        current_[stakID] = current;
    } catch (...) {
        framework::bo::ShowError(QStringLiteral("TSeatAssignmentStakkum.PopStak : Error occurred popping stak:") +
                                 QString::number(stakID) + QStringLiteral(" id:") + QString::number(target->ID));
        return false;
    }
    return true;
}

bool TSeatAssignmentStakkum::popRange(int stakID, TEnumSeatAssignmentRangeType level, QString& start, QString& end,
                                      QString& description, qint32& length) {
    static const char* const names[] = {"PopStakSeat", "PopStakRow", "PopStakSection"};
    try {
        if (!StakByID(stakID))
            return false;
        std::shared_ptr<TSeatAssignment> current;
        {
            std::lock_guard<std::mutex> g(currentLock_);
            auto it = current_.find(stakID);
            if (it != current_.end())
                current = it->second;
        }
        if (!current)
            return false;
        TmgrSeatAssignmentRange* list = level == saSeat  ? current->SeatRanges.get()
                                        : level == saRow ? current->RowRanges.get()
                                                         : current->SectionRanges.get();
        if (!list || list->GetCount() == 0)
            return false;
        TSeatAssignmentRange* first = list->GetItem(0);
        start = first->RangeStartQty;
        end = first->RangeEndQty;
        description = level == saSeat ? current->SeatDescription : level == saRow ? current->RowDescription : current->SectionDescription;
        length = level == saSeat ? current->SeatLength : level == saRow ? current->RowLength : current->SectionLength;
        list->DeleteObject(first).reset();
        return true;
    } catch (...) {
        framework::bo::ShowError(QStringLiteral("TSeatAssignmentStakkum.") + QLatin1String(names[level]) +
                                 QStringLiteral(" : Error occurred popping stak:") + QString::number(stakID));
        return false;
    }
}

bool TSeatAssignmentStakkum::PopStakSection(int stakID, QString& start, QString& end, QString& description, qint32& length) {
    return popRange(stakID, saSection, start, end, description, length);
}
bool TSeatAssignmentStakkum::PopStakRow(int stakID, QString& start, QString& end, QString& description, qint32& length) {
    return popRange(stakID, saRow, start, end, description, length);
}
bool TSeatAssignmentStakkum::PopStakSeat(int stakID, QString& start, QString& end, QString& description, qint32& length) {
    return popRange(stakID, saSeat, start, end, description, length);
}

// ---- till ports ---------------------------------------------------------------------

int TTillPortStakkum::CreateStak(qint32 tillLogicalID) {
    auto till = std::make_shared<TTill>();
    const int id = CreateStakWith([&](Stak& stak) {
        till->LogicalID = tillLogicalID;
        till->MatchByKey = true;
        till->Load();
        if (till->ID != 0) {
            till->ActivateSubjects(true, false);
            if (till->Ports)
                stak.Manager.Assign(till->Ports.get());
        }
        stak.Manager.SetLoaded();
        return true;
    });
    std::lock_guard<std::mutex> g(tillsLock_);
    tills_[id] = till;
    return id;
}

int TTillPortStakkum::CreateStakPrinters() {
    const int id = CreateStakWith([](Stak& stak) {
        stak.Manager.LoadFromReferenceFlag = false;
        stak.Manager.NamedReferenceFlag = false;
        stak.Manager.Filter.PortNumberList = QStringLiteral("1,2,3");
        stak.Manager.Filter.PortTypeIDList = QStringLiteral("1,9,30");
        stak.Manager.Load();
        return stak.Manager.IsLoaded();
    });
    std::lock_guard<std::mutex> g(tillsLock_);
    tills_[id] = std::make_shared<TTill>();
    return id;
}

int TTillPortStakkum::CreateStakPrimarySecondary(qint32 tillLogicalID, bool primary) {
    const int id = CreateStakWith([&](Stak& stak) {
        stak.Manager.ReferenceManager = TillPortRef;
        stak.Manager.LoadFromReferenceFlag = TillPortRef != nullptr;
        stak.Manager.NamedReferenceFlag = false;
        if (primary)
            stak.Manager.Filter.PortTypeTillLogicalID = tillLogicalID;
        else
            stak.Manager.Filter.PortType2TillLogicalID = tillLogicalID;
        stak.Manager.Load();
        return stak.Manager.IsLoaded();
    });
    std::lock_guard<std::mutex> g(tillsLock_);
    tills_[id] = std::make_shared<TTill>();
    return id;
}

bool TTillPortStakkum::PopStak(int stakID, TTillPort* target) {
    if (!TVenueStakkum::PopStak(stakID, target))
        return false;
    std::shared_ptr<TTill> till;
    {
        std::lock_guard<std::mutex> g(tillsLock_);
        auto it = tills_.find(stakID);
        if (it != tills_.end())
            till = it->second;
    }
    target->OwnTill = std::make_shared<TTill>();
    if (till)
        target->OwnTill->Assign(till.get());
    target->Till = target->OwnTill.get();
    return true;
}

// ---- keypad keys and menus, report-list entries ----------------------------------

namespace {

bool loadKeypadKeys(TKeypadKeyStakManager& keys, qint32 keypadLogicalID, const QString* list) {
    keys.OwnKeypad.Clear();
    keys.OwnKeypad.LogicalID = keypadLogicalID;
    keys.OwnKeypad.MatchByKey = true;
    keys.OwnKeypad.Load();
    keys.Keypad = &keys.OwnKeypad;
    if (list)
        keys.Filter.LogicalIDList = *list;
    if (keys.OwnKeypad.ID == 0) {
        // No such keypad: an open batch without keys.
        keys.Clear();
        keys.SetLoaded();
        return true;
    }
    keys.Reload();
    return keys.IsLoaded();
}

} // namespace

int TKeypadKeyStakkum::CreateStak(qint32 keypadLogicalID) {
    return CreateStakWith([keypadLogicalID](Stak& stak) { return loadKeypadKeys(stak.Manager, keypadLogicalID, nullptr); });
}

int TKeypadKeyStakkum::CreateStakSet(qint32 keypadLogicalID, const QString& list) {
    return CreateStakWith(
        [keypadLogicalID, list](Stak& stak) { return loadKeypadKeys(stak.Manager, keypadLogicalID, &list); }, list, true);
}

int TKeypadMenuStakkum::CreateStak(qint32 keypadLogicalID) {
    return CreateStakWith([keypadLogicalID](Stak& stak) {
        stak.Manager.Filter.KeypadLogicalID = keypadLogicalID;
        stak.Manager.Load();
        return stak.Manager.IsLoaded();
    });
}

int TKeypadMenuStakkum::CreateStakParentNode(qint32 keypadLogicalID, qint32 rootNodeIndex) {
    return CreateStakWith(
        [keypadLogicalID, rootNodeIndex](Stak& stak) {
            stak.Manager.Filter.KeypadLogicalID = keypadLogicalID;
            stak.Manager.Filter.RootNodeIndex = rootNodeIndex;
            stak.Manager.Load();
            return stak.Manager.IsLoaded();
        },
        QString(), false, QStringLiteral("CreateStakParentNode : Error occurred while loading."));
}

int TReportListReportStakkum::CreateStakByReportList(qint32 reportListID) {
    // The IDs of the list's entries (none: a list that selects nothing).
    TmgrReportListReport entries;
    TReportList list;
    list.ID = reportListID;
    entries.ReportList = &list;
    entries.Load();
    QStringList ids;
    {
        auto g = entries.LockList();
        for (const auto& o : entries.GetList())
            ids << QString::number(o->ID);
    }
    return CreateStakSet(ids.isEmpty() ? QStringLiteral("-1") : ids.join(QLatin1Char(',')));
}

} // namespace objects::venue
