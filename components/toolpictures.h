#pragma once
// The pictures of the tool buttons. A button's picture is its row's icon
// file ("\Bitmaps\Keypads.bmp" …), taken as it stands or under the program
// folder. The default buttons' pictures are drawn here when their file is
// not installed, so a fresh installation shows them; a file the operator
// puts there (or picks in the toolbar configuration) wins.
//
// Main thread only.

#include <QIcon>
#include <QString>

namespace components {

// The icon file of a stored icon path, when there is one; empty otherwise.
QString ToolButtonPictureFile(const QString& iconPath);
// The file's picture; else the drawn picture of a default button's icon
// name (the file name without its folder, any case); else no icon.
QIcon ToolButtonPicture(const QString& iconPath);
// The drawn picture of a default button's icon file name ("Keypads.bmp"),
// null for any other name.
QPixmap DrawnToolButtonPicture(const QString& fileName);

} // namespace components
