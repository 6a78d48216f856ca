// The idle message, receipt header and trailer texts of a location, their
// insert tokens and printer codes, and the two printer highlight sequences.
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpression>

#include "platform/translate.h"
#include "setup/tills/fArea.h"
#include "tillstore/receipttext.h"
#include "tillstore/tillrecords.h"

namespace setup::tills {

using tillstore::AreaStruct;

namespace {

// The caption passes through TranslateText for the menu, while the text goes in at the caret
// untranslated.
struct Token {
    const char* caption;
    const char* text;
};

constexpr Token IdleTokens[] = {
    {"Insert <DATE>", "<DDMMMYY>"}, {"Insert <TIME>", "<HH:MM>"}, {"Insert <TIME/SEC>", "<HH:MM:SS>"}};

constexpr Token PrinterTokens[] = {
    {"Insert <ITEM #>", "<Item_#>"},           {"Insert <RECEIPT #>", "<Rct_#>"},
    {"Insert <TERMINAL ID>", "<Term_ID>"},     {"Insert <TERMINAL NAME>", "<Term_Name>"},
    {"Insert <DATE>", "<DDMMMYY>"},            {"Insert <TIME>", "<HH:MM>"},
    {"Insert <TIME/SEC>", "<HH:MM:SS>"},       {"Insert <MEMBER ID>", "<Mem_ID>"},
    {"Insert <MEMBER NAME>", "<Mem_Name>"},    {"Insert <CLERK ID>", "<Clerk_ID>"},
    {"Insert <CLERK NAME>", "<Clerk_Name>"},   {"Insert <COVERS>", "<Covers>"},
    {"Insert <PRINT JOB9999>", "<Print Job9999>"}, {"Insert <PRINT JOB999>", "<Print Job999>"},
    {"Insert <PRINT JOB99>", "<Print Job99>"}};

constexpr Token LineControls[] = {{"Insert ~K, Journal printer only", "~K"},
                                  {"Insert ~P, Kitchen printer line ignore", "~P"},
                                  {"Insert ~R, Journal printer ignore", "~R"},
                                  {"Insert ~E, Member sales only", "~E"},
                                  {"Insert ~X, Creditcard only", "~X"},
                                  {"Insert ~$, Print foreign currency", "~$"},
                                  {"Insert ~G, Print group totals", "~G"}};

// Each text is nine visible characters, backslashes and hex digits, not the three bytes they
// spell. IsValidEscapeText accepts exactly these sequences, so an entry added here is both offered
// in the menus and allowed in the highlight edits.
constexpr Token PrinterCodes[] = {{"Insert \\1B\\21\\20, Double width", "\\1B\\21\\20"},
                                  {"Insert \\1B\\21\\10, Double height", "\\1B\\21\\10"},
                                  {"Insert \\1B\\72\\01, Colour on", "\\1B\\72\\01"},
                                  {"Insert \\1B\\72\\00, Colour off", "\\1B\\72\\00"},
                                  {"Insert \\1B\\21\\80, Underline", "\\1B\\21\\80"},
                                  {"Insert \\1B\\21\\08, Reverse print", "\\1B\\21\\08"},
                                  {"Insert \\1D\\56\\01, Partial cut", "\\1D\\56\\01"},
                                  {"Insert \\1D\\56\\00, Full cut", "\\1D\\56\\00"},
                                  {"Insert \\1B\\21\\00, Normal print", "\\1B\\21\\00"}};

struct MemoLimits {
    int width, most;
};

} // namespace

// Plain characters pass; at a backslash the text must go on with one of the PrinterCodes in full,
// and the scan then jumps past it. So \1B\21\20Hi is accepted: nine characters matched, then two
// plain ones. \1B\21 alone is refused because no code is that short, and \1b\21\20 because the
// comparison is case-sensitive. Empty text is valid.
bool IsValidEscapeText(const QString& text) {
    // Each run of escapes must be a sequence of whole printer codes.
    static const QRegularExpression hex(QStringLiteral("^\\\\[0-9A-F]{2}$"));
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('\\')) {
            ++i;
            continue;
        }
        bool matched = false;
        for (const Token& code : PrinterCodes) {
            const QString c = QString::fromLatin1(code.text);
            // Near the end mid returns fewer characters than asked for, so a cut-off code simply
            // compares unequal. The codes are all equally long and differ, so at most one matches
            // and their order does not matter.
            if (text.mid(i, c.size()) == c) {
                i += c.size();
                matched = true;
                break;
            }
        }
        if (!matched) return false;
    }
    return true;
}

// The idle flag wins over trailer: an idle menu gets its own three tokens and no line controls.
// The printer submenu is added independently of both. The menu is a child of the form, which
// therefore deletes it.
QMenu* TfrmArea::tokenMenu(const char* name, bool idle, bool trailer, bool printer, QWidget* target) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(name));
    auto add = [&](QMenu* m, const Token& t, const char* caption = nullptr) {
        QAction* a = m->addAction(platform::TranslateText(QString::fromLatin1(caption ? caption : t.caption)));
        const QString text = QString::fromLatin1(t.text);
        // Target and text are captured by value because the action fires long after this function
        // has returned.
        connect(a, &QAction::triggered, this, [this, target, text] { insertToken(target, text); });
    };
    if (idle) {
        // The target also selects the content: a menu built for txtHiInstruc skips the text tokens
        // and is left with the printer codes.
        for (const Token& t : IdleTokens) add(menu, t);
    } else if (target != txtHiInstruc.get()) {
        for (const Token& t : PrinterTokens)
            add(menu, t, trailer && QByteArray(t.text) == "<Print Job999>" ? "Insert <PRINTJOB999>" : nullptr);
        if (trailer)
            for (const Token& t : LineControls) add(menu, t);
    }
    if (printer) {
        QMenu* sub = menu->addMenu(platform::TranslateText(QStringLiteral("EPSON printer options")));
        for (const Token& t : PrinterCodes) add(sub, t);
    }
    return menu;
}

// A memo is rewrapped at once, since the inserted text can push a line over its width. A line edit
// goes through storeHighlight instead, so the inserted code is checked and stored like typed text.
void TfrmArea::insertToken(QWidget* target, const QString& text) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(target)) {
        tillstore::InsertTextAtCaret(memo, text);
        rewrap(memo);
        return;
    }
    // The highlights menu serves both edits: the one it was popped up for.
    auto* edit = qobject_cast<QLineEdit*>(target);
    // Until a context menu has set the property it holds no object, and the text then goes to
    // txtHiInstruc itself.
    if (target == txtHiInstruc.get() && pmuHighlights->property("for").value<QObject*>())
        edit = qobject_cast<QLineEdit*>(pmuHighlights->property("for").value<QObject*>());
    if (!edit) return;
    edit->setFocus();
    tillstore::InsertTextAtCaret(edit, text);
    storeHighlight(edit, edit == txtHiInstruc.get() ? 966 : 1007);
}

// A memo that is neither the idle message nor the header gets the trailer's limits, so a further
// memo needs its own case here.
void TfrmArea::rewrap(QPlainTextEdit* memo) {
    const MemoLimits l = memo == memIdleString.get() ? MemoLimits{16, 108}
                         : memo == memRHeader.get() ? MemoLimits{40, 256}
                                               : MemoLimits{40, 512};
    // Wrapping changes the text, which would call this method again through textChanged; loading_
    // stops that. The earlier value is put back rather than false, so a call made during a load
    // leaves the load's own guard up.
    const bool was = loading_;
    loading_ = true;
    tillstore::WrapMemoLines(memo, l.width, l.most);
    loading_ = was;
}

// Runs on each edit, so a code typed by hand is refused until it is whole: \1B\21\20 keeps the
// edit red for eight characters and is stored with the ninth. Meanwhile the record keeps the last
// valid text.
void TfrmArea::storeHighlight(QLineEdit* edit, size_t offset) {
    uint8_t* p = CurrentArea();
    if (!p || loading_) return;
    // Forty characters leave one byte of the 41-byte field for the end mark. The two fields
    // adjoin, 966 + 41 = 1007, so a longer text would run into the second one. The check sees the
    // cut text: after 35 plain characters a code is cut to \1B\2 and refused.
    const QString text = edit->text().left(40);
    // A code outside the printer's set is not stored; the edit says so.
    const bool valid = IsValidEscapeText(text);
    edit->setStyleSheet(valid ? QString() : QStringLiteral("QLineEdit { background: #ff8080; }"));
    if (!valid) return;
    const platform::ByteView v(p, AreaStruct::Size);
    // Unchanged text returns before the flag is raised, so it does not mark the settings as
    // edited.
    if (v.text(offset, 41) == text) return;
    v.setTextZ(offset, 41, text);
    flag(LocationWorkingSet::Settings);
}

void TfrmArea::wireTexts(bool printer) {
    // The idle message's menu is wired with the display page, the printer
    // texts' with theirs.
    auto popup = [this](QPushButton* button, QMenu* menu, QPlainTextEdit* memo) {
        // The button opens the menu at the memo's top left corner, a right click at the mouse
        // position.
        connect(button, &QPushButton::clicked, this, [menu, memo] { menu->popup(memo->mapToGlobal(QPoint(0, 0))); });
        memo->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(memo, &QWidget::customContextMenuRequested, this,
                [menu, memo](const QPoint& at) { menu->popup(memo->mapToGlobal(at)); });
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
            if (!loading_) rewrap(memo);
        });
    };
    if (!printer) {
        pmuIdleString = tokenMenu("pmuIdleString", true, false, false, memIdleString);
        popup(Menu, pmuIdleString, memIdleString);
        connect(grpIdleMessage.get(), &QGroupBox::clicked, memIdleString.get(), [this] { memIdleString->setFocus(); });
        return;
    }
    pmuPrinter = tokenMenu("pmuPrinter", false, false, true, memRHeader);
    pmuJournal = tokenMenu("pmuJournal", false, true, true, memRJTrailer);
    // Built for txtHiInstruc, which is how tokenMenu knows to leave out the text tokens.
    pmuHighlights = tokenMenu("pmuHighlights", false, false, true, txtHiInstruc);
    popup(Button1, pmuPrinter, memRHeader);
    popup(Button2, pmuJournal, memRJTrailer);
    for (QLineEdit* e : {txtHiInstruc.get(), txtHiNorm.get()}) {
        connect(e, &QWidget::customContextMenuRequested, this, [this, e](const QPoint& at) {
            // Must be set before the popup, as insertToken reads it to find the edit that the
            // chosen code belongs to.
            pmuHighlights->setProperty("for", QVariant::fromValue<QObject*>(e));
            pmuHighlights->popup(e->mapToGlobal(at));
        });
        // Qt does not send textEdited for setText, so filling the edits from a record does not
        // store them back.
        connect(e, &QLineEdit::textEdited, this, [this, e] { storeHighlight(e, e == txtHiInstruc.get() ? 966 : 1007); });
    }
}

} // namespace setup::tills
