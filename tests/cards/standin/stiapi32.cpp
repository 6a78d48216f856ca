/* A stand-in for the stored-value library: every call appends a line to the
 * file $STANDIN_LOG names; the balance is $STANDIN_BALANCE, every call
 * answers $STANDIN_RESULT (0 when unset). */
#include <cstdint>
#include <cstdlib>

#include "tests/support/standinlog.h"

extern "C" {

static int32_t result(void) {
    const char* r = getenv("STANDIN_RESULT");
    return r ? (int32_t)atol(r) : 0;
}

int32_t _STI_GetBalance(const char* account, int32_t* balance, uint16_t option) {
    const char* b = getenv("STANDIN_BALANCE");
    *balance = b ? (int32_t)atol(b) : 0;
    logLine("GetBalance(%s,%u)", account, (unsigned)option);
    return result();
}

int32_t _STI_DebitAccount(const char* account, int32_t amount, int32_t value, uint16_t option, int32_t* out) {
    logLine("DebitAccount(%s,%d,%d,%u,%d)", account, amount, value, (unsigned)option, *out);
    *out = 99;
    return result();
}

int32_t _STI_CreditAccount(const char* account, int32_t amount, int32_t value, uint16_t option) {
    logLine("CreditAccount(%s,%d,%d,%u)", account, amount, value, (unsigned)option);
    return result();
}
}
