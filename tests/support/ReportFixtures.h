#pragma once
#include "reports/ReportEngine.h"

// A report of several small pages for the preview's tests: 100 x 100 mm,
// 10 mm page header and footer, a 5 mm detail header and 10 mm rows, six
// rows a page. Rows are named 商品1, 商品2, … and each is an outline entry.
namespace ReportFixtures {

inline ReportTemplate gridTemplate()
{
    ReportTemplate t;
    t.name = QStringLiteral("网格");
    t.pageWidth = 100;
    t.pageHeight = 100;
    t.marginTop = t.marginBottom = 5;
    auto band = [&](ReportBand::Type type, double h, const QString& text) {
        ReportBand b;
        b.type = type;
        b.height = h;
        ReportObject o;
        o.w = 80;
        o.h = h;
        o.text = text;
        b.objects << o;
        t.bands << b;
    };
    band(ReportBand::Type::PageHeader, 10, QStringLiteral("[主表.\"BillCode\"] 第[Page]页"));
    band(ReportBand::Type::DetailHeader, 5, QStringLiteral("商品名称"));
    band(ReportBand::Type::DetailData, 10, QStringLiteral("[Line] [从表.\"商品名称\"]"));
    band(ReportBand::Type::PageFooter, 10, QStringLiteral("页脚"));
    t.bands[2].outline = QStringLiteral("[Line]. [从表.\"商品名称\"]");
    return t;
}

// The grid with `rows` rows holding a value of every kind a row may hold:
// text, a number under a mask, a date, a key code, a null or an integer.
inline void setUpGrid(ReportEngine& e, int rows)
{
    ReportDataSet master({QStringLiteral("BillCode")});
    master.appendRow({QStringLiteral("SX.20261201-00002")});
    ReportDataSet detail({QStringLiteral("商品名称"), QStringLiteral("数量"), QStringLiteral("单据日期"),
        QStringLiteral("编码"), QStringLiteral("备注")});
    for (int i = 1; i <= rows; ++i)
        detail.appendRow({QStringLiteral("商品%1").arg(i), 1.25 * i,
            QStringLiteral("2026-12-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
            QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
            i % 2 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(qlonglong(i))});
    detail.setFieldFormat(QStringLiteral("数量"), QStringLiteral("0.00"));
    detail.setKeyField(QStringLiteral("编码"));
    e.setTemplate(gridTemplate(), QStringLiteral("网格.fr3"));
    e.setDataSet(ReportEngine::kMaster, master, true);
    e.setDataSet(ReportEngine::kDetail, detail, false);
}

} // namespace ReportFixtures
