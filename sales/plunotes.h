#pragma once
// The PLU notes library "Pennock.dll": texts kept by PLU number in a library
// of its own. Four bindings give the program its four exports.
//
// Each binding resolves its export on its first call, from the library file
// in the program folder only (never from the library path, so no other
// library of that name can stand in for it). The address, or its absence,
// is kept for the life of the process: a missing library or export posts
// the line of services::UnableToLoadText once, and every
// call then answers 0.
//
// Main thread (every caller runs there). Texts cross as zero-terminated
// Windows-1252; a text the library answers belongs to the library.

#include <cstdint>
#include <QString>

namespace sales {

constexpr char PluNotesLibrary[] = "Pennock.dll";
// The buffer the walking exports fill (the callers' size).
constexpr int PluNotesBufferSize = 300;

extern "C" {
using RetrieveMethodFn = const char* (*)(int32_t plu);
using SetMethodFn = int32_t (*)(int32_t plu, const char* notes);
using FindMethodFn = int32_t (*)(char* buffer, int32_t size);
}

// The PLU's notes, null when there are none or no library.
const char* PennockRetrieveMethod(int32_t plu);
// The library's result of storing the PLU's notes (an empty text deletes
// them); 0 without the library.
int32_t PennockSetMethod(int32_t plu, const char* notes);
// The first PLU number that has notes, its notes copied into the buffer; 0
// when there is none or no library.
int32_t PennockFindFirstMethod(char* buffer, int32_t size);
// The next PLU number with notes after the last one found; 0 after the last.
int32_t PennockFindNextMethod(char* buffer, int32_t size);

// The notes of a PLU as text, empty when there are none.
QString PluNotesText(uint32_t plu);

// Tests only: forgets every binding, so the next call binds again.
void ResetPluNotesBindings();

} // namespace sales
