#pragma once
// Texts shared by the business units, their dialogs and the loader
// threads. Each is built on its first call from the English word put
// through the framework's language binding (GetLanguageStringDLL) and the
// fixed pieces shown, then kept for the life of the program: a language
// change later leaves a built text as it was. Main thread.

#include <QString>

namespace framework::bo {

QString THREAD_LOADING();       // " " + T("Loading") + " ..."
QString THREAD_ROWS();          // " " + T("Rows") + " : "
QString THREAD_TERM();          // " " + T("Terminating") + " ..."
QString THREAD_STOPPED();       // " " + T("Loading Stopped") + " ..."
QString DEFAULT_UC();           // T("DEFAULT")
QString WILDCARDSTRINGALL();    // " <" + T("All") + ">"
QString WILDCARDSTRINGNONE();   // " <" + T("None") + ">"
QString WILDCARDSTRINGNULL();   // " <" + T("Please select") + ">"
QString WILDCARDSTRINGUSER();   // " <" + T("USER DEFINED") + ">"
QString PREFERENCESDEFAULT();   // "<" + T("PREFERENCES") + " " + DEFAULT_UC + ">"
QString SHEETSTATE_LC_OPEN();   // T("Open")
QString SHEETSTATE_LC_VALID();  // T("Validated")
QString SHEETSTATE_LC_POSTED(); // T("Closed"): a posted stock sheet
QString DISABLED_LC();          // T("Disabled")
QString OPEN_LC();              // T("Open")
QString COMMTYPELOCAL();        // T("Local")
QString COMMTYPEREMOTE();       // T("Remote")
QString CONST_MONDAY_STR();
QString CONST_TUESDAY_STR();
QString CONST_WEDNESDAY_STR();
QString CONST_THURSDAY_STR();
QString CONST_FRIDAY_STR();
QString CONST_SATURDAY_STR();
QString CONST_SUNDAY_STR();
QString CONST_DAILY_STR();
QString CONST_PERMANENT_STR();
QString CONST_DOLLARSIGN_STR(); // T("$")

// Forgets every built text (tests).
void ResetSharedTexts();

} // namespace framework::bo
