#include "app/ModuleTable.h"

#include "bills/BillKinds.h"
#include "common/Prompt.h"

#include <QHash>

// Headers of the windows below, one line each, in alphabetical order.
#include "bills/BillListWindows.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/TfrmInitSys.h"
#include "maintenance/TfrmSysSet.h"
#include "masterdata/EmployeeWindows.h"
#include "masterdata/FeeItemWindows.h"
#include "masterdata/ProductWindows.h"
#include "masterdata/TradingUnitWindows.h"
#include "reports/LedgerReportWindows.h"
#include "reports/LowStockWindows.h"
#include "reports/QueryReportWindows.h"
#include "reports/SalesSummaryWindows.h"
#include "reports/StockViewWindows.h"
#include "security/OperatorWindows.h"

void OpenModuleAs(const QString& menuItem, const std::function<QWidget*()>& make)
{
    static QHash<QString, QPointer<QWidget>> refs;
    if (TfrmMain* main = TfrmMain::MainForm())
        main->ShowMPIForm(refs[menuItem], make);
}

// Which window each main-menu item opens: one line per item, in menu order,
// then the bill kinds' lists and reports as the catalogue names them. When a
// window exists, replace its comment line by the entry, e.g.
//     {"mmEmp", OpenModule<TfrmZlEmployee>},
// or for a modal dialog
//     {"mmSysSet", [] { TfrmSysSet dlg; Prompt::current().exec(&dlg); }},
// Items without an entry stay disabled with the tooltip
// "该功能将在后续版本中提供"; the operator's rights decide about the others.
// An LxError (or other exception) thrown while opening is shown to the
// operator by the main window.
const QList<MenuCommand>& MenuCommands()
{
    static const QList<MenuCommand> table = [] {
        QList<MenuCommand> t = {
            {"mmSysSet",
                [] {
                    TfrmSysSet dlg(TfrmMain::MainForm());
                    if (dlg.companyRead())
                        Prompt::current().exec(&dlg);
                }},
            {"mmOperMan", OpenModule<TfrmUserManager>},
            {"mmModPas",
                [] {
                    TfrmModPWD dlg(TfrmMain::MainForm());
                    Prompt::current().exec(&dlg);
                }},
            {"mmBackup", mmBackupClick},
            {"mmRest", mmRestClick},
            {"mmReBuildData", mmReBuildDataClick},
            {"mmClean",
                [] {
                    TfrmInitSys dlg(TfrmMain::MainForm());
                    Prompt::current().exec(&dlg);
                }},
            {"mmEmp", OpenModule<TfrmZlEmployee>},
            {"mmCustom", OpenModule<TfrmZlCustom>},
            {"mmSpClass", OpenModule<TfrmZlSpClass>},
            {"mmSpInfo", OpenModule<TfrmZlSp>},
            {"mmFeeClass", OpenModule<TfrmZlFeeClass>},
            {"mmViewStock", OpenModule<TfrmViewStock>},
            {"mmReorder", OpenModule<TfrmReorder>},
            {"mmDaySaleReport", OpenModule<TfrmDaySale>},
            {"mmMonthSaleReport", OpenModule<TfrmMonthSale>},
            {"mmYearSaleReport", OpenModule<TfrmYearSale>},
            {"mmCustomSaleReport", OpenModule<TfrmCustomSale>},
            {"mmYSCount", OpenModule<TfrmYsGetCount>},
            {"mmYfCount", OpenModule<TfrmYfPayCount>},
            {"mmInOutDetail", OpenModule<TfrmInOutDetail>},
            {"mmGrossProfit", OpenModule<TfrmGrossProfit>},
            {"mmStockValue", OpenModule<TfrmStockValue>},
            {"mmStockCard", OpenModule<TfrmStockCard>},
        };
        for (const BillKind& k : BillKinds()) {
            const BillKind* kind = &k;
            t << MenuCommand{k.moduleKey, [kind] {
                                 OpenModuleAs(
                                     QLatin1String(kind->moduleKey), [kind] { return new TfrmBillList(kind->type); });
                             }};
            for (const bool billByBill : {false, true}) {
                const BillReportWindow& r = billByBill ? k.count : k.detail;
                if (!r.moduleKey)
                    continue;
                t << MenuCommand{r.moduleKey, [kind, billByBill, key = r.moduleKey] {
                                     OpenModuleAs(QLatin1String(key), [kind, billByBill] {
                                         return new TfrmBillDetailReport(kind->type, billByBill);
                                     });
                                 }};
            }
        }
        return t;
    }();
    return table;
}
