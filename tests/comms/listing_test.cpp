#include <gtest/gtest.h>

#include "comms/ftplisting.h"

using namespace comms;

namespace {

struct Case {
    const char* line;
    ListingLine kind;
    const char* name;
    bool folder;
};

// Listing lines as servers give them, and the names the exchange refuses.
TEST(FtpListing, LinesOfBothStylesGiveTheirEntriesAndUnsafeNamesAreRefused) {
    const Case cases[] = {
        {"01-01-25  10:00AM       <DIR>          20250101", ListingLine::Entry, "20250101", true},
        {"01-01-25  10:00AM                 1234 Devazodur.zip\r\n", ListingLine::Entry, "Devazodur.zip", false},
        // Anything in the size column that is not a whole number is a folder.
        {"01-01-25  10:00AM       DIR            12", ListingLine::Entry, "12", true},
        {"01-01-25  10:00AM       <DIR>          name with blanks  ", ListingLine::Entry, "name with blanks", true},
        // 39 characters or fewer hold no name.
        {"01-01-25  10:00AM       <DIR>          ", ListingLine::Nothing, "", false},
        {"01-01-25  10:00AM       <DIR>", ListingLine::Nothing, "", false},
        {"", ListingLine::Nothing, "", false},
        {"01-01-25  10:00AM       <DIR>          .", ListingLine::Nothing, "", false},
        {"01-01-25  10:00AM       <DIR>          ..", ListingLine::Nothing, "", false},
        {"01-01-25  10:00AM                   10 ../../etc", ListingLine::Refused, "", false},
        {"01-01-25  10:00AM                   10 a\\b.rpl", ListingLine::Refused, "", false},
        {"01-01-25  10:00AM                   10 a\x01" "b", ListingLine::Refused, "", false},
        {"drwxr-xr-x   2 ftp      ftp          4096 Jan 01 10:00 20250101", ListingLine::Entry, "20250101", true},
        {"-rw-r--r--   1 ftp      ftp          1234 Jan 01  2025 a b.zip", ListingLine::Entry, "a b.zip", false},
        {"lrwxrwxrwx   1 ftp      ftp             4 Jan 01 10:00 up -> ..", ListingLine::Nothing, "", false},
        {"drwxr-xr-x   2 ftp      ftp          4096 Jan 01 10:00 ..", ListingLine::Nothing, "", false},
        {"drwxr-xr-x   2 ftp      ftp          4096 Jan 01 10:00", ListingLine::Nothing, "", false},
        {"total 8", ListingLine::Nothing, "", false},
    };
    for (const Case& c : cases) {
        ListingEntry e;
        QString why;
        EXPECT_EQ(ParseListingLine(QByteArray(c.line), e, why), c.kind) << c.line;
        if (c.kind == ListingLine::Entry) {
            EXPECT_EQ(e.name, QString::fromLatin1(c.name)) << c.line;
            EXPECT_EQ(e.folder, c.folder) << c.line;
        }
        if (c.kind == ListingLine::Refused) { EXPECT_FALSE(why.isEmpty()) << c.line; }
    }
}

TEST(FtpListing, NamesOf255CharactersOrMoreAreRefused) {
    const QByteArray head = "01-01-25  10:00AM                   10 ";
    ListingEntry e;
    QString why;
    EXPECT_EQ(ParseListingLine(head + QByteArray(254, 'a'), e, why), ListingLine::Entry);
    EXPECT_EQ(ParseListingLine(head + QByteArray(255, 'a'), e, why), ListingLine::Refused);
    EXPECT_EQ(why, QStringLiteral("name too long"));
}

} // namespace
