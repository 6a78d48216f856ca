/*
 * Finds the icon for a toolbar button: an image file when there is one, otherwise a small picture
 * painted in code. ToolButtonPicture first asks ToolButtonPictureFile for a file; if none is found
 * or it does not load, it hands the bare file name to DrawnToolButtonPicture. That looks the name
 * up in the drawerOf table and runs the matching painter function on a transparent square pixmap.
 * The painter functions share only the QPainter they are given and set their own pens and brushes.
 * Drawn results are kept in QPixmapCache under the file name.
 */
#include "components/toolpictures.h"

#include <cmath>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include "components/toolbuttons.h"
#include "platform/programfolder.h"

namespace components {

namespace {

// The painter functions below use fixed coordinates for a 32 by 32 square, so a change here alone
// crops the pictures or leaves them in a corner instead of scaling them.
constexpr int kSide = 32;

const QColor kOutline(60, 60, 60);

void keypads(QPainter& p) {
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(90, 98, 112));
    p.drawRoundedRect(QRectF(4, 3, 24, 26), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 220, 160));
    p.drawRect(QRectF(7, 6, 18, 5));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            p.setBrush(row == 2 && col == 2 ? QColor(230, 120, 60) : QColor(235, 235, 235));
            // The steps are larger than a key, which leaves the gaps: the last key begins at x 7 +
            // 2 * 6.3 = 19.6 and ends at 24.4, inside the body's right edge at 28.
            p.drawRoundedRect(QRectF(7 + col * 6.3, 13 + row * 5.2, 4.8, 3.9), 1, 1);
        }
}

void tills(QPainter& p) {
    p.setPen(QPen(kOutline, 1.2));
    // The customer display on its post, the keyboard, the drawer.
    p.setBrush(QColor(70, 70, 80));
    p.drawRect(QRectF(19, 4, 9, 6));
    p.drawRect(QRectF(22.5, 10, 2, 5));
    p.setBrush(QColor(200, 205, 215));
    QPainterPath body;
    body.moveTo(5, 15);
    body.lineTo(27, 15);
    body.lineTo(29, 22);
    body.lineTo(3, 22);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(120, 125, 140));
    p.drawRect(QRectF(3, 22, 26, 7));
    p.setPen(QPen(QColor(230, 230, 230), 1.5));
    p.drawLine(QPointF(12, 25.5), QPointF(20, 25.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    for (int i = 0; i < 4; ++i) p.drawRect(QRectF(7 + i * 4.5, 17, 2.6, 2.6));
}

void locations(QPainter& p) {
    QPainterPath pin;
    pin.moveTo(16, 30);
    pin.cubicTo(QPointF(8, 19), QPointF(6, 15), QPointF(6, 12));
    // The arc must start where the curve above ends, or Qt adds a joining line. 180 degrees is the
    // left end of the circle, (6, 12), and the negative sweep runs clockwise over the top to (26,
    // 12), where the next curve goes on.
    pin.arcTo(QRectF(6, 2, 20, 20), 180, -180);
    pin.cubicTo(QPointF(26, 15), QPointF(24, 19), QPointF(16, 30));
    p.setPen(QPen(QColor(130, 20, 20), 1.2));
    p.setBrush(QColor(215, 50, 45));
    p.drawPath(pin);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 12), 4.5, 4.5);
}

void products(QPainter& p) {
    // A bottle beside a carton.
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(200, 150, 90));
    p.drawRect(QRectF(15, 14, 14, 15));
    p.setBrush(QColor(225, 180, 120));
    QPainterPath lid;
    lid.moveTo(15, 14);
    lid.lineTo(18, 10);
    lid.lineTo(31, 10);
    lid.lineTo(29, 14);
    lid.closeSubpath();
    p.drawPath(lid);
    QPainterPath bottle;
    bottle.moveTo(7, 3);
    bottle.lineTo(11, 3);
    bottle.lineTo(11, 10);
    bottle.quadTo(QPointF(14, 12), QPointF(14, 16));
    bottle.lineTo(14, 29);
    bottle.lineTo(4, 29);
    bottle.lineTo(4, 16);
    bottle.quadTo(QPointF(4, 12), QPointF(7, 10));
    bottle.closeSubpath();
    p.setBrush(QColor(40, 140, 70));
    p.drawPath(bottle);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 230, 200));
    p.drawRect(QRectF(5, 18, 8, 6));
}

// Draws head and shoulders around a point, with all sizes multiplied by scale. At (16, 12) with
// scale 1.2 the figure spans x 5.2 to 26.8 and y 3.6 to 27.6. Pen and brush stay changed
// afterwards, so callers set their own again.
void person(QPainter& p, QPointF at, qreal scale, const QColor& colour) {
    p.setPen(QPen(colour.darker(150), 1.1));
    p.setBrush(colour);
    QPainterPath shoulders;
    shoulders.moveTo(at.x() - 9 * scale, at.y() + 13 * scale);
    shoulders.cubicTo(QPointF(at.x() - 9 * scale, at.y() + 4 * scale), QPointF(at.x() + 9 * scale, at.y() + 4 * scale),
                      QPointF(at.x() + 9 * scale, at.y() + 13 * scale));
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.setBrush(QColor(245, 205, 170));
    p.drawEllipse(QPointF(at.x(), at.y() - 2 * scale), 5 * scale, 5 * scale);
}

void clerks(QPainter& p) {
    person(p, QPointF(16, 12), 1.2, QColor(50, 100, 190));
    // The badge on the jacket.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 60));
    p.drawRect(QRectF(19, 23, 4, 3));
}

void members(QPainter& p) {
    // A member card with its holder.
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(250, 200, 70));
    p.drawRoundedRect(QRectF(2, 6, 28, 20), 3, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 60, 140));
    p.drawRect(QRectF(2.6, 9, 26.8, 3.5));
    p.save();
    // At this scale the shoulders end at y 17.5 + 13 * 0.75 = 27.25, below the card's edge at 26,
    // so the clip cuts them at 25. The restore must come before the two lines, which start at x
    // 18, outside the clip.
    p.setClipRect(QRectF(4, 13, 12, 12));
    person(p, QPointF(10, 17.5), 0.75, QColor(150, 60, 140));
    p.restore();
    p.setPen(QPen(QColor(110, 80, 30), 1.4));
    p.drawLine(QPointF(18, 16), QPointF(27, 16));
    p.drawLine(QPointF(18, 20), QPointF(25, 20));
}

void systemPicture(QPainter& p) {
    QPainterPath gear;
    const QPointF c(16, 16);
    const int teeth = 8;
    // Sixteen steps of 22.5 degrees go round the centre, even ones at radius 14 and odd ones at
    // 10.5. Step 0 runs from -11.25 to 11.25 degrees and step 1 starts at that same angle, so the
    // change of radius draws the flank of a tooth.
    for (int i = 0; i < teeth * 2; ++i) {
        const double a0 = (i - 0.5) * M_PI / teeth, a1 = (i + 0.5) * M_PI / teeth;
        const double r = i % 2 ? 10.5 : 14;
        const QPointF p0 = c + QPointF(std::cos(a0) * r, std::sin(a0) * r);
        const QPointF p1 = c + QPointF(std::cos(a1) * r, std::sin(a1) * r);
        if (i == 0) gear.moveTo(p0);
        else gear.lineTo(p0);
        gear.lineTo(p1);
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 4.5, 4.5);
    p.setPen(QPen(QColor(50, 60, 75), 1.2));
    p.setBrush(QColor(140, 150, 170));
    // Subtracting the hole leaves it transparent, so the button's background shows through.
    p.drawPath(gear.subtracted(hole));
}

void reports(QPainter& p) {
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(Qt::white);
    QPainterPath sheet;
    sheet.moveTo(6, 2);
    sheet.lineTo(21, 2);
    sheet.lineTo(27, 8);
    sheet.lineTo(27, 30);
    sheet.lineTo(6, 30);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.drawLine(QPointF(21, 2), QPointF(21, 8));
    p.drawLine(QPointF(21, 8), QPointF(27, 8));
    p.setPen(Qt::NoPen);
    const QColor bars[] = {QColor(60, 120, 200), QColor(230, 120, 50), QColor(60, 160, 80)};
    const qreal heights[] = {8, 14, 11};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(bars[i]);
        p.drawRect(QRectF(9 + i * 5.5, 27 - heights[i], 4, heights[i]));
    }
}

void exitPicture(QPainter& p) {
    // An open door and the arrow out through it.
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(110, 70, 40));
    p.drawRect(QRectF(4, 3, 15, 26));
    p.setBrush(QColor(170, 115, 70));
    QPainterPath leaf;
    leaf.moveTo(4, 3);
    leaf.lineTo(13, 6);
    leaf.lineTo(13, 31);
    leaf.lineTo(4, 29);
    leaf.closeSubpath();
    p.drawPath(leaf);
    p.setPen(QPen(QColor(200, 40, 40), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(16, 16), QPointF(29, 16));
    p.drawLine(QPointF(24, 11), QPointF(29, 16));
    p.drawLine(QPointF(24, 21), QPointF(29, 16));
}

void kitchenMonitor(QPainter& p) {
    p.setPen(QPen(kOutline, 1.2));
    p.setBrush(QColor(60, 60, 70));
    p.drawRoundedRect(QRectF(2, 4, 28, 19), 2, 2);
    p.setBrush(QColor(240, 240, 225));
    p.drawRect(QRectF(4.5, 6.5, 23, 14));
    p.setBrush(QColor(90, 90, 100));
    p.drawRect(QRectF(13, 23, 6, 3));
    p.drawRect(QRectF(9, 26, 14, 2.5));
    p.setPen(QPen(QColor(200, 60, 40), 1.4));
    p.drawLine(QPointF(7, 10), QPointF(15, 10));
    p.setPen(QPen(QColor(70, 70, 70), 1.2));
    for (int i = 0; i < 3; ++i) p.drawLine(QPointF(7, 13.5 + i * 2.5), QPointF(14, 13.5 + i * 2.5));
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(18, 10 + i * 2.5), QPointF(25, 10 + i * 2.5));
}

using Drawer = void (*)(QPainter&);

Drawer drawerOf(const QString& fileName) {
    static const struct {
        const char* name;
        Drawer draw;
    } pictures[] = {
        {"keypads.bmp", keypads}, {"tills.bmp", tills},     {"areas.bmp", locations},
        {"products.bmp", products}, {"clerks.bmp", clerks}, {"members.bmp", members},
        {"system.bmp", systemPicture},   {"reports.bmp", reports}, {"exit.bmp", exitPicture},
        {"kmsetup.bmp", kitchenMonitor},
    };
    // Only the asked name is lowered, so the names in the table must be in lower case.
    const QString name = fileName.toLower();
    for (const auto& picture : pictures)
        if (name == QLatin1String(picture.name)) return picture.draw;
    return nullptr;
}

} // namespace

QString ToolButtonPictureFile(const QString& iconPath) {
    if (iconPath.isEmpty()) return {};
    QString file = LocalPath(iconPath);
    // The path as it stands is tried first. isFile turns down a folder as well as a missing path,
    // and cleanPath folds doubled separators where the two parts meet.
    if (!QFileInfo(file).isFile()) file = QDir::cleanPath(platform::programFolder() + file);
    return QFileInfo(file).isFile() ? file : QString();
}

QPixmap DrawnToolButtonPicture(const QString& fileName) {
    const Drawer draw = drawerOf(fileName);
    if (!draw) return {};
    QPixmap picture(kSide, kSide);
    // A new pixmap holds undefined pixels, so it has to be filled before anything is painted.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return picture;
}

QIcon ToolButtonPicture(const QString& iconPath) {
    const QString file = ToolButtonPictureFile(iconPath);
    if (!file.isEmpty()) {
        const QPixmap picture(file);
        // A file that exists but does not load falls through to the drawn picture.
        if (!picture.isNull()) return QIcon(picture);
    }
    // A drawn picture depends on its name alone; the bar is built again at
    // each logon and logoff.
    const QString name = QFileInfo(LocalPath(iconPath)).fileName();
    const QString key = QStringLiteral("corvix-drawn-tool-picture:") + name;
    QPixmap drawn;
    // The file was looked for first, so one installed later wins over a cached drawing. The cache
    // may drop entries, and the picture is then drawn again. Names without a drawing are not
    // stored.
    if (!QPixmapCache::find(key, &drawn)) {
        drawn = DrawnToolButtonPicture(name);
        if (!drawn.isNull()) QPixmapCache::insert(key, drawn);
    }
    return drawn.isNull() ? QIcon() : QIcon(drawn);
}

} // namespace components
