// The firmware warning: one window, emptied each time it closes.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include "components/fFirmwareMismatch.h"
#include "tillstore/attacheddata.h"
#include "tillstore/tillrecords.h"

using namespace components;

namespace {
struct Till {
    QByteArray bytes = QByteArray(int(tillstore::TillStruct::Size), '\0');
    Till(uint16_t id, const QString& name) {
        const tillstore::TillStruct t{platform::ByteView(bytes)};
        t.setTillId(id);
        t.setName(name);
    }
    tillstore::TillStruct record() { return tillstore::TillStruct(platform::ByteView(bytes)); }
};
QStringList shown(const QListWidget* list) {
    QStringList s;
    for (int i = 0; i < list->count(); ++i) s << list->item(i)->text();
    return s;
}
} // namespace

TEST(FirmwareWarning, ListsTheTillsAddedSinceItLastClosed) {
    QWidget owner;
    TfrmFirmwareMismatch* w = TfrmFirmwareMismatch::instance(&owner);
    EXPECT_EQ(TfrmFirmwareMismatch::instance(), w) << "one instance";
    EXPECT_EQ(w->objectName(), QStringLiteral("TfrmFirmwareMismatch"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Warning"));
    EXPECT_TRUE(w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("Warning: using different versions of firmware on tills that share table and \n")));

    Till bar(7, QStringLiteral("Bar")), nameless(12, QString());
    w->AddTill(bar.record());
    w->AddTill(nameless.record());
    w->open();
    auto* list = w->findChild<QListWidget*>(QStringLiteral("lbTills"));
    EXPECT_EQ(shown(list), (QStringList{"Bar (7)", " (12)"}));
    EXPECT_EQ(tillstore::AttachedDataOf(list, 1)->ID, 12);
    w->findChild<QPushButton*>(QStringLiteral("cmbOK"))->click();
    EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(list->count(), 0);

    Till kitchen(3, QStringLiteral("Kitchen"));
    TfrmFirmwareMismatch::instance()->AddTill(kitchen.record());
    EXPECT_EQ(TfrmFirmwareMismatch::instance(), w) << "hidden, not freed";
    EXPECT_EQ(shown(list), (QStringList{"Kitchen (3)"}));
}
