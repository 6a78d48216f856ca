#include "services/launchmessage.h"

#include <QString>

#include "platform/bytes.h"
#include "platform/localipc.h"

namespace services {

QByteArray EncodeLaunchDialog(int32_t command, int32_t data) {
    QByteArray payload(launchmessage::kSize, '\0');
    platform::ByteView v(reinterpret_cast<uint8_t*>(payload.data()), size_t(payload.size()));
    v.setI32(launchmessage::kCommand, command);
    v.setI32(launchmessage::kData, data);
    return payload;
}

bool DecodeLaunchDialog(const QByteArray& payload, int32_t& command, int32_t& data) {
    if (payload.size() != launchmessage::kSize) return false;
    platform::ByteView v(reinterpret_cast<uint8_t*>(const_cast<char*>(payload.data())), size_t(payload.size()));
    command = v.i32(launchmessage::kCommand);
    data = v.i32(launchmessage::kData);
    return true;
}

bool SendLaunchDialog(int32_t command, int32_t data, int timeoutMs) {
    return platform::sendLocalMessage(QString::fromLatin1(kMainWindowClass), WM_LAUNCH_DIALOG,
                                      EncodeLaunchDialog(command, data), timeoutMs);
}

} // namespace services
