/*
 * Builds the byte payloads for till messages and hands them to whichever queue or local-port
 * sender is installed at the moment of the call. Binary data, the delayed-sale notice and the
 * input prompt end in QueueTillMessage, while long texts go piece by piece straight to the
 * local-port sender. The payload builders touch no shared state, so the two installed hooks are
 * all that the senders share. Install both before the first send, because a message refused for
 * lack of a receiver is not kept for later.
 */
#include "tillstore/tilltexts.h"

#include <atomic>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/hooks.h"
#include "tillstore/activetills.h"
#include "tillstore/sharedhelpers.h"

namespace tillstore {

namespace {
platform::ObjectHook<TillMessageQueue> installedQueue{"tillstore.tillMessageQueue"};
platform::ObjectHook<LocalPortTextSender> installedLocalPort{"tillstore.localPortTextSender"};
constexpr int NormalPriority = 1;
constexpr int LocalPortDeviceType = 1;
} // namespace

void InstallTillMessageQueue(TillMessageQueue* queue) { installedQueue.install(queue); }
void InstallLocalPortTextSender(LocalPortTextSender* sender) { installedLocalPort.install(sender); }

bool QueueTillMessage(int kind, int tag1, int tag2, uint16_t tillId, int length, const uint8_t* data,
                      const SRMStruct* endpoint, int priority, int deviceType) {
    TillMessageQueue* q = installedQueue.get();
    return q && q->QueueTillMessage(kind, tag1, tag2, tillId, length, data, endpoint, priority, deviceType);
}

bool SendLocalPortText(void* updater, uint16_t tillId, const SRMStruct& endpoint, int priority, int deviceType,
                       int subCode, const QString& text) {
    LocalPortTextSender* s = installedLocalPort.get();
    return s && s->SendLocalPortText(updater, tillId, endpoint, priority, deviceType, subCode, text);
}

QStringList LongTextPieces(int line, const QString& text) {
    QString t = text;
    if (line == 0) t = t.leftJustified(32, QLatin1Char(' '), true);
    QStringList pieces;
    qsizetype at = 0;
    while (at < t.size()) {
        qsizetype n = std::min<qsizetype>(LongTextPiece, t.size() - at);
        // Only a piece with text after it is shortened, so the last one may end in a backslash.
        // With 300 characters and a backslash at index 249, the first piece shrinks to 249 and the
        // next begins with the backslash; with the backslash at 248 it shrinks to 248. The text
        // taken back is not lost, since `at` advances by the shortened length.
        const bool more = at + n < t.size();
        // A hex escape is a backslash and two digits: a piece never ends on
        // its first or second character.
        if (more && t[at + n - 1] == QLatin1Char('\\'))
            n -= 1;
        else if (more && n >= 2 && t[at + n - 2] == QLatin1Char('\\'))
            n -= 2;
        pieces << t.mid(at, n);
        at += n;
    }
    return pieces;
}

void SendLongTextToTill(void* updater, const SRMStruct& endpoint, int line, const QString& text) {
    LocalPortTextSender* s = installedLocalPort.get();
    if (!s) return;
    for (const QString& piece : LongTextPieces(line, text))
        s->SendLocalPortText(updater, endpoint.TillID, endpoint, NormalPriority, LocalPortDeviceType, line + 1, piece);
}

QByteArray DataBlockPayload(int line, const uint8_t* data, int length) {
    // A negative length becomes 0 and leaves just the two header bytes; the upper bound keeps the
    // whole payload within 256 bytes.
    length = std::clamp(length, 0, DataBlockBytes);
    QByteArray p;
    p.reserve(length + 2);
    p.append('D');
    p.append(char(uint8_t(line)));
    p.append(reinterpret_cast<const char*>(data), length);
    return p;
}

bool SendDataBlockToTill(uint16_t tillId, const SRMStruct& endpoint, const uint8_t* data, int length, int line,
                         int deviceType) {
    const QByteArray p = DataBlockPayload(line, data, length);
    return QueueTillMessage(LocalDataKind, 0, 0, tillId, int(p.size()), reinterpret_cast<const uint8_t*>(p.constData()),
                            &endpoint, NormalPriority, deviceType);
}

// 600 bytes go out as blocks of 254, 254 and 92, all under the same line number. A block that
// fails to queue does not stop those after it.
void SendDataToTill(const SRMStruct& endpoint, int line, const uint8_t* data, int length) {
    if (line == 0 || length <= 0) return;
    for (int at = 0; at < length; at += DataBlockBytes)
        SendDataBlockToTill(endpoint.TillID, endpoint, data + at, std::min(DataBlockBytes, length - at), line,
                            LocalPortDeviceType);
}

bool QueueCountedTillMessage(int kind, int* counter, int tag2, uint16_t tillId, const SRMStruct* endpoint, int length,
                             const uint8_t* data, int deviceType, int priority) {
    int tag1 = 0;
    // Counted before queueing, so a number is used up even when the message is refused. Without a
    // counter, tag1 stays 0.
    if (counter) tag1 = ++*counter;
    return QueueTillMessage(kind, tag1, tag2, tillId, length, data, endpoint, priority, deviceType);
}

bool SendDSaleExists(uint16_t tillId, const SRMStruct& endpoint, int deviceType) {
    PostActivityLine(QStringLiteral("%1 Sending DSale Exists, To %2").arg(platform::tickCount()).arg(tillId),
                     platform::JournalOnly);
    const uint8_t payload = 'h';
    return QueueTillMessage(DelayedSaleKind, 0, 0, tillId, 1, &payload, &endpoint, NormalPriority, deviceType);
}

QByteArray InputPromptPayload(uint16_t value, uint32_t clerk, const QString& text) {
    QByteArray p(InputPromptSize, '\0');
    platform::ByteView v(p);
    v.setU8(0, 'I');
    v.setU8(1, 2);
    v.setU16(2, value);
    v.setU32(4, clerk);
    v.setU8(8, 0);  // not read by the till; sent as 0 rather than whatever the buffer held
    // The text starts at offset 9 and fills 32 bytes, which ends exactly at InputPromptSize, 41.
    // Cutting and padding first leaves no stale or zero bytes in the field.
    v.setText(9, InputPromptTextWidth, text.leftJustified(InputPromptTextWidth, QLatin1Char(' '), true));
    return p;
}

bool SendTillInputPrompt(uint16_t tillId, uint16_t value, uint32_t clerk, const QString& text, int deviceType) {
    TActiveTills* online = OnlineTills();
    SRMStruct endpoint;
    if (!online || !online->FindTill(tillId, endpoint)) return false;
    const QByteArray p = InputPromptPayload(value, clerk, text);
    return QueueTillMessage(LocalDataKind, 0, 0, tillId, InputPromptSize, reinterpret_cast<const uint8_t*>(p.constData()),
                            &endpoint, NormalPriority, deviceType);
}

} // namespace tillstore
