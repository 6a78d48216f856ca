/* The sales-submission library libHalcotSubmitSales.so ("HalcotSubmitSales.dll").
 *
 * SubmitSQLSale sends the sale to the loyalty web service as SubmitSale
 * (sales/loyaltyservice.h) at the machine settings' LoyaltyServiceURL, with
 * their namespace and time-out. The sale is the data-access library's record
 * (dataaccess/quenby.h): LineTotal and tender and tax amounts in cents
 * become currency units (cents x 0.01); Qty is cut to a whole number
 * towards zero, as the service's KLSSaleItem carries it (a 32-bit Integer).
 * The three texts and the value are accepted and not used.
 *
 * Results: 0 the service accepted the sale; 2 no sale, a record of another
 * size, or a quantity whose whole part is not a finite number within the
 * Integer's range (nothing is sent); 3 the service refused it (a SOAP fault) or answered
 * something else; 4 it could not be reached or did not answer in time.
 * Blocks the calling thread for at most the time-out. */
#ifndef HALCOTSUBMITSALES_H
#define HALCOTSUBMITSALES_H

#include "dataaccess/quenby.h"

#ifdef __cplusplus
extern "C" {
#endif

int32_t SubmitSQLSale(const KelvoSaleRecord* sale, const char* text1, const char* text2, const char* text3,
                      int32_t value);

#ifdef __cplusplus
}
#endif

#endif
