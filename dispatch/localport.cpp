#include "dispatch/localport.h"

#include "platform/cp1252.h"
#include "platform/mainthread.h"
#include "tillstore/receipttext.h"
#include "tillstore/tilltexts.h"

namespace dispatch {

QByteArray LocalPortMessage(uint8_t port, const QString& text) {
    QByteArray raw = platform::toCp1252(text);
    tillstore::UnescapeHexText(raw);
    QByteArray msg;
    msg.append('D');
    msg.append(char(port));
    // A CR at the limit writes both its bytes: the message keeps to the limit.
    msg.append(tillstore::ConvertPrinterText(raw, LocalPortTextLimit).left(LocalPortTextLimit));
    return msg;
}

bool SendLocalPortText(void*, uint16_t tillId, const tillstore::SRMStruct& endpoint, const QString& text, uint8_t port,
                       int deviceType, int priority) {
    const QByteArray msg = LocalPortMessage(port, text);
    bool ok = false;
    auto send = [&] {
        ok = tillstore::QueueTillMessage(tillstore::LocalDataKind, 0, 0, tillId, int(msg.size()),
                                         reinterpret_cast<const uint8_t*>(msg.constData()), &endpoint, priority,
                                         deviceType);
    };
    if (platform::isMainThread())
        send();
    else if (!platform::runOnMain(send))
        return false;
    return ok;
}

bool SendLocalPortLine(void* sender, uint16_t tillId, const tillstore::SRMStruct& endpoint, const QString& text,
                       int deviceType, int priority) {
    return SendLocalPortText(sender, tillId, endpoint, text.leftJustified(DisplayLineWidth, ' ', true), 1, deviceType,
                             priority);
}

bool SendOpenDrawer(uint16_t tillId, uint8_t deviceType, const tillstore::SRMStruct& endpoint) {
    const uint8_t o = 'O';
    return tillstore::QueueTillMessage(tillstore::LocalDataKind, 0, 0, tillId, 1, &o, &endpoint, 1, deviceType);
}

namespace {
struct Sender final : tillstore::LocalPortTextSender {
    bool SendLocalPortText(void* updater, uint16_t tillId, const tillstore::SRMStruct& endpoint, int priority,
                           int deviceType, int subCode, const QString& text) override {
        return dispatch::SendLocalPortText(updater, tillId, endpoint, text, uint8_t(subCode), deviceType, priority);
    }
};
} // namespace

void InstallLocalPortTextSender() {
    static Sender sender;
    tillstore::InstallLocalPortTextSender(&sender);
}

} // namespace dispatch
