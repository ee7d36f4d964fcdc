#include "app/ModuleTable.h"

#include "common/Prompt.h"

// Headers of the windows below, one line each, in alphabetical order.
#include "bills/BillListWindows.h"
#include "maintenance/MaintenanceCommands.h"
#include "maintenance/TfrmInitSys.h"
#include "maintenance/TfrmSysSet.h"
#include "masterdata/EmployeeWindows.h"
#include "masterdata/FeeItemWindows.h"
#include "masterdata/ProductWindows.h"
#include "masterdata/TradingUnitWindows.h"
#include "reports/QueryReportWindows.h"
#include "reports/SalesSummaryWindows.h"
#include "reports/StockViewWindows.h"
#include "security/OperatorWindows.h"

// Which window each main-menu item opens: one line per item, in menu order.
// When a window exists, replace its comment line by the entry, e.g.
//     {"mmEmp", OpenModule<TfrmZlEmployee>},
// or for a modal dialog
//     {"mmSysSet", [] { TfrmSysSet dlg; Prompt::current().exec(&dlg); }},
// Items without an entry stay disabled with the tooltip
// "该功能将在后续版本中提供"; the operator's rights decide about the others.
// An LxError (or other exception) thrown while opening is shown to the
// operator by the main window.
const QList<MenuCommand>& MenuCommands()
{
    static const QList<MenuCommand> table = {
        {"mmSysSet", [] {
             TfrmSysSet dlg(TfrmMain::MainForm());
             if (dlg.companyRead())
                 Prompt::current().exec(&dlg);
         }},
        {"mmOperMan", OpenModule<TfrmUserManager>},
        {"mmModPas", [] { TfrmModPWD dlg(TfrmMain::MainForm()); Prompt::current().exec(&dlg); }},
        {"mmBackup", mmBackupClick},
        {"mmRest", mmRestClick},
        {"mmReBuildData", mmReBuildDataClick},
        {"mmClean", [] { TfrmInitSys dlg(TfrmMain::MainForm()); Prompt::current().exec(&dlg); }},
        {"mmEmp", OpenModule<TfrmZlEmployee>},
        {"mmCustom", OpenModule<TfrmZlCustom>},
        {"mmSpClass", OpenModule<TfrmZlSpClass>},
        {"mmSpInfo", OpenModule<TfrmZlSp>},
        {"mmFeeClass", OpenModule<TfrmZlFeeClass>},
        {"mmCKJH", OpenModule<TfrmCKJH>},
        {"mmCKTH", OpenModule<TfrmCKTH>},
        {"mmSXCH", OpenModule<TfrmSXCH>},
        {"mmSXTH", OpenModule<TfrmSXTH>},
        {"mmRKDJ", OpenModule<TfrmSPRK>},
        {"mmCKDJ", OpenModule<TfrmSPCK>},
        {"mmKCPD", OpenModule<TfrmKCPD>},
        {"mmViewStock", OpenModule<TfrmViewStock>},
        {"mmSRDJ", OpenModule<TfrmSRDJ>},
        {"mmZCDJ", OpenModule<TfrmZCDJ>},
        {"mmSXSK", OpenModule<TfrmSXSK>},
        {"mmCKFK", OpenModule<TfrmJHFK>},
        {"mmDaySaleReport", OpenModule<TfrmDaySale>},
        {"mmMonthSaleReport", OpenModule<TfrmMonthSale>},
        {"mmYearSaleReport", OpenModule<TfrmYearSale>},
        {"mmCustomSaleReport", OpenModule<TfrmCustomSale>},
        {"mmYSCount", OpenModule<TfrmYsGetCount>},
        {"mmYfCount", OpenModule<TfrmYfPayCount>},
        {"mmCKJHDetail", OpenModule<TfrmCKJHDetail>},
        {"mmCKTHDetail", OpenModule<TfrmCKTHDetail>},
        {"mmSXCHDetail", OpenModule<TfrmSXCHDetail>},
        {"mmSXTHDetail", OpenModule<TfrmSXTHDetail>},
        {"mmSPRKDetail", OpenModule<TfrmSpRKDetail>},
        {"mmSPCKDetail", OpenModule<TfrmSPCKDetail>},
        {"mmKCPDDetail", OpenModule<TfrmKCPDDetail>},
        {"mmSRDJDetail", OpenModule<TfrmSRDJDetail>},
        {"mmZCDJDetail", OpenModule<TfrmZCDJDetail>},
        {"mmSKDetail", OpenModule<TfrmSXSKDetail>},
        {"mmFKDetail", OpenModule<TfrmJHFKDetail>},
        {"mmSKDJCount", OpenModule<TfrmSKDJDetail>},
        {"mmFKDJCount", OpenModule<TfrmFKDJDetail>},
        {"mmInOutDetail", OpenModule<TfrmInOutDetail>},
    };
    return table;
}
