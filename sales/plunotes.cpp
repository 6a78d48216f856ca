/*
 * Reaches the notes library through function pointers, each looked up once and kept in its own
 * Binding. The wrappers fetch their pointer through bound() and answer null or 0 when it is
 * missing.
 */
#include "sales/plunotes.h"

#include "platform/cp1252.h"
#include "services/modulebinder.h"

namespace sales {

namespace {

struct Binding {
    const char* exportName;
    bool tried = false;
    void* address = nullptr;
};

Binding retrieve{"RetrieveMethod"}, set{"SetMethod"}, findFirst{"FindFirstMethod"}, findNext{"FindNextMethod"};

// The cast is unchecked, so Fn must match the signature of the export named in the binding.
template <typename Fn>
Fn bound(Binding& b) {
    if (!b.tried) {
        // Set before the load, so a failed look-up is not repeated either.
        b.tried = true;
        b.address = services::LoadProgramFolderFunction(b.exportName, QString::fromLatin1(PluNotesLibrary), false);
    }
    return reinterpret_cast<Fn>(b.address);
}

} // namespace

const char* PennockRetrieveMethod(int32_t plu) {
    const auto fn = bound<RetrieveMethodFn>(retrieve);
    return fn ? fn(plu) : nullptr;
}

int32_t PennockSetMethod(int32_t plu, const char* notes) {
    const auto fn = bound<SetMethodFn>(set);
    return fn ? fn(plu, notes ? notes : "") : 0;
}

int32_t PennockFindFirstMethod(char* buffer, int32_t size) {
    const auto fn = bound<FindMethodFn>(findFirst);
    // A null buffer or a size below 1 gives 0 without calling the library.
    return fn && buffer && size > 0 ? fn(buffer, size) : 0;
}

int32_t PennockFindNextMethod(char* buffer, int32_t size) {
    const auto fn = bound<FindMethodFn>(findNext);
    return fn && buffer && size > 0 ? fn(buffer, size) : 0;
}

QString PluNotesText(uint32_t plu) {
    const char* notes = PennockRetrieveMethod(int32_t(plu));
    // Converted into a QString, so the caller holds no pointer into the library.
    return notes ? platform::fromCp1252(QByteArray(notes)) : QString();
}

void ResetPluNotesBindings() {
    for (Binding* b : {&retrieve, &set, &findFirst, &findNext}) {
        b->tried = false;
        b->address = nullptr;
    }
}

} // namespace sales
