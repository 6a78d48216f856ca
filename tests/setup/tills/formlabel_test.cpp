// The setup forms' caption labels answer QLabel's size hints and paint
// QLabel's pixels, for the labels they measure themselves and for those
// they leave to QLabel.
#include <gtest/gtest.h>

#include <QFormLayout>
#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <functional>

#include "setup/tills/formlabel.h"

using setup::tills::FormLabel;

namespace {

// Holds a QLabel and a FormLabel as children of one widget, so both inherit the same font, palette
// and style and a difference can come only from the label class. The holder is declared first
// because the initialisers of the other members take its address, and it deletes all three
// children when it goes.
struct Pair {
    QWidget holder;
    QLineEdit* buddy = new QLineEdit(&holder);
    QLabel* plain = new QLabel(&holder);
    FormLabel* ours = new FormLabel(&holder);
    // Both labels get the same change through a QLabel pointer, so the setters called are QLabel's
    // own, and a FormLabel has to notice changes made that way.
    void both(const std::function<void(QLabel*)>& f) {
        f(plain);
        f(ours);
    }
};

// Compares the hints before the resize and the pixels after it. Neither label has to be shown, as
// grab() renders a hidden widget too.
void expectSameLabel(Pair& p) {
    EXPECT_EQ(p.ours->sizeHint(), p.plain->sizeHint());
    EXPECT_EQ(p.ours->minimumSizeHint(), p.plain->minimumSizeHint());
    // The extra 7 by 3 pixels leave spare room around the text, so a wrong alignment would move it
    // and show in the pixels. Both take the plain label's hint, which keeps the two images the
    // same size.
    p.both([&](QLabel* l) { l->resize(p.plain->sizeHint() + QSize(7, 3)); });
    EXPECT_EQ(p.ours->grab().toImage(), p.plain->grab().toImage());
}

} // namespace

TEST(FormLabel, SizeHintsAndPixelsAreQLabels) {
    // Captions that are easily measured wrongly: none at all, a mnemonic inside and at the end,
    // doubled ampersands that draw as one, letters outside ASCII, a line break, a tab, a very wide
    // line, and markup that QLabel detects as rich text.
    const QString texts[] = {QString(),
                             QStringLiteral("Family"),
                             QStringLiteral("M&ember look up"),
                             QStringLiteral("&&Both && kept"),
                             QStringLiteral("Limi&t"),
                             QString::fromUtf8("Cr\u00e8me br\u00fbl\u00e9e \u20ac16"),
                             QStringLiteral("two\nlines"),
                             QStringLiteral("a\ttab"),
                             QString(120, QLatin1Char('W')),
                             QStringLiteral("<b>bold</b>")};
    struct Look {
        const char* name;
        std::function<void(QLabel*)> set;
    };
    QFont big;
    big.setPointSize(17);
    big.setBold(true);
    const Look looks[] = {
        {"as made", [](QLabel*) {}},
        {"right", [](QLabel* l) { l->setAlignment(Qt::AlignRight | Qt::AlignVCenter); }},
        {"centred", [](QLabel* l) { l->setAlignment(Qt::AlignCenter); }},
        {"big font", [&](QLabel* l) { l->setFont(big); }},
        {"contents margins", [](QLabel* l) { l->setContentsMargins(2, 3, 4, 5); }},
        // What QLabel measures otherwise.
        {"word wrap", [](QLabel* l) { l->setWordWrap(true); }},
        {"margin", [](QLabel* l) { l->setMargin(3); }},
        {"indent", [](QLabel* l) { l->setIndent(9); }},
        {"frame", [](QLabel* l) { l->setFrameStyle(QFrame::Box | QFrame::Plain); }},
        {"smallest size", [](QLabel* l) { l->setMinimumSize(150, 40); }},
        {"selectable", [](QLabel* l) { l->setTextInteractionFlags(Qt::TextSelectableByMouse); }},
        {"plain format", [](QLabel* l) { l->setTextFormat(Qt::PlainText); }},
    };
    for (const Look& look : looks)
        for (bool buddy : {false, true})
            for (const QString& text : texts) {
                SCOPED_TRACE(testing::Message() << look.name << (buddy ? ", buddy, " : ", ") << text.toStdString());
                // A new pair for each of the 240 combinations (12 looks, with and without buddy,
                // 10 texts), so no setting is carried into the next one.
                Pair p;
                p.both([&](QLabel* l) {
                    look.set(l);
                    if (buddy) l->setBuddy(p.buddy);
                    l->setText(text);
                });
                expectSameLabel(p);
            }
}

TEST(FormLabel, AChangeAfterTheFirstMeasureIsMeasuredAgain) {
    Pair p;
    p.both([&](QLabel* l) {
        l->setBuddy(p.buddy);
        l->setText(QStringLiteral("Short"));
    });
    // Measures once before anything changes, so a size remembered from here would show up as a
    // difference below.
    expectSameLabel(p);
    struct Change {
        const char* name;
        std::function<void(QLabel*)> change;
    };
    QFont big;
    big.setPointSize(20);
    const Change changes[] = {
        {"text", [](QLabel* l) { l->setText(QStringLiteral("A longer &caption")); }},
        {"font", [&](QLabel* l) { l->setFont(big); }},
        {"alignment", [](QLabel* l) { l->setAlignment(Qt::AlignRight); }},
        {"no buddy", [](QLabel* l) { l->setBuddy(nullptr); }},
        {"margins", [](QLabel* l) { l->setContentsMargins(1, 1, 6, 6); }},
        {"font back", [](QLabel* l) { l->setFont(QFont()); }},
        {"word wrap", [](QLabel* l) { l->setWordWrap(true); }},
    };
    // The changes add up on the same pair: word wrap, the last one, is measured with the longer
    // caption, no buddy and the uneven margins still in place.
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        p.both(c.change);
        expectSameLabel(p);
    }
}

TEST(FormLabel, AFormRowIsTheRowQFormLayoutMakesForACaption) {
    QWidget ours, plain;
    auto* of = new QFormLayout(&ours);
    auto* pf = new QFormLayout(&plain);
    for (const QString& caption : {QStringLiteral("&Mode"), QString(), QStringLiteral("Sale limit")}) {
        SCOPED_TRACE(caption.toStdString());
        auto* oe = new QLineEdit(&ours);
        auto* pe = new QLineEdit(&plain);
        // An empty caption gets no label from QFormLayout, so the null result has to agree with
        // the missing label item of the plain form.
        FormLabel* label = setup::tills::AddFormRow(of, caption, oe);
        pf->addRow(caption, pe);
        const int row = of->rowCount() - 1;
        QLayoutItem* theirs = pf->itemAt(row, QFormLayout::LabelRole);
        ASSERT_EQ(label != nullptr, theirs != nullptr);
        if (!label) continue;
        EXPECT_EQ(of->itemAt(row, QFormLayout::LabelRole)->widget(), label);
        EXPECT_EQ(label->buddy(), oe);
        EXPECT_EQ(label->parentWidget(), &ours);
        EXPECT_EQ(label->text(), static_cast<QLabel*>(theirs->widget())->text());
    }
    // With both forms at one size, the grabs compare the whole layout, including the row without a
    // label.
    ours.resize(300, 120);
    plain.resize(300, 120);
    EXPECT_EQ(ours.grab().toImage(), plain.grab().toImage());
}
