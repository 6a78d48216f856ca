/*
 * Formats the version, posts activity lines, fills fixed-width text fields and finds records by
 * number. The functions keep no state, and PostNameLine posts through PostActivityLine.
 */
#include "tillstore/sharedhelpers.h"

#include "platform/activity.h"
#include "tillstore/liststruct.h"

namespace tillstore {

QString ProgramVersionText() {
    return QStringLiteral("%1.%2.%3").arg(ProgramVersionMajor).arg(ProgramVersionMinor).arg(ProgramVersionBuild);
}

void PostActivityLine(const QString& text, const platform::ActivityFlags& flags) {
    platform::postActivity(text, flags);
}

void PostNameLine(const QString& name) {
    // A negative width pads on the right; a name longer than 16 characters is not cut.
    PostActivityLine(QStringLiteral("    %1").arg(name, -16), platform::OrdinaryMain);
}

bool CopyTextN(const char* source, char* target, size_t length) {
    size_t i = 0;
    // A null source is read as empty, so the target is filled with zeros.
    for (; i < length && source && source[i] != '\0'; ++i) target[i] = source[i];
    for (; i < length; ++i) target[i] = '\0';
    return true;
}

uint8_t* FindRecordByNumber(uint16_t number, const ListStruct& store) { return store.FindRecord(number); }

} // namespace tillstore
