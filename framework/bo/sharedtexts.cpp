/*
 * Each text function is generated by SHARED_TEXT and asks kept for its integer key, which runs the
 * builder only when the map has no entry for that key. The map is the only state and has no lock.
 * ResetSharedTexts empties it, so the next call of a function translates again.
 */
#include "framework/bo/sharedtexts.h"

#include <map>

#include "framework/app/languagedll.h"

namespace framework::bo {

namespace {

// Constructed on first use, so a text requested during static initialisation still finds a map.
std::map<int, QString>& built() {
    static std::map<int, QString> texts;
    return texts;
}

template <class Build>
QString kept(int key, Build build) {
    auto& texts = built();
    auto it = texts.find(key);
    // The builder may call kept again: key 10 asks for DEFAULT_UC, which can insert key 5 before
    // key 10 is stored. A builder that throws leaves its key absent, so the next call tries again.
    if (it == texts.end()) it = texts.emplace(key, build()).first;
    return it->second;
}

QString T(const char* english) { return framework::GetLanguageStringDLL(QString::fromLatin1(english)); }

// The key alone identifies a text: a reused number would return whichever text was built first.
#define SHARED_TEXT(name, key, expr) \
    QString name() { return kept(key, [] { return QString(expr); }); }

} // namespace

SHARED_TEXT(THREAD_LOADING, 1, QStringLiteral(" ") + T("Loading") + QStringLiteral(" ..."))
SHARED_TEXT(THREAD_ROWS, 2, QStringLiteral(" ") + T("Rows") + QStringLiteral(" : "))
SHARED_TEXT(THREAD_TERM, 3, QStringLiteral(" ") + T("Terminating") + QStringLiteral(" ..."))
SHARED_TEXT(THREAD_STOPPED, 4, QStringLiteral(" ") + T("Loading Stopped") + QStringLiteral(" ..."))
SHARED_TEXT(DEFAULT_UC, 5, T("DEFAULT"))
SHARED_TEXT(WILDCARDSTRINGALL, 6, QStringLiteral(" <") + T("All") + QStringLiteral(">"))
SHARED_TEXT(WILDCARDSTRINGNONE, 7, QStringLiteral(" <") + T("None") + QStringLiteral(">"))
SHARED_TEXT(WILDCARDSTRINGNULL, 8, QStringLiteral(" <") + T("Please select") + QStringLiteral(">"))
SHARED_TEXT(WILDCARDSTRINGUSER, 9, QStringLiteral(" <") + T("USER DEFINED") + QStringLiteral(">"))
SHARED_TEXT(PREFERENCESDEFAULT, 10, QStringLiteral("<") + T("PREFERENCES") + QStringLiteral(" ") + DEFAULT_UC() + QStringLiteral(">"))
SHARED_TEXT(SHEETSTATE_LC_OPEN, 11, T("Open"))
SHARED_TEXT(SHEETSTATE_LC_VALID, 12, T("Validated"))
SHARED_TEXT(SHEETSTATE_LC_POSTED, 13, T("Closed"))
SHARED_TEXT(DISABLED_LC, 14, T("Disabled"))
SHARED_TEXT(OPEN_LC, 15, T("Open"))
SHARED_TEXT(COMMTYPELOCAL, 16, T("Local"))
SHARED_TEXT(COMMTYPEREMOTE, 17, T("Remote"))
SHARED_TEXT(CONST_MONDAY_STR, 18, T("Monday"))
SHARED_TEXT(CONST_TUESDAY_STR, 19, T("Tuesday"))
SHARED_TEXT(CONST_WEDNESDAY_STR, 20, T("Wednesday"))
SHARED_TEXT(CONST_THURSDAY_STR, 21, T("Thursday"))
SHARED_TEXT(CONST_FRIDAY_STR, 22, T("Friday"))
SHARED_TEXT(CONST_SATURDAY_STR, 23, T("Saturday"))
SHARED_TEXT(CONST_SUNDAY_STR, 24, T("Sunday"))
SHARED_TEXT(CONST_DAILY_STR, 25, T("Daily"))
SHARED_TEXT(CONST_PERMANENT_STR, 26, T("Permanent"))
SHARED_TEXT(CONST_DOLLARSIGN_STR, 27, T("$"))

void ResetSharedTexts() { built().clear(); }

} // namespace framework::bo
