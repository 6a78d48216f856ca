/*
 * Moves the company's texts between memory and the numbered system options, pairing text and
 * option by index. Loading starts from empty texts, and saving runs inside one transaction.
 */
#include "objects/events/companydetails.h"

#include "objects/venue/systemoption.h"
#include "objects/venue/venuequery.h"

using namespace framework::bo;

namespace objects {

void TCompanyDetails::Clear() {
    for (QString& t : Texts)
        t.clear();
}

void TCompanyDetails::Load() {
    Clear();
    for (int i = 0; i < kTexts; ++i)
        Texts[size_t(i)] = SystemOptionValueByID(kOptionIDs[size_t(i)]);
}

bool TCompanyDetails::Save() {
    bool all = true;
    TSystemOption probe;
    const bool stored = venue::InOneTransaction(*probe.DB, [&] {
        for (int i = 0; i < kTexts; ++i)
            all = SetSystemOptionValueByID(kOptionIDs[size_t(i)], Texts[size_t(i)]) && all;
        // A failed option is reported through all, so the others still commit.
        return true;
    });
    return stored && all;
}

} // namespace objects
