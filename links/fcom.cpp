#include "links/fcom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <QTimer>
#include "platform/activity.h"
#include "platform/serialport.h"
#include "platform/translate.h"

namespace links {

PortServices& portServices() {
    static PortServices s;
    return s;
}
// Listed from the start, so a program that never fills one says so.
[[maybe_unused]] const bool portServicesListed = (portServices(), true);

namespace {
bool salesIntakeOn() {
    const auto& f = portServices().salesIntakeOn;
    return f && f();
}
constexpr uint32_t DialHangupMs = 90000;
constexpr uint32_t AfterHangupMs = 5000;
} // namespace

TBKelvoNet2::TBKelvoNet2(QObject* owner) : QObject(owner) {}

TBKelvoNet2::~TBKelvoNet2() {
    if (TapiDevice) {
        TapiDevice->CancelCall();
        TapiDevice->ClearHandlers();
        delete TapiDevice;
        TapiDevice = nullptr;
    }
    if (HangupTimer) {
        HangupTimer->stop();
        delete HangupTimer;
        HangupTimer = nullptr;
    }
    if (Net) {
        try {
            if (Net->GetOpen()) Net->SetOpen(false);
        } catch (...) {
            // The port goes anyway: a close that fails leaves nothing to undo.
        }
        delete Net;
        Net = nullptr;
    }
}

void TBKelvoNet2::CreateNet() {
    if (Net) return;
    Net = new TKelvoNet2();
    Net->Tag = Tag;
    Net->OnMessage = [this](TKelvoNet2* s, const QByteArray& m) { NetMessage(s, m); };
    Net->OnSendOK = [this](TKelvoNet2* s, uint32_t a, uint32_t b, uint32_t c, uint16_t d, uint32_t l, uint32_t h) {
        NetSendOK(s, a, b, c, d, l, h);
    };
    Net->OnMsgCountRefresh = [this](TKelvoNet2* s) { NetMsgCountRefresh(s); };
}

void TBKelvoNet2::dropTapiDevice() {
    TapiDevice->CancelCall();
    TapiDevice->ClearHandlers();
    delete TapiDevice;
    TapiDevice = nullptr;
}

void TBKelvoNet2::SetOpen(bool open) {
    if (open) CreateNet();
    if (!open && TapiDevice) {
        if (TapiDevice->Connected()) dropTapiDevice();
        if (Net) Net->GetApdComPort()->setTapiMode(true);
    }
    if (Net) Net->SetOpen(open);
}

bool TBKelvoNet2::GetOpen() const { return Net && Net->GetOpen(); }

void TBKelvoNet2::SetComPort(uint8_t n) {
    CreateNet();
    Net->SetComPort(n);
}

uint8_t TBKelvoNet2::GetComPort() const { return Net ? Net->GetComPort() : 0; }

platform::SerialPort* TBKelvoNet2::GetApdComPort() const { return Net ? Net->GetApdComPort() : nullptr; }

int TBKelvoNet2::GetMessageCount() const { return Net ? Net->GetMessageCount() : 0; }

void TBKelvoNet2::SetStatusPollRate(uint16_t v) {
    if (Net) Net->SetStatusPollRate(v);
}
void TBKelvoNet2::SetAckResponseTimeOut(uint16_t v) {
    if (Net) Net->SetAckResponseTimeout(v);
}
void TBKelvoNet2::SetMessagePollRate(uint16_t v) {
    if (Net) Net->SetMessagePollRate(v);
}
void TBKelvoNet2::SetAttempts(uint16_t v) {
    if (Net) Net->SetAttempts(v);
}
void TBKelvoNet2::SetTimeoutFactor(uint8_t v) {
    if (Net) Net->SetTimeoutFactor(v);
}

void TBKelvoNet2::SetOnOnline(std::function<void(TKelvoNet2*)> h) {
    if (Net) Net->OnOnline = std::move(h);
}
void TBKelvoNet2::SetOnOffline(std::function<void(TKelvoNet2*)> h) {
    if (Net) Net->OnOffline = std::move(h);
}
void TBKelvoNet2::SetOnICMplus(std::function<void(TKelvoNet2*)> h) {
    if (Net) Net->OnICMplus = std::move(h);
}
void TBKelvoNet2::SetOnDeviceUp(std::function<void(TKelvoNet2*, uint16_t)> h) {
    if (Net) Net->OnDeviceUp = std::move(h);
}
void TBKelvoNet2::SetOnDeviceDown(std::function<void(TKelvoNet2*, uint16_t)> h) {
    if (Net) Net->OnDeviceDown = std::move(h);
}
void TBKelvoNet2::SetOnSendFail(decltype(TKelvoNet2::OnSendFail) h) {
    if (Net) Net->OnSendFail = std::move(h);
}

void TBKelvoNet2::refreshPanel() {
    if (const auto& f = portServices().showPortStatus) f(Tag);
}

void TBKelvoNet2::DeviceDeQueue(uint16_t tillId, const tillstore::SRMStruct* endpoint, int extra) {
    if (Net) Net->DeviceDeQueue(tillId);
    else if (endpoint && portServices().dequeueEthernetTill) portServices().dequeueEthernetTill(tillId, endpoint, extra);
    refreshPanel();
}

void TBKelvoNet2::DeviceTagDeQueue(uint16_t tillId, uint8_t kind, const tillstore::SRMStruct* endpoint, int extra) {
    if (Net) Net->DeviceTagDeQueue(tillId, kind);
    else if (endpoint && portServices().dequeueEthernetTillKind)
        portServices().dequeueEthernetTillKind(tillId, kind, endpoint, extra);
    refreshPanel();
}

void TBKelvoNet2::DeQueueAll() {
    if (Net) Net->DeQueueAll();
    else if (PortKind > 0 && portServices().clearAllEthernetQueues) portServices().clearAllEthernetQueues();
    refreshPanel();
}

void TBKelvoNet2::Dial(const QString& number) {
    if (!Net || !TapiDevice) return;
    platform::postActivity(platform::TranslateText(QStringLiteral("Dialling")) + QLatin1Char(' ') + number,
                           platform::MainListed);
    TapiDevice->Dial(number);
    if (!HangupTimer) makeHangupTimer();
    HangupTimer->stop();
    HangupTimer->setInterval(armedInterval(DialHangupMs));
}

void TBKelvoNet2::makeHangupTimer() {
    HangupTimer = new QTimer(this);
    HangupTimer->setTimerType(Qt::PreciseTimer);
    connect(HangupTimer, &QTimer::timeout, this, &TBKelvoNet2::HangupTimerTimer);
}

int TBKelvoNet2::armedInterval(uint32_t ms) const {
    if (ms == 0) return 0;
    return int(std::clamp(std::round(double(ms) * HangupScale), 1.0, double(std::numeric_limits<int>::max())));
}

void TBKelvoNet2::StartHangupTimer(uint32_t intervalMs) {
    if (!HangupTimer) {
        makeHangupTimer();
        HangupTimer->setInterval(armedInterval(intervalMs != 0 && intervalMs > HangupInterval ? intervalMs : HangupInterval));
    }
    if (HangupTimer->interval() != 0) HangupTimer->start();
}

void TBKelvoNet2::HangUp() {
    DialRecord = 0;
    DialParam = 0;
    HangupInterval = AfterHangupMs;
    if (TapiDevice) TapiDevice->CancelCall();
}

bool TBKelvoNet2::TillsStillOnline() const {
    const PortServices& s = portServices();
    if (!s.forEachOnlineTill || !s.tillHasUnsentSales) return false;
    bool found = false;
    const int ethernetSlot = s.ethernetSlot ? s.ethernetSlot() : -1;
    s.forEachOnlineTill([&](int slot, uint16_t tillId, const TTapiDevice* tapi) {
        if (found || slot == ethernetSlot || tapi != TapiDevice) return;
        if (s.tillHasUnsentSales(tillId)) found = true;
    });
    return found;
}

void TBKelvoNet2::HangupTimerTimer() {
    if (HangupTimer) HangupTimer->stop();
    if (!(salesIntakeOn() && TillsStillOnline())) HangUp();
    if (GetOpen()) StartHangupTimer(0);
}

void TBKelvoNet2::rearmHangup() {
    if (!HangupTimer) return;
    HangupTimer->stop();
    HangupTimer->setInterval(armedInterval(HangupInterval));
    StartHangupTimer(0);
}

void TBKelvoNet2::NetSendOK(TKelvoNet2* sender, uint32_t tag, uint32_t dbTag, uint32_t typeTag, uint16_t deviceID,
                            uint32_t lowLag, uint32_t highLag) {
    if (OnSendOK) OnSendOK(sender, tag, dbTag, typeTag, deviceID, lowLag, highLag);
    rearmHangup();
}

void TBKelvoNet2::NetMessage(TKelvoNet2* sender, const QByteArray& raw) {
    if (OnMessage) OnMessage(sender, raw);
    // While sales are not taken in, a sale frame alone does not keep a
    // dial-up line up; the type is the first payload byte.
    if (!salesIntakeOn() && raw.size() > knframe::TillTypeAt && raw[knframe::TillTypeAt] == 'S') return;
    rearmHangup();
}

void TBKelvoNet2::NetMsgCountRefresh(TKelvoNet2* sender) {
    if (OnMsgCountRefresh) OnMsgCountRefresh(sender);
}

} // namespace links
