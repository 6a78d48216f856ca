#pragma once
// The back office's outages as the activity journal names them: once when
// one begins, with the server's reason, and once when it ends, however many
// calls meet it meanwhile and on whichever road they come (the sale posting
// worker, the look-up workers, the SQL-mode start and its logins tried
// again, the update passes).
//
// An outage is the back office itself failing a call: a connection
// refused, lost or gone unanswered, another connection's lock, a login the
// server does not take, a table or column missing. A refusal of what was
// sent (a value the back office will not take) is no outage and is not
// reported here.
//
// Each road wraps one call to the back office in a BackOfficeCall, made
// before the call is sent, and says how it went: Failed with the server's
// text when the back office failed it, Answered when it answered. The
// first failure while the back office was answering journals
//   "Back office outage: <reason>"
// and the first answer after it
//   "Back office outage over after <n> s"
// (both shown in the main list too). Calls in between change nothing. A call
// made before the last change of state does not turn it back: a call
// under way when the outage began that is answered late does not end it, and
// one sent before its end that fails late does not begin a new one (the
// next call made after it does, if the back office is still failing).
//
// Any thread; the lines go through the one activity post. The state is the
// process's: the library the program loads keeps none of it (the program
// names what the library's answers tell it).

#include <cstdint>
#include <QString>

namespace services {

class BackOfficeCall {
public:
    BackOfficeCall();
    // The back office failed the call; `reason` is the server's text (or
    // what stood for it), on one line or several.
    void Failed(const QString& reason) const;
    // The back office answered the call.
    void Answered() const;

private:
    uint64_t era_;
};

// Whether an outage is named and not yet over.
bool BackOfficeOutageNamed();
// Forgets the state: a start of the program knows of no outage yet.
void ResetBackOfficeOutage();

} // namespace services
