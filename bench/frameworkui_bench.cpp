// The framework's interface services beside their plain Qt anchors, in the
// same run: the list-view director filling 10,000 rows (name, number, the
// row's object) against appending the same texts to a QStandardItemModel;
// the caption walk of AssignObjectProperties over a form of 500 controls
// against a findChildren walk that sets each caption, both translating
// through the same stand-in language library (a cheap one, so the walk and
// the binding are what is measured). Each round times ours, then the
// anchor; counters give the medians and their ratio (target: 1.5 or less).

#include <algorithm>
#include <chrono>
#include <vector>
#include <benchmark/benchmark.h>

#include "bench/fixtures.h"
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QFile>
#include <QTreeView>

#include "framework/app/languagedll.h"
#include "framework/bo/listviewdirector.h"
#include "platform/cp1252.h"
#include "platform/libraries.h"
#include "tests/support/tempfolder.h"

namespace {



constexpr int kRows = 10000;

void BM_ListViewDirectorFill(benchmark::State& state) {
    std::vector<int> objects(kRows);
    QStringList names;
    for (int i = 0; i < kRows; ++i) names << QStringLiteral("Product %1").arg(i);
    bench::Paired paired;
    for (auto _ : state) {
        {
            QTreeView view;
            framework::bo::TTreeListViewDirector d(&view);
            d.AddField(QStringLiteral("Name"), QStringLiteral("Name"), 120, false);
            d.AddFieldInteger(QStringLiteral("ID"), QStringLiteral("ID"), 60, true);
            paired.ours(bench::Paired::seconds([&] {
                d.BeginUpdate();
                for (int i = 0; i < kRows; ++i) {
                    d.AddRow();
                    d.AddRowValue(QStringLiteral("Name"), names[i]);
                    d.AddRowValueAsInteger(QStringLiteral("ID"), i);
                    d.SetRowData(&objects[size_t(i)]);
                }
                d.EndUpdate(false);
            }));
            benchmark::DoNotOptimize(d.RowCount());
        }
        {
            QTreeView view;
            QStandardItemModel model;
            model.setColumnCount(2);
            view.setModel(&model);
            paired.anchor(bench::Paired::seconds([&] {
                view.setUpdatesEnabled(false);
                for (int i = 0; i < kRows; ++i) {
                    auto* name = new QStandardItem(names[i]);
                    name->setData(QVariant::fromValue(reinterpret_cast<quintptr>(&objects[size_t(i)])), Qt::UserRole);
                    model.appendRow({name, new QStandardItem(QString::number(i))});
                }
                view.setUpdatesEnabled(true);
            }));
            benchmark::DoNotOptimize(model.rowCount());
        }
    }
    paired.report(state);
}
BENCHMARK(BM_ListViewDirectorFill)->Unit(benchmark::kMillisecond)->Iterations(20);

// 500 controls: labels, buttons and check boxes, a tenth of them in group boxes.
void buildForm(QWidget& form) {
    QGroupBox* group = nullptr;
    for (int i = 0; i < 500; ++i) {
        if (i % 50 == 0) group = new QGroupBox(QStringLiteral("Group %1").arg(i), &form);
        QWidget* parent = i % 10 == 0 ? static_cast<QWidget*>(group) : &form;
        const QString caption = QStringLiteral("Caption %1").arg(i);
        switch (i % 3) {
        case 0: new QLabel(caption, parent); break;
        case 1: new QPushButton(caption, parent); break;
        default: new QCheckBox(caption, parent); break;
        }
    }
}

using GetLanguageStringFn = const char* (*)(void*, const char*, const char*);

// The raw anchor's translation: the library's export called directly.
QString rawTranslate(GetLanguageStringFn get, const QString& text) {
    const QByteArray in = platform::toCp1252(text);
    return platform::fromCp1252(QByteArray(get(nullptr, in.constData(), "English")));
}

void BM_AssignObjectPropertiesForm(benchmark::State& state) {
    testsupport::TempProgramFolder home;
    framework::ForgetLanguageDLL();
    platform::unloadLibrary(QStringLiteral("Lexwyn.dll"));
    if (!QFile::copy(QStringLiteral(FRAMEWORK_STANDIN_DIR "/full/libLexwyn.so"), home.file(QStringLiteral("libLexwyn.so")))) {
        state.SkipWithError("the stand-in language library is not built");
        return;
    }
    auto get = platform::resolveFunction<GetLanguageStringFn>(QStringLiteral("Lexwyn.dll"), "GetLanguageString");
    bench::Paired paired;
    for (auto _ : state) {
        // A fresh form each round: the library's answer grows every caption.
        QWidget a, b;
        buildForm(a);
        buildForm(b);
        paired.ours(bench::Paired::seconds([&] { framework::AssignObjectProperties(&a); }));
        paired.anchor(bench::Paired::seconds([&] {
            for (QLabel* l : b.findChildren<QLabel*>()) l->setText(rawTranslate(get, l->text()));
            for (QPushButton* p : b.findChildren<QPushButton*>()) p->setText(rawTranslate(get, p->text()));
            for (QCheckBox* c : b.findChildren<QCheckBox*>()) c->setText(rawTranslate(get, c->text()));
        }));
        if (a.findChild<QLabel*>()->text() != b.findChild<QLabel*>()->text()) state.SkipWithError("the walks differ");
    }
    paired.report(state);
    framework::ForgetLanguageDLL();
    platform::unloadLibrary(QStringLiteral("Lexwyn.dll"));
}
BENCHMARK(BM_AssignObjectPropertiesForm)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace
