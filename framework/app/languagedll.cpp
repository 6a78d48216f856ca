#include "framework/app/languagedll.h"

#include <memory>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>

#include "framework/app/appmgr.h"
#include "framework/app/dynamicdll.h"
#include "framework/common/exceptions.h"
#include "framework/common/prompter.h"
#include "platform/cp1252.h"

namespace framework {

namespace {

extern "C" {
using GetLanguageStringFn = const char* (*)(void* owner, const char* text, const char* language);
using GetLanguageNameFn = const char* (*)();
}

struct Binding {
    bool tried = false;
    std::unique_ptr<TDynamicDLLManager> dll;
    GetLanguageStringFn getString = nullptr;
    GetLanguageNameFn getFirst = nullptr;
    GetLanguageNameFn getNext = nullptr;
    bool complete() const { return getString && getFirst && getNext; }
};
Binding& binding() {
    static Binding b;
    return b;
}

void showError(const QString& text, int seconds) {
    if (AppMgr && AppMgr->ErrorHandler)
        AppMgr->ErrorHandler->Show(text, seconds);
    else
        prompter().show(BoxKind::Error, TErrorHandler::ShownText(text, seconds), seconds);
}

Binding& bindLanguageDLL() {
    Binding& b = binding();
    if (b.tried) return b;
    b.tried = true;
    b.dll = std::make_unique<TDynamicDLLManager>(QString::fromLatin1(LanguageDLLName));
    if (!b.dll->Loaded) return b;
    auto resolve = [&b](const char* name) {
        void* a = b.dll->GetProcedureAddress(name);
        if (!a)
            showError(QStringLiteral("Could not load method ") + QLatin1String(name) + QStringLiteral(" in ") +
                          QLatin1String(LanguageDLLName),
                      0);
        return a;
    };
    b.getString = reinterpret_cast<GetLanguageStringFn>(resolve("GetLanguageString"));
    b.getFirst = reinterpret_cast<GetLanguageNameFn>(resolve("GetLanguageFirst"));
    b.getNext = reinterpret_cast<GetLanguageNameFn>(resolve("GetLanguageNext"));
    return b;
}

QString languageName() {
    QString name;
    if (AppMgr && AppMgr->ApplicationType != atDurazoVavizod && AppMgr->DatasourceDirector)
        name = AppMgr->DatasourceDirector->SystemWorkstationLanguage();
    return name.isEmpty() ? QStringLiteral("English") : name;
}

// The library's text, at most 255 characters read past nothing.
QString libraryText(const char* answer) {
    if (!answer) return {};
    const size_t n = ::strnlen(answer, 255);
    return platform::fromCp1252(QByteArray(answer, qsizetype(n)));
}

bool exactly(const QObject* o, const char* className) { return qstrcmp(o->metaObject()->className(), className) == 0; }

void translateColumns(QAbstractItemView* view) {
    QAbstractItemModel* model = view->model();
    if (!model) return;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        if (!caption.isEmpty()) model->setHeaderData(c, Qt::Horizontal, GetLanguageStringDLL(caption));
    }
}

void walk(QWidget* control);

void translateChild(QWidget* w) {
    if (exactly(w, "QLabel")) {
        auto* l = static_cast<QLabel*>(w);
        l->setText(GetLanguageStringDLL(l->text()));
    } else if (exactly(w, "QPushButton")) {
        auto* b = static_cast<QPushButton*>(w);
        b->setText(GetLanguageStringDLL(b->text()));
    } else if (exactly(w, "QRadioButton")) {
        auto* r = static_cast<QRadioButton*>(w);
        r->setText(GetLanguageStringDLL(r->text()));
    } else if (exactly(w, "QCheckBox")) {
        auto* c = static_cast<QCheckBox*>(w);
        c->setText(GetLanguageStringDLL(c->text()));
    } else if (exactly(w, "QFrame")) {
        const QString caption = w->property("text").toString();
        if (!caption.trimmed().isEmpty()) w->setProperty("text", GetLanguageStringDLL(caption));
    }
    if (exactly(w, "QTabWidget")) {
        auto* tabs = static_cast<QTabWidget*>(w);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setTabText(i, GetLanguageStringDLL(tabs->tabText(i)));
            walk(tabs->widget(i));
        }
        return;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        if (qobject_cast<QTreeView*>(w) || qobject_cast<QTableView*>(w)) translateColumns(view);
        return;
    }
    if (!w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty()) walk(w);
}

void walk(QWidget* control) {
    if (!control) return;
    for (QWidget* w : control->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        try {
            translateChild(w);
        } catch (const std::exception& e) {
            showError(QString::fromLocal8Bit(e.what()), 0);
        }
    }
}

} // namespace

QString GetLanguageStringDLL(const QString& text) {
    Binding& b = bindLanguageDLL();
    if (!b.complete()) return text;
    try {
        const QByteArray in = platform::toCp1252(text);
        const QByteArray language = platform::toCp1252(languageName());
        const QString out = libraryText(b.getString(nullptr, in.constData(), language.constData()));
        return out.isEmpty() ? text : out;
    } catch (const std::exception& e) {
        QString quoted = text;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        showError(QStringLiteral("Error in language DLL : '") + quoted + QStringLiteral("'\r") +
                      QString::fromLocal8Bit(e.what()),
                  3);
        return text;
    }
}

void GetLanguagesDLL(QStringList& list) {
    list.clear();
    Binding& b = bindLanguageDLL();
    if (!b.complete()) return;
    QString name = libraryText(b.getFirst());
    // A library whose cursor never ends cannot hold the list forever.
    for (int guard = 0; !name.isEmpty() && guard < 10000; ++guard) {
        list << name;
        name = libraryText(b.getNext());
    }
}

void AssignObjectProperties(QWidget* control) {
    bindLanguageDLL();
    walk(control);
}

void ForgetLanguageDLL() {
    Binding& b = binding();
    b.getString = nullptr;
    b.getFirst = nullptr;
    b.getNext = nullptr;
    b.dll.reset();
    b.tried = false;
}

} // namespace framework
