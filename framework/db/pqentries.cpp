// The PostgreSQL client's functions the reads and the server probe call,
// opened at the first call (platform/systemlibrary.h): a program in file
// mode never loads the client and the libraries it brings. Without it the
// Qt driver cannot connect either, so no connection reaches these; a probe
// gets no connection (CONNECTION_BAD).
#include <libpq-fe.h>

#include "platform/systemlibrary.h"

namespace {

// The static is constructed at the first call, once even if several threads arrive together, so
// the entries below share one library object and this function constructs nothing at program
// start.
platform::SystemLibrary& pqLibrary() {
    static platform::SystemLibrary library(CORVIX_PQ_SONAME);
    return library;
}

// Writable because the entries that answer it return a plain char*. Callers share the one array,
// so none may write to it or free it.
char* empty() {
    static char text[] = "";
    return text;
}

// Shared like the empty text above, and ended by a newline as libpq's own messages are.
char* missing() {
    static char text[] = "the PostgreSQL client library is not installed\n";
    return text;
}

} // namespace

extern "C" {

// Each entry repeats the name and signature libpq-fe.h declares, so callers use it as the client's
// own function. The macro's third argument is the answer when the library cannot be had; here 0,
// no server process.
int PQbackendPID(const PGconn* conn) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQbackendPID, 0, conn); }

// The third argument is left blank because a void function has no value to answer.
void PQclear(PGresult* res) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQclear, , res); }

// Empty is also what libpq gives for a command that counts no rows, so a caller turning the text
// into a number gets 0 and no null pointer.
char* PQcmdTuples(PGresult* res) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQcmdTuples, empty(), res); }

int PQconsumeInput(PGconn* conn) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQconsumeInput, 0, conn); }

// The failed state ends a caller's polling loop; a reading or writing state would have it wait on
// a socket that does not exist.
PostgresPollingStatusType PQconnectPoll(PGconn* conn) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQconnectPoll, PGRES_POLLING_FAILED, conn);
}

PGconn* PQconnectStartParams(const char* const* keywords, const char* const* values, int expand_dbname) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQconnectStartParams, nullptr, keywords, values, expand_dbname);
}

int PQenterPipelineMode(PGconn* conn) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQenterPipelineMode, 0, conn); }

char* PQerrorMessage(const PGconn* conn) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQerrorMessage, missing(), conn); }

PGresult* PQexec(PGconn* conn, const char* query) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQexec, nullptr, conn, query); }

int PQexitPipelineMode(PGconn* conn) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQexitPipelineMode, 0, conn); }

void PQfinish(PGconn* conn) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQfinish, , conn); }

char* PQfname(const PGresult* res, int field_num) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQfname, nullptr, res, field_num);
}

void PQfreemem(void* ptr) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQfreemem, , ptr); }

Oid PQftype(const PGresult* res, int field_num) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQftype, 0, res, field_num); }

// Null is libpq's sign that no result is left, so a loop that drains the connection until null
// ends at once.
PGresult* PQgetResult(PGconn* conn) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQgetResult, nullptr, conn); }

// 1 means the field is null, in keeping with the length 0 and the empty text the next two entries
// answer.
int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQgetisnull, 1, res, tup_num, field_num);
}

int PQgetlength(const PGresult* res, int tup_num, int field_num) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQgetlength, 0, res, tup_num, field_num);
}

char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQgetvalue, empty(), res, tup_num, field_num);
}

int PQnfields(const PGresult* res) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQnfields, 0, res); }

int PQnparams(const PGresult* res) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQnparams, 0, res); }

int PQntuples(const PGresult* res) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQntuples, 0, res); }

const char* PQparameterStatus(const PGconn* conn, const char* paramName) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQparameterStatus, nullptr, conn, paramName);
}

Oid PQparamtype(const PGresult* res, int param_num) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQparamtype, 0, res, param_num);
}

int PQpipelineSync(PGconn* conn) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQpipelineSync, 0, conn); }

// Null is also libpq's answer for a field the error lacks, so callers have to test for it in any
// case.
char* PQresultErrorField(const PGresult* res, int fieldcode) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQresultErrorField, nullptr, res, fieldcode);
}

char* PQresultErrorMessage(const PGresult* res) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQresultErrorMessage, missing(), res);
}

// The same status libpq gives a null result, so the null from PQexec above reads as a failed
// statement.
ExecStatusType PQresultStatus(const PGresult* res) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQresultStatus, PGRES_FATAL_ERROR, res);
}

int PQsendDescribePrepared(PGconn* conn, const char* stmt) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQsendDescribePrepared, 0, conn, stmt);
}

int PQsendPrepare(PGconn* conn, const char* stmtName, const char* query, int nParams, const Oid* paramTypes) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQsendPrepare, 0, conn, stmtName, query, nParams, paramTypes);
}

int PQsendQuery(PGconn* conn, const char* query) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQsendQuery, 0, conn, query); }

int PQsendQueryPrepared(PGconn* conn, const char* stmtName, int nParams, const char* const* paramValues, const int* paramLengths, const int* paramFormats, int resultFormat) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQsendQueryPrepared, 0, conn, stmtName, nParams, paramValues, paramLengths, paramFormats, resultFormat);
}

int PQsetSingleRowMode(PGconn* conn) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQsetSingleRowMode, 0, conn); }

// -1 is libpq's "no socket"; 0 would be a valid descriptor.
int PQsocket(const PGconn* conn) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQsocket, -1, conn); }

ConnStatusType PQstatus(const PGconn* conn) { SYSTEM_LIBRARY_CALL(pqLibrary(), PQstatus, CONNECTION_BAD, conn); }

// Unknown is what libpq reports for a bad connection; idle would pass for a usable one.
PGTransactionStatusType PQtransactionStatus(const PGconn* conn) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQtransactionStatus, PQTRANS_UNKNOWN, conn);
}

// Test the pointer before using the length, which counts only when the answer is not null. The
// buffer is libpq's allocation and goes back through PQfreemem.
unsigned char* PQunescapeBytea(const unsigned char* strtext, size_t* retbuflen) {
    SYSTEM_LIBRARY_CALL(pqLibrary(), PQunescapeBytea, nullptr, strtext, retbuflen);
}

} // extern "C"
