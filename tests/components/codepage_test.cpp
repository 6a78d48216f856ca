// A setup dialog's text entries refuse the characters the record files'
// code page cannot store, where they are typed or pasted, and say which.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include "components/fDialog.h"
#include "components/recordgrid.h"
#include "platform/bytes.h"
#include "platform/settings.h"
#include "tests/support/tempfolder.h"

namespace codepage {

using namespace components;

const QString Typed = QStringLiteral("\u00d6l\u00e7\u00fc M\u00fc\u015fteri \u98df\u54c1");   // "Ölçü Müşteri 食品"
const QString Kept = QStringLiteral("\u00d6l\u00e7\u00fc M\u00fcteri ");

// Types each character as a keyboard with that character on a key sends it.
void typeInto(QWidget* w, const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(w, &release);
    }
}

TEST(CodePage, TheUnstorableCharactersAreNamedOnceEach) {
    EXPECT_EQ(UnstorableCharacters(Typed), QStringLiteral("\u015f\u98df\u54c1"));
    EXPECT_EQ(UnstorableCharacters(QStringLiteral("Caf\u00e9 \u20ac5 \u0160")), QString()) << "é, € and Š are in the code page";
    EXPECT_EQ(UnstorableCharacters(QStringLiteral("\U0001F600\U0001F600")), QStringLiteral("\U0001F600"));
}

struct Form {
    testsupport::TempProgramFolder folder;
    TfrmDialog dialog;
    QLineEdit* line = new QLineEdit(dialog.body());
    QPlainTextEdit* memo = new QPlainTextEdit(dialog.body());
    Form() {
        platform::SettingsStore::reset();
        auto* lay = new QVBoxLayout(dialog.body());
        lay->addWidget(line);
        lay->addWidget(memo);
        dialog.Loaded();
        dialog.show();
        dialog.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

TEST(CodePage, TypedCharactersOutsideTheCodePageAreRefusedWhereTheyAreTyped) {
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "memo" : "line");
        Form f;
        QWidget* entry = multiLine ? static_cast<QWidget*>(f.memo) : f.line;
        entry->setFocus();
        typeInto(entry, Typed);
        EXPECT_EQ(multiLine ? f.memo->toPlainText() : f.line->text(), Kept);
        EXPECT_EQ(QToolTip::text(), UnstorableHint(QStringLiteral("\u54c1")));
    }
}

TEST(CodePage, APasteHoldingUnstorableCharactersIsRefusedWhole) {
    Form f;
    f.line->setFocus();
    QGuiApplication::clipboard()->setText(Typed);
    QTest::keySequence(f.line, QKeySequence::Paste);
    EXPECT_EQ(f.line->text(), QString());
    EXPECT_EQ(QToolTip::text(), UnstorableHint(QStringLiteral("\u015f\u98df\u54c1")));
    QGuiApplication::clipboard()->setText(Kept);
    QTest::keySequence(f.line, QKeySequence::Paste);
    EXPECT_EQ(f.line->text(), Kept);
}

// The entry's own context menu pastes as the paste keys do.
TEST(CodePage, TheContextMenusPasteRefusesThemToo) {
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "memo" : "line");
        Form f;
        QWidget* entry = multiLine ? static_cast<QWidget*>(f.memo) : f.line;
        const auto text = [&] { return multiLine ? f.memo->toPlainText() : f.line->text(); };
        for (const QString& clip : {Typed, Kept}) {
            QGuiApplication::clipboard()->setText(clip);
            QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(2, 2), entry->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(multiLine ? f.memo->viewport() : entry, &menuAsked);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            const QString keys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
            QAction* paste = nullptr;
            for (QAction* a : menu->actions())
                if (a->text().section(QLatin1Char('\t'), 1) == keys) paste = a;
            ASSERT_TRUE(paste);
            paste->trigger();
            menu->close();
        }
        EXPECT_EQ(text(), Kept) << "the first paste refused whole, the second taken";
    }
}

// Text dropped on an entry, or pasted from the selection by a middle click,
// is refused whole as a paste is.
TEST(CodePage, ADropOrAMiddleClickRefusesThemToo) {
    for (const bool multiLine : {false, true}) {
        SCOPED_TRACE(multiLine ? "memo" : "line");
        Form f;
        QWidget* target = multiLine ? f.memo->viewport() : static_cast<QWidget*>(f.line);
        const auto text = [&] { return multiLine ? f.memo->toPlainText() : f.line->text(); };
        QMimeData data;
        data.setText(Typed);
        const QPoint at(4, 4);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_FALSE(drop.isAccepted());
        EXPECT_EQ(text(), QString());
        EXPECT_EQ(QToolTip::text(), UnstorableHint(QStringLiteral("\u015f\u98df\u54c1")));
        QClipboard* clip = QGuiApplication::clipboard();
        if (!clip->supportsSelection()) continue;
        clip->setText(Typed, QClipboard::Selection);
        QTest::mouseClick(target, Qt::MiddleButton, Qt::NoModifier, at);
        EXPECT_EQ(text(), QString());
    }
}

// A grid's cell editor is an entry of its dialog like any other.
TEST(CodePage, AGridCellEditorRefusesThemToo) {
    Form f;
    QByteArray record(32, '\0');
    auto* grid = new TOvcCustomTable1(f.dialog.body());
    f.dialog.body()->layout()->addWidget(grid);
    grid->setObjectName(QStringLiteral("ggNames"));
    grid->OnDefineColumns = [](TOvcCustomTable1* t) {
        t->AddCellComponent(QStringLiteral("ID"), wpPrimary, 0, 40);
        t->AddCellComponent(QStringLiteral("Name"), wpString, 2, 200, {}, {}, {}, {}, {}, true, {}, 21);
    };
    grid->OnLoadData = [&](TOvcCustomTable1* t) {
        platform::ByteView(record).setU16(0, 1);
        t->AddTList(1, reinterpret_cast<uint8_t*>(record.data()));
    };
    grid->Loaded();
    grid->show();
    grid->view()->setFocus();
    grid->view()->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid->view(), Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    typeInto(editor, Typed);
    QTest::keyClick(editor, Qt::Key_Return);
    grid->CommitChanges();
    EXPECT_EQ(record.mid(2, Kept.size() + 1), QByteArray("\xD6l\xE7\xFC M\xFCteri \0", Kept.size() + 1));
}

} // namespace codepage
