// The fonts key captions are drawn in keep the widths of their stand-ins on
// any machine: the lower-case alphabet measures what it measures in Arial
// ("MS Sans Serif") and Arial Narrow ("Small Fonts"), whichever family this
// machine draws them in.
#include <gtest/gtest.h>
#include <cmath>
#include <QFontMetrics>
#include <QImage>

#include "components/keycaptionfont.h"

namespace {

int alphabetAt96Dpi(const QFont& f) {
    QImage probe(1, 1, QImage::Format_RGB32);
    probe.setDotsPerMeterX(3780);
    probe.setDotsPerMeterY(3780);
    return QFontMetrics(f, &probe).horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
}

} // namespace

TEST(KeyCaptionFont, EachSizeHasTheWidthsOfItsStandIn) {
    struct Case { bool small; int points; double alphabetEm; };
    const Case cases[] = {
        {true, 6, 10.436}, {true, 7, 10.436},                        // Arial Narrow
        {false, 7, 12.726}, {false, 8, 12.726}, {false, 10, 12.726}, // Arial
        {false, 14, 12.726},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.small ? "Small Fonts " : "MS Sans Serif ") << c.points);
        const QFont f = components::KeyCaptionFont(c.small, c.points, QFont::NoAntialias);
        EXPECT_EQ(f.family(), c.small ? QStringLiteral("Small Fonts") : QStringLiteral("MS Sans Serif"));
        EXPECT_EQ(f.pointSize(), c.points);
        const double target = c.alphabetEm * c.points * 96.0 / 72.0;
        EXPECT_LE(std::abs(alphabetAt96Dpi(f) - target), std::max(2.0, target * 0.02)) << alphabetAt96Dpi(f) << " for " << target;
    }
    EXPECT_EQ(components::KeyCaptionFont(true, 6), components::KeyCaptionFont(true, 6)) << "the same font every time";
}
