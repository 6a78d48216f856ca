#include "sales/programinstall.h"

#include "dispatch/families.h"
#include "dispatch/processstruct.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "sales/filemodestore.h"
#include "sales/saleintake.h"
#include "sales/tempsalesbuffer.h"

namespace sales {

namespace {

// The sales family as the dispatch sees it.
class SalesFamily final : public dispatch::SaleIntake {
public:
    bool HandleTillSaleMessage(const dispatch::Process_Struct& msg, const dispatch::TillContext& till, int) override {
        uint16_t area = till.AreaNumber;
        const TillContext context{till.Name, &area, till.AreaName};
        const QByteArray data(reinterpret_cast<const char*>(msg.Data), msg.Length);
        return sales::HandleTillSaleMessage(msg.TillID, data, context, till.Endpoint);
    }
    std::optional<bool> ClearTillSaleBuffer(uint16_t tillId, const dispatch::TillContext& till) override {
        uint16_t area = till.AreaNumber;
        const TillContext context{till.Name, &area, till.AreaName};
        return sales::ClearTillSaleBuffer(tillId, context);
    }
};

} // namespace

void InstallIntoProgram() {
    static FileModeSaleStore store([]() -> platform::LocalDatabase* {
        localdb::LocalData* data = localdb::ProgramLocalData();
        return data ? &data->Database1 : nullptr;
    });
    static SalesFamily family;
    InstallSaleStores(&store);
    dispatch::RegisterSaleIntake(&family);
}

} // namespace sales
