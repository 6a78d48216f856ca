#include "components/snooppanel.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QStyle>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include "components/keycaptionfont.h"
#include "tillstore/activetills.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"

namespace components {

namespace {

constexpr int32_t L = -1;    // the logo key
constexpr int32_t N = 255;   // no key
constexpr int32_t LargeKey = 245, UnderLargeKey = 263, FirstLevelKey = 256, LastLevelKey = 261;
// The device type callers without a till record at hand pass to the queue.
constexpr int DefaultTillDeviceType = 1;

const QColor clBtnFace(240, 240, 240);
const QColor cl3DLight(227, 227, 227);
const QColor clPurple(128, 0, 128);
const QString MsSansSerif = QStringLiteral("MS Sans Serif");
const QString SmallFonts = QStringLiteral("Small Fonts");

using Map = std::vector<std::vector<int32_t>>;

const Map MapA = {
    {3, 2, 1, 0, 35, 34, 33, 32, 64, 72, 80},         {7, 6, 5, 4, 39, 38, 37, 36, 65, 73, 81},
    {11, 10, 9, 8, 43, 42, 41, 40, 66, 74, 82},       {15, 14, 13, 12, 47, 46, 45, 44, 67, 75, 83},
    {19, 18, 17, 16, 51, 50, 49, 48, 68, 76, 84},     {23, 22, 21, 20, 55, 54, 53, 52, 69, 77, 85},
    {27, 26, 25, 24, 59, 58, 57, 56, 70, 78, 86},     {31, 30, 29, 28, 63, 62, 61, 60, 71, 79, 87},
    {117, 118, 119, 95, 94, 93, 92, 91, 90, 89, 88},  {114, 115, 116, 103, 102, 101, 100, 99, 98, 97, 96},
    {L, 112, 113, 111, 110, 109, 108, 107, 106, 105, 104},
};
const Map MapB = {
    {N, N, N, N, N, N, N, N, N, N, 42, 43, 8, 9, 10, 11, N},
    {N, N, N, N, N, N, N, N, N, N, 74, 66, 40, 41, 44, 45, 46},
    {N, N, N, N, N, N, N, N, N, N, 82, 98, 90, 107, 99, 91, 75},
    {N, N, N, N, N, N, N, N, N, N, 122, 114, 106, 123, 115, 83, 67},
    {N, 19, 18, 17, 16, 51, 124, 116, 108, 100, 92, 84, 76, 68, 48, 49, 50},
    {23, 22, 21, 20, 55, 125, 117, 109, 101, 93, 85, 77, 69, 52, 53, 54, 47},
    {27, 26, 25, 24, 59, 126, 118, 110, 102, 94, 86, 78, 70, 56, 57, 58, 12},
    {31, 30, 29, 28, 63, 127, 119, 111, 103, 95, 87, 79, 71, 60, 61, 62, 13},
    {7, 6, 5, 4, 39, 121, 113, 105, 97, 89, 81, 73, 65, 36, 37, 38, 14},
    {L, 2, 1, 0, 35, 120, 112, 104, 96, 88, 80, 72, 64, 32, 33, 34, 15},
};
const Map MapC = {
    {N, N, N, N, N, N, N, N, N, N, N, 72, 64, 32, 33, 34, N, N},
    {N, N, N, N, N, N, N, N, N, N, N, 73, 65, 36, 37, 38, N, N},
    {N, N, N, N, N, N, N, N, N, N, N, 39, 4, 5, 6, 7, N, N},
    {N, N, N, N, N, N, N, N, N, N, N, 35, 0, 1, 2, 3, N, N},
    {126, 118, 110, 102, 94, 86, 78, 70, 58, 57, 56, 59, 24, 25, 26, 27, 80, 81},
    {127, 119, 111, 103, 95, 87, 79, 71, 62, 61, 60, 63, 28, 29, 30, 31, 88, 89},
    {125, 117, 109, 101, 93, 85, 77, 69, 54, 53, 52, 55, 20, 21, 22, 23, 96, 97},
    {124, 116, 108, 100, 92, 84, 76, 68, 50, 49, 48, 51, 16, 17, 18, 19, 104, 105},
    {123, 115, 107, 99, 91, 83, 75, 67, 46, 45, 44, 47, 12, 13, 14, 15, 112, 113},
    {L, 114, 106, 98, 90, 82, 74, 66, 42, 41, 40, 43, 8, 9, 10, 11, 120, 121},
};
const Map MapD = [] {
    Map m;
    for (int r = 0; r < 6; ++r) m.push_back({N, N, N, N, 6 * r, 6 * r + 1, 6 * r + 2, 6 * r + 3, 6 * r + 4, 6 * r + 5});
    m.push_back({N, N, N, N, 256, 257, 258, 259, 260, 261});
    m.push_back({216, 217, 218, 219, 220, 221, 222, 223, 224, 225});
    m.push_back({226, 227, 228, 229, 230, 231, 232, 233, 234, 235});
    m.push_back({236, 237, 238, 239, 240, 241, 242, 243, 244, 245});
    m.push_back({246, 247, 248, 249, 250, 251, 252, 253, 254, 263});
    return m;
}();
const Map MapE = {
    {80, 81, 82, 83, 84, 85, 86},        {88, 89, 90, 91, 92, 93, 94},       {96, 97, 98, 99, 100, 101, 102},
    {104, 105, 106, 107, 108, 109, 110}, {112, 113, 114, 115, 116, 117, 118}, {120, 121, 122, 123, 124, 125, 126},
    {35, 39, 43, 47, 51, 55, 59},        {0, 4, 8, 12, 16, 20, 24},           {1, 5, 9, 13, 17, 21, 25},
    {2, 6, 10, 14, 18, 22, 26},          {L, 7, 11, 15, 19, 23, 27},
};

// Key types drawn as arrows.
enum : int { ktNextItem = 16, ktPreviousItem = 17, ktPageUp = 251, ktPageDown = 252 };

// The picture of the keypad: its presses go to the panel.
class KeypadPicture final : public QWidget {
public:
    explicit KeypadPicture(TSnoopPanel* panel, QWidget* parent) : QWidget(parent), panel_(panel) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, panel_->picture());
    }
    void mousePressEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        panel_->imgKeypadMouseDown(e->button(), at.x(), at.y());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const QPoint at = e->position().toPoint();
        panel_->imgKeypadMouseUp(at.x(), at.y());
    }

private:
    TSnoopPanel* panel_;
};

QFont fontOf(const QString& family, int points) { return KeyCaptionFont(family == SmallFonts, points); }

// Grows the font while the text still fits width w and height h; a text of
// no width is left alone.
QFont growToFit(const QString& text, QFont font, int w, int h) {
    if (text.isEmpty() || QFontMetrics(font).horizontalAdvance(text) == 0) return font;
    auto measure = [&](const QFont& f) {
        const QFontMetrics m(f);
        return QSize(m.horizontalAdvance(text), m.height());
    };
    QSize size = measure(font);
    // A bound the measurement always reaches; it only guards a font that
    // never grows.
    for (int guard = 0; guard < 200 && w >= size.width() && h >= size.height(); ++guard) {
        if (font.family() == SmallFonts && font.pointSize() == 7) font = fontOf(MsSansSerif, 7);
        font = fontOf(font.family(), font.pointSize() + 1);
        size = measure(font);
        if (size.width() >= w || size.height() >= h) {
            if (font.family() == MsSansSerif && font.pointSize() == 8) font = fontOf(SmallFonts, 7);
            else font = fontOf(font.family(), font.pointSize() - 1);
            break;
        }
    }
    return font;
}

QString fitWidth(QString text, const QFont& font, int width) {
    const QFontMetrics m(font);
    while (!text.isEmpty() && m.horizontalAdvance(text) >= width) text.chop(1);
    return text;
}

// Fills from the seed up to black, inside the clip.
void floodFill(QImage& img, QPoint seed, const QColor& colour, const QRect& clip) {
    const QRect area = clip.intersected(img.rect());
    if (!area.contains(seed)) return;
    const QRgb black = qRgb(0, 0, 0), fill = colour.rgb();
    std::deque<QPoint> todo{seed};
    while (!todo.empty()) {
        const QPoint p = todo.front();
        todo.pop_front();
        if (!area.contains(p)) continue;
        const QRgb c = img.pixel(p) | 0xFF000000u;
        if (c == black || c == (fill | 0xFF000000u)) continue;
        img.setPixel(p, fill);
        todo.push_back(p + QPoint(1, 0));
        todo.push_back(p + QPoint(-1, 0));
        todo.push_back(p + QPoint(0, 1));
        todo.push_back(p + QPoint(0, -1));
    }
}

const std::vector<TSnoopPanel::DrawnText> noText;

} // namespace

struct TSnoopPanel::FamilySpec {
    int columns, rows, width, height, keysPerLevel, hostWidth;
    const Map* map;
};

const TSnoopPanel::FamilySpec& TSnoopPanel::specOf(Family f) {
    static const std::array<FamilySpec, 5> specs = {{
        {11, 11, 363, 275, 120, 689, &MapA},
        {17, 10, 567, 263, 128, 800, &MapB},
        {18, 10, 600, 263, 128, 800, &MapC},
        {10, 11, 336, 277, 36, 656, &MapD},
        {7, 11, 237, 277, 128, 557, &MapE},
    }};
    return specs[size_t(f)];
}

TSnoopPanel::Family TSnoopPanel::FamilyOf(uint8_t layoutType) {
    switch (layoutType) {
    case 3: return FamilyB;
    case 5:
    case 6: return FamilyC;
    case 7: return FamilyD;
    case 21:
    case 24: return FamilyE;
    default: return FamilyA;
    }
}

TKeyPress::TKeyPress(const uint8_t* message, uint16_t length) : Length(length) {
    std::memcpy(Message.data(), message, std::min<size_t>(length, BufferSize));
}

SnoopPanelServices& SnoopPanels() {
    static SnoopPanelServices services;
    return services;
}
[[maybe_unused]] const bool snoopServicesListed = (SnoopPanels(), true);

QList<QIcon> SnoopButtonImages() {
    QPixmap record(16, 16);
    record.fill(Qt::transparent);
    {
        QPainter p(&record);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(Qt::red);
        p.setPen(Qt::NoPen);
        p.drawEllipse(3, 3, 10, 10);
    }
    QStyle* style = QApplication::style();
    return {QIcon(record), style->standardIcon(QStyle::SP_MediaSeekBackward),
            style->standardIcon(QStyle::SP_MediaSeekForward), style->standardIcon(QStyle::SP_MediaPlay),
            style->standardIcon(QStyle::SP_MediaStop)};
}

TSnoopPanel::TSnoopPanel(const QList<QIcon>& images, QWidget* owner, uint8_t layoutType)
    : QFrame(owner), images_(images) {
    setObjectName(QStringLiteral("TSnoopPanel"));
    setFrameShape(QFrame::NoFrame);
    hide();

    tmrPlayback = new QTimer(this);
    tmrPlayback->setObjectName(QStringLiteral("tmrPlayback"));
    tmrPlayback->setTimerType(Qt::PreciseTimer);
    tmrPlayback->setInterval(1000);
    connect(tmrPlayback, &QTimer::timeout, this, [this] { tmrPlaybackTimer(); });

    coolBar = new QWidget(this);
    coolBar->setObjectName(QStringLiteral("coolBar"));
    toolBar = new QToolBar(coolBar);
    toolBar->setObjectName(QStringLiteral("toolBar"));
    const auto icon = [this](int i) { return i < images_.size() ? images_[i] : QIcon(); };
    const auto button = [&](const char* name, int image, bool check) {
        auto* b = new QToolButton(toolBar);
        b->setObjectName(QLatin1String(name));
        b->setIcon(icon(image));
        b->setCheckable(check);
        return b;
    };
    trkReplyRate = new QSlider(Qt::Horizontal, toolBar);
    trkReplyRate->setObjectName(QStringLiteral("trkReplyRate"));
    trkReplyRate->setFixedWidth(60);
    trkReplyRate->setRange(1, 1000);
    trkReplyRate->setValue(100);
    toolBar->addWidget(trkReplyRate);
    tbtnStop = button("tbtnStop", 4, false);
    toolBar->addWidget(tbtnStop);
    tbtnPlay = button("tbtnPlay", 3, true);
    toolBar->addWidget(tbtnPlay);
    toolBar->addSeparator()->setObjectName(QStringLiteral("sepPlay"));
    tbtnFastForward = button("tbtnFastForward", 2, false);
    fastForwardMenu_ = new QMenu(tbtnFastForward);
    QAction* toEnd = fastForwardMenu_->addAction(QStringLiteral("jump to end"));
    toEnd->setObjectName(QStringLiteral("JumpToEnd"));
    QAction* ff10 = fastForwardMenu_->addAction(QStringLiteral("fast forward 10 keypresses"));
    ff10->setObjectName(QStringLiteral("FastForward10KP"));
    tbtnFastForward->setMenu(fastForwardMenu_);
    tbtnFastForward->setPopupMode(QToolButton::MenuButtonPopup);
    toolBar->addWidget(tbtnFastForward);
    tbtnRewind = button("tbtnRewind", 1, false);
    rewindMenu_ = new QMenu(tbtnRewind);
    QAction* toStart = rewindMenu_->addAction(QStringLiteral("jump to start"));
    toStart->setObjectName(QStringLiteral("JumpToStart"));
    QAction* rw10 = rewindMenu_->addAction(QStringLiteral("rewind 10 keypresses"));
    rw10->setObjectName(QStringLiteral("Rewind10KP"));
    tbtnRewind->setMenu(rewindMenu_);
    tbtnRewind->setPopupMode(QToolButton::MenuButtonPopup);
    toolBar->addWidget(tbtnRewind);
    trkPlay = new QSlider(Qt::Horizontal, toolBar);
    trkPlay->setObjectName(QStringLiteral("trkPlay"));
    trkPlay->setFixedWidth(150);
    trkPlay->setRange(0, 0);
    trkPlay->setValue(0);
    toolBar->addWidget(trkPlay);
    toolBar->addSeparator()->setObjectName(QStringLiteral("sepRecord"));
    tbtnRecord = button("tbtnRecord", 0, true);
    toolBar->addWidget(tbtnRecord);

    connect(trkReplyRate, &QSlider::valueChanged, this, [this] { trkReplyRateChange(); });
    connect(trkPlay, &QSlider::valueChanged, this, [this] { trkPlayChange(); });
    connect(tbtnStop, &QToolButton::clicked, this, [this] { tbtnStopClick(); });
    connect(tbtnPlay, &QToolButton::clicked, this, [this] { tbtnPlayClick(); });
    connect(tbtnFastForward, &QToolButton::clicked, this, [this] { tbtnFastForwardClick(); });
    connect(tbtnRewind, &QToolButton::clicked, this, [this] { tbtnRewindClick(); });
    connect(tbtnRecord, &QToolButton::clicked, this, [this] { tbtnRecordClick(); });
    connect(toEnd, &QAction::triggered, this, [this] { JumpToEndClick(); });
    connect(ff10, &QAction::triggered, this, [this] { FastForward10KPClick(); });
    connect(toStart, &QAction::triggered, this, [this] { JumpToStartClick(); });
    connect(rw10, &QAction::triggered, this, [this] { Rewind10KPClick(); });

    const int toolBarHeight = tbtnStop->sizeHint().height() + 6;
    toolBar->setFixedHeight(toolBarHeight);
    coolBar->setFixedHeight(toolBarHeight + 6);

    pnlKeypad = new QWidget(this);
    pnlKeypad->setObjectName(QStringLiteral("pnlKeypad"));
    imgKeypad = new KeypadPicture(this, pnlKeypad);
    imgKeypad->setObjectName(QStringLiteral("imgKeypad"));

    keypad_.setLayoutType(layoutType);
    LayoutKeypad();
    DrawKeypad();
}

TSnoopPanel::~TSnoopPanel() { tmrPlayback->stop(); }

const std::vector<TSnoopPanel::DrawnText>& TSnoopPanel::captionOf(int row, int column) const {
    const auto& d = drawn_[size_t(family_)];
    if (row < 0 || size_t(row) >= d.size() || column < 0 || size_t(column) >= d[size_t(row)].size()) return noText;
    return d[size_t(row)][size_t(column)];
}

std::vector<TSnoopPanel::DrawnText>& TSnoopPanel::drawnAt(const KeyCell& cell) {
    auto& grid = grids_[size_t(family_)];
    for (size_t r = 0; r < grid.size(); ++r)
        if (!grid[r].empty() && &cell >= grid[r].data() && &cell < grid[r].data() + grid[r].size())
            return drawn_[size_t(family_)][r][size_t(&cell - grid[r].data())];
    static std::vector<DrawnText> none;
    none.clear();
    return none;
}

// ---- binding ------------------------------------------------------------------

void TSnoopPanel::SetTill(uint16_t tillId) {
    tillId_ = tillId;
    uint8_t* rec = nullptr;
    tillstore::FindTillRecord(rec, tillId);
    if (!rec) return;
    const tillstore::TillStruct till(platform::ByteView(rec, tillstore::TillStruct::Size));
    const auto& keypadOf = SnoopPanels().tillKeypad;
    if (!keypadOf || !keypadOf(till, keypad_)) return;
    secondLevel_ = false;
    LayoutKeypad();
    DrawKeypad();
}

// ---- layout -------------------------------------------------------------------

void TSnoopPanel::LayoutKeypad() {
    family_ = FamilyOf(keypad_.layoutType());
    const FamilySpec& s = specOf(family_);
    BuildGrid();
    imgKeypad->setGeometry(0, 0, s.width, s.height);
    pnlKeypad->setGeometry(0, 0, s.width, s.height);
    hostWidth_ = s.hostWidth;
    hostHeight_ = 380;
    // The panel takes the picture's width and the keypad's height under the
    // tool bar; the new size lays the keys out again.
    resize(s.width, s.height + coolBar->height() + 2);
    placeChildren();
    if (laidOut_ != size()) {
        laidOut_ = size();
        ResizeKeypad();
    }
}

void TSnoopPanel::placeChildren() {
    coolBar->setGeometry(0, 0, width(), coolBar->height());
    toolBar->setGeometry(0, 3, width(), toolBar->height());
    const int h = pnlKeypad->height();
    pnlKeypad->setGeometry(0, height() - h, width(), h);
    imgKeypad->setGeometry(0, 0, width(), h);
}

void TSnoopPanel::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    placeChildren();
    if (laidOut_ == size()) return;
    laidOut_ = size();
    ResizeKeypad();
}

void TSnoopPanel::FillKeyMap() {
    const Map& map = *specOf(family_).map;
    auto& grid = grids_[size_t(family_)];
    for (size_t r = 0; r < grid.size() && r < map.size(); ++r)
        for (size_t c = 0; c < grid[r].size() && c < map[r].size(); ++c) grid[r][c].key = map[r][c];
}

void TSnoopPanel::BuildGrid() {
    const FamilySpec& s = specOf(family_);
    auto& grid = grids_[size_t(family_)];
    currentCell_ = nullptr;
    grid.assign(size_t(s.rows), std::vector<KeyCell>(size_t(s.columns)));
    drawn_[size_t(family_)].assign(size_t(s.rows), std::vector<std::vector<DrawnText>>(size_t(s.columns)));
    FillKeyMap();
    const int w = keyWidth_, h = keyHeight_;
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.columns; ++c) {
            KeyCell& cell = grid[size_t(r)][size_t(c)];
            cell.left = c * w;
            cell.top = r * h;
            cell.right = (c + 1) * w;
            cell.bottom = (r + 1) * h;
            if (family_ == FamilyD && cell.key == LargeKey) cell = {9 * w, 9 * h, 10 * w, 11 * h, LargeKey, false};
            if (family_ == FamilyD && cell.key == UnderLargeKey) cell = {0, 0, 0, 0, UnderLargeKey, false};
            cell.pressed = false;
        }
    QImage& bitmap = bitmaps_[size_t(family_)];
    const QSize size = imgKeypad->size().isEmpty() ? QSize(s.width, s.height) : imgKeypad->size();
    if (bitmap.size() != size) {
        bitmap = QImage(size, QImage::Format_RGB32);
        bitmap.fill(clBtnFace);
    }
    for (auto& row : grid)
        for (KeyCell& cell : row) {
            DrawKey(cell, QString());
            if (cell.left + keyWidth_ > bitmap.width()) break;
        }
    currentCell_ = nullptr;
    showPicture();
}

void TSnoopPanel::ResizeKeypad() {
    const FamilySpec& s = specOf(family_);
    const int pictureWidth = width();
    const int pictureHeight = pnlKeypad->height();
    keyWidth_ = pictureWidth / s.columns;
    keyHeight_ = pictureHeight / s.rows;
    QImage& bitmap = bitmaps_[size_t(family_)];
    bitmap = QImage(QSize(std::max(pictureWidth, 1), std::max(pictureHeight, 1)), QImage::Format_RGB32);
    bitmap.fill(clBtnFace);
    const bool hadCell = currentCell_ != nullptr;
    const int32_t key = hadCell ? currentCell_->key : 0;
    const bool pressed = hadCell && currentCell_->pressed;
    BuildGrid();
    DrawKeypad();
    if (hadCell)
        if (KeyCell* c = LocateKey(key)) {
            c->pressed = pressed;
            drawCellWithCaption(*c);
        }
    showPicture();
}

// ---- locating and drawing -----------------------------------------------------

KeyCell* TSnoopPanel::LocateKey(int32_t k) {
    const int s = family_ == FamilyA ? 120 : family_ == FamilyD ? 36 * (level_ - 1) : 128;
    auto& grid = grids_[size_t(family_)];
    for (size_t r = 0; r < grid.size(); ++r)
        for (size_t c = 0; c < grid[r].size(); ++c) {
            KeyCell& cell = grid[r][c];
            const int32_t n = cell.key;
            if (n == k && n != N) {
                currentCell_ = &cell;
                return &cell;
            }
            if (n >= 0 && n + s == k) {
                if (family_ == FamilyD && level_ == 6 && r <= 5 && (c == 5 || c == 7 || c == 9)) {
                    cell.key = N;   // level 6 shows only 18 keys
                    currentCell_ = &cell;
                    return &cell;
                }
                if (family_ == FamilyD && level_ == 4 && k == LargeKey) continue;
                cell.key = k;
                currentCell_ = &cell;
                return &cell;
            }
        }
    return nullptr;
}

void TSnoopPanel::drawCellWithCaption(KeyCell& cell) { DrawKey(cell, captionOfKey(cell.key)); }

void TSnoopPanel::DrawKeyRange(int32_t from, int32_t to) {
    KeyCell* before = currentCell_;
    for (int32_t k = from; k < to; ++k)
        if (KeyCell* cell = LocateKey(k)) drawCellWithCaption(*cell);
    if (KeyCell* logo = LocateKey(L)) {
        logoPending_ = true;
        DrawKey(*logo, QString());
    }
    currentCell_ = before;
}

void TSnoopPanel::DrawKeypad() {
    if (family_ == FamilyD) {
        DrawLevelKeypad();
    } else {
        const int m = specOf(family_).keysPerLevel;
        if (!secondLevel_) {
            FillKeyMap();
            DrawKeyRange(0, m);
        } else {
            DrawKeyRange(m, 2 * m);
        }
    }
    showPicture();
}

void TSnoopPanel::DrawLevelKeypad() {
    KeyCell* remembered = currentCell_;
    FillKeyMap();
    const int s = 36 * (level_ - 1);
    const auto draw = [this](int32_t from, int32_t to) {
        for (int32_t k = from; k <= to; ++k)
            if (KeyCell* cell = LocateKey(k)) drawCellWithCaption(*cell);
    };
    draw(216, 254);
    draw(s, s + 35);
    draw(FirstLevelKey, LastLevelKey);
    draw(LargeKey, LargeKey);
    currentCell_ = remembered;
    if (remembered && remembered->key >= FirstLevelKey && remembered->key <= LastLevelKey) {
        remembered->pressed = true;
        drawCellWithCaption(*remembered);
    }
}

int TSnoopPanel::keyTypeOf(int32_t k) const {
    if (k < 0 || k >= tillstore::KeypadStruct::KeyCount) return 0;
    return keypad_.key(k).keyType();
}

QString TSnoopPanel::captionOfKey(int32_t k) const {
    if (k < 0 || k >= tillstore::KeypadStruct::KeyCount) return {};
    return keypad_.key(k).printLabel();
}

void TSnoopPanel::DrawKey(KeyCell& cell, const QString& caption) {
    QImage& bitmap = bitmaps_[size_t(family_)];
    QPainter p(&bitmap);
    std::vector<DrawnText>& drawn = drawnAt(cell);
    drawn.clear();
    if (cell.key == N || cell.key == UnderLargeKey) {
        p.fillRect(QRect(QPoint(cell.left, cell.top), QPoint(cell.right - 1, cell.bottom - 1)), clBtnFace);
        return;
    }
    const int w = keyWidth_ - 1;
    const int h = family_ == FamilyD && cell.key == LargeKey ? 2 * keyHeight_ - 1 : keyHeight_ - 1;
    const int x = cell.left, y = cell.top;
    const QColor light = cell.pressed ? Qt::black : Qt::white;
    const QColor dark = cell.pressed ? Qt::white : Qt::black;
    p.setPen(light);
    p.drawPolyline(QPolygon({QPoint(x, y + h), QPoint(x, y), QPoint(x + w, y), QPoint(x + w - 1, y + 1),
                             QPoint(x + 1, y + 1), QPoint(x + 1, y + h - 1), QPoint(x, y + h)}));
    p.setPen(dark);
    p.drawPolyline(QPolygon({QPoint(x + w, y + 1), QPoint(x + w, y + h), QPoint(x + 1, y + h),
                             QPoint(x + 2, y + h - 1), QPoint(x + w - 1, y + h - 1), QPoint(x + w - 1, y + 2),
                             QPoint(x + w, y + 1)}));
    // The face: (x + 2, y + 2) up to, not including, (x + w - 1, y + h - 1).
    p.fillRect(QRect(QPoint(x + 2, y + 2), QPoint(x + w - 2, y + h - 2)), cell.pressed ? cl3DLight : clBtnFace);
    if (logoPending_) {
        DrawLogo(p, cell);
        drawn.push_back({QStringLiteral("K"), QStringLiteral("Arial Black"), 0});
        return;
    }
    switch (keyTypeOf(cell.key)) {
    case ktNextItem: DrawArrow(p, cell, false, Qt::red); break;
    case ktPreviousItem: DrawArrow(p, cell, true, Qt::red); break;
    case ktPageUp: DrawArrow(p, cell, true, Qt::blue); break;
    case ktPageDown: DrawArrow(p, cell, false, Qt::blue); break;
    default: DrawCaption(p, cell, caption, drawn); break;
    }
}

void TSnoopPanel::DrawArrow(QPainter& p, const KeyCell& cell, bool up, const QColor& fill) {
    const int dx = keyWidth_ / 5, dy = keyHeight_ / 5;
    const int hx = 2 * dx + dx / 2, hy = 2 * dy + dy / 2;
    const QPoint o(cell.left, cell.top);
    QPolygon outline;
    if (up)
        outline << QPoint(2 * dx, 4 * dy) << QPoint(2 * dx, 3 * dy) << QPoint(dx, 3 * dy) << QPoint(hx, dy)
                << QPoint(4 * dx, 3 * dy) << QPoint(3 * dx, 3 * dy) << QPoint(3 * dx, 4 * dy) << QPoint(2 * dx, 4 * dy);
    else
        outline << QPoint(2 * dx, dy) << QPoint(3 * dx, dy) << QPoint(3 * dx, 2 * dy) << QPoint(4 * dx, 2 * dy)
                << QPoint(hx, 4 * dy) << QPoint(dx, 2 * dy) << QPoint(2 * dx, 2 * dy) << QPoint(2 * dx, dy);
    outline.translate(o);
    p.setPen(Qt::black);
    p.drawPolyline(outline);
    p.end();
    floodFill(bitmaps_[size_t(family_)], o + QPoint(hx, hy), fill,
              QRect(QPoint(cell.left, cell.top), QPoint(cell.right - 1, cell.bottom - 1)));
}

void TSnoopPanel::DrawCaption(QPainter& p, const KeyCell& cell, const QString& caption,
                              std::vector<DrawnText>& drawn) {
    const int w = keyWidth_ - 1;
    const int h = family_ == FamilyD && cell.key == LargeKey ? 2 * keyHeight_ - 1 : keyHeight_ - 1;
    // The face narrowed by 1 on the left and 2 on the right.
    const QRect rect(QPoint(cell.left + 3, cell.top + 2), QPoint(cell.left + w - 4, cell.top + h - 2));
    const QString text = caption.trimmed();
    const int words = 1 + int(text.left(24).count(QLatin1Char(' ')));
    p.setPen(Qt::black);
    if (words == 1) {
        QFont font = text.size() <= 4 ? fontOf(MsSansSerif, 8) : fontOf(SmallFonts, 6);
        drawn.push_back({text, font.family(), font.pointSize()});
        font = growToFit(text, font, rect.width(), rect.height());
        const QFontMetrics m(font);
        const int x = std::max((rect.width() - m.horizontalAdvance(text)) / 2, 1);
        const int y = std::max((rect.height() - m.height()) / 2, 2);
        const QString shown = fitWidth(text, font, rect.width());
        p.setFont(font);
        p.setClipRect(rect);
        p.drawText(QRect(rect.left() + x, rect.top() + y, rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignTop,
                   shown);
        drawn.back().text = shown;
        return;
    }
    const int space = int(text.indexOf(QLatin1Char(' ')));
    const QString line1 = text.left(space).trimmed();
    const QString line2 = text.mid(space + 1).trimmed();
    const int keyH = family_ == FamilyD && cell.key == LargeKey ? 2 * keyHeight_ : keyHeight_;
    const int split = rect.top() + (keyH - 4) / 2;
    const QRect upper(QPoint(rect.left(), rect.top()), QPoint(rect.right(), split - 1));
    const QRect lower(QPoint(rect.left(), split), rect.bottomRight());
    const QFont f1 = growToFit(line1, fontOf(SmallFonts, 6), upper.width(), upper.height());
    const QFont f2 = growToFit(line2, fontOf(SmallFonts, 6), lower.width(), lower.height());
    const int points = std::min(f1.pointSize(), f2.pointSize());
    const QFont font = fontOf(points < 8 ? SmallFonts : MsSansSerif, points);
    const QFontMetrics m(font);
    p.setFont(font);
    const int y = std::max((rect.height() - 2 * m.height()) / 2, 2);
    const int x1 = std::max((rect.width() - m.horizontalAdvance(line1)) / 2, 1);
    const QString shown1 = fitWidth(line1, font, rect.width());
    p.setClipRect(upper);
    p.drawText(QRect(rect.left() + x1, upper.top() + y, rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignTop,
               shown1);
    const int x2 = std::max((rect.width() - m.horizontalAdvance(line2)) / 2, 1);
    const QString shown2 = fitWidth(line2, font, rect.width());
    p.setClipRect(lower);
    p.drawText(QRect(rect.left() + x2, lower.top(), rect.width(), rect.height()), Qt::AlignLeft | Qt::AlignTop, shown2);
    drawn.push_back({shown1, font.family(), points});
    drawn.push_back({shown2, font.family(), points});
}

void TSnoopPanel::DrawLogo(QPainter& p, const KeyCell& cell) {
    QFont font = fontOf(QStringLiteral("Arial Black"), 18);
    const auto fits = [&](const QFont& f, bool strict) {
        const QFontMetrics m(f);
        const int w = m.horizontalAdvance(QLatin1Char('K')), h = m.height();
        return strict ? (w < keyWidth_ - 6 && h < keyHeight_ - 2) : (w <= keyWidth_ - 6 && h <= keyHeight_ - 2);
    };
    for (int guard = 0; guard < 200 && fits(font, true); ++guard) {
        font.setPointSize(font.pointSize() + 1);
        if (!fits(font, false)) {
            font.setPointSize(font.pointSize() - 1);
            break;
        }
    }
    const int w = keyWidth_ - 1, h = keyHeight_ - 1;
    const QRect face(QPoint(cell.left + 2, cell.top + 2), QPoint(cell.left + w - 2, cell.top + h - 2));
    p.setFont(font);
    p.setPen(clPurple);
    p.setClipRect(face);
    p.drawText(QPoint(cell.left + 7, cell.top - 6 + QFontMetrics(font).ascent()), QStringLiteral("K"));
    p.setPen(Qt::black);
    logoPending_ = false;
}

void TSnoopPanel::showPicture() { imgKeypad->update(); }

// ---- the mouse ----------------------------------------------------------------

KeyCell* TSnoopPanel::HitTestKey(int x, int y) {
    KeyCell* hit = nullptr;
    for (auto& row : grids_[size_t(family_)])
        for (KeyCell& cell : row)
            if (cell.left < x && x <= cell.right && cell.top < y && y <= cell.bottom) hit = &cell;
    return hit;
}

void TSnoopPanel::SelectLevel(int level) {
    level_ = level;
    DrawKeypad();
}

void TSnoopPanel::imgKeypadMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    KeyCell* cell = HitTestKey(x, y);
    if (!cell) return;
    const int32_t k = cell->key;
    pressedKey_ = k;
    currentCell_ = cell;
    if (k >= UnderLargeKey || k == N) return;
    if (k >= FirstLevelKey && k <= LastLevelKey) {
        SelectLevel(k - 255);
    } else if (k == L) {
        logoPending_ = true;
        logoPressed_ = !logoPressed_;
        cell->pressed = logoPressed_;
        DrawKey(*cell, QString());
        currentCell_ = nullptr;
        secondLevel_ = !secondLevel_;
        DrawKeypad();
    } else {
        cell->pressed = true;
        drawCellWithCaption(*cell);
        SendKeyPress(k);
    }
    showPicture();
}

void TSnoopPanel::imgKeypadMouseUp(int, int) {
    if (pressedKey_ >= UnderLargeKey || pressedKey_ == N || pressedKey_ == L || !currentCell_) return;
    currentCell_->pressed = false;
    DrawKey(*currentCell_, captionOfKey(pressedKey_));
    showPicture();
}

// ---- sending, recording and playback ------------------------------------------

void TSnoopPanel::SendKeyPress(int32_t k) {
    const uint8_t message[3] = {GenerateKeypressType, uint8_t(k & 0xFF), uint8_t((k >> 8) & 0xFF)};
    if (!SendToTill(message) || !recording_) return;
    recorded_.push_back(std::make_unique<TKeyPress>(message, 3));
    trkPlay->setMaximum(int(recorded_.size()));
    trkPlay->setValue(trkPlay->maximum());
}

bool TSnoopPanel::SendToTill(const uint8_t* message) {
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    tillstore::SRMStruct endpoint;
    if (!online || !online->FindTill(tillId_, endpoint)) return false;
    int counter = 0;
    return tillstore::QueueCountedTillMessage(SnoopMessageKind, &counter, 0, tillId_, &endpoint, 3, message,
                                              DefaultTillDeviceType, 2);
}

void TSnoopPanel::tbtnRecordClick() {
    recording_ = !recording_;
    tbtnRecord->setChecked(recording_);
    if (!recording_) return;
    recorded_.clear();
    trkPlay->setRange(0, 0);
    trkPlay->setValue(0);
}

void TSnoopPanel::tmrPlaybackTimer() {
    const int p = trkPlay->value();
    if (p < trkPlay->maximum()) {
        SendToTill(recorded_[size_t(p)]->Message.data());   // a till gone offline is skipped
        trkPlay->setValue(p + 1);
        return;
    }
    tmrPlayback->stop();
    tbtnPlay->setChecked(false);
}

void TSnoopPanel::tbtnPlayClick() {
    if (trkPlay->value() == trkPlay->maximum()) trkPlay->setValue(0);
    tmrPlayback->setInterval(trkReplyRate->value());
    if (tbtnPlay->isChecked()) tmrPlayback->start();
    else tmrPlayback->stop();
}

void TSnoopPanel::tbtnStopClick() {
    tmrPlayback->stop();
    tbtnPlay->setChecked(false);
}

void TSnoopPanel::trkReplyRateChange() { tmrPlayback->setInterval(trkReplyRate->value()); }
void TSnoopPanel::tbtnRewindClick() { trkPlay->setValue(trkPlay->value() - 1); }
void TSnoopPanel::tbtnFastForwardClick() { trkPlay->setValue(trkPlay->value() + 1); }
void TSnoopPanel::JumpToStartClick() { trkPlay->setValue(0); }
void TSnoopPanel::JumpToEndClick() { trkPlay->setValue(trkPlay->maximum()); }
void TSnoopPanel::FastForward10KPClick() { trkPlay->setValue(trkPlay->value() + 10); }
void TSnoopPanel::Rewind10KPClick() { trkPlay->setValue(trkPlay->value() - 10); }

} // namespace components
