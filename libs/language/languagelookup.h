#pragma once
// The language module's services behind its exports (lexwyn.h): look-up by
// text with learning, look-up by number, the single-translation writer, the
// language enumeration, the text count and the look-up counters.
//
// Texts in and out are zero-terminated Windows-1252. A returned text is the
// caller's own pointer (GetLanguageString only) or a copy the module keeps
// for the life of the process: one copy per distinct text, so repeated
// look-ups do not grow memory. Callers free nothing.
//
// Every call takes the module lock; any thread may call. Database failures
// never leave a call: GetLanguageString answers the caller's text, the
// others none or 0.

#include <cstdint>
#include <QString>

namespace language {

const char* GetLanguageString(void* owner, const char* text, const char* language);
const char* GetLanguageStringByID(void* owner, int32_t id, const char* language);
int32_t SetLanguageString(void* owner, int32_t id, const char* text, const char* language);
const char* GetLanguageFirst();
const char* GetLanguageNext();
void ResetCounters();
int32_t GetCounter();
double GetTimer();
int32_t GetStringCount();

// A text as the look-up stores it: trimmed, without its accelerator's "&",
// and with "&&" as the one "&" it shows. An "&" before a blank or at the end
// is text and stays; so does the "&" of a second accelerator.
struct PreparedText {
    QString plain;
    bool hadAccelerator = false;
    QChar accelerator;
    bool doubledAmpersands = false;  // the caller wrote its "&" as "&&"
};
PreparedText PrepareText(const QString& text);
// Where the first accelerator's "&" stands (by the rule above); -1 for none.
qsizetype AcceleratorPosition(const QString& text);
// The translation in the caller's form: its "&" doubled when the caller
// doubled its own, then the accelerator put back before the first
// occurrence of its character, or at the start when the translation lacks it.
QString RestoreAccelerator(const QString& translation, const PreparedText& prepared);
// Leading and trailing blanks and control characters removed.
QString TrimText(const QString& text);

// The one kept copy of a text (Windows-1252), or null for an empty text.
const char* KeptCopy(const QString& text);
// How many distinct copies are kept (memory check).
int KeptCopyCount();

} // namespace language
