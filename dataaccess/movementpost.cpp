// A MOVEMENT document posted through the movement calls, in one transaction.
#include "dataaccess/module.h"
#include "dataaccess/movementxml.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace objects::rows;

namespace dataaccess {

// An empty key skips the tblKeptSalePost insert, so this form stores the movement alone.
int32_t TDataAccessModuleInterface::MovementXMLAdd(const QString& datapacket) { return MovementXMLAdd(datapacket, QString()); }

// Reads the document, then drives MovementOpen3, the add calls and MovementClose inside one outer
// transaction, checking ResultID after each so that the first refusal stops the rest. Whatever
// refused, the caller gets rSaveFailed (1010) with the refusing call's text behind this call's
// name.
int32_t TDataAccessModuleInterface::MovementXMLAdd(const QString& datapacket, const QString& keptKey) {
    Log(QStringLiteral("MovementXMLAdd( %1 characters )").arg(datapacket.size()));
    const QString name = QStringLiteral("MovementXMLAdd");
    QString why;
    const std::optional<TMovementDocument> doc = ReadMovementDocument(datapacket, why);
    if (!doc) {
        SetResult(name + QStringLiteral(" Failed - ") + why, rSaveFailed);
        return ResultID();
    }
    // The message of the call that refused, without the module's prefix.
    auto cause = [this] {
        // ResultMessage puts MessagePrefix in front; without the cut the prefix would stand twice
        // once the text goes back through SetResult.
        QString m = ResultMessage();
        if (m.startsWith(MessagePrefix)) m = m.mid(MessagePrefix.size());
        return m;
    };
    // Drops the half-built movement, so a later MovementClose answers rNothingOpen instead of
    // posting this document's leftover lines.
    auto abandon = [this] {
        MovementItems.clear();
        Movement.Clear();
        MovementOpened = MovementAdded = false;
    };
    framework::db::TDbTransaction tx(*Datasource().Global());
    // The document's PLUs are read in one statement, not one for each line.
    // A stocktake's counts read a few columns of each row: its rows are
    // read whole only when a line needs more (a recipe, a PLU not found, a
    // line by stock ID).
    struct Forget {
        std::map<qint32, std::unique_ptr<TStock>>& stock;
        std::vector<TCountedLine>& counts;
        // Runs on each way out, exceptions included. A row left in documentStock_ would be found
        // by a later MovementAddStock2 outside the document and used in place of a fresh read.
        ~Forget() {
            stock.clear();
            counts.clear();
        }
    } forget{documentStock_, documentCounts_};
    std::map<qint32, TStockCountRow> countRows;
    {
        framework::db::TSqlValues plus;
        bool byPLU = true;
        for (const TMovementDocument::Stock& s : doc->stock) {
            if (s.stockLine) byPLU = false;
            else plus.push_back(framework::db::SqlInt(s.id));
        }
        if (doc->type == 8 && byPLU && !plus.empty()) {
            countRows = LoadStockCountRows(plus, OutputProcedure != nullptr);
            // One PLU not found, or one recipe or coupon, empties countRows for the whole
            // document. Non-empty countRows therefore means every line has its row, which is why
            // the add loop uses the find result without a check.
            for (const TMovementDocument::Stock& s : doc->stock) {
                const auto found = countRows.find(s.id);
                if (found == countRows.end() || found->second.stockType == stRecipe || found->second.stockType == stCoupon) {
                    countRows.clear();
                    break;
                }
            }
        }
        if (countRows.empty() && !plus.empty())
            for (auto& row : LoadRowsIn<TStock>(QStringLiteral("PLU"), plus)) {
                const qint32 plu = row->Int(QStringLiteral("PLU"));
                // try_emplace keeps the first row of a PLU and passes over later ones.
                documentStock_.try_emplace(plu, std::move(row));
            }
    }
    MovementOpen3(doc->tillID, doc->type, doc->locationID, 0, doc->memberID, doc->saleNumber, doc->dateTime,
                  doc->overwrite);
    bool ok = ResultID() == rSuccess;
    // An unknown clerk does not stop the document: MovementAddClerk leaves its result at OK and
    // only sends a notice to the output procedure.
    if (ok && doc->clerkID != 0) MovementAddClerk(doc->clerkID);
    // Prices arrive in hundredths: a totalPrice of 1250 is added as 12.5.
    for (const TMovementDocument::Stock& s : doc->stock) {
        if (!ok) break;
        if (s.stockLine)
            MovementAddStockByID(s.id, s.quantity);
        else if (!countRows.empty())
            addCountedLine(countRows.find(s.id)->second, s.priceLevel, s.totalPrice / 100.0, s.quantity);
        else
            MovementAddStock2(s.id, s.priceLevel, s.totalPrice / 100.0, s.quantity);
        ok = ResultID() == rSuccess;
    }
    for (const TMovementDocument::Media& m : doc->media) {
        if (!ok) break;
        MovementAddTransaction(m.media, double(m.amount) / 100.0);
        ok = ResultID() == rSuccess;
    }
    // A document without lines fails here, because MovementAdded was never set and the close
    // answers rNothingAdded.
    if (ok) ok = MovementClose() == rSuccess;
    // A kept sale's key goes with what it posted, or neither does.
    if (ok && !keptKey.isEmpty()) {
        auto q = Datasource().Global()->Run(QStringLiteral("insert into tblKeptSalePost (PostKey, Posted) values (?, ?)"),
                                            {framework::db::SqlText(keptKey), framework::db::SqlDate(platform::toDateTimeValue(platform::clock().now()))});
        if (!q || !q->IsSuccessful()) {
            abandon();
            SetResult(name + QStringLiteral(" Failed - the kept sale's key was not stored"), rSaveFailed);
            return ResultID();
        }
    }
    if (!ok) {
        // The text is taken before SetResult overwrites the thread's result.
        const QString c = cause();
        abandon();
        SetResult(name + QStringLiteral(" Failed - ") + c, rSaveFailed);
        return ResultID();
    }
    tx.Commit();
    SetResult(name + QStringLiteral(" OK."), rSuccess);
    return ResultID();
}

} // namespace dataaccess
