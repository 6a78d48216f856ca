#pragma once
// TBKelvoNet2 is one port slot of the main window. A serial or modem slot
// owns the line's queue layer (made on first use) and forwards its events; a
// modem slot also holds the dial-up device and a hang-up timer that drops an
// idle dial-up line. Its dequeue operations are the one way the system drops
// queued messages for a till, whatever kind of port the till is on: on the
// Ethernet slot they go to the Ethernet queues.
//
// Threading: main thread only (its timers and events run there); the queues
// its dequeue operations reach have their own locks.
//
// What the slot needs from outside the links (the online-till list, the till
// records, the system settings, the main window's panels and the Ethernet
// queues) comes in through PortServices, set once by the main window.

#include "platform/hooks.h"
#include <cstdint>
#include <functional>
#include <QObject>
#include <QString>
#include "links/jkelvonet2.h"
#include "links/tcpipqueue.h"
#include "tillstore/srmstruct.h"

class QTimer;
class QWidget;

namespace platform {
class SerialPort;
}

namespace links {

// TAPI's numbers for why a call ended (disconnect modes) and why a call
// could not be started (line errors, negative as signed 32-bit values).
namespace tapi {
constexpr int32_t LINEDISCONNECTMODE_NORMAL = 0x1;
constexpr int32_t LINEDISCONNECTMODE_UNKNOWN = 0x2;
constexpr int32_t LINEDISCONNECTMODE_FORWARDED = 0x10;
constexpr int32_t LINEDISCONNECTMODE_BUSY = 0x20;
constexpr int32_t LINEDISCONNECTMODE_NOANSWER = 0x40;
constexpr int32_t LINEDISCONNECTMODE_NODIALTONE = 0x1000;
constexpr int32_t LINEERR_INVALADDRESS = int32_t(0x80000010u);
constexpr int32_t LINEERR_RESOURCEUNAVAIL = int32_t(0x80000047u);
constexpr int32_t LINEERR_OPERATIONFAILED = int32_t(0x80000048u);
} // namespace tapi

enum class TapiState { Idle, Offering, Accepted, Dialing, Connected, Disconnecting };

// The dial-up device of a modem slot, made by the dialler: one modem in
// front of the slot's com port. It dials, answers incoming calls, reports
// the call's progress through its events and hangs up. While waiting for
// calls (auto-answer) it is Idle. Its events are raised from the event loop,
// never inside the call that caused them.
//
// Main thread only.
class TTapiDevice {
public:
    virtual ~TTapiDevice() = default;
    virtual TapiState State() const = 0;
    bool Connected() const { return State() == TapiState::Connected; }
    // Dials the number; OnTapiConnect once the call is up, OnTapiFail when
    // no attempt got through.
    virtual void Dial(const QString& number) = 0;
    // Waits for calls and answers on ring AnswerOnRing, until cancelled.
    virtual void AutoAnswer() = 0;
    // Ends what the device is doing: a dial, the wait for calls, or a
    // connected call (OnTapiPortClose once the modem is back on hook).
    virtual void CancelCall() = 0;
    // The com port the device talks through (the slot's; not owned).
    virtual void SetComPort(platform::SerialPort* port) = 0;
    virtual void SetSelectedDevice(const QString& name) = 0;
    virtual QString SelectedDevice() const = 0;
    // The com port number of the selected device, 0 when it names none.
    virtual int GetComNumber() const = 0;
    // The bit rate of the connected call.
    virtual uint32_t GetBPSRate() const = 0;
    // The disconnect mode of the last call that ended, or the negative line
    // error of a dial that could not start; 0 when neither happened since
    // the last dial or auto-answer start.
    virtual int32_t FailureCode() const = 0;
    // The last call was ended by a CancelCall made after the last dial or
    // auto-answer start.
    virtual bool CancelledFromHere() const = 0;

    int MaxAttempts = 1;     // dial attempts per call
    int RetryWait = 5;       // seconds between attempts
    int AnswerOnRing = 1;    // rings before an incoming call is answered

    std::function<void(TTapiDevice*)> OnTapiConnect;
    std::function<void(TTapiDevice*)> OnTapiStatus;
    std::function<void(TTapiDevice*)> OnTapiPortClose;
    std::function<void(TTapiDevice*)> OnTapiPortOpen;
    std::function<void(TTapiDevice*)> OnTapiFail;
    // Drops the connect, status, port-close, port-open and fail handlers.
    void ClearHandlers() {
        OnTapiConnect = nullptr;
        OnTapiStatus = nullptr;
        OnTapiPortClose = nullptr;
        OnTapiPortOpen = nullptr;
        OnTapiFail = nullptr;
    }
};

struct PortServices {
    // The sales-intake setting.
    platform::Hook<bool()> salesIntakeOn{"links.salesIntakeOn"};
    // Walks the online-till list: (port slot, till ID, the dial-up device of
    // the entry's slot) for each entry.
    platform::Hook<void(const std::function<void(int portSlot, uint16_t tillId, const TTapiDevice* tapi)>&)> forEachOnlineTill{"links.forEachOnlineTill"};
    // The index of the Ethernet slot (-1 when there is none).
    platform::Hook<int()> ethernetSlot{"links.ethernetSlot"};
    // The till's record exists and its sale-exists reminder counter is set.
    platform::Hook<bool(uint16_t tillId)> tillHasUnsentSales{"links.tillHasUnsentSales"};
    // Rewrites the slot's status panel.
    platform::Hook<void(int slot)> showPortStatus{"links.showPortStatus"};
    // The Ethernet queues.
    platform::Hook<void(uint16_t tillId, const tillstore::SRMStruct* endpoint, int extra)> dequeueEthernetTill{"links.dequeueEthernetTill"};
    platform::Hook<void(uint16_t tillId, uint8_t kind, const tillstore::SRMStruct* endpoint, int extra)> dequeueEthernetTillKind{"links.dequeueEthernetTillKind"};
    platform::Hook<void()> clearAllEthernetQueues{"links.clearAllEthernetQueues"};
};
// The services every slot uses; empty members do nothing.
PortServices& portServices();

// State kept with each Ethernet connection's queues (one per queue slot).
using PendingRAM = links::PendingRAM;

class TBKelvoNet2 : public QObject {
    Q_OBJECT
public:
    static constexpr int EthernetKind = 13;

    explicit TBKelvoNet2(QObject* owner = nullptr);
    ~TBKelvoNet2() override;

    int Tag = 0;   // the slot number
    std::function<void(TKelvoNet2* sender, uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID,
                       uint32_t lowLag, uint32_t highLag)>
        OnSendOK;
    std::function<void(TKelvoNet2* sender)> OnMsgCountRefresh;
    std::function<void(TKelvoNet2* sender, const QByteArray& rawFrame)> OnMessage;

    TKelvoNet2* Net = nullptr;   // owned; null until first use
    int32_t PortKind = 0;        // 0 serial or modem, 13 Ethernet
    uint8_t ICMplusSeen = 0;
    TTapiDevice* TapiDevice = nullptr;   // owned; modem slots only
    uint32_t DialRecord = 0;
    uint32_t HangupInterval = 60000;
    int32_t DialParam = 0;
    QTimer* HangupTimer = nullptr;
    // Every hang-up interval the timer is armed with is multiplied by it;
    // the dialler sets it from the machine settings (above 0; 1 outside
    // tests).
    double HangupScale = 1.0;
    QString ModemName;
    uint8_t AutoAnswer = 0;
    QWidget* StatusPanel = nullptr;

    void CreateNet();
    void SetOpen(bool open);
    bool GetOpen() const;
    void SetComPort(uint8_t n);
    uint8_t GetComPort() const;
    platform::SerialPort* GetApdComPort() const;
    int GetMessageCount() const;

    void SetStatusPollRate(uint16_t v);
    void SetAckResponseTimeOut(uint16_t v);
    void SetMessagePollRate(uint16_t v);
    void SetAttempts(uint16_t v);
    void SetTimeoutFactor(uint8_t v);

    void SetOnOnline(std::function<void(TKelvoNet2*)> h);
    void SetOnOffline(std::function<void(TKelvoNet2*)> h);
    void SetOnICMplus(std::function<void(TKelvoNet2*)> h);
    void SetOnDeviceUp(std::function<void(TKelvoNet2*, uint16_t)> h);
    void SetOnDeviceDown(std::function<void(TKelvoNet2*, uint16_t)> h);
    void SetOnSendFail(decltype(TKelvoNet2::OnSendFail) h);

    void DeviceDeQueue(uint16_t tillId, const tillstore::SRMStruct* endpoint, int extra = 0);
    void DeviceTagDeQueue(uint16_t tillId, uint8_t kind, const tillstore::SRMStruct* endpoint, int extra = 0);
    void DeQueueAll();

    void Dial(const QString& number);
    void StartHangupTimer(uint32_t intervalMs);
    void HangUp();
    bool TillsStillOnline() const;
    void HangupTimerTimer();

    void NetSendOK(TKelvoNet2* sender, uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID,
                   uint32_t lowLag, uint32_t highLag);
    void NetMessage(TKelvoNet2* sender, const QByteArray& rawFrame);
    void NetMsgCountRefresh(TKelvoNet2* sender);

private:
    void makeHangupTimer();
    int armedInterval(uint32_t ms) const;
    void rearmHangup();
    void refreshPanel();
    void dropTapiDevice();
};

} // namespace links
