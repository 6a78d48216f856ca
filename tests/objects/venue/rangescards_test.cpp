#include <QBuffer>
#include <QImage>

#include "objects/venue/cardconfig.h"
#include "objects/venue/commission.h"
#include "objects/venue/seatassignment.h"
#include "objects/venue/stockimage.h"
#include "objects/venue/uniit.h"
#include "tests/objects/venue/venuefixture.h"
#include "tests/support/tempfolder.h"

using namespace objects::venue;

namespace venuetest {
namespace {

class RangesTest : public VenueTest {};

// Ends 20, 10 and infinite: starts 11, 1, 21; sorted 10, 20, infinite;
// stored with two decimals and -1.00.
TEST_P(RangesTest, CommissionRangesReconcileIntoAbuttingRangesAndOnlyThoseValidate) {
    TCommissionGroup g;
    g.Description = QStringLiteral("Vendors");
    g.ActivateSubjects(true, false);
    for (double end : {20.0, 10.0, -1.0}) {
        TCommissionGroupRange* r = g.Ranges->Add();
        r->RangeEndQty = end;
        r->CommissionRate = 2.345;
    }
    EXPECT_FALSE(g.Ranges->ValidateRanges());
    g.Ranges->ReconcileRanges();
    ASSERT_EQ(g.Ranges->GetCount(), 3);
    EXPECT_EQ(g.Ranges->GetItem(0)->RangeStartQty, 11);
    EXPECT_EQ(g.Ranges->GetItem(1)->RangeStartQty, 1);
    EXPECT_EQ(g.Ranges->GetItem(2)->RangeStartQty, 21);
    EXPECT_FALSE(g.Ranges->ValidateRanges()); // abutting, but not in list order
    g.Ranges->SortByRangeEndQty();
    EXPECT_EQ(g.Ranges->GetItem(0)->RangeEndQty, 10);
    EXPECT_EQ(g.Ranges->GetItem(1)->RangeEndQty, 20);
    EXPECT_TRUE(g.Ranges->GetItem(2)->IsRangeEndQtyInfinite());
    EXPECT_EQ(g.Ranges->GetItem(2)->RangeEndQtyDisplayString(), QStringLiteral("21+"));
    EXPECT_EQ(g.Ranges->GetItem(1)->RangeEndQtyDisplayString(), QStringLiteral("20"));
    EXPECT_TRUE(g.Ranges->ValidateRanges());
    g.Ranges->SetChanged();
    g.Save();
    EXPECT_EQ(Text(QStringLiteral("select count(*) from tblCommissionGroupRange where CommissionGroupID = %1").arg(g.ID)),
              QStringLiteral("3"));
    EXPECT_EQ(Raw(QStringLiteral("select RangeEndQty from tblCommissionGroupRange where RangeStartQty = 21")).toDouble(), -1.0);
    EXPECT_NEAR(Raw(QStringLiteral("select CommissionRate from tblCommissionGroupRange where RangeStartQty = 1")).toDouble(),
                2.35, 1e-9);

    // Overlaps and gaps are refused; abutting ranges pass.
    struct Case {
        std::vector<std::pair<double, double>> ranges;
        bool valid;
    };
    for (const Case& c : std::vector<Case>{{{{1, 10}, {11, 20}, {21, -1}}, true},
                                           {{{1, 10}, {10, 20}}, false},
                                           {{{1, 10}, {12, 20}}, false},
                                           {{{1, 10}, {5, 8}}, false},
                                           {{{1, -1}, {2, 5}}, false},
                                           {{{1, 10}}, true},
                                           {{}, true}}) {
        TmgrCommissionGroupRange list;
        for (const auto& [start, end] : c.ranges) {
            TCommissionGroupRange* r = list.Add();
            r->RangeStartQty = start;
            r->RangeEndQty = end;
        }
        EXPECT_EQ(list.ValidateRanges(), c.valid) << c.ranges.size();
    }
    EXPECT_EQ(g.Ranges->ObjectByNextHighestRangeEndQty(-1, false), nullptr);
    EXPECT_TRUE(CommissionGroupNameExists(0, QStringLiteral("Vendors")));
    EXPECT_FALSE(CommissionGroupNameExists(g.ID, QStringLiteral("Vendors")));
}

// Limits 4000-4999 and length 16: a 16-character 4123... is taken, at 15
// refused; a non-digit prefix reads 0; overlapping types give the earlier.
TEST_P(RangesTest, CardNumbersFindTheirTypeByPrefixAndLength) {
    struct Type {
        const char* name;
        qint32 low, high, length;
    };
    for (const Type& t : {Type{"Visa", 4000, 4999, 16}, Type{"Wide", 4100, 4199, 16}, Type{"Zero", 0, 10, 16}}) {
        TCreditcardType c;
        c.Description = QLatin1String(t.name);
        c.LowerLimit = t.low;
        c.UpperLimit = t.high;
        c.CardLength = t.length;
        c.Save();
        EXPECT_GE(c.ID, 20000) << t.name;
        EXPECT_LE(c.ID, 1000000) << t.name;
    }
    TmgrCreditcardType types;
    const QString forty(40, QLatin1Char('4'));
    for (const auto& [number, type] : std::vector<std::pair<QString, const char*>>{
             {QStringLiteral("4123456789012345"), "Visa"},
             {QStringLiteral("412345678901234"), nullptr},
             {QStringLiteral("41x3456789012345"), "Zero"},
             {QStringLiteral("-123456789012345"), "Zero"},
             {QString(), nullptr},
             {QStringLiteral("0"), nullptr},
             {forty, nullptr}}) {
        TCreditcardType* found = types.ObjectByCardNumber(number);
        EXPECT_EQ(found ? found->Description : QString(), type ? QLatin1String(type) : QString()) << number.toStdString();
    }
    EXPECT_TRUE(CreditcardTypeNameExists(0, QStringLiteral("Wide")));

    TCreditCardConfig config;
    config.LoadAsDefault(); // option 92 empty
    EXPECT_EQ(config.ID, 0);
    EXPECT_EQ(config.Mask, QStringLiteral("____****____****"));
    EXPECT_EQ(config.ItemText, QStringLiteral("SALE"));
    config.Description = QStringLiteral("O'Brien's terminal");
    config.IsDefault = true;
    config.Save();
    TmgrCreditCardConfig quoted;
    quoted.Filter.DescriptionLike = QStringLiteral("'b");
    quoted.Load();
    ASSERT_EQ(quoted.GetCount(), 1);
    EXPECT_TRUE(quoted.GetItem(0)->IsDefault);
    EXPECT_TRUE(CreditCardConfigIDExists(0, config.ID));
    EXPECT_FALSE(CreditCardConfigIDExists(config.ID, config.ID));
}

TEST_P(RangesTest, SeatRangesHoldAtMostOneHundredAndOneValues) {
    struct Case {
        QString start, end;
        bool good;
    };
    const QString thousand(1000, QLatin1Char('9'));
    for (const Case& c : std::vector<Case>{{"1", "101", true},
                                           {"1", "102", false},
                                           {"A", "Z", true},
                                           {"Z", "A", false},
                                           {"A1", "B1", true},
                                           {"", "", true},
                                           {"~", "~", true},
                                           {"~", "A", false},
                                           {thousand, thousand, true},
                                           {thousand, "1", false}}) {
        TSeatAssignmentRange r;
        r.RangeStartQty = c.start;
        r.RangeEndQty = c.end;
        EXPECT_EQ(r.CheckRange().isEmpty(), c.good) << c.start.left(5).toStdString() << "-" << c.end.left(5).toStdString();
    }
    TSeatAssignment s;
    s.ActivateSubjects(true, false);
    for (const auto& [start, end] : std::vector<std::pair<const char*, const char*>>{{"1", "500"}, {"1", "5"}, {"1", "102"}}) {
        TSeatAssignmentRange* r = s.SeatRanges->Add();
        r->RangeStartQty = QLatin1String(start);
        r->RangeEndQty = QLatin1String(end);
    }
    EXPECT_EQ(s.CheckRanges(), QStringList{QStringLiteral("Seat range must be with 100 characters (1 102)")});

    TSeatAssignmentRangeType t;
    for (const auto& [text, value] : std::vector<std::pair<const char*, TEnumSeatAssignmentRangeType>>{
             {"r", saRow}, {"X", saSeat}, {"c", saSection}, {"", saSeat}, {"S", saSeat}}) {
        t.SetAsChar(QLatin1String(text));
        EXPECT_EQ(t.Value, value) << text;
    }
    TSeatAssignment fresh;
    EXPECT_EQ(fresh.SeatDescription + fresh.RowDescription + fresh.SectionDescription, QStringLiteral("SeatRowSection"));
    EXPECT_TRUE(fresh.SeatEnabled && fresh.RowEnabled && fresh.SectionEnabled);
}

// A level switched off loses its ranges at the next save.
TEST_P(RangesTest, SeatLevelSwitchedOffLosesItsRangesOnSave) {
    TSeatAssignment s;
    s.Description = QStringLiteral("Stand");
    s.ActivateSubjects(true, false);
    for (const char* row : {"A", "K"}) {
        TSeatAssignmentRange* r = s.RowRanges->Add();
        r->RangeStartQty = QLatin1String(row);
        r->RangeEndQty = QLatin1String(row);
    }
    TSeatAssignmentRange* seat = s.SeatRanges->Add();
    seat->RangeStartQty = QStringLiteral("1");
    seat->RangeEndQty = QStringLiteral("30");
    s.RowRanges->SetChanged();
    s.SeatRanges->SetChanged();
    s.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSeatAssignmentRange where RangeType = 'R'")), 2);
    TSeatAssignment back;
    back.LoadFromReferenceFlag = false;
    back.ID = s.ID;
    back.Load();
    back.ActivateSubjects(true, true);
    ASSERT_EQ(back.RowRanges->GetCount(), 2);
    EXPECT_EQ(back.SeatRanges->GetItem(0)->RangeEndQty, QStringLiteral("30"));
    back.RowEnabled = false;
    back.SetChanged();
    back.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSeatAssignmentRange where RangeType = 'R'")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSeatAssignmentRange where RangeType = 'S'")), 1);
}

TEST_P(RangesTest, UnitsNameThemselvesAndStockImagesKeepOneRowPerItem) {
    TUniit box;
    box.Description = QStringLiteral("Box");
    EXPECT_EQ(box.GetPluralDescription(), QStringLiteral("Box(s)"));
    TUniit nameless, copy;
    copy.Assign(&nameless);
    EXPECT_EQ(copy.Description + "|" + copy.PluralDescription, QStringLiteral("unit|unit(s)"));
    box.Save();
    TUniit each;
    each.Description = QStringLiteral("each");
    each.Save();
    EXPECT_EQ(UniitItem(), nullptr);
    TUniitQuantity q;
    EXPECT_EQ(q.TotalCost(), 0);

    testsupport::TempProgramFolder folder;
    QImage red(4, 3, QImage::Format_RGB888);
    red.fill(Qt::red);
    const QString jpeg = folder.path() + QStringLiteral("/red.jpg");
    ASSERT_TRUE(red.save(jpeg, "JPG"));
    const QString notJpeg = folder.path() + QStringLiteral("/note.txt");
    {
        QFile f(notJpeg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    qint32 firstID = 0;
    for (int round = 0; round < 2; ++round) {
        TStockImage image;
        image.Stock.ID = 77;
        image.FileName = jpeg;
        ASSERT_TRUE(image.SavePicture());
        EXPECT_TRUE(image.DB->IsLoaded());
        EXPECT_GT(image.ID, 0);
        if (round == 0)
            firstID = image.ID;
        EXPECT_EQ(image.ID, firstID);
        EXPECT_EQ(image.Picture.size(), QSize(4, 3));
    }
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockImage where StockID = 77")), 1);

    // A stored text reads as an empty picture; a missing file writes nothing.
    TStockImage text;
    text.Stock.ID = 78;
    text.FileName = notJpeg;
    ASSERT_TRUE(text.SavePicture());
    TStockImage back;
    back.LoadFromReferenceFlag = false;
    back.Stock.ID = 78;
    back.MatchByKey = true;
    back.Load();
    EXPECT_EQ(back.ID, text.ID);
    EXPECT_TRUE(back.Picture.isNull());
    TStockImage missing;
    missing.Stock.ID = 79;
    missing.FileName = folder.path() + QStringLiteral("/gone.jpg");
    EXPECT_FALSE(missing.SavePicture());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockImage where StockID = 79")), 0);
    EXPECT_FALSE(handler().boxes.filter(QStringLiteral("gone.jpg")).isEmpty());
    // A name that cannot be read as a file (a folder) writes nothing either.
    TStockImage unreadable;
    unreadable.Stock.ID = 79;
    unreadable.FileName = folder.path();
    EXPECT_FALSE(unreadable.SavePicture());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockImage where StockID = 79")), 0);
    EXPECT_TRUE(DecodeJpegImage(QByteArray()).isNull());
    EXPECT_TRUE(DecodeJpegImage(QByteArray("\xFF\xD8\xFF\x00garbage", 11)).isNull());
}

INSTANTIATE_TEST_SUITE_P(Engines, RangesTest, DB_ENGINES);

} // namespace
} // namespace venuetest
