#include "tillstore/sharedhelpers.h"

#include <cstring>
#include "platform/activity.h"
#include "platform/cp1252.h"
#include "platform/translate.h"
#include "tillstore/liststruct.h"

namespace tillstore {

QString ProgramVersionText() {
    return QStringLiteral("%1.%2.%3").arg(ProgramVersionMajor).arg(ProgramVersionMinor).arg(ProgramVersionBuild);
}

void PostActivityLine(const QString& text, bool transient, bool replacePrevious, bool show, bool mainList) {
    platform::ActivityFlags flags;
    flags.transient = transient;
    flags.replacePrevious = replacePrevious;
    flags.show = show;
    flags.mainList = mainList;
    platform::postActivity(text, flags);
}

bool CopyTextN(const char* source, char* target, size_t length) {
    size_t i = 0;
    for (; i < length && source && source[i] != '\0'; ++i) target[i] = source[i];
    for (; i < length; ++i) target[i] = '\0';
    return true;
}

uint8_t* FindRecordByNumber(uint16_t number, const ListStruct& store) { return store.FindRecord(number); }

void InitNewGroupRecord(platform::ByteView group, const std::vector<const uint8_t*>& rows) {
    constexpr size_t NumberOffset = 0, ChangedOffset = 2, NameOffset = 3, NameSize = 17, Byte20 = 20;
    group.setU8(ChangedOffset, 1);
    uint16_t number = 1;
    for (bool again = true; again;) {
        again = false;
        for (const uint8_t* row : rows) {
            if (row && uint16_t(row[0] | (row[1] << 8)) == number) {
                ++number;
                again = true;
                break;
            }
        }
    }
    group.setU16(NumberOffset, number);
    group.setU8(NameOffset, 0);
    group.setU8(Byte20, 0);
    const QString name = platform::TranslateText(QStringLiteral("Group")).left(13) + ' ' + QString::number(number);
    // Like the formatted write it stands for: the name and its zero byte,
    // the rest of the field as it was.
    QByteArray bytes = platform::toCp1252(name).left(int(NameSize) - 1);
    bytes.append('\0');
    group.copyIn(NameOffset, bytes.constData(), size_t(bytes.size()));
}

} // namespace tillstore
