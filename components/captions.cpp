#include "components/captions.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVariant>

#include "platform/translate.h"

namespace components {

namespace {

// A translated caption keeps its English text and what it was translated
// to: the page for a tab's text, the control for its own.
constexpr const char* CaptionSource = "captionSource";
constexpr const char* CaptionShown = "captionShown";
constexpr const char* TabSource = "tabCaptionSource";
constexpr const char* TabShown = "tabCaptionShown";

QString markShown(QObject* holder, const char* sourceKey, const char* shownKey, const QString& source,
                  const QString& shown) {
    holder->setProperty(sourceKey, source);
    holder->setProperty(shownKey, shown);
    return shown;
}

// A label shows its "&" as it stands unless it has a buddy to move to, so a
// caption written with an accelerator reads as the operator should see it
// there: its accelerators' "&" dropped and "&&" one "&". An "&" before a
// blank or at the end is text and stays.
QString forControl(QObject* holder, const QString& caption) {
    auto* label = qobject_cast<QLabel*>(holder);
    if (!label || label->buddy() || !caption.contains(QLatin1Char('&'))) return caption;
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar next = i + 1 < caption.size() ? caption[i + 1] : QChar();
        if (caption[i] == QLatin1Char('&') && !next.isNull() && !next.isSpace()) {
            if (next == QLatin1Char('&')) ++i;
            else continue;
        }
        out += caption[i];
    }
    return out;
}

QString markTranslated(QObject* holder, const char* sourceKey, const char* shownKey, const QString& english) {
    return markShown(holder, sourceKey, shownKey, english,
                     forControl(holder, english.isEmpty() ? english : platform::TranslateText(english)));
}

// The caption as it is to be shown: one the walk or SetCaption translated
// stays; any other is English and is translated now.
QString shownCaption(QObject* holder, const char* sourceKey, const char* shownKey, const QString& text) {
    if (text.isEmpty()) return text;
    const QVariant shown = holder->property(shownKey);
    if (shown.isValid() && shown.toString() == text) return text;
    return markTranslated(holder, sourceKey, shownKey, text);
}

QString captionOf(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    return {};
}

void putCaption(QWidget* w, const QString& text) {
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
}

} // namespace

void TranslateCaptionOnce(QWidget* control) {
    const QString text = captionOf(control);
    const QString shown = shownCaption(control, CaptionSource, CaptionShown, text);
    if (shown != text) putCaption(control, shown);
}

void TranslateTabCaptionOnce(QTabWidget* tabs, int index) {
    const QString text = tabs->tabText(index);
    const QString shown = shownCaption(tabs->widget(index), TabSource, TabShown, text);
    if (shown != text) tabs->setTabText(index, shown);
}

void SetCaption(QWidget* control, const QString& english) {
    if (control) putCaption(control, markTranslated(control, CaptionSource, CaptionShown, english));
}

void SetCaptionAsShown(QWidget* control, const QString& shown) {
    if (control) putCaption(control, markShown(control, CaptionSource, CaptionShown, shown, shown));
}

void SetTabCaption(QTabWidget* tabs, int index, const QString& english) {
    if (QWidget* page = tabs ? tabs->widget(index) : nullptr)
        tabs->setTabText(index, markTranslated(page, TabSource, TabShown, english));
}

} // namespace components
