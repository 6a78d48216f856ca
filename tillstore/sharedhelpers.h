#pragma once
// Small helpers the whole till side shares: the program's version text, the
// activity post for callers that hold plain texts, a bounded text copy for
// fixed-width fields and record look-up by number.

#include <cstddef>
#include <cstdint>
#include <QString>

#include "corvixversion.h"
#include "platform/activity.h"

namespace tillstore {

class ListStruct;

// The program's version, from the project's (CMakeLists.txt).
constexpr int ProgramVersionMajor = CORVIX_VERSION_MAJOR;
constexpr int ProgramVersionMinor = CORVIX_VERSION_MINOR;
constexpr int ProgramVersionBuild = CORVIX_VERSION_PATCH;

// Major, minor and build joined by points: "1.4.48".
QString ProgramVersionText();

// Posts a line to the activity window (and its journal unless transient),
// from any thread.
void PostActivityLine(const QString& text, const platform::ActivityFlags& flags);
// The name line of a clerk or member look-up: four spaces and the name
// left-aligned in 16 characters, replacing the main list's last line.
void PostNameLine(const QString& name);

// Copies at most `length` bytes of the source into the target; a source
// shorter than length is followed by zero bytes up to length, a longer one
// leaves no terminator (fixed-width fields). Always true.
bool CopyTextN(const char* source, char* target, size_t length);

// The store's own record with that number (a 16-bit key), or null.
uint8_t* FindRecordByNumber(uint16_t number, const ListStruct& store);

} // namespace tillstore
