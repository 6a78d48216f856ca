/*
 * Answers translation requests from the database and learns as it goes: an unknown language name
 * or default text is given a row, as far as the limits allow. A text is stripped of outer blanks
 * and its accelerator mark, matched to a number, and that number and the language lead to the
 * translation through one cached window of neighbouring numbers. Reads run on the calling thread,
 * writes on writer threads. The window, language cursor and counters are shared state, so the
 * functions that use them hold the module lock from start to end, and the helpers here rely on it.
 */
#include "libs/language/languagelookup.h"

#include <chrono>
#include <optional>
#include <string>
#include <unordered_set>

#include "libs/language/languagedb.h"
#include "libs/language/languagewriters.h"
#include "platform/cp1252.h"

namespace language {

namespace {

QString fromCaller(const char* text) { return text ? platform::fromCp1252(QByteArray(text)) : QString(); }

// Copies handed out stay valid and unchanged for the life of the process.
std::mutex keptMu;
// Entries are added but never erased, and each access is made with keptMu held.
std::unordered_set<std::string>& kept() {
    static auto* set = new std::unordered_set<std::string>;  // outlives every caller
    return *set;
}

class LookupClock {
public:
    LookupClock() : start_(std::chrono::steady_clock::now()) {}
    // Counted once per finished look-up; a steady clock never runs back.
    void count() {
        // Milliseconds are kept as a fraction, so a look-up of 0.25 ms adds 0.25 and short ones do
        // not round to nothing.
        const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
        State().LookupTimer += ms;
        State().LookupCounter += 1;
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// id 0 with isNew false is the default language. isNew means no row existed when the call began,
// so no translation can exist either. stored turns false when the name has no row and could not be
// given one; id must not be used for writing then.
struct Language {
    int id = 0;
    bool isNew = false;
    bool stored = true;
};

// The number in the first row the select of one value finds. Every text
// looks up its language and its own number: the statements are compiled
// once on the calling thread's connection and kept there.
std::optional<int> firstNumber(DBStruct& db, const QString& select, const QVariant& value) {
    platform::LocalStatement& s = db.database().statement(select);
    s.bind(1, value);
    QVariantList row;
    // No row is kept apart from a row holding 0, which defaultTextExists depends on; textNumber
    // folds both into 0, its mark for an unknown text.
    if (!s.firstRow(row)) return std::nullopt;
    return row[0].toInt();
}

Language resolveLanguage(DBStruct& db, const char* language) {
    Language l;
    const QString name = TrimText(fromCaller(language));
    if (name.isEmpty() || name == QLatin1String("0")) return l;
    if (name.size() > NameWidth) {
        l.isNew = true;
        l.stored = false;
        return l;
    }
    if (const std::optional<int> id = firstNumber(db, QStringLiteral("SELECT ID FROM LanguagesTable WHERE Name = ?1"), name)) {
        l.id = *id;
        return l;
    }
    // The next number after the highest, so a gap left by a deleted language
    // never makes the new one collide with an existing row.
    l.isNew = true;
    if (db.rowCount(QLatin1String(LanguagesTable)) >= MaxLanguages) {
        l.stored = false;
        return l;
    }
    // With languages 1, 2 and 5 the new one becomes 6. The module lock, held from reading the
    // maximum to the end of the insert, keeps another thread from picking the same number.
    l.id = db.maximumID(QLatin1String(LanguagesTable)) + 1;
    l.stored = LanguagesAddThread(l.id, name).Run(db.database());
    return l;
}

int textNumber(DBStruct& db, const QString& plain) {
    return firstNumber(db, QStringLiteral("SELECT ID FROM DefaultStringsTable WHERE String = ?1"), plain).value_or(0);
}

bool defaultTextExists(DBStruct& db, int id) {
    return firstNumber(db, QStringLiteral("SELECT ID FROM DefaultStringsTable WHERE ID = ?1"), id).has_value();
}

// Reads the 500 translations of `language` around `id` and answers the one of
// `id` (empty when there is none). A read that fails leaves no window.
QString readWindow(DBStruct& db, int id, int language) {
    StringArrayStruct& w = *State().StringCache;
    w.clear();
    QList<QPair<int, QString>> rows;
    try {
        // For id 1000 this covers 751 to 1250, and 1000 itself lands in slot 249.
        db.select(QStringLiteral("SELECT ID, String FROM LanguageStringsTable WHERE ID >= :low AND ID <= :high "
                                 "AND LanguageID = :language ORDER BY ID"),
                  {{QStringLiteral("low"), id - 249}, {QStringLiteral("high"), id + 250},
                   {QStringLiteral("language"), language}},
                  [&](platform::LocalQuery& q) { rows.append({q.field(0).toInt(), q.field(1).toString()}); });
    } catch (...) {
        w.clear();
        throw;
    }
    // Rows of one number after the first (a duplicate) are passed over.
    int r = 0;
    // Rows and slots both ascend, so one pass pairs them; this needs the ORDER BY. With rows 751
    // and 753 for id 1000, slots 0 and 2 are filled and slot 1 stays empty, meaning no
    // translation.
    for (int n = 0; n < StringArrayStruct::Slots; ++n) {
        const int number = id - 249 + n;
        while (r < rows.size() && rows[r].first < number) ++r;
        if (r < rows.size() && rows[r].first == number) w.Strings[n] = rows[r].second;
    }
    // The window gets its number and language only once its slots are filled.
    w.CentreID = id;
    w.WindowLanguageID = language;
    return w.Strings[w.slotOf(id)];
}

// An empty slot inside the window is an answer too: a missing translation is not queried again.
// There is a single window, so a number or language outside it replaces the whole content.
QString translationOf(DBStruct& db, int id, int language) {
    StringArrayStruct& w = *State().StringCache;
    if (w.covers(language, id)) return w.Strings[w.slotOf(id)];
    return readWindow(db, id, language);
}

} // namespace

QString TrimText(const QString& text) {
    // The second scan stops at b, so a text of blanks alone ends with b equal to e and gives an
    // empty result. Only characters up to U+0020 go; a no-break space stays.
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= ' ') ++b;
    while (e > b && text[e - 1].unicode() <= ' ') --e;
    return text.mid(b, e - b);
}

// A caption's "&" before a character is its accelerator; "&&" is one "&"
// shown, and an "&" before a blank or at the end is shown as it stands. Only
// the first accelerator is taken out: the look-up's text is what the
// operator reads.
PreparedText PrepareText(const QString& text) {
    PreparedText p;
    const QString trimmed = TrimText(text);
    p.plain.reserve(trimmed.size());
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed[i];
        const QChar next = i + 1 < trimmed.size() ? trimmed[i + 1] : QChar();
        if (c != QLatin1Char('&') || next.isNull() || next.isSpace()) {
            p.plain += c;
        } else if (next == QLatin1Char('&')) {
            p.plain += c;
            p.doubledAmpersands = true;
            // Steps over the second "&" of the pair, which would otherwise be taken for the start
            // of an accelerator.
            ++i;
        } else if (!p.hadAccelerator) {
            // Only the "&" is dropped here; the next round adds the character itself. "Save &&
            // E&xit" becomes "Save & Exit" with accelerator "x", while in "A&B&C" the second mark
            // stays: "AB&C".
            p.hadAccelerator = true;
            p.accelerator = next;
        } else {
            p.plain += c;
        }
    }
    return p;
}

qsizetype AcceleratorPosition(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        const QChar next = text[i + 1];
        if (next == QLatin1Char('&')) ++i;
        else if (!next.isSpace()) return i;
    }
    return -1;
}

QString RestoreAccelerator(const QString& translation, const PreparedText& prepared) {
    QString out = translation;
    // Doubling comes before the accelerator goes in, or the accelerator's own "&" would be doubled
    // as well. "Sichern & Exit" with accelerator "x" becomes "Sichern && Exit", then "Sichern &&
    // E&xit".
    if (prepared.doubledAmpersands) out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (!prepared.hadAccelerator) return out;
    const qsizetype at = out.indexOf(prepared.accelerator, 0, Qt::CaseSensitive);
    out.insert(at < 0 ? 0 : at, QLatin1Char('&'));
    return out;
}

const char* KeptCopy(const QString& text) {
    if (text.isEmpty()) return nullptr;
    const QByteArray bytes = platform::toCp1252(text);
    std::lock_guard lk(keptMu);
    // An equal text already in the set is found instead of added. The set may rehash as it grows,
    // but its elements do not move, so pointers handed out earlier still hold.
    return kept().emplace(bytes.constData(), size_t(bytes.size())).first->c_str();
}

int KeptCopyCount() {
    std::lock_guard lk(keptMu);
    return int(kept().size());
}

const char* GetLanguageString(void*, const char* text, const char* language) {
    if (!text) return text;
    std::lock_guard lk(ModuleLock());
    // Started after the lock is taken, so waiting for other threads is not part of the measured
    // time.
    LookupClock clock;
    try {
        DBStruct& db = OpenLanguageDatabase();
        const PreparedText prepared = PrepareText(fromCaller(text));
        // Wider than the field: it could not be stored, so it has no translation.
        if (prepared.plain.size() > StringWidth) {
            clock.count();
            return text;
        }
        const Language l = resolveLanguage(db, language);
        int id = textNumber(db, prepared.plain);
        bool textNew = false;
        if (id == 0) {
            textNew = true;
            // When the table is full, id stays 0 and the text is not learned; the caller still
            // gets its own text back.
            if (db.rowCount(QLatin1String(DefaultStringsTable)) < MaxDefaultTexts) {
                id = db.maximumID(QLatin1String(DefaultStringsTable)) + 1;
                if (DefaultStringsAddThread(id, prepared.plain).Run(db.database()))
                    LanguageStringsAddThread(id, 1, prepared.plain).Run(db.database());
            }
        }
        QString translation;
        // A language or text added in this very call is not looked up, and the default language
        // (id 0) is answered with the caller's own text.
        if (!l.isNew && !textNew && l.id != 0) translation = translationOf(db, id, l.id);
        clock.count();
        // The original pointer is returned, not the prepared text, so outer blanks and "&" marks
        // remain as the caller wrote them.
        if (translation.isEmpty()) return text;
        return KeptCopy(RestoreAccelerator(translation, prepared));
    } catch (...) {
        // The caller shows its own text; the failed call is not counted.
        return text;
    }
}

const char* GetLanguageStringByID(void*, int32_t id, const char* language) {
    std::lock_guard lk(ModuleLock());
    LookupClock clock;
    try {
        DBStruct& db = OpenLanguageDatabase();
        const Language l = resolveLanguage(db, language);
        QString translation;
        // An unknown language name has just been added by resolveLanguage, yet this call still
        // answers null for it.
        if (!l.isNew) translation = translationOf(db, id, l.id);
        clock.count();
        return KeptCopy(translation);
    } catch (...) {
        return nullptr;
    }
}

int32_t SetLanguageString(void*, int32_t id, const char* text, const char* language) {
    std::lock_guard lk(ModuleLock());
    try {
        DBStruct& db = OpenLanguageDatabase();
        const QString plain = PrepareText(fromCaller(text)).plain;
        if (plain.size() > StringWidth) return 0;
        const Language l = resolveLanguage(db, language);
        if (!l.stored) return 0;
        const bool namesDefault = id != 0 && defaultTextExists(db, id);
        // The default language may create or change a default text: id 0 takes the next free
        // number, an unknown id is inserted under that number, a known one is edited. Any other
        // language needs the default text to exist first.
        if (l.id == 0) {
            if (namesDefault) {
                if (!DefaultStringsEditThread(id, plain).Run(db.database())) return 0;
            } else {
                if (db.rowCount(QLatin1String(DefaultStringsTable)) >= MaxDefaultTexts) return 0;
                if (id == 0) id = db.maximumID(QLatin1String(DefaultStringsTable)) + 1;
                if (!DefaultStringsAddThread(id, plain).Run(db.database())) return 0;
            }
        } else if (!namesDefault) {
            return 0;
        }
        bool exists = false;
        db.select(QStringLiteral("SELECT ID FROM LanguageStringsTable WHERE ID = :id AND LanguageID = :language"),
                  {{QStringLiteral("id"), id}, {QStringLiteral("language"), l.id}},
                  [&](platform::LocalQuery&) { exists = true; });
        const bool written = exists ? LanguageStringsEditThread(id, l.id, plain).Run(db.database())
                                    : LanguageStringsAddThread(id, l.id, plain).Run(db.database());
        if (!written) return 0;
        // Updated only after the write succeeded, so a look-up served from the window sees the new
        // text without reading the rows again.
        StringArrayStruct& w = *State().StringCache;
        if (w.covers(l.id, id)) w.Strings[w.slotOf(id)] = plain;
        return 1;
    } catch (...) {
        return 0;
    }
}

namespace {
// The caller holds the module lock. A cursor number without a row leaves name empty, and KeptCopy
// turns that into null.
const char* languageAtCursor() {
    try {
        DBStruct& db = OpenLanguageDatabase();
        QString name;
        db.select(QStringLiteral("SELECT Name FROM LanguagesTable WHERE ID = :id"),
                  {{QStringLiteral("id"), State().LanguageCursor}},
                  [&](platform::LocalQuery& q) { name = q.field(0).toString(); });
        return KeptCopy(name);
    } catch (...) {
        return nullptr;
    }
}
} // namespace

const char* GetLanguageFirst() {
    std::lock_guard lk(ModuleLock());
    State().LanguageCursor = 1;
    return languageAtCursor();
}

const char* GetLanguageNext() {
    std::lock_guard lk(ModuleLock());
    // One cursor serves all callers and moves on even when the answer is null; a new enumeration
    // begins with GetLanguageFirst.
    State().LanguageCursor += 1;
    return languageAtCursor();
}

void ResetCounters() {
    std::lock_guard lk(ModuleLock());
    // Both are cleared under one lock, so no look-up is counted in one and missing from the other.
    State().LookupCounter = 0;
    State().LookupTimer = 0;
}

int32_t GetCounter() {
    std::lock_guard lk(ModuleLock());
    return State().LookupCounter;
}

double GetTimer() {
    std::lock_guard lk(ModuleLock());
    return State().LookupTimer;
}

int32_t GetStringCount() {
    std::lock_guard lk(ModuleLock());
    try {
        return OpenLanguageDatabase().rowCount(QLatin1String(DefaultStringsTable));
    } catch (...) {
        return 0;
    }
}

} // namespace language
