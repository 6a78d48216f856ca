#pragma once
// Who translates a text the operator sees, so that each passes the
// translation hook exactly once:
// - A caption a form gives its labels, group boxes, check boxes, radio
//   buttons, push buttons and tabs while it is built (before Loaded(), or in
//   a page's build) is written in English; the caption walk translates it.
// - A caption of those kinds set by code at any other time, or by a
//   component that makes its own controls (the record grid's buttons), goes
//   through SetCaption / SetTabCaption, which translate it at once and mark
//   it, so the walk leaves it as it is; one that is data, or is made of
//   translated words and data, goes through SetCaptionAsShown.
// - Every other text (window titles set after Loaded(), column headings,
//   list and combo items, menu items, messages) is translated by the code
//   that puts it on show, where it does; texts that are data (stored names,
//   numbers) are never translated.
//
// A label without a buddy shows a caption the walk or SetCaption puts on it
// without its accelerators' "&", and "&&" as one "&": there is nothing for
// its key to move to.
//
// A translated caption keeps its English text and what it was translated to
// on its control (a tab's on its page), so that the walk knows it.
// Main thread only.

#include <QString>

class QTabWidget;
class QWidget;

namespace components {

// The caption walk's step for one label, group box or button, and for one
// tab: translates the caption unless it is translated already, and marks it.
void TranslateCaptionOnce(QWidget* control);
void TranslateTabCaptionOnce(QTabWidget* tabs, int index);

// Shows the English caption translated on a label, group box or button, and
// marks it as translated for the caption walk.
void SetCaption(QWidget* control, const QString& english);
// Shows a caption that is translated already, or is data (or holds some),
// as it is, and marks it so that the caption walk leaves it so.
void SetCaptionAsShown(QWidget* control, const QString& shown);
// The same as SetCaption for the text of a tab.
void SetTabCaption(QTabWidget* tabs, int index, const QString& english);

} // namespace components
