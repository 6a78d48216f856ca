/*
 * Keeps a mutex-guarded list of tills, one entry per till number, and tells the outside world when
 * a till comes or goes. TillOnline adds or refreshes an entry, while TillOffline, RemovePort and
 * RemoveHost drop entries after copying them to the linked seen list. News leaves through the
 * optional services object: as XML packets when this is the online list in SQL mode, otherwise as
 * direct notifications built from the till record. Till number 0 is refused wherever a single till
 * is looked up, added or dropped.
 */
#include "tillstore/activetills.h"

#include <unistd.h>
#include <atomic>
#include <optional>

#include "platform/clock.h"
#include "tillstore/liststruct.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace tillstore {

namespace {

// Borrowed pointers to the process-wide lists; a list that is destroyed takes itself out of them.
std::atomic<TActiveTills*> onlineList{nullptr};
std::atomic<TActiveTills*> seenList{nullptr};

// Detailed lines reach only the journal while detailed logging is off,
// which it is for the whole run.
void postDetailed(const QString& text) { PostActivityLine(text, platform::JournalOnly); }

// The apostrophe is replaced after toHtmlEscaped, because the other order would escape the
// ampersand of &#39; again. For example, bar's becomes bar&#39;s.
QString attr(const QString& v) { return v.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;")); }

// The buffer is zeroed and its last byte withheld from gethostname, so even a truncated name stays
// terminated. A failed call gives an empty string.
QString localHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return QString();
    return QString::fromLocal8Bit(name);
}

const QString packetStart = QStringLiteral("<DATAPACKET><TILLONLINEDATA>");
const QString packetEnd = QStringLiteral("</TILLONLINEDATA></DATAPACKET>");

QString offlineElement(uint16_t tillId) {
    return QStringLiteral("<TILLOFFLINE TillID=\"%1\" />").arg(tillId);
}

// Kinds whose pending words a till coming online lowers to 1, so that
// updates interrupted while it was away start over (the code upgrade keeps
// its state).
bool lowersOnReturn(int kind) { return kind == 0 || (kind >= 2 && kind <= 16); }

} // namespace

QString HostOfflinePacket(const QString& host) {
    return packetStart + QStringLiteral("<HOSTOFFLINE Host=\"%1\" />").arg(attr(host)) + packetEnd;
}

// The host is filled in last, so a percent sign in it can't be taken for a place marker by a later
// arg call.
QString TillOnlinePacket(uint16_t tillId, const QString& host) {
    return packetStart + QStringLiteral("<TILLONLINE TillID=\"%1\" Host=\"%2\" />").arg(tillId).arg(attr(host)) +
           packetEnd;
}

QString TillOfflinePacket(uint16_t tillId) { return packetStart + offlineElement(tillId) + packetEnd; }

// Puts all tills into one envelope: ids 3 and 7 give two TILLOFFLINE elements in a single packet,
// and an empty vector gives the bare envelope.
QString TillsOfflinePacket(const std::vector<uint16_t>& tillIds) {
    QString p = packetStart;
    for (uint16_t id : tillIds) p += offlineElement(id);
    return p + packetEnd;
}

TActiveTills* OnlineTills() { return onlineList.load(); }
TActiveTills* SeenTills() { return seenList.load(); }
void InstallActiveTills(TActiveTills* online, TActiveTills* seen) {
    onlineList.store(online);
    seenList.store(seen);
}

// Members are set before the body runs, so the opening host packet can already go through
// services_. It is sent while the list is still empty.
TActiveTills::TActiveTills(uint8_t kind, Setup setup)
    : kind_(kind), tillStore_(setup.tillStore), seen_(setup.seenTills), services_(setup.services) {
    if (sqlReporting()) {
        host_ = setup.hostName.isEmpty() ? localHostName() : setup.hostName;
        send(HostOfflinePacket(host_));
    }
}

TActiveTills::TActiveTills(uint8_t kind) : TActiveTills(kind, Setup()) {}

// Clears a global pointer only if it still points here, so destroying an old list leaves a newly
// installed one in place.
TActiveTills::~TActiveTills() {
    if (sqlReporting()) send(HostOfflinePacket(host_));
    if (OnlineTills() == this) onlineList.store(nullptr);
    if (SeenTills() == this) seenList.store(nullptr);
}

void TActiveTills::setSeenTills(TActiveTills* seen) {
    Lock lk(mutex_);
    seen_ = seen;
}

void TActiveTills::setServices(TillOnlineServices* services) {
    Lock lk(mutex_);
    services_ = services;
}

// The store given at construction wins over the process-wide one. The result can be null, so
// callers test it.
ListStruct* TActiveTills::store() const { return tillStore_ ? tillStore_ : ProcessTillStore(); }

bool TActiveTills::sqlReporting() const { return kind_ == OnlineList && SqlModeActive(); }

// Restates the whole list: first the host as offline, then one online packet per till, so tills 3
// and 7 give three packets. The ids are copied under the lock and sent after its release, which
// keeps the lock short.
void TActiveTills::ReportToBackOffice() const {
    if (!sqlReporting()) return;
    std::vector<uint16_t> tills;
    {
        Lock lk(mutex_);
        for (const auto& e : entries_) tills.push_back(e->TillID);
    }
    send(HostOfflinePacket(host_));
    for (uint16_t till : tills) send(TillOnlinePacket(till, host_));
}

void TActiveTills::send(const QString& packet) const {
    if (services_) services_->XMLTillOnline(packet);
}

// Callers must hold mutex_, and the index is good only until entries_ changes. Gives -1 when the
// till is not listed.
int TActiveTills::indexOf(uint16_t tillId) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i]->TillID == tillId) return int(i);
    return -1;
}

// Callers hold this list's mutex_, so a list linked to itself is skipped; otherwise SetTill would
// take the same lock again. SetTill's answer is not needed here.
void TActiveTills::copyToSeen(const SRMStruct& e) const {
    if (!seen_ || seen_ == this) return;
    SRMStruct ignored;
    seen_->SetTill(ignored, e.TillID, e.Port, false, e.Socket.Slot, e.Socket.Address, e.Socket);
}

int TActiveTills::Count() const {
    Lock lk(mutex_);
    return int(entries_.size());
}

// Start with index 0 and call until false. The index moves on even at the end, and out is then
// left untouched. The lock covers one call only, so removals between calls shift the entries and a
// walk can skip one.
bool TActiveTills::GetNext(int& index, SRMStruct& out) const {
    Lock lk(mutex_);
    const int i = index++;
    if (i < 0 || size_t(i) >= entries_.size()) return false;
    out = *entries_[size_t(i)];
    return true;
}

bool TActiveTills::FindTill(uint16_t tillId, SRMStruct& out) const {
    if (tillId == 0) return false;
    Lock lk(mutex_);
    const int i = indexOf(tillId);
    if (i < 0) return false;
    out = *entries_[size_t(i)];
    return true;
}

// Adds or overwrites an entry without telling services or touching till records, which is what
// copyToSeen relies on. The unnamed bool is ignored, and out stays unchanged for till 0.
void TActiveTills::SetTill(SRMStruct& out, uint16_t tillId, int16_t port, bool, uint16_t slot,
                           const QString& address, const EthernetSocket& route) {
    if (tillId == 0) return;
    Lock lk(mutex_);
    int i = indexOf(tillId);
    if (i < 0) {
        auto e = std::make_unique<SRMStruct>();
        e->TillID = tillId;
        e->Online = 1;
        entries_.push_back(std::move(e));
        i = int(entries_.size()) - 1;
    }
    SRMStruct& e = *entries_[size_t(i)];
    e.Port = port;
    e.Socket.Address = address;
    // Only the low byte of the slot is kept: 0x0103 is stored as 3.
    e.Socket.Slot = uint16_t(slot & 0xFF);
    e.Socket.Server = route.Server;
    e.Socket.Connection = route.Connection;
    out = e;
}

// Runs for new and known tills alike and returns true for both; only till 0 gives false. The
// record is settled first, then the entry under the lock, and a newcomer is announced last, after
// the lock is released.
bool TActiveTills::TillOnline(SRMStruct& out, uint16_t tillId, int16_t port, bool createRecord, uint16_t slot,
                              const QString& address, const EthernetSocket& route) {
    if (tillId == 0) return false;

    ListStruct* tills = store();
    // A till record of the defaults, made only for a till the store does not
    // hold (every message of a till comes through here).
    std::optional<Record<TillStruct>> defaults;
    const bool missing = !tills || !tills->FindRecord(tillId);
    if (missing) {
        defaults.emplace();
        defaults->setTillId(tillId);
        defaults->SetDefaults();
        // The record is added before the entry is made, so the lookup in the new-entry branch
        // below finds it.
        if (createRecord && tills && tills->AddRecord(defaults->data(), defaults->data(), true) && services_)
            services_->TillRecordAdded(tillId);
    }
    // Implies that defaults is filled, which the two SendGetInformation calls depend on. A till
    // without a record is asked again at each call until the store holds one.
    const bool askInformation = missing && !createRecord;

    SRMStruct entry;
    bool added = false;
    {
        Lock lk(mutex_);
        const int i = indexOf(tillId);
        if (i >= 0) {
            SRMStruct& e = *entries_[size_t(i)];
            // The slot is left out of this test: a change of slot alone updates the entry but is
            // not passed to the seen list.
            const bool moved = e.Port != port || e.Socket.Address != address || e.Socket.Server != route.Server ||
                               e.Socket.Connection != route.Connection;
            e.Port = port;
            e.Socket.Address = address;
            e.Socket.Slot = uint16_t(slot & 0xFF);
            e.Socket.Server = route.Server;
            e.Socket.Connection = route.Connection;
            if (moved) copyToSeen(e);
            if (askInformation && services_) services_->SendGetInformation(e, defaults->deviceType());
            entry = e;
        } else {
            auto e = std::make_unique<SRMStruct>();
            e->TillID = tillId;
            e->Port = port;
            e->Online = 1;
            e->Socket.Address = address;
            e->Socket.Slot = uint16_t(slot & 0xFF);
            e->Socket.Server = route.Server;
            e->Socket.Connection = route.Connection;
            // Copied before the move below, which leaves e null.
            entry = *e;
            entries_.push_back(std::move(e));
            added = true;
            if (askInformation && services_) services_->SendGetInformation(entry, defaults->deviceType());
            if (uint8_t* rec = tills ? tills->FindRecord(tillId) : nullptr) {
                // A view over the stored bytes, so the setters below change the record in place.
                const TillStruct till(platform::ByteView(rec, TillStruct::Size));
                till.setUpdate(ukDelayedSaleReminder, 1);
                // Only words above 1 are lowered: kind 5 at 7 drops to 1, while 0 stays 0 and kind
                // 1 is passed over whatever it holds.
                for (int k = 0; k <= ukKeypadChange; ++k)
                    if (lowersOnReturn(k) && till.update(k) > 1) till.setUpdate(k, 1);
            }
            if (services_) services_->RefreshTillLists();
        }
    }
    if (services_) services_->ShowTillsOnline();
    // A till already listed stops here, so repeated messages don't announce it again.
    if (!added) {
        out = entry;
        return true;
    }

    if (sqlReporting()) {
        const uint32_t started = platform::tickCount();
        send(TillOnlinePacket(tillId, host_));
        postDetailed(QStringLiteral("%1 After Call to XMLTillOnline").arg(platform::ticksSince(started)));
    } else if (services_) {
        const uint8_t* rec = tills ? tills->FindRecord(tillId) : nullptr;
        // The record is looked up afresh and may be gone although the first lookup found it;
        // view() below then still needs an object to read from.
        if (!rec && !defaults) defaults.emplace();
        const TillStruct till = rec ? TillStruct(platform::ByteView(const_cast<uint8_t*>(rec), TillStruct::Size))
                                    : defaults->view();
        if (till.deviceType() == BanquetDeviceType) services_->BanquetNotifyTill(tillId, true);
        services_->KMNotifyTill(tillId, true, till.deviceType(), till.name());
    }
    out = entry;
    return true;
}

// Returns true only if an entry was dropped; for an unlisted till just ShowTillsOnline is called.
bool TActiveTills::TillOffline(uint16_t tillId) {
    if (tillId == 0) return false;
    bool removed = false;
    {
        Lock lk(mutex_);
        for (int i = int(entries_.size()) - 1; i >= 0; --i) {
            if (entries_[size_t(i)]->TillID != tillId) continue;
            // The copy must precede the erase, which destroys the entry.
            copyToSeen(*entries_[size_t(i)]);
            entries_.erase(entries_.begin() + i);
            removed = true;
            // One match is enough, since entries are added only after indexOf finds none for that
            // number.
            break;
        }
        if (removed) {
            if (sqlReporting()) {
                send(TillOfflinePacket(tillId));
                if (services_)
                    services_->TillInformationSet(tillId, {QString(), QString(), QString(), QString(),
                                                           QStringLiteral("N"), QString(), QString()});
            } else {
                ListStruct* tills = store();
                if (uint8_t* rec = tills ? tills->FindRecord(tillId) : nullptr) {
                    const TillStruct till(platform::ByteView(rec, TillStruct::Size));
                    till.setSnoop(0);
                    if (services_) {
                        if (till.deviceType() == BanquetDeviceType) services_->BanquetNotifyTill(tillId, false);
                        services_->KMNotifyTill(tillId, false, till.deviceType(), till.name());
                    }
                }
            }
            if (services_) {
                services_->LorvetRemove(tillId);
                services_->RefreshTillLists();
            }
        }
    }
    if (services_) services_->ShowTillsOnline();
    return removed;
}

// Shared by RemovePort and RemoveHost: drops every entry that match accepts and returns whether
// there were any. Ids are gathered under the lock so that SQL mode can report them together in one
// packet afterwards.
template <class Match>
bool TActiveTills::removeWhere(Match match, bool portRemoval) {
    std::vector<uint16_t> gone;
    {
        Lock lk(mutex_);
        // Walking backwards keeps the indexes still to visit valid after an erase. If tills 4, 9
        // and 12 all match, gone holds 12, 9, 4.
        for (int i = int(entries_.size()) - 1; i >= 0; --i) {
            const SRMStruct& e = *entries_[size_t(i)];
            if (!match(e)) continue;
            gone.push_back(e.TillID);
            // Ports are stored from 0 but journalled from 1, so port 0 reads as Port 1.
            if (portRemoval) postDetailed(QString::asprintf("Remove Port %i, Till %u", e.Port + 1, unsigned(e.TillID)));
            uint8_t* rec = nullptr;
            if (ListStruct* tills = store()) FindTillRecord(rec, e.TillID, *tills);
            if (rec && services_) {
                const TillStruct till(platform::ByteView(rec, TillStruct::Size));
                if (till.deviceType() == BanquetDeviceType) services_->BanquetNotifyTill(e.TillID, false);
                services_->KMNotifyTill(e.TillID, false, till.deviceType(), till.name());
            }
            // Last use of e, since the erase below frees what it refers to.
            copyToSeen(e);
            entries_.erase(entries_.begin() + i);
        }
    }
    if (sqlReporting()) send(TillsOfflinePacket(gone));
    if (services_) {
        services_->ShowTillsOnline();
        if (!gone.empty()) services_->RefreshTillLists();
    }
    return !gone.empty();
}

void TActiveTills::RemovePort(int16_t port) {
    removeWhere([port](const SRMStruct& e) { return e.Port == port; }, true);
}

// Compares the address text exactly, so a different spelling of the same host does not match.
bool TActiveTills::RemoveHost(const QString& address) {
    return removeWhere([&address](const SRMStruct& e) { return e.Socket.Address == address; }, false);
}

} // namespace tillstore
