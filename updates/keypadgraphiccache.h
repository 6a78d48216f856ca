#pragma once
// The cached key-size copies of a keypad graphic: the record's picture
// (GIF, JPEG or BMP) resampled to each key size and saved as GIF in the
// program folder's "Cache" folder under the size prefix and the file name
// of the record's path: "N" 97x67, "M" 97x43, "H" 97x139, "W" 199x67,
// "HW" 199x139. Existing copies of the same name are replaced.
//
// Any failure (a missing or unreadable picture, a format that is not
// supported, a copy that cannot be written) ends the whole operation; the
// copies written before stay. The keypad send then falls back to the stored
// file. Called on the sender's thread; it touches only files.

#include <QImage>
#include <QString>

#include "tillstore/devicerecords.h"

namespace updates {

// The cached copy's path for a size prefix ("N" ...) and a stored path.
QString CachedGraphicPath(const QString& prefix, const QString& storedPath);
void CacheKeypadGraphic(const tillstore::GraphicStruct& graphic);

// The picture of a file (GIF, JPEG or BMP) as the cache reads it; a null
// image when it cannot be read. The keypad editor draws key pictures with it.
QImage ReadKeypadPicture(const QString& path);
// The picture resampled with the Mitchell filter to that size.
QImage ResampleKeypadPicture(const QImage& picture, int width, int height);

} // namespace updates
