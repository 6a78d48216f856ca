// Stock prices under a decimal-comma locale: the price texts, the mini
// batches, the completed price-level set and the stored price rows come
// out as they do in the C locale, and a level priced 0 still deletes its
// stored row.
//
// The machine may have no German locale installed: the test compiles one
// with localedef into a temporary folder and points the C library at it
// (LOCPATH). It fails, not skips, when that cannot be done.
#include <clocale>
#include <string>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include "objects/stock/stock.h"
#include "objects/stock/stockmini.h"
#include "objects/stock/stockpricelevel.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

class DecimalCommaTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        framework::AppMgr->ApplicationType = framework::atOrvaneCorporate;
        for (int id = 1; id <= 10; ++id)
            Exec(QStringLiteral("insert into tblPriceLevel (ID, Description) values (%1, 'Level %1')").arg(id));
        PriceLevelRef->MarkForReload();
    }

    // Everything the checks see, as one list of texts: the same in any
    // locale. `code` keeps the rows of two rounds apart.
    QStringList figures(const QString& code, qint32 id) {
        QStringList out;
        // A row whose ten price columns are empty.
        Exec(QStringLiteral("insert into tblStock (ID, Code, PLU, Description, ShortDescription, StockType, Saleable, "
                            "IsDeleted) values (%1, '%2', %1, 'Empty prices', 'Empty', 'S', 'Y', 'N')")
                 .arg(id)
                 .arg(code));
        TStockMiniStakkum store;
        const auto drain = [&](int stak) {
            QStringList texts;
            TStockMini m;
            while (store.PopStak(stak, &m))
                texts << QString::number(m.PLU) + QLatin1Char('=') + m.GetPriceListAsString();
            texts.sort();
            return texts;
        };
        const QStringList all = drain(store.CreateStak());
        out << all;
        out << (drain(store.CreateStakSet(QString())) == all ? QStringLiteral("set=stak") : QStringLiteral("set differs"));

        // An item with no price rows: the completed set is ten levels at a
        // million.
        TStock blank;
        TmgrStockPriceLevel& levels = blank.GetPriceLevels();
        levels.CompletePriceLevelSet();
        out << QStringLiteral("levels %1").arg(levels.GetCount());
        for (int i = 0; i < levels.GetCount(); ++i)
            if (levels.GetItem(i)->Price != kPriceLevelUnsetPrice)
                out << QStringLiteral("level %1 at %2").arg(levels.GetItem(i)->PriceLevel.ID).arg(levels.GetItem(i)->Price);

        // Stored prices keep their fraction; a stored level priced 0 deletes
        // its row.
        TStock s;
        s.Code = code + QStringLiteral("P");
        s.SetPriceByPriceLevelID(1, 2.5);
        s.SetPriceByPriceLevelID(4, 1000000.0);
        s.Save();
        out << (s.DB->IsLoaded() ? QStringLiteral("saved") : QStringLiteral("not saved"));
        const auto stored = [&] {
            QStringList rows;
            const qint64 n = Number(QStringLiteral("select count(*) from tblStockPriceLevel where StockID = %1").arg(s.ID));
            for (qint64 k = 0; k < n; ++k)
                rows << Text(QStringLiteral("select PriceLevelID || '=' || CAST(Price * 100 AS BIGINT) from tblStockPriceLevel "
                                            "where StockID = %1 order by PriceLevelID limit 1 offset %2")
                                 .arg(s.ID)
                                 .arg(k));
            return rows.join(QLatin1Char(' '));
        };
        out << stored();
        out << s.GetPriceListAsString();
        s.SetPriceByPriceLevelID(4, 0);
        s.SetChanged();
        s.Save();
        out << QStringLiteral("after 0: ") + stored();
        return out;
    }
};

TEST_P(DecimalCommaTest, PricesAndPriceLevelsComeOutAsInTheCLocale) {
    const QStringList expected = {
        QStringLiteral("7=0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00"),
        QStringLiteral("set=stak"),
        QStringLiteral("levels 10"),
        QStringLiteral("saved"),
        QStringLiteral("1=250 4=100000000"),
        QStringLiteral("2.50,0.00,0.00,1000000.00,0.00,0.00,0.00,0.00,0.00,0.00"),
        QStringLiteral("after 0: 1=250"),
    };
    const auto text = [](const QStringList& l) { return l.join(QLatin1Char('\n')).toStdString(); };
    const std::string before = std::setlocale(LC_ALL, nullptr);
    EXPECT_EQ(text(figures(QStringLiteral("C"), 7)), text(expected)) << "C locale";
    Exec(QStringLiteral("delete from tblStock"));
    Exec(QStringLiteral("delete from tblStockPriceLevel"));

    QTemporaryDir locales;
    ASSERT_EQ(QProcess::execute(QStringLiteral("localedef"),
                                {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                 locales.filePath(QStringLiteral("de_DE.UTF-8"))}),
              0)
        << "no German locale could be compiled";
    qputenv("LOCPATH", locales.path().toLocal8Bit());
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const QLocale qtBefore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList german = figures(QStringLiteral("D"), 7);
    QLocale::setDefault(qtBefore);
    std::setlocale(LC_ALL, before.c_str());
    qunsetenv("LOCPATH");
    EXPECT_EQ(text(german), text(expected)) << "de_DE.UTF-8";
}

INSTANTIATE_TEST_SUITE_P(Engines, DecimalCommaTest, DB_ENGINES);

} // namespace
} // namespace stocktest
