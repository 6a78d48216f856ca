#pragma once
/* The C contract of the two outside card libraries as this program calls
 * them: the stored-value library ("stiapi32.dll", the platform's
 * libstiapi32.so) and the loyalty access module ("Cressil.dll",
 * libCressil.so). Plain C, so a library built by anyone against this header
 * binds.
 *
 * Texts: account texts are zero-terminated 8-bit characters; the loyalty
 * records' texts are zero-terminated UTF-16 (null for none). The records the
 * loyalty module returns are the module's own: the program reads them right
 * after the call and never frees them. Every stored-value call answers a
 * result code, 0 for success. The stored-value calls may come from any
 * thread at once; the loyalty look-ups come from the program's main thread.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The balance in cents into *balance. */
typedef int32_t (*STI_GetBalanceFn)(const char* account, int32_t* balance, uint16_t option);
/* value is always 0; *out is set to 0 before the call and not read after. */
typedef int32_t (*STI_DebitAccountFn)(const char* account, int32_t amount, int32_t value, uint16_t option,
                                      int32_t* out);
typedef int32_t (*STI_CreditAccountFn)(const char* account, int32_t amount, int32_t value, uint16_t option);

typedef struct KLSLoyalty {
    uint32_t ID;
    const uint16_t* Name;
    uint32_t PointsBalance;
    double DollarBalance;
    double DollarLimit;
    double ConversionRatio;
} KLSLoyalty;

typedef struct KLSCCDetails {
    const uint16_t* CCNumber;
    const uint16_t* CCExpiry;
    const uint16_t* FirstName;
    const uint16_t* LastName;
    const uint16_t* Zip;
    const uint16_t* BillingAddress;
    const uint16_t* City;
    const uint16_t* State;
    const uint16_t* PhoneNumber;
} KLSCCDetails;

/* Null when the member has none. */
typedef const KLSLoyalty* (*RequestLoyaltyRecordFn)(int32_t member);
typedef const KLSCCDetails* (*RequestCCDetailsFn)(int32_t member);
/* Fills the caller's text (capacity UTF-16 units, terminator included) with
 * the module's last error message. */
typedef void (*GetErrorMessageFn)(uint16_t* text, int32_t capacity);

#ifdef __cplusplus
}
#endif
