// The till dialog's captions measure their size hints with one layout of
// their text: the hints must be QLabel's own for every text, alignment,
// margin and font, and follow a change of any of them.
#include <gtest/gtest.h>

#include <functional>

#include <QFont>
#include <QLabel>
#include <QLineEdit>

#include "setup/tills/plaincaption.h"

using setup::tills::PlainCaption;

namespace {

// Holds one set of properties that shape() puts on a QLabel and a PlainCaption alike, so that a
// difference in their hints can come only from the class.
struct Look {
    const char* name;
    Qt::Alignment alignment;
    QMargins margins;
    // A QSize left as {} is (-1, -1) and not valid, so the label's minimum stays alone; {0, 40} is
    // valid, since neither side is negative.
    QSize minimum;
    int pointSize;   // 0: the application's font
    // Read only when pointSize is not 0; bold with a point size of 0 has no effect.
    bool bold;
};

// Takes the base class, so a PlainCaption is changed through QLabel's own setters and has to
// notice changes made that way.
void shape(QLabel& l, const Look& look) {
    l.setAlignment(look.alignment);
    l.setContentsMargins(look.margins);
    if (look.minimum.isValid()) l.setMinimumSize(look.minimum);
    if (look.pointSize) {
        // Starts from the label's own font, so the family and everything but size and weight stay
        // as they were.
        QFont f = l.font();
        f.setPointSize(look.pointSize);
        f.setBold(look.bold);
        l.setFont(f);
    }
}

} // namespace

TEST(PlainCaption, HintsAreQLabelsForEveryTextAndLook) {
    // The texts include those where plain measuring can differ from QLabel's: the null string, an
    // ampersand, a line break, a tab, outer spaces, and markup that the default text format
    // detects as rich text.
    const QStringList texts = {QStringLiteral("Type"), QStringLiteral("Available memory units"), QString(),
                               QStringLiteral("= Till is currently updating"), QStringLiteral("Co&de file"),
                               QStringLiteral("two\nlines"), QStringLiteral("tab\there"), QStringLiteral("  spaced  "),
                               QStringLiteral("\u00c4\u00d6\u00fc \u20ac"), QStringLiteral("\u0645\u0631\u062d\u0628\u0627"),
                               QStringLiteral("<b>bold</b> words"), QStringLiteral("x")};
    const std::vector<Look> looks = {
        {"default", Qt::AlignLeft | Qt::AlignVCenter, {}, {}, 0, false},
        {"right", Qt::AlignRight | Qt::AlignVCenter, {}, {}, 0, false},
        {"centred", Qt::AlignCenter, {}, {}, 0, false},
        {"top left", Qt::AlignTop | Qt::AlignLeft, {}, {}, 0, false},
        {"margins", Qt::AlignLeft | Qt::AlignVCenter, {1, 2, 3, 4}, {}, 0, false},
        {"tall minimum", Qt::AlignLeft | Qt::AlignVCenter, {}, {0, 40}, 0, false},
        {"large bold", Qt::AlignLeft | Qt::AlignVCenter, {}, {}, 15, true},
    };
    // Seven looks by twelve texts give 84 pairs of labels.
    for (const Look& look : looks)
        for (const QString& text : texts) {
            SCOPED_TRACE(std::string(look.name) + ": " + text.toStdString());
            // Both labels are new for each pair, so no hint measured for an earlier look or text
            // can carry over.
            QLabel qt(text);
            PlainCaption ours(text);
            shape(qt, look);
            shape(ours, look);
            EXPECT_EQ(ours.sizeHint(), qt.sizeHint());
            EXPECT_EQ(ours.minimumSizeHint(), qt.minimumSizeHint());
        }
}

// Hints measured once follow a new text, font, alignment or margins; labels
// that wrap, have a buddy, an indent, a margin or a frame, or are selectable
// are QLabel's throughout.
TEST(PlainCaption, HintsFollowChangesAndOtherLabelsAreLeftToQLabel) {
    // The same two labels go through all the steps, so each step starts from the state the one
    // before it left; reordering the steps changes what they check.
    QLabel qt(QStringLiteral("Port ID"));
    PlainCaption ours(QStringLiteral("Port ID"));
    // Declared before the steps because one of their lambdas holds a reference to it.
    QLineEdit buddy;
    // The first step changes nothing: it gets the hints measured once, so that each later step can
    // show a stale one.
    const std::vector<std::pair<const char*, std::function<void(QLabel&)>>> steps = {
        {"first", [](QLabel&) {}},
        {"text", [](QLabel& l) { l.setText(QStringLiteral("Total memory units")); }},
        {"font", [](QLabel& l) {
             QFont f = l.font();
             // The size is relative to the current font, so it differs from the one already
             // measured.
             f.setPointSize(f.pointSize() + 4);
             l.setFont(f);
         }},
        {"alignment", [](QLabel& l) { l.setAlignment(Qt::AlignRight | Qt::AlignTop); }},
        {"margins", [](QLabel& l) { l.setContentsMargins(3, 0, 5, 1); }},
        {"same text again", [](QLabel& l) { l.setText(QStringLiteral("Total memory units")); }},
        {"word wrap", [](QLabel& l) {
             l.setText(QStringLiteral("= Active price levels pending. Ensure PLU Resets is enabled."));
             l.setWordWrap(true);
         }},
        {"unwrapped", [](QLabel& l) { l.setWordWrap(false); }},
        {"buddy", [&buddy](QLabel& l) {
             // QLabel takes the ampersand as a shortcut mark only while a buddy is set, so setting
             // or clearing the buddy alone can change the width.
             l.setText(QStringLiteral("Co&de file name"));
             l.setBuddy(&buddy);
         }},
        {"no buddy", [](QLabel& l) { l.setBuddy(nullptr); }},
        {"indent", [](QLabel& l) { l.setIndent(7); }},
        {"margin", [](QLabel& l) {
             // An indent of -1 is QLabel's default; putting it back leaves the margin as the only
             // difference.
             l.setIndent(-1);
             l.setMargin(2);
         }},
        {"frame", [](QLabel& l) {
             l.setMargin(0);
             l.setFrameStyle(QFrame::Box | QFrame::Plain);
             l.setLineWidth(2);
         }},
        {"selectable", [](QLabel& l) {
             // Takes the frame off again, so that selectable text is tried by itself.
             l.setFrameStyle(QFrame::NoFrame);
             l.setTextInteractionFlags(Qt::TextSelectableByMouse);
         }},
        {"rich", [](QLabel& l) {
             // This is QLabel's default interaction, which ends the selectable step before the
             // text turns rich.
             l.setTextInteractionFlags(Qt::LinksAccessibleByMouse);
             l.setText(QStringLiteral("<i>Port</i> ID"));
         }},
        {"rich as plain", [](QLabel& l) { l.setTextFormat(Qt::PlainText); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        // Both labels take the step before either is measured.
        step(qt);
        step(ours);
        EXPECT_EQ(ours.sizeHint(), qt.sizeHint());
        EXPECT_EQ(ours.minimumSizeHint(), qt.minimumSizeHint());
    }
}
