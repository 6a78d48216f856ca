#pragma once
// The lists of till endpoints: the online-till list (kind 0, the tills the
// server can reach now) and the seen-tills list (kind 1, every till heard
// from since start-up with its last endpoint, only ever added to or
// updated). Entries keep the order in which tills were added; a till ID
// occurs at most once.
//
// Threads: every operation holds the list's lock for its whole work. The
// online list calls SetTill on the seen-tills list while holding its own
// lock, so the order is always online list first; nothing takes them the
// other way round. FindTill, GetNext and Count may be called from any
// thread; the operations that add or remove tills refresh windows and run on
// the main thread. Endpoints are handed out as copies.
//
// In SQL mode the online-till list reports every change to the back office
// as an XML datapacket through TillOnlineServices::XMLTillOnline.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>
#include <QString>
#include <QStringList>

#include "tillstore/srmstruct.h"

namespace tillstore {

class ListStruct;

// What the lists tell the rest of the program. Every call is optional: the
// defaults do nothing. Calls may come while the list's lock is held, so an
// implementation may read the list (the lock is recursive) but must not
// take another lock that a thread holding it waits on with the list.
class TillOnlineServices {
public:
    virtual ~TillOnlineServices() = default;
    // Data-access module (SQL mode); results are ignored.
    virtual void XMLTillOnline(const QString& /*datapacket*/) {}
    // Till information fields, in order; an empty text is an absent field.
    virtual void TillInformationSet(uint16_t /*tillId*/, const QStringList& /*fields*/) {}
    // Removes the till's display window of the screen module.
    virtual void LorvetRemove(uint16_t /*tillId*/) {}
    // Asks a till whose record was missing for its information.
    virtual void SendGetInformation(const SRMStruct& /*endpoint*/, uint8_t /*deviceType*/) {}
    // Messaging modules.
    virtual void KMNotifyTill(uint16_t /*tillId*/, bool /*online*/, uint8_t /*deviceType*/, const QString& /*name*/) {}
    virtual void BanquetNotifyTill(uint16_t /*tillId*/, bool /*online*/) {}
    // The main window's tills-online panel.
    virtual void ShowTillsOnline() {}
    // The till setup dialog's and the till manager's till lists (each only
    // when its window is open).
    virtual void RefreshTillLists() {}
    // A till record was added to the till store for a till heard from.
    virtual void TillRecordAdded(uint16_t /*tillId*/) {}
};

// Datapackets (single line, no declaration; attribute values XML-escaped).
QString HostOfflinePacket(const QString& host);
QString TillOnlinePacket(uint16_t tillId, const QString& host);
QString TillOfflinePacket(uint16_t tillId);
// Several tills offline, in the order given (possibly none).
QString TillsOfflinePacket(const std::vector<uint16_t>& tillIds);

// The device type whose tills are reported to the banquet module.
constexpr uint8_t BanquetDeviceType = 14;

class TActiveTills {
public:
    enum Kind : uint8_t { OnlineList = 0, SeenList = 1 };

    struct Setup {
        // The till store; null means the process-wide one, looked up at each
        // use so that a commit's swap is followed. A store given here is
        // used as it is: never give the process-wide one.
        ListStruct* tillStore = nullptr;
        // The seen-tills list the online list copies entries into.
        TActiveTills* seenTills = nullptr;
        TillOnlineServices* services = nullptr;
        // Overrides the local computer's name (tests); empty = ask the system.
        QString hostName{};
    };

    // Kind 0 in SQL mode takes the local computer's name as its host text and
    // sends the host-offline datapacket, so the back office marks every till
    // of this server offline; otherwise the host text is "0".
    TActiveTills(uint8_t kind, Setup setup);
    explicit TActiveTills(uint8_t kind);
    // Kind 0 in SQL mode sends the host-offline datapacket again.
    ~TActiveTills();
    TActiveTills(const TActiveTills&) = delete;
    TActiveTills& operator=(const TActiveTills&) = delete;

    uint8_t kind() const { return kind_; }
    const QString& host() const { return host_; }
    void setSeenTills(TActiveTills* seen);
    void setServices(TillOnlineServices* services);
    // SQL mode, the online list: tells the back office afresh that this
    // host's tills are the ones online now (the host's rows cleared, each
    // till's row made), for a back office that was not reached when they
    // came. Nothing elsewhere.
    void ReportToBackOffice() const;

    int Count() const;
    // Copies entry `index` and answers true; false past the end. The index
    // grows by one either way.
    bool GetNext(int& index, SRMStruct& out) const;
    // False for till ID 0 or a till not in the list (out unchanged).
    bool FindTill(uint16_t tillId, SRMStruct& out) const;
    // Records that the till is reachable on that route; false only for till
    // ID 0. A till without a record gets a default one (stored when
    // createRecord is set).
    // `route` adds the server and connection of a TCP till (its Address and
    // Slot are not read: those come from `address` and `slot`).
    bool TillOnline(SRMStruct& out, uint16_t tillId, int16_t port, bool createRecord, uint16_t slot,
                    const QString& address, const EthernetSocket& route = {});
    // Updates or appends the entry and reports nothing (the seen-tills list).
    void SetTill(SRMStruct& out, uint16_t tillId, int16_t port, bool ignored, uint16_t slot, const QString& address,
                 const EthernetSocket& route = {});
    bool TillOffline(uint16_t tillId);
    void RemovePort(int16_t port);
    // Case-sensitive match of the peer address; true when any was removed.
    bool RemoveHost(const QString& address);

private:
    using Lock = std::lock_guard<std::recursive_mutex>;
    ListStruct* store() const;
    bool sqlReporting() const;
    void send(const QString& packet) const;
    int indexOf(uint16_t tillId) const;
    void copyToSeen(const SRMStruct& entry) const;
    // Walks the entries from the last, removing those `match` selects.
    template <class Match> bool removeWhere(Match match, bool portRemoval);

    uint8_t kind_;
    QString host_ = QStringLiteral("0");
    ListStruct* tillStore_;
    TActiveTills* seen_;
    TillOnlineServices* services_;
    mutable std::recursive_mutex mutex_;
    std::vector<std::unique_ptr<SRMStruct>> entries_;
};

// The program's two lists, made when communications start; null before.
TActiveTills* OnlineTills();
TActiveTills* SeenTills();
void InstallActiveTills(TActiveTills* online, TActiveTills* seen);

} // namespace tillstore
