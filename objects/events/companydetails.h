#pragma once
// The company's texts, gathered from the numbered system options
// (systemoption.h): not a business object and no table of its own. The
// company name heads every vendor receipt.
//
// Threads: the caller's; the options may be read from any thread.

#include <array>
#include <QString>

namespace objects {

class TCompanyDetails {
public:
    static constexpr int kTexts = 23;
    // The option behind each text, in the order of the texts (option 5 is
    // not one of them).
    static constexpr std::array<qint32, kTexts> kOptionIDs{4,  6,  7,  8,  9,  10, 11, 12, 14, 15, 13, 16,
                                                           17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};

    std::array<QString, kTexts> Texts;
    const QString& CompanyName() const { return Texts[0]; }
    void SetCompanyName(const QString& name) { Texts[0] = name; }

    void Clear();
    // Empties the texts, then reads each from its option (an option with no
    // row reads empty).
    void Load();
    // Writes every text to its option in one transaction; false when an
    // option has no row or a write failed (the others are still written).
    bool Save();
};

} // namespace objects
