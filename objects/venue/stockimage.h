#pragma once
// One picture per stock item (tblStockImage): the JPEG bytes in the
// StockImage column, decoded into Picture when the row is read (anything
// that is not a JPEG reads as an empty picture). Save reads FileName on
// this side and writes its bytes, bound, into the item's one row: updated
// when the item has a row, inserted otherwise; the row's ID is read back
// and the object stays loaded.
//
// Threads: an object belongs to the thread that uses it.

#include <QImage>

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "objects/venue/venuedoubles.h"

namespace objects::venue {

inline const QString kStockImageTable = QStringLiteral("tblStockImage");

// The JPEG image of the bytes; a null image for anything else.
QImage DecodeJpegImage(const QByteArray& bytes);

class TStockImage;

class TStockImageDB : public framework::bo::TKindDB<TStockImage> {
public:
    using TKindDB::TKindDB;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
};

class TStockImage : public framework::bo::TKindObject<TStockImage, TStockImageDB> {
public:
    static const framework::bo::TKindDecl<TStockImage>& Kind();
    TStockImage();
    // Loaded as the row is read.
    TStockMiniDouble Stock;
    QImage Picture; // decoded from the bytes read
    QString FileName;
    QByteArray Bytes; // what Save writes, read from FileName
    QString DisplayString() const override { return Stock.DisplayString(); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // A removed picture is deleted. Otherwise the file is read and stored;
    // a file that cannot be read writes nothing and reports it (false).
    void Save() override;
    bool SavePicture();

protected:
    void AssignRest(const TStockImage& source) override {
        Picture = source.Picture;
        FileName = source.FileName;
    }
    void ClearRest() override {
        Picture = QImage();
        FileName.clear();
    }
};

class TmgrStockImage : public framework::bo::TKindManager<TStockImage, TStockImageDB> {
public:
    TmgrStockImage();
};

extern TmgrStockImage* StockImageRef;

void InstallStockImageKind();
void RemoveStockImageKind();

} // namespace objects::venue
