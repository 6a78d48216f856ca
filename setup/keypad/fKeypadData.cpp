// TfrmKeypad: the controls of the key data pages and what each writes into
// the current key, the menu design page of menu keypads and the printed
// layout. The rules themselves are in keydata.h, menudesign.h,
// keypadprint.h and the editor; this file binds widgets to them.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/localtables.h"
#include "platform/programfolder.h"
#include "platform/translate.h"
#include "setup/keypad/fKeypad.h"
#include "setup/keypad/keydata.h"
#include "setup/keypad/keypadprint.h"
#include "tillstore/attacheddata.h"
#include "tillstore/systemsettings.h"

using platform::TranslateText;

namespace setup::keypad {

namespace {

// Gives 0 for a negative row and for an item without attached data, so callers may pass
// currentRow() or currentIndex() straight in. The price is that 0 can also be a real ID, as with
// the "<Default>" job code and the all-categories filter; where "nothing chosen" has to differ
// from "ID 0", the handlers test the row or index first.
int idAt(QListWidget* l, int row) {
    const tillstore::TAttachedData* d = row >= 0 ? tillstore::AttachedDataOf(l, row) : nullptr;
    return d ? d->ID : 0;
}
int idAt(QComboBox* c, int row) {
    const tillstore::TAttachedData* d = row >= 0 ? tillstore::AttachedDataOf(c, row) : nullptr;
    return d ? d->ID : 0;
}
int currentId(QComboBox* c) { return idAt(c, c->currentIndex()); }
int currentId(QListWidget* l) { return idAt(l, l->currentRow()); }

// Refills a list without its handlers noticing: clear() moves the current row, and an unblocked
// currentRowChanged would be taken for a choice and written into the key. The attached ID objects
// are released while the items still exist, because after clear() they can no longer be reached
// through the list. Afterwards no row is current until a caller sets one.
void setList(QListWidget* list, const std::vector<ChoiceItem>& items) {
    const QSignalBlocker b(list);
    components::FreeListItemObjects(list);
    list->clear();
    for (const ChoiceItem& i : items) tillstore::AddListBoxItem(list, i.text, i.id);
}

// The page controls that show the display string, by page.
struct DisplayEdit {
    // The number is the page's index in pgcKeyType, and the name is the object name by which
    // findChild finds the edit again. Both buildDataEditors and ShowPageData walk this table, so
    // an entry added here is created, connected and filled without further code.
    int page;
    const char* name;
};
// tbsTable is listed, but both loops skip it: its prompt can carry a leading option character, so
// that edit is built next to the options combo and filled in its own case. edtChar gets the
// general treatment first and is then overwritten with the character from the data value.
constexpr DisplayEdit DisplayEdits[] = {
    {tbsOOString, "edt00String"}, {tbsAccBCPBC, "edtABCPDis"},  {tbsCanSale, "edtCanSale"},
    {tbsCategory, "edtCategory"}, {tbsCItem, "edtCItem"},       {tbsCurrency, "edtCurrency"},
    {tbsDiscount, "edtDiscount"}, {tbsFCash, "edtFCash"},       {tbsFClerk, "edtName"},
    {tbsGrand, "edtGrandTotal"},  {tbsPriceLevel, "edtPriceLevel"}, {tbsPMDis, "edtPriceMode"},
    {tbsPJournal, "edtPJournal"}, {tbsPriority, "edtPriority"}, {tbsReport, "edtReport"},
    {tbsRounding, "edtRounding"}, {tbsStored, "edtStored"},     {tbsString, "edtString"},
    {tbsChar, "edtChar"},         {tbsCustomKey, "edtCustomKeyDis"}, {tbsClockOn, "edtClockOnDis"},
    {tbsAreaAssign, "edtAreaAssign"}, {tbsLoyalty, "edtLoyaltyDis"}, {tbsTable, "edtTableDis"},
};

// The recording buttons: page, button, list, mode.
struct RecordPlace {
    // Ties a recording mode to the one page that offers it. The button and list are created from
    // these names in buildDataEditors and looked up by them in ShowRecordedList without a null
    // check, so both must go through this table.
    int page;
    const char* button;
    const char* list;
    TKeypadEditor::Recording mode;
};
// Exactly one entry has the MultiKey mode. The build loop relies on that when it connects the
// shared Delete action inside the loop; a second such entry would make one click delete from two
// lists.
const RecordPlace RecordPlaces[] = {
    {tbsFCash, "spbRecord1", "ltbFCashNextKey", TKeypadEditor::Recording::FastCash},
    {tbsFClerk, "spbRecord2", "ltbClerkNextKey", TKeypadEditor::Recording::FastClerk},
    {tbsString, "spbRecord3", "ltbSNextKey", TKeypadEditor::Recording::String},
    {tbsClear, "spbRecord4", "ltbNextKey", TKeypadEditor::Recording::Clear},
    {tbsDelete, "spbRecord5", "ltbDelete", TKeypadEditor::Recording::Delete},
    {tbsMultiKey, "spbCreateMulti", "ltbMultiKeyKeys", TKeypadEditor::Recording::MultiKey},
};

// In English: the button shows it translated (SetCaption).
QString recordCaption(TKeypadEditor::Recording m) {
    return m == TKeypadEditor::Recording::MultiKey ? QStringLiteral("Record &multi key")
                                                   : QStringLiteral("Record ne&xt key");
}

// A number edit that starts with digits beyond 65535 is refused in place.
bool overRange(const QString& text) {
    // Empty text and text that starts with a letter count as not over range, so the operator can
    // clear the field or be halfway through typing. The handler then simply finds no number to
    // store.
    const QString t = text.trimmed();
    return !t.isEmpty() && t[0].isDigit() && !ReadUnsigned(text);
}

} // namespace

// Tells an edit by the operator from a value set by code, since Qt sends the same textChanged or
// currentIndexChanged for both. The widget must have the focus and no refresh may be running.
// focusWidget() also covers the case where the window is not active: hasFocus() is false then, but
// the form still remembers which child holds its focus.
bool TfrmKeypad::operatorEdit(QWidget* w) const {
    return !syncing_ && w && (w->hasFocus() || focusWidget() == w);
}

// Called after a handler has already written its value into the key. It decides only whether the
// keypad counts as changed, so a value that follows from another control is stored without marking
// anything.
void TfrmKeypad::keyEdited(QWidget* w) {
    if (operatorEdit(w)) editor_->MarkChanged();
}

// ---------------------------------------------------------------- building

void TfrmKeypad::buildDataEditors(std::vector<QVBoxLayout*>& layouts) {
    // Pages and layouts share one numbering: layouts[p] must be the layout of pgcKeyType's page p,
    // with an entry for each page used below. Since add() appends, the order of the calls in this
    // method is the order of the controls from top to bottom.
    auto page = [&](int p) { return pgcKeyType->widget(p); };
    auto add = [&](int p, QWidget* w) { layouts[size_t(p)]->addWidget(w); };
    auto label = [&](int p, const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), page(p));
        l->setObjectName(QString::fromLatin1(name));
        add(p, l);
        return l;
    };
    auto edit = [&](int p, const char* name) {
        auto* e = new QLineEdit(page(p));
        e->setObjectName(QString::fromLatin1(name));
        // QLineEdit applies this limit to setText as well as to typing, so what the field shows
        // after a longer text is set is its first 40 characters.
        e->setMaxLength(40);
        add(p, e);
        return e;
    };
    auto check = [&](int p, const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromLatin1(text), page(p));
        c->setObjectName(QString::fromLatin1(name));
        add(p, c);
        return c;
    };
    auto radio = [&](int p, const char* name, const char* text) {
        auto* r = new QRadioButton(QString::fromLatin1(text), page(p));
        r->setObjectName(QString::fromLatin1(name));
        add(p, r);
        return r;
    };
    auto list = [&](int p, const char* name) {
        auto* l = new QListWidget(page(p));
        l->setObjectName(QString::fromLatin1(name));
        add(p, l);
        return l;
    };
    auto combo = [&](int p, const char* name) {
        auto* c = new QComboBox(page(p));
        c->setObjectName(QString::fromLatin1(name));
        add(p, c);
        return c;
    };
    auto button = [&](int p, const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), page(p));
        b->setObjectName(QString::fromLatin1(name));
        add(p, b);
        return b;
    };
    // Null while the form is being destroyed (the lists free their items then).
    auto key = [this]() -> std::optional<tillstore::KeypadKey> {
        // Returning no key during a refresh is what keeps ShowPageData from writing back: it sets
        // texts, rows and ticks with signals on, and the handlers that ask here for the key then
        // leave without touching it. A new handler should fetch its key this way and test the
        // result.
        if (!editor_ || syncing_) return std::nullopt;
        // The handlers call setters on this const result and never store it back, so a KeypadKey
        // works as a handle onto the key's record, not as a separate copy to be saved later.
        return editor_->currentKey();
    };

    // ---- display strings and data values
    for (const DisplayEdit& d : DisplayEdits) {
        // The table page's edit is created further down; making it here too would give two widgets
        // the same object name, and findChild would return just one of them.
        if (d.page == tbsTable) continue;
        QLineEdit* e = edit(d.page, d.name);
        const QString name = QString::fromLatin1(d.name);
        connect(e, &QLineEdit::textChanged, this, [this, e, name, key](const QString& t) {
            if (syncing_) return;
            const auto k = key();
            if (!k) return;
            // The character page is stricter than the others: it writes only when the operator
            // types, where the other edits store any change outside a refresh. The description is
            // set with its signals blocked and then handed to the editor directly, so the
            // description's own handler does not run a second time for the same text.
            if (name == QLatin1String("edtChar")) {
                if (!operatorEdit(e)) return;
                SetDisplayAndData(*k, name, t);
                const QSignalBlocker b(edtDescription);
                edtDescription->setText(t.left(40));
                editor_->SetDescription(t, true);
                return;
            }
            // On these three pages the data value belongs to another control: the custom key data
            // edit, the job code combo or the location combo. Typing a display string must
            // therefore change the prompt alone and leave the number as it is.
            if (name == QLatin1String("edtCustomKeyDis") || name == QLatin1String("edtClockOnDis") ||
                name == QLatin1String("edtAreaAssign")) {
                k->setDisplayPrompt(Field40(t));
            } else if (name == QLatin1String("edtLoyaltyDis")) {
                // The loyalty text doubles as the number. Typing 12 stores 12 as data and "12" as
                // prompt; a text that does not read as a number changes the prompt and keeps the
                // previous data value.
                if (auto v = ReadUnsigned(t)) k->setKeyData(*v);
                k->setDisplayPrompt(Field40(t));
            } else {
                SetDisplayAndData(*k, name, t);
            }
            keyEdited(e);
        });
    }
    // Number-only edits.
    struct NumberEdit {
        int page;
        const char* name;
        bool second;   // the second value, else the data value
    };
    for (NumberEdit n : {NumberEdit{tbsStored, "edtSKeyID", false}, NumberEdit{tbsGrand, "edtGTData", false},
                         NumberEdit{tbsCustomKey, "edtCustomKeyType", true}, NumberEdit{tbsCustomKey, "edtCustomKeyData", false},
                         NumberEdit{tbsPriority, "edtPriorityKeyID", false}}) {
        // The label is added before its edit so that it stands above it. Both ID labels are found
        // again by name later, to be hidden together with their edits when the key takes no ID.
        if (QString::fromLatin1(n.name) == QLatin1String("edtSKeyID")) label(n.page, "lblSKeyID", "Key ID");
        if (QString::fromLatin1(n.name) == QLatin1String("edtPriorityKeyID")) label(n.page, "lblPriorityKeyID", "Key ID");
        QLineEdit* e = edit(n.page, n.name);
        // Holds the last text that passed the range check, to fall back on when the next one
        // fails. ShowPageData sets it along with the text, so a refusal never brings back a value
        // of the key shown before.
        e->setProperty("accepted", QString());
        connect(e, &QLineEdit::textChanged, this, [this, e, n, key](const QString& t) {
            if (syncing_) return;
            const auto k = key();
            if (!k) return;
            // With "6553" in the field, typing another 6 gives 65536, one above the largest 16-bit
            // value, so the field goes back to "6553" and the key is not touched. Signals are
            // blocked for the fallback, otherwise setText would enter this handler again.
            if (overRange(t)) {
                const QSignalBlocker b(e);
                e->setText(e->property("accepted").toString());
                return;
            }
            e->setProperty("accepted", t);
            // Accepted text need not hold a number. After the field is cleared the key keeps its
            // last value until a readable number is typed.
            if (auto v = ReadUnsigned(t)) {
                if (n.second) k->setSpare(*v);
                else k->setKeyData(*v);
            }
            keyEdited(e);
        });
    }
    // The rounding amount.
    {
        QLineEdit* e = edit(tbsRounding, "edtRAmount");
        connect(e, &QLineEdit::textChanged, this, [this, e, key](const QString& t) {
            if (syncing_) return;
            const auto k = key();
            if (!k) return;
            // The plain amount goes in first and stays if no mode is selected. With a mode
            // selected, ApplyRounding runs second and has the last word, because the stored number
            // combines the amount with the mode.
            if (auto v = ReadUnsigned(t)) k->setKeyData(*v);
            auto* modes = findChild<QListWidget*>(QStringLiteral("ltbRMode"));
            if (modes->currentRow() >= 0) ApplyRounding(*k, currentId(modes), t);
            keyEdited(e);
        });
        // The mode list is not created in this method and is used here without a null check, so it
        // must already be on its page when buildDataEditors runs. The same holds for the other
        // combos and lists fetched unchecked below.
        auto* modes = findChild<QListWidget*>(QStringLiteral("ltbRMode"));
        // itemClicked comes from the mouse only. Selecting a row from code, as ShowPageData does,
        // therefore cannot rewrite the amount or the description.
        connect(modes, &QListWidget::itemClicked, this, [this, modes, e, key] {
            const auto k = key();
            if (!k || modes->currentRow() < 0) return;
            ApplyRounding(*k, currentId(modes), e->text());
            edtDescription->setText(modes->currentItem()->text());
            keyEdited(modes);
        });
    }
    // The discount amount: hundredths in a signed word.
    {
        QLineEdit* e = edit(tbsDiscount, "edtDAmount");
        connect(e, &QLineEdit::textChanged, this, [this, e, key](const QString& t) {
            if (syncing_) return;
            const auto k = key();
            if (!k) return;
            // SetDiscountAmount both checks and stores. When it returns false, the field goes back
            // to the last accepted text, with signals blocked so that the fallback is not handled
            // as a new entry.
            if (!SetDiscountAmount(*k, t)) {
                const QSignalBlocker b(e);
                e->setText(e->property("accepted").toString());
                return;
            }
            e->setProperty("accepted", t);
            keyEdited(e);
        });
    }
    // The hidden exchange field and copies count.
    {
        QLineEdit* e = edit(tbsCurrency, "edtExchange");
        e->hide();
        connect(e, &QLineEdit::textChanged, this, [this, e, key](const QString& t) {
            const auto k = key();
            if (syncing_ || !k) return;
            if (auto v = ReadDecimal(t)) k->setKeyData(EncodeFourDigitValue(*v));
            keyEdited(e);
        });
        edit(tbsPJournal, "edtPJNumCopies")->hide();
    }

    // ---- report bits
    for (auto [name, text, bit] : {std::tuple{"chbMedia", "&Media", 0}, std::tuple{"chbGroup", "&Group", 1},
                                   std::tuple{"chbClerks", "&Clerks", 2}, std::tuple{"chbAllTime", "&All time", 3},
                                   std::tuple{"chbReset", "&Reset", 4}, std::tuple{"chbIndClerk", "Cl&erk(lndv)", 8}}) {
        QCheckBox* c = check(tbsReport, name, text);
        // Lambdas can't capture structured bindings before C++20, so the bit goes into an ordinary
        // constant first. The same trick appears below where a pair's second value is needed
        // inside a handler.
        const int b = bit;
        connect(c, &QCheckBox::toggled, this, [this, c, b, key](bool on) {
            const auto k = key();
            if (syncing_ || !k) return;
            // The argument is a bit number, not a mask. Numbers 0 to 4 are the first five boxes,
            // and 8 stands for 0x100, which is what ShowPageData tests for chbIndClerk.
            SetReportBit(*k, b, on);
            // Individual clerks and the Clerks box exclude each other on screen: while this box is
            // ticked, the other is unticked and disabled. During a refresh this handler returns
            // earlier, which is why ShowPageData sets the enabled state itself.
            if (b == 8) {
                auto* clerks = findChild<QCheckBox*>(QStringLiteral("chbClerks"));
                const QSignalBlocker bl(clerks);
                if (on) clerks->setChecked(false);
                clerks->setEnabled(!on);
            }
            keyEdited(c);
        });
    }
    {
        QCheckBox* c = check(tbsRecall, "chbRecallFloat", "&Recall/hold float");
        connect(c, &QCheckBox::toggled, this, [this, c, key](bool on) {
            const auto k = key();
            if (syncing_ || !k) return;
            k->setKeyData(on ? 1 : 0);
            keyEdited(c);
        });
    }
    // ---- drawers, price level modes and levels
    {
        auto* drawer = findChild<QComboBox*>(QStringLiteral("cbxDrawer"));
        connect(drawer, &QComboBox::currentIndexChanged, this, [this, drawer, key](int) {
            const auto k = key();
            if (syncing_ || !k) return;
            k->setKeyData(uint16_t(currentId(drawer)));
            keyEdited(drawer);
        });
        auto* mode = findChild<QComboBox*>(QStringLiteral("cbxPLMode"));
        connect(mode, &QComboBox::currentIndexChanged, this, [this, mode, key](int i) {
            const auto k = key();
            if (syncing_ || !k) return;
            // Here the combo's position counts, not an attached ID: 1 and 2 are the modes of those
            // numbers and 0 is the remaining one, matching how ShowPageData turns the hundreds
            // back into an index.
            SetPriceLevelMode(*k, i);
            keyEdited(mode);
        });
    }
    // ---- Active for tables
    for (auto [p, name] : {std::pair{tbsClear, "chbCActive"}, std::pair{tbsDelete, "chbDActive"}}) {
        QCheckBox* c = check(p, name, "Acti&ve for tables");
        connect(c, &QCheckBox::toggled, this, [this, c, key](bool on) {
            const auto k = key();
            if (syncing_ || !k) return;
            SetActiveForTables(*k, on);
            keyEdited(c);
        });
    }
    // ---- pick lists
    struct Pick {
        const char* name;
        // Says how the list's text becomes the key's description, and for modes 3 and 4 what else
        // happens. In modes 0, 1, 2 and 4 the ID itself becomes the data value.
        int mode;   // 0 ID, 1 text up to " {", 2 text through its last blank, 3 level, 4 price mode
    };
    for (Pick pk : {Pick{"ltbFMediaNormal", 0}, Pick{"ltbFMediaStock", 0}, Pick{"ltbMediaNumNormal", 0},
                    Pick{"ltbMediaNumStock", 0}, Pick{"ltbFProdPLU", 1}, Pick{"ltbBasePLU", 2}, Pick{"ltbModifier", 0},
                    Pick{"ltbNewLevel", 3}, Pick{"ltbPMMode", 4}}) {
        auto* l = findChild<QListWidget*>(QString::fromLatin1(pk.name));
        if (!l) continue;
        // Reacts to the current row, not to clicks, so arrow keys count too, and so does code that
        // selects a row outside a refresh. The fast product filter uses that to take the first
        // product of a newly chosen category. Row -1, which means no current item, is ignored so
        // that it cannot store ID 0.
        connect(l, &QListWidget::currentRowChanged, this, [this, l, pk, key](int row) {
            const auto k = key();
            if (syncing_ || !k || row < 0) return;
            const int id = idAt(l, row);
            QString text = l->item(row)->text();
            // The data value of a price level key also carries the mode in its hundreds, so a
            // level goes through SetNewLevel and is not stored as the whole value.
            if (pk.mode == 3) SetNewLevel(*k, id);
            else k->setKeyData(uint16_t(id));
            if (pk.mode == 1) {
                // The product entries are built by FillPLUList as "Cola {123}"; cutting at the
                // first " {" leaves "Cola" as description.
                const qsizetype at = text.indexOf(QStringLiteral(" {"));
                if (at >= 0) text = text.left(at);
            } else if (pk.mode == 2) {
                // Keeps the last blank itself: "Burger 45" becomes "Burger ". A text without any
                // blank gives lastIndexOf -1, hence left(0), and the description becomes empty.
                text = text.left(text.lastIndexOf(QLatin1Char(' ')) + 1);
            }
            edtDescription->setText(text);
            if (pk.mode == 4) {
                if (auto* pm = findChild<QLineEdit*>(QStringLiteral("edtPriceMode"))) pm->setText(text);
            }
            keyEdited(l);
        });
    }
    // ---- page keys
    {
        QRadioButton* pg = radio(tbsNext, "rdbPage", "P&age");
        QRadioButton* it = radio(tbsNext, "rdbItem", "&Item");
        // The defaults for this page are set before any signal is connected, so building the form
        // does not run apply.
        it->setChecked(true);
        auto* next = new QToolButton(page(tbsNext));
        next->setObjectName(QStringLiteral("spbNext"));
        next->setText(QStringLiteral("&Next"));
        next->setCheckable(true);
        next->setChecked(true);
        auto* prev = new QToolButton(page(tbsNext));
        prev->setObjectName(QStringLiteral("spbPrev"));
        prev->setText(QStringLiteral("Pre&v"));
        prev->setCheckable(true);
        add(tbsNext, next);
        add(tbsNext, prev);
        // Derives the key type from two choices, page or item and next or previous. It marks the
        // keypad changed without asking about focus, so the syncing check inside key() is all that
        // keeps a refresh from counting as an edit.
        auto apply = [this, pg, it, next, prev, key] {
            const auto k = key();
            if (syncing_ || !k) return;
            uint16_t type = k->keyType();
            int listItem = -1;
            // Two numbers are needed because the key type list has one row per direction: Page
            // with Next stores type 252 but highlights the entry with ID 16, and Page with Prev
            // stores 251 and highlights 17. For item keys type and entry are the same, 16 or 17.
            // If neither button is down, which a second click on the pressed one causes, the type
            // stays as it was.
            if (pg->isChecked() && next->isChecked()) type = 252, listItem = 16;
            else if (pg->isChecked() && prev->isChecked()) type = 251, listItem = 17;
            else if (it->isChecked() && next->isChecked()) type = 16;
            else if (it->isChecked() && prev->isChecked()) type = 17;
            if (it->isChecked()) listItem = type;
            k->setKeyType(type);
            const QString text = PageKeyText(type);
            if (!text.isEmpty()) {
                k->setPrintLabel(TranslateText(text));
            }
            // A page key is named by its print label, so a prompt left from an earlier key type is
            // cleared. The label is written before this, and only when PageKeyText has a text for
            // the type; the description below is read back from it.
            k->setDisplayPrompt(QString());
            {
                // Only the highlight should move here. Unblocked, the row change would be reported
                // like a choice of another key type by the operator.
                const QSignalBlocker b(ltbKeyType);
                if (listItem >= 0) ltbKeyType->setCurrentRow(tillstore::ListBoxIndexOfID(ltbKeyType, listItem));
            }
            edtDescription->setText(k->printLabel());
            editor_->RepaintKey(editor_->currentKeyIndex());
            editor_->MarkChanged();
        };
        // Applied from the buttons' state, however it was reached.
        connect(pg, &QRadioButton::toggled, this, apply);
        connect(it, &QRadioButton::toggled, this, apply);
        // The two tool buttons have no automatic exclusion, so each releases the other by hand.
        // setChecked does not emit clicked, so this neither calls the other handler nor fires when
        // ShowPageData sets the buttons.
        connect(next, &QToolButton::clicked, this, [next, prev, apply](bool on) {
            if (on) prev->setChecked(false);
            (void)next;
            apply();
        });
        connect(prev, &QToolButton::clicked, this, [next, prev, apply](bool on) {
            if (on) next->setChecked(false);
            (void)prev;
            apply();
        });
    }
    // ---- recording
    ppmMKKeys = new QMenu(this);
    ppmMKKeys->setObjectName(QStringLiteral("ppmMKKeys"));
    QAction* pmiDelete = ppmMKKeys->addAction(TranslateText("Delete"));
    pmiDelete->setObjectName(QStringLiteral("pmiDelete"));
    for (const RecordPlace& r : RecordPlaces) {
        QListWidget* l = list(r.page, r.list);
        auto* b = new QPushButton(page(r.page));
        components::SetCaption(b, recordCaption(r.mode));
        b->setObjectName(QString::fromLatin1(r.button));
        b->setCheckable(true);
        add(r.page, b);
        const TKeypadEditor::Recording mode = r.mode;
        // The button's new state chooses between start and stop, but what it shows afterwards
        // comes from the editor: ShowRecordedList sets all recording buttons from recording(). If
        // the editor did not enter the mode, the button springs back up.
        connect(b, &QPushButton::clicked, this, [this, mode](bool down) {
            if (down) editor_->StartRecording(mode);
            else editor_->StopRecording();
            ShowRecordedList();
        });
        if (r.mode == TKeypadEditor::Recording::MultiKey) {
            l->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(l, &QListWidget::customContextMenuRequested, this, [this, l](const QPoint& at) {
                if (l->currentRow() >= 0) ppmMKKeys->popup(l->viewport()->mapToGlobal(at));
            });
            connect(pmiDelete, &QAction::triggered, this, [this, l] {
                // The row is read when the action is triggered, so it may be -1 or refer to an
                // entry the editor will not delete; in both cases a refusal shows the message and
                // the list is left alone. After a deletion the list is filled again from the
                // editor, not edited here.
                if (!editor_->DeleteRecordedEntry(l->currentRow())) {
                    message(TranslateText("Please ensure item is highlighted!"), TranslateText("Warning"));
                    return;
                }
                ShowRecordedList();
            });
            QCheckBox* pause = check(r.page, "chbMKPauseUserInput", "Pause for user &input");
            connect(pause, &QCheckBox::toggled, this, [this, pause, key](bool on) {
                const auto k = key();
                if (syncing_ || !k) return;
                k->setSpare(on ? 1 : 0);
                keyEdited(pause);
            });
        }
    }

    // ---- stored and report keys
    {
        label(tbsStored, "lblSKeyReports", "Report types");
        QComboBox* reports = combo(tbsStored, "cbxSKeyReports");
        // Qt makes radio buttons exclusive among those with the same parent. Each pair gets its
        // own widget so that choosing Previous does not release Today or Yesterday, and so that
        // the pair can be shown or hidden as one.
        auto* shift = new QWidget(page(tbsStored));
        shift->setObjectName(QStringLiteral("grpSKeyPrevious"));
        auto* sl = new QHBoxLayout(shift);
        auto* current = new QRadioButton(QStringLiteral("Current"), shift);
        current->setObjectName(QStringLiteral("rdbSKeyCurrent"));
        auto* previous = new QRadioButton(QStringLiteral("Previous"), shift);
        previous->setObjectName(QStringLiteral("rdbSKeyPrevious"));
        current->setChecked(true);
        sl->addWidget(current);
        sl->addWidget(previous);
        add(tbsStored, shift);
        auto* start = new QWidget(page(tbsStored));
        start->setObjectName(QStringLiteral("grpSKeyAutomatic"));
        auto* al = new QHBoxLayout(start);
        auto* yesterday = new QRadioButton(QStringLiteral("Yesterday"), start);
        yesterday->setObjectName(QStringLiteral("rdbSKeyYesterday"));
        auto* today = new QRadioButton(QStringLiteral("Today"), start);
        today->setObjectName(QStringLiteral("rdbSKeyToday"));
        yesterday->setChecked(true);
        al->addWidget(yesterday);
        al->addWidget(today);
        add(tbsStored, start);
        // One handler serves the report combo and all four radio buttons, because the stored code
        // depends on the entry, the start day and the shift together. Changing any of them works
        // the whole code out again.
        auto change = [this, reports, today, previous, key] {
            const auto k = key();
            if (syncing_ || !k || reports->currentIndex() < 0) return;
            // The old value is kept to decide about marking: switching a radio pair sends toggled
            // for both buttons, and only a run that really alters the code marks the keypad
            // changed. Focus plays no part here.
            const uint16_t before = k->keyData();
            if (auto* stored = findChild<QLineEdit*>(QStringLiteral("edtStored"))) {
                const QSignalBlocker b(stored);
                stored->setText(reports->currentText());
            }
            k->setDisplayPrompt(Field40(reports->currentText()));
            // When ReportCode has no code for the combination, the data value stays as it was,
            // although the prompt has already been set to the chosen report's name.
            if (auto code = ReportCode(currentId(reports), today->isChecked(), previous->isChecked())) k->setKeyData(*code);
            if (k->keyData() != before) editor_->MarkChanged();
        };
        connect(reports, &QComboBox::currentIndexChanged, this, change);
        for (QRadioButton* r : {current, previous, yesterday, today}) connect(r, &QRadioButton::toggled, this, change);
    }
    // ---- clock in and out
    {
        label(tbsClockOn, "lblClockOnData", "&Job code");
        QComboBox* jobs = combo(tbsClockOn, "cbxClockOnData");
        std::vector<ChoiceItem> items;
        // The job code list does not depend on the database: without local data, or when a query
        // throws, the combo still gets its default entry.
        if (localdb::LocalData* data = localdb::ProgramLocalData()) {
            try {
                // ID 0 belongs to the "<Default>" entry added below, so a row with that ID is
                // removed from the table itself before reading. Both statements share one try
                // block: if the delete throws, the select is not run.
                components::ExecBound(data->qryGeneral, {QStringLiteral("delete from JobCode where ID = 0")});
                components::ForEachBoundRow(data->qryGeneral, {QStringLiteral("select ID, Name from JobCode")}, {},
                                            [&](platform::LocalQuery& q) {
                                                items.push_back({q.field(1).toString(), q.field(0).toInt()});
                                            });
            } catch (const std::exception&) {
                // A job-code table that cannot be read lists only the default.
            }
        }
        items.push_back({QStringLiteral("<") + TranslateText("Default") + QStringLiteral(">"), 0});
        {
            const QSignalBlocker b(jobs);
            for (const ChoiceItem& i : items) tillstore::AddComboBoxItem(jobs, i.text, i.id);
        }
        connect(jobs, &QComboBox::currentIndexChanged, this, [this, jobs, key](int i) {
            const auto k = key();
            if (syncing_ || !k || i < 0) return;
            k->setKeyData(ClockOnData(currentId(jobs)));
            keyEdited(jobs);
        });
        auto* group = new QWidget(page(tbsAccBCPBC));
        // This page serves several key types, and the shift choice applies to type 247 only. The
        // group therefore starts hidden, and ShowPageData shows or hides it for each key.
        group->setObjectName(QStringLiteral("grpClockOutEndShift"));
        auto* gl = new QVBoxLayout(group);
        int index = 0;
        for (const char* t : {"No action", "End shift (tips && takings)", "End shift"}) {
            auto* r = new QRadioButton(QString::fromLatin1(t), group);
            // The number in the name is the stored value: 0 for no action, 1 for ending the shift
            // with tips and takings, 2 for ending the shift. ShowPageData builds the same name
            // from the data value, so the order of the texts above must not change.
            r->setObjectName(QStringLiteral("rdbEndShift%1").arg(index));
            gl->addWidget(r);
            const int item = index++;
            connect(r, &QRadioButton::toggled, this, [this, item, key](bool on) {
                const auto k = key();
                if (syncing_ || !k || !on) return;
                // A switch sends toggled for both the released and the pressed button, and only
                // the pressed one gets this far. The comparison has to come before setKeyData;
                // after it the values would always be equal and nothing would be marked.
                if (k->keyData() != item) editor_->MarkChanged();
                k->setKeyData(uint16_t(item));
            });
        }
        group->hide();
        add(tbsAccBCPBC, group);
    }
    // ---- location assign, currency, upsize, keypad change
    {
        auto* areas = findChild<QComboBox*>(QStringLiteral("cbxAreaAssign"));
        connect(areas, &QComboBox::currentIndexChanged, this, [this, areas, key](int i) {
            const auto k = key();
            if (syncing_ || !k || i < 0) return;
            k->setKeyData(uint16_t(currentId(areas)));
            auto* e = findChild<QLineEdit*>(QStringLiteral("edtAreaAssign"));
            const QSignalBlocker b(e);
            e->setText(areas->currentText().left(40));
            k->setDisplayPrompt(Field40(areas->currentText()));
            keyEdited(areas);
        });
        auto* rates = findChild<QComboBox*>(QStringLiteral("cbxCurrExRate"));
        connect(rates, &QComboBox::currentIndexChanged, this, [this, rates, key](int i) {
            const auto k = key();
            if (syncing_ || !k || i < 0) return;
            k->setKeyData(uint16_t(currentId(rates)));
            const QString text = CurrencyText(rates->currentText());
            auto* e = findChild<QLineEdit*>(QStringLiteral("edtCurrency"));
            {
                const QSignalBlocker b(e);
                e->setText(text.left(40));
            }
            k->setDisplayPrompt(Field40(text));
            keyEdited(rates);
        });
        for (const char* name : {"cbxUpsizeOffset", "cbxKPChangeKeypad"}) {
            auto* c = findChild<QComboBox*>(QString::fromLatin1(name));
            connect(c, &QComboBox::currentIndexChanged, this, [this, c, key](int i) {
                const auto k = key();
                if (syncing_ || !k) return;
                if (i >= 0) k->setKeyData(uint16_t(currentId(c)));
                keyEdited(c);
            });
        }
    }
    // ---- tables
    {
        QLineEdit* e = edit(tbsTable, "edtTableDis");
        auto* options = findChild<QComboBox*>(QStringLiteral("cbxTableOptions"));
        connect(e, &QLineEdit::textChanged, this, [this, e, options, key](const QString& t) {
            const auto k = key();
            if (syncing_ || !k) return;
            // SetTableDisplay puts option and text together into the prompt. An option above 0
            // takes one leading character, which ShowPageData strips again, so the field itself
            // shows only the text.
            SetTableDisplay(*k, options->currentIndex() < 0 ? 0 : currentId(options), t);
            // Choosing an option also changes this text while the focus is on the combo, so either
            // control counts as the operator's edit.
            if (operatorEdit(e) || operatorEdit(options)) editor_->MarkChanged();
        });
        connect(options, &QComboBox::currentIndexChanged, this, [this, e, options, key](int i) {
            const auto k = key();
            if (syncing_ || !k || i < 0) return;
            const bool op = operatorEdit(options);
            if (currentId(options) < 1) {
                e->setText(TranslateText("Table number"));
                edtDescription->setText(TranslateText("Table"));
            } else {
                e->setText(options->currentText());
                edtDescription->setText(options->currentText());
            }
            // The setText above normally stores the prompt through the edit's handler, but
            // QLineEdit sends no textChanged when the text stays the same. This call makes sure
            // the new option reaches the key in that case too.
            SetTableDisplay(*k, currentId(options), e->text());
            if (op) editor_->MarkChanged();
        });
    }
    // ---- loyalty, priority, category and option boxes
    {
        // The flag picks the field: true stores the choice in the second value, false in the
        // conversion rate. Category keys need the other field because their second value already
        // holds the alphabetical sort tick.
        for (auto [name, second] : {std::pair{"cbxLoyaltyOptions", true}, std::pair{"cbxCOptions", true},
                                    std::pair{"cbxPLOptions", true}, std::pair{"cbxCatOptions", false}}) {
            auto* c = findChild<QComboBox*>(QString::fromLatin1(name));
            const bool toSecond = second;
            connect(c, &QComboBox::currentIndexChanged, this, [this, c, toSecond, key](int i) {
                const auto k = key();
                if (syncing_ || !k || i < 0) return;
                if (toSecond) k->setSpare(uint16_t(currentId(c)));
                else k->setConversionRate(uint16_t(currentId(c)));
                keyEdited(c);
            });
        }
        QRadioButton* user = radio(tbsPriority, "rdbPriorityUserDef", "User Defined");
        QRadioButton* till = radio(tbsPriority, "rdbPriorityTillPriority", "Till Priority");
        label(tbsPriority, "lblPData", "Priority");
        auto* ltb = findChild<QListWidget*>(QStringLiteral("ltbPriority"));
        // Switches the page between a typed key ID and the till's priority list. The visibility is
        // set first and without a key, since ShowPageData relies on this handler to show the right
        // controls during a refresh; only the second value, 1 for user defined and 2 for till
        // priority, waits for an edit outside one.
        auto showMode = [this, user, till, ltb, key] {
            const auto k = key();
            const bool u = user->isChecked();
            // While the choice is changing, or before one is made, neither button may be checked.
            // Going on then would treat the page as till priority.
            if (!u && !till->isChecked()) return;
            findChild<QLabel*>(QStringLiteral("lblPriorityKeyID"))->setVisible(u);
            findChild<QLineEdit*>(QStringLiteral("edtPriorityKeyID"))->setVisible(u);
            findChild<QLabel*>(QStringLiteral("lblPData"))->setVisible(!u);
            ltb->setVisible(!u);
            if (k && !syncing_) k->setSpare(u ? 1 : 2);
        };
        connect(user, &QRadioButton::toggled, this, showMode);
        connect(till, &QRadioButton::toggled, this, showMode);
        connect(ltb, &QListWidget::currentRowChanged, this, [this, ltb, key](int row) {
            const auto k = key();
            if (syncing_ || !k || row < 0) return;
            k->setKeyData(uint16_t(idAt(ltb, row)));
            edtDescription->setText(ltb->item(row)->text());
            keyEdited(ltb);
        });
        QCheckBox* alpha = check(tbsCategory, "chbCategoryAlphaSort", "Sort alphabetically");
        QCheckBox* catInd = check(tbsModKey, "chbModifierCatInd", "&Category Independent");
        for (QCheckBox* c : {alpha, catInd})
            connect(c, &QCheckBox::toggled, this, [this, c, key](bool on) {
                const auto k = key();
                if (syncing_ || !k) return;
                k->setSpare(on ? 1 : 0);
                keyEdited(c);
            });
        auto* cats = findChild<QListWidget*>(QStringLiteral("clbCategory"));
        connect(cats, &QListWidget::itemChanged, this, [this, cats, key](QListWidgetItem* changed) {
            const auto k = key();
            if (syncing_ || !k) return;
            std::vector<int> ticked;
            QStringList texts;
            for (int i = 0; i < cats->count(); ++i)
                if (cats->item(i)->checkState() == Qt::Checked) {
                    ticked.push_back(idAt(cats, i));
                    texts << cats->item(i)->text();
                }
            // The data value has room for two categories, so a third tick is taken back. Signals
            // are blocked for that, otherwise unticking would start this handler again, and the
            // key keeps the pair stored before.
            if (ticked.size() > 2) {
                const QSignalBlocker b(cats);
                changed->setCheckState(Qt::Unchecked);
                return;
            }
            // The IDs are gathered from top to bottom, so the pair and the text follow the list's
            // order, not the order of ticking. The first ticked category gives the prompt and the
            // description; with none ticked the word "Category" stands in.
            k->setKeyData(CategoryPair(ticked));
            const QString text = ticked.empty() ? TranslateText("Category") : texts.front();
            if (auto* e = findChild<QLineEdit*>(QStringLiteral("edtCategory"))) {
                const QSignalBlocker b(e);
                e->setText(text.left(40));
            }
            k->setDisplayPrompt(Field40(text));
            edtDescription->setText(text);
            keyEdited(cats);
        });
    }
    // ---- fast product, Multi PLU and Multi Media
    {
        auto* filter = findChild<QComboBox*>(QStringLiteral("cbxFProdCategoryFilter"));
        auto* plus = findChild<QListWidget*>(QStringLiteral("ltbFProdPLU"));
        QCheckBox* sort = check(tbsFProduct, "chbFProdPLUSort", "Sort by PLU");
        sort->hide();
        connect(filter, &QComboBox::currentIndexChanged, this, [this, filter, plus, key](int i) {
            const auto k = key();
            if (syncing_ || !k || i < 0) return;
            // Keeps the filter's position in the form, while the second value stores the
            // category's ID. The two differ as soon as positions and IDs do not run in step.
            filterPosition_ = i;
            k->setSpare(uint16_t(currentId(filter)));
            FillPLUList(plus, currentId(filter));
            // FillPLUList leaves no row current, so this is a real change of row and runs the pick
            // handler of ltbFProdPLU: the first product of the category becomes the key's data
            // value and description at once.
            if (plus->count() > 0) plus->setCurrentRow(0);
        });
        auto* mfilter = findChild<QComboBox*>(QStringLiteral("cbxMulitPLUCatFilter"));
        QListWidget* available = list(tbsMultiPLU, "ltbMPLUAvailable");
        QPushButton* addPlu = button(tbsMultiPLU, "bbnMPLUAdd", "Add");
        QPushButton* removePlu = button(tbsMultiPLU, "bbnMPLURemove", "Remove");
        list(tbsMultiPLU, "ltbMPLUSelected");
        QCheckBox* alpha = check(tbsMultiPLU, "chbMPLUAlphaSort", "Sort alphabetically");
        connect(mfilter, &QComboBox::currentIndexChanged, this, [this, mfilter, available, key](int i) {
            const auto k = key();
            if (!k || i < 0) return;
            filterPosition_ = i;
            k->setSpare(uint16_t(currentId(mfilter)));
            FillPLUList(available, currentId(mfilter));
            if (available->count() > 0) available->setCurrentRow(0);
        });
        connect(alpha, &QCheckBox::toggled, this, [this, alpha, key](bool on) {
            const auto k = key();
            if (syncing_ || !k) return;
            k->setSpare(on ? 1 : 0);
            keyEdited(alpha);
        });
        auto* mediaAvailable = findChild<QListWidget*>(QStringLiteral("ltbMMediaAvailable"));
        QPushButton* addMedia = button(tbsMultiMedia, "bbnMMediaAdd", "Add");
        QPushButton* removeMedia = button(tbsMultiMedia, "bbnMMediaRemove", "Remove");
        list(tbsMultiMedia, "ltbMMediaSelected");
        auto* mediaOptions = findChild<QComboBox*>(QStringLiteral("cbxMMediaOptions"));
        connect(mediaOptions, &QComboBox::currentIndexChanged, this, [this, mediaOptions, key](int i) {
            const auto k = key();
            if (syncing_ || !k || i < 0) return;
            k->setSpare(uint16_t(currentId(mediaOptions)));
            keyEdited(mediaOptions);
        });
        // Multi PLU and Multi Media work alike, so one pass wires each pair of lists. The `to`
        // list on screen is the master copy: entries are added or removed there first, then
        // StoreMultiList writes the complete list into the key.
        for (bool plu : {true, false}) {
            QListWidget* from = plu ? available : mediaAvailable;
            QListWidget* to = findChild<QListWidget*>(plu ? QStringLiteral("ltbMPLUSelected") : QStringLiteral("ltbMMediaSelected"));
            QPushButton* addB = plu ? addPlu : addMedia;
            QPushButton* removeB = plu ? removePlu : removeMedia;
            auto focused = [this, from, to, addB, removeB] {
                return operatorEdit(from) || operatorEdit(to) || operatorEdit(addB) || operatorEdit(removeB);
            };
            auto doAdd = [this, from, to, addB, plu, focused] {
                if (from->currentRow() < 0) return;
                const int id = currentId(from);
                // Duplicates are found by ID, not by text, so two entries with the same name can
                // both be added, while the same number cannot be added twice.
                for (int i = 0; i < to->count(); ++i)
                    if (idAt(to, i) == id) return;
                // The limit is tested here as well as through the Add button, because a double
                // click on the source list also ends in this handler and a disabled button does
                // not stop it.
                if (to->count() >= MultiListMax) return;
                tillstore::AddListBoxItem(to, from->currentItem()->text(), id);
                addB->setEnabled(to->count() < 9);
                const bool op = focused();
                StoreMultiList(plu);
                if (op) editor_->MarkChanged();
            };
            auto doRemove = [this, to, addB, plu, focused] {
                if (to->currentRow() < 0) return;
                const bool op = focused();
                tillstore::DeleteListBoxItem(to, to->currentRow());
                addB->setEnabled(to->count() < 9);
                StoreMultiList(plu);
                if (op) editor_->MarkChanged();
            };
            connect(addB, &QPushButton::clicked, this, doAdd);
            connect(from, &QListWidget::itemDoubleClicked, this, doAdd);
            connect(removeB, &QPushButton::clicked, this, doRemove);
            connect(to, &QListWidget::itemDoubleClicked, this, doRemove);
        }
    }
    // The stored display string field of the special pages follows the key.
    (void)label;
}

// ---------------------------------------------------------------- showing a key

void TfrmKeypad::FillPLUList(QListWidget* list, int category) {
    // Category 0 means all products; any other value keeps only products of exactly that category.
    // The number in braces makes equal descriptions distinct, and the pick handler counts on this
    // " {" to cut it off again.
    std::vector<ChoiceItem> items;
    for (const MenuSources::Plu& p : editor_->menuDesign().sources().plus)
        if (category == 0 || p.category == category)
            items.push_back({p.description + QStringLiteral(" {") + QString::number(p.number) + QLatin1Char('}'), p.number});
    SortChoiceItems(items);
    setList(list, items);
}

void TfrmKeypad::StoreMultiList(bool plu) {
    const auto k = editor_->currentKey();
    if (!k) return;
    auto* to = findChild<QListWidget*>(plu ? QStringLiteral("ltbMPLUSelected") : QStringLiteral("ltbMMediaSelected"));
    std::vector<uint16_t> ids;
    for (int i = 0; i < to->count(); ++i) ids.push_back(uint16_t(idAt(to, i)));
    // The qualified name is needed: inside the class the plain name finds this member and hides
    // the free function. The last argument differs between products and media and must match the
    // one FillSelectedList passes to MultiListOf, or lists would not read back as they were
    // stored.
    setup::keypad::StoreMultiList(*k, ids, plu ? 60000 : 65535);
}

void TfrmKeypad::FillSelectedList(bool plu) {
    const auto k = editor_->currentKey();
    if (!k) return;
    auto* to = findChild<QListWidget*>(plu ? QStringLiteral("ltbMPLUSelected") : QStringLiteral("ltbMMediaSelected"));
    std::vector<ChoiceItem> items;
    // A number without an entry (a PLU deleted since) stays as it is,
    // shown by its number, so storing the list again keeps it.
    std::map<int, QString> names;
    if (plu) {
        for (const MenuSources::Plu& p : editor_->menuDesign().sources().plus)
            names[p.number] = p.description + QStringLiteral(" {") + QString::number(p.number) + QLatin1Char('}');
    } else {
        auto it = editor_->choiceLists().find(QStringLiteral("ltbMMediaAvailable"));
        if (it != editor_->choiceLists().end())
            for (const ChoiceItem& i : it->second.items) names[i.id] = i.text;
    }
    // The list follows the order stored in the key, not the order of the names. A product 512 that
    // no longer exists appears as "<Unknown 512>" and still carries 512 as its ID, so the next add
    // or remove writes it back unchanged.
    for (uint16_t id : MultiListOf(*k, plu ? 60000 : 65535)) {
        auto n = names.find(id);
        items.push_back({n != names.end() ? n->second : QStringLiteral("<Unknown %1>").arg(id), id});
    }
    setList(to, items);
    auto* addB = findChild<QPushButton*>(plu ? QStringLiteral("bbnMPLUAdd") : QStringLiteral("bbnMMediaAdd"));
    addB->setEnabled(to->count() < 9);
}

// Brings all recording buttons and the list in view into line with the editor. It runs after each
// start, stop and deletion and at the end of ShowPageData, so the buttons never need to keep a
// state of their own.
void TfrmKeypad::ShowRecordedList() {
    const auto k = editor_->currentKey();
    const bool recording = editor_->recording() != TKeypadEditor::Recording::None;
    // Must come before the loop, which reads recordedList(). During a recording it is skipped, and
    // the list then shows what is being recorded.
    if (!recording) editor_->ShowRecordedKeys();
    for (const RecordPlace& r : RecordPlaces) {
        auto* b = findChild<QPushButton*>(QString::fromLatin1(r.button));
        const bool on = editor_->recording() == r.mode;
        {
            const QSignalBlocker bl(b);
            b->setChecked(on);
        }
        components::SetCaption(b, on ? QStringLiteral("Stop recording") : recordCaption(r.mode));
        auto* l = findChild<QListWidget*>(QString::fromLatin1(r.list));
        // While a recording runs, only its own list is filled. Otherwise only the list on the
        // visible page is, and only with a current key; the others keep old contents until their
        // page is shown.
        if (on || (!recording && k && pgcKeyType->currentIndex() == r.page)) setList(l, editor_->recordedList());
    }
}

// Fills the visible page from the current key. The page must already be selected in pgcKeyType,
// since that index decides which controls are filled, and without a key nothing changes. A few
// cases also write to the key directly, to bring its fields into line with what the page shows.
void TfrmKeypad::ShowPageData() {
    const auto k = editor_->currentKey();
    if (!k) return;
    // The old value is restored at the end instead of false, so a caller that is itself in the
    // middle of a refresh stays in one.
    const bool was = syncing_;
    syncing_ = true;
    const uint16_t type = k->keyType();
    const int page = pgcKeyType->currentIndex();
    for (const DisplayEdit& d : DisplayEdits)
        if (d.page == page && d.page != tbsTable)
            if (auto* e = findChild<QLineEdit*>(QString::fromLatin1(d.name))) e->setText(k->displayPrompt());
    auto setCombo = [&](const char* name, int id) {
        if (auto* c = findChild<QComboBox*>(QString::fromLatin1(name))) c->setCurrentIndex(tillstore::ComboBoxIndexOfID(c, id));
    };
    auto setEdit = [&](const char* name, const QString& t) {
        if (auto* e = findChild<QLineEdit*>(QString::fromLatin1(name))) {
            e->setText(t);
            e->setProperty("accepted", t);
        }
    };
    auto setCheck = [&](const char* name, bool on) {
        if (auto* c = findChild<QCheckBox*>(QString::fromLatin1(name))) c->setChecked(on);
    };
    const uint16_t data = k->keyData();
    switch (page) {
    case tbsChar: {
        // Only the low byte is the character: 65 shows "A", and 0x141 would show "A" too. Zero
        // means no character and empties the field, replacing the prompt set by the loop above.
        const char16_t c = char16_t(data & 0xFF);
        if (auto* e = findChild<QLineEdit*>(QStringLiteral("edtChar"))) e->setText(c ? QString(QChar(c)) : QString());
        break;
    }
    case tbsRounding: {
        auto* modes = findChild<QListWidget*>(QStringLiteral("ltbRMode"));
        // Amount and mode share the data value: 0 is no rounding, 5 is up or down with amount 5,
        // and 105 is down with amount 5. The next lines split it the same way, and the field stays
        // empty for 0.
        const int mode = data == 0 ? RoundNone : data >= 100 ? RoundDown : RoundUpDown;
        modes->setCurrentRow(tillstore::ListBoxIndexOfID(modes, mode));
        setEdit("edtRAmount", data == 0 ? QString() : QString::number(data >= 100 ? data - 100 : data));
        break;
    }
    // The amount sits in the conversion rate, not in the data value, and is read as signed: 1250
    // shows 12.5, and 65036 is -500 as a signed word and shows -5.
    case tbsDiscount: setEdit("edtDAmount", QString::number(int16_t(k->conversionRate()) / 100.0)); break;
    case tbsClear: case tbsDelete:
        // On menu keypads 255 is left out because it is odd: testing bit 0 would tick the box for
        // it. The box then stays as it was.
        if (!(editor_->menuKeypad() && data == 255)) setCheck(page == tbsClear ? "chbCActive" : "chbDActive", data & 1);
        break;
    case tbsReport: {
        int bit = 0;
        // The names must stand in bit order, as the counter moves on with each box. A data value
        // of 19, which is 1 + 2 + 16, ticks Media, Group and Reset.
        for (const char* n : {"chbMedia", "chbGroup", "chbClerks", "chbAllTime", "chbReset"}) setCheck(n, data & (1 << bit++));
        setCheck("chbIndClerk", data & 0x100);
        findChild<QCheckBox*>(QStringLiteral("chbClerks"))->setEnabled(!(data & 0x100));
        break;
    }
    case tbsRecall: setCheck("chbRecallFloat", data == 1); break;
    case tbsFClerk: setCombo("cbxDrawer", data); break;
    case tbsCustomKey:
        setEdit("edtCustomKeyType", QString::number(k->spare()));
        setEdit("edtCustomKeyData", QString::number(data));
        break;
    case tbsStored: {
        // Three key types use this page for choosing a report; the others use it for a plain key
        // ID. Both sets of controls are on the page, and exactly one of them is made visible, with
        // the shift and start day groups for type 258 only.
        const bool reports = type == 257 || type == 258 || type == 260;
        findChild<QLabel*>(QStringLiteral("lblSKeyID"))->setVisible(!reports);
        findChild<QLineEdit*>(QStringLiteral("edtSKeyID"))->setVisible(!reports);
        findChild<QLabel*>(QStringLiteral("lblSKeyReports"))->setVisible(reports);
        auto* combo = findChild<QComboBox*>(QStringLiteral("cbxSKeyReports"));
        combo->setVisible(reports);
        findChild<QWidget*>(QStringLiteral("grpSKeyPrevious"))->setVisible(type == 258);
        findChild<QWidget*>(QStringLiteral("grpSKeyAutomatic"))->setVisible(type == 258);
        // The combo's entries depend on the key type, so they are rebuilt each time the page is
        // shown. The attached IDs are released before clear() for the same reason as in setList.
        components::FreeListItemObjects(combo);
        combo->clear();
        std::vector<std::pair<const char*, int>> entries;
        if (type == 257) entries = {{"Clerk", 1}, {"Location", 2}, {"System", 3}};
        if (type == 258)
            entries = {{"Clerk hours", 11}, {"Clerk media", 12}, {"Location hours", 13},
                       {"Location media", 14}, {"System hours", 15}, {"System media", 16}};
        if (type == 260) entries = {{"Clock in/Clock out", 21}, {"Labour %", 22}, {"Overtime", 23}, {"Clocked in", 24}};
        for (auto [t, id] : entries) tillstore::AddComboBoxItem(combo, TranslateText(t), id);
        if (reports) {
            // Takes the stored code apart into entry, start day and shift, the three things the
            // change handler passes to ReportCode. Checking one button of each pair is enough, as
            // its neighbour is released by Qt.
            const ReportChoice c = ReportOfCode(type, data);
            combo->setCurrentIndex(tillstore::ComboBoxIndexOfID(combo, c.entryId));
            findChild<QRadioButton*>(c.today ? QStringLiteral("rdbSKeyToday") : QStringLiteral("rdbSKeyYesterday"))->setChecked(true);
            findChild<QRadioButton*>(c.previous ? QStringLiteral("rdbSKeyPrevious") : QStringLiteral("rdbSKeyCurrent"))->setChecked(true);
        } else {
            setEdit("edtSKeyID", QString::number(data));
        }
        break;
    }
    case tbsClockOn: setCombo("cbxClockOnData", JobCodeOfData(data)); break;
    case tbsAccBCPBC:
        findChild<QWidget*>(QStringLiteral("grpClockOutEndShift"))->setVisible(type == 247);
        // The remainder keeps the number within the three existing buttons, so findChild always
        // has a match: 2 selects the third button, and 5 does too.
        if (type == 247) findChild<QRadioButton*>(QStringLiteral("rdbEndShift%1").arg(data % 3))->setChecked(true);
        if (type == 248 && !ConfirmTableIndexing(1)) {
            syncing_ = was;
            // Declined: the key is not shown; its cell is pressed again once
            // this press is over, which leaves it unselected.
            const CellPos cell = editor_->currentCell();
            ShowKey(false);
            QTimer::singleShot(0, this, [this, cell] {
                // The event loop has run in between, so the cell is tested again: the keypad may
                // have another size by now or the cell may no longer be selected. The bounds come
                // before grid().at(), which needs a valid cell. With the form as context, the call
                // is dropped if the form is gone.
                if (editor_ && cell.valid() && cell.row < editor_->grid().rows() && cell.column < editor_->grid().columns() &&
                    editor_->grid().at(cell).selected)
                    editor_->ClickCell(cell);
            });
            return;
        }
        break;
    case tbsAreaAssign: setCombo("cbxAreaAssign", data); break;
    case tbsCurrency: setCombo("cbxCurrExRate", data); break;
    case tbsUpSize: setCombo("cbxUpsizeOffset", data & 0xFF); break;
    case tbsKeypadChange: setCombo("cbxKPChangeKeypad", data & 0xFF); break;
    case tbsLoyalty:
        // Repeats what typing does, so the data value agrees with a numeric prompt as soon as the
        // key is shown.
        if (auto v = ReadUnsigned(k->displayPrompt())) k->setKeyData(*v);
        setCombo("cbxLoyaltyOptions", k->spare());
        break;
    case tbsCItem: setCombo("cbxCOptions", k->spare()); break;
    case tbsPriceLevel: {
        setCombo("cbxPLOptions", k->spare());
        // The data value is the level in its last two digits and the mode in
        // its hundreds: 1 "Full sale", 2 "Item only", anything else "Permanent".
        if (auto* l = findChild<QListWidget*>(QStringLiteral("ltbNewLevel")))
            l->setCurrentRow(tillstore::ListBoxIndexOfID(l, data % 100));
        if (auto* mode = findChild<QComboBox*>(QStringLiteral("cbxPLMode"))) {
            // A value of 205 is level 5 with mode 2, and 312 is level 12 with a hundreds digit
            // that has no mode of its own and falls back to index 0.
            const int hundreds = data / 100;
            mode->setCurrentIndex(hundreds == 1 || hundreds == 2 ? hundreds : 0);
        }
        break;
    }
    case tbsModKey:
        setCheck("chbModifierCatInd", k->spare() != 0);
        if (auto* l = findChild<QListWidget*>(QStringLiteral("ltbModifier"))) l->setCurrentRow(tillstore::ListBoxIndexOfID(l, data));
        break;
    case tbsMultiKey: setCheck("chbMKPauseUserInput", k->spare() != 0); break;
    case tbsNext: {
        const bool pageKey = type == 251 || type == 252;
        findChild<QRadioButton*>(pageKey ? QStringLiteral("rdbPage") : QStringLiteral("rdbItem"))->setChecked(true);
        // With a type other than these four, both buttons end up released. The radio button set
        // above does run apply, but that finds no key during the refresh and leaves the type
        // alone.
        findChild<QAbstractButton*>(QStringLiteral("spbNext"))->setChecked(type == 252 || type == 16);
        findChild<QAbstractButton*>(QStringLiteral("spbPrev"))->setChecked(type == 251 || type == 17);
        break;
    }
    case tbsTable: {
        auto* options = findChild<QComboBox*>(QStringLiteral("cbxTableOptions"));
        const bool split = editor_->layoutType() == 7;
        const int at4 = tillstore::ComboBoxIndexOfID(options, 4);
        // The index alone is not taken as proof that the entry exists; its ID is compared as well.
        // Layout type 7 is the one that offers the split table option, so the entry is added or
        // removed as the operator moves between keypads.
        const bool has4 = at4 >= 0 && idAt(options, at4) == 4;
        if (split && !has4) tillstore::AddComboBoxItem(options, QStringLiteral("Split Table Item"), 4);
        if (!split && has4 && at4 > 0) {
            // The attached object is deleted while the item still leads to it; once the item is
            // removed there is no index left to find it by.
            delete tillstore::AttachedDataOf(options, at4);
            options->removeItem(at4);
        }
        const QString display = k->displayPrompt();
        const int option = TableOptionOf(display, split);
        options->setCurrentIndex(tillstore::ComboBoxIndexOfID(options, option));
        auto* e = findChild<QLineEdit*>(QStringLiteral("edtTableDis"));
        e->setText(option > 0 ? display.mid(1) : display);
        // Writes the prompt again from the option and text just shown, so that key and controls
        // agree even if the operator changes nothing.
        SetTableDisplay(*k, option, e->text());
        break;
    }
    case tbsPriority: {
        auto* ltb = findChild<QListWidget*>(QStringLiteral("ltbPriority"));
        if (auto* entry = EntryBox("chbPriorityKeypadEntry")) entry->setVisible(type >= 31);
        if (type == 11 && (k->spare() == 1 || k->spare() == 2)) {
            findChild<QRadioButton*>(k->spare() == 1 ? QStringLiteral("rdbPriorityUserDef")
                                                     : QStringLiteral("rdbPriorityTillPriority"))->setChecked(true);
            // With the user defined choice the data value is a key ID and belongs in the edit;
            // otherwise it is a priority and selects a row in the list below.
            if (k->spare() == 1) setEdit("edtPriorityKeyID", QString::number(data));
        }
        ltb->setCurrentRow(tillstore::ListBoxIndexOfID(ltb, data));
        break;
    }
    case tbsCategory: {
        auto* cats = findChild<QListWidget*>(QStringLiteral("clbCategory"));
        const QSignalBlocker b(cats);
        for (int i = 0; i < cats->count(); ++i) {
            const int id = idAt(cats, i);
            // The two bytes of the data value are two category IDs: 1283 is 0x0503 and ticks
            // categories 3 and 5. The test for 0 keeps an empty value from matching an entry whose
            // ID is 0.
            const bool on = data != 0 && (id == (data & 0xFF) || id == (data >> 8));
            cats->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        setCombo("cbxCatOptions", k->conversionRate());
        setCheck("chbCategoryAlphaSort", k->spare() != 0);
        break;
    }
    case tbsFProduct: {
        auto* filter = findChild<QComboBox*>(QStringLiteral("cbxFProdCategoryFilter"));
        // The filter is found from the product's present category, not from the second value
        // stored in the key, which is then overwritten. If a product has moved to another category
        // since, the list below is still filled with the one that contains it.
        int category = -1;
        for (const MenuSources::Plu& p : editor_->menuDesign().sources().plus)
            if (p.number == data) {
                category = p.category;
                break;
            }
        filter->setCurrentIndex(tillstore::ComboBoxIndexOfID(filter, category));
        k->setSpare(uint16_t(currentId(filter)));
        auto* plus = findChild<QListWidget*>(QStringLiteral("ltbFProdPLU"));
        FillPLUList(plus, currentId(filter));
        // The row can be looked up only after the list has been filled for the right category. As
        // a refresh is running, selecting it does not touch the description.
        plus->setCurrentRow(tillstore::ListBoxIndexOfID(plus, data));
        break;
    }
    case tbsMultiPLU: {
        auto* filter = findChild<QComboBox*>(QStringLiteral("cbxMulitPLUCatFilter"));
        // The page opens on ID 0, the filter for all categories. No handler fills the list during
        // a refresh, so the next lines do it themselves.
        filter->setCurrentIndex(tillstore::ComboBoxIndexOfID(filter, 0));
        k->setSpare(0);
        FillPLUList(findChild<QListWidget*>(QStringLiteral("ltbMPLUAvailable")), 0);
        FillSelectedList(true);
        break;
    }
    case tbsMultiMedia:
        setCombo("cbxMMediaOptions", k->spare());
        FillSelectedList(false);
        break;
    default: break;
    }
    syncing_ = was;
    ShowRecordedList();
}

// ---------------------------------------------------------------- table indexing

bool TfrmKeypad::ConfirmTableIndexing(int form) {
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    if (settings.tableIndexing() != 0) return true;
    const QString text =
        form == 0 ? QStringLiteral("Table Indexing is required to use this feature.\n"
                                   "Do you want to turn it on now? It can be disabled at any time via the System Settings.")
                  : QStringLiteral("Table Indexing has been disabled since this key was created.\n"
                                   "Do you want to turn it back on now? It can be disabled at any time via the System "
                                   "Settings.");
    const QString caption = TranslateText("Warning");
    // A Confirm function, when set, replaces the message box completely, so no window opens and
    // its answer counts as Yes or No.
    const bool yes = Confirm ? Confirm(text, caption)
                             : QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return false;
    // The setting changes in memory first and is saved afterwards. A failed save is only reported:
    // the feature works for this run of the program, so the answer is still true.
    settings.setTableIndexing(1);
    if (!tillstore::SaveSystemSettings(settings))
        message(QStringLiteral("Table Indexing is on until the program ends, but it could not be saved to the "
                               "system settings file."),
                TranslateText("Warning"));
    return true;
}

// ---------------------------------------------------------------- printing

void TfrmKeypad::Print1Click() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The name depends only on the keypad's number, so printing keypad 3 again goes to the same
    // "Keypad layout 3.xlsx" in the program folder.
    const QString path = platform::programPath(QStringLiteral("Keypad layout %1.xlsx").arg(editor_->keypad().number()));
    QString error;
    const bool ok = editor_->PrintLayout(path, &error);
    // Restored before any message appears, otherwise the wait cursor would cover the message box
    // too. Qt stacks override cursors, so there must be no return between setting and restoring
    // it.
    QApplication::restoreOverrideCursor();
    if (!ok) {
        message(QStringLiteral("The keypad layout could not be written: ") + error, QStringLiteral("Error - Print1Click()."));
        return;
    }
    // Set only after a successful write, so lastWorkbook() keeps naming the last file that was
    // really written when a later print fails.
    workbook_ = path;
    const QString platformName = QGuiApplication::platformName();
    // The offscreen and minimal platforms have no desktop to open a file on, so openUrl is not
    // even tried there. When the workbook opens, that is answer enough; in the other cases the
    // message tells the operator where to find it.
    if (platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal") &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return;
    message(QStringLiteral("The keypad layout was written to %1").arg(path), TranslateText("Print"));
}

} // namespace setup::keypad
