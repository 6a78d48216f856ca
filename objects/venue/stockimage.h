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
#include "objects/venue/venuedoubles.h"

namespace objects::venue {

using namespace framework::bo;

inline const QString kStockImageTable = QStringLiteral("tblStockImage");

// The JPEG image of the bytes; a null image for anything else.
QImage DecodeJpegImage(const QByteArray& bytes);

class TStockImage : public TBASEObject {
public:
    TStockImage();
    TStockMiniDouble Stock;
    QImage Picture;
    QString FileName;
    QByteArray Bytes; // what Save writes, read from FileName
    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Stock.DisplayString(); }
    bool ObjectMatch(const TBASEObject*, const QString&) const override { return true; }
    // A removed picture is deleted. Otherwise the file is read and stored;
    // a file that cannot be read writes nothing and reports it (false).
    void Save() override;
    bool SavePicture();
};

class TStockImageDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kStockImageTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override { lines.Clear(); }
    void GetWhereSQL(TSQLStrings& lines) override;
};

class TmgrStockImage : public TBASEObjectManagerOf<TStockImage> {
public:
    TmgrStockImage();
    void LoadFromReferenceObject(const TBASEObject* object) override { Add()->Assign(object); }
};

extern TmgrStockImage* StockImageRef;

void InstallStockImageKind();
void RemoveStockImageKind();

} // namespace objects::venue
