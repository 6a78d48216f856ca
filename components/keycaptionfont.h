#pragma once
// The fonts key captions are drawn in: the till's "MS Sans Serif" and
// "Small Fonts" at a point size. The caption rules (a font grows while the
// text fits its key, then the text loses characters from its end) were made
// for the widths of those fonts, so a caption is measured and drawn in one
// font that keeps them on every machine: the metric stand-in Liberation Sans
// (Arial's widths) for "MS Sans Serif" and Liberation Sans Narrow (Arial
// Narrow's) for the bitmap "Small Fonts", or their URW twins Nimbus Sans and
// Nimbus Sans Narrow. A machine with none of these draws in the family it
// has, stretched to the stand-in's widths.
//
// The same text in the same font measures the same wherever it is drawn:
// measure and draw with the one QFont returned here.
//
// Main thread only.

#include <QFont>

namespace components {

QFont KeyCaptionFont(bool smallFonts, int points, QFont::StyleStrategy strategy = QFont::PreferDefault);

} // namespace components
