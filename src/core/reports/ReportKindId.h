#pragma once

// What the report windows print when it is not one stored bill. The numbers
// carry on from the bill kinds (BillKindId, 0 to 10) and never change: a
// print kind is known by one number whichever of the two it is.
enum ReportKindId : int {
    btNotGet = 11,
    btNotPay,
    btSXDetail,
    btSTDetail,
    btJHDetail,
    btTHDetail,
    btRKDetail,
    btCKDetail,
    btPDDetail,
    btSRDetail,
    btZCDetail,
    btSKCount,
    btFKCount,
    btDayReport,
    btMonthReport,
    btYearReport,
    btCustomReport,
    btInOutReport,
    btStockView,
    btFKDetail,
    btSKDetail,
    btGrossProfit,
    btStockValue,
    btStockCard,
};
inline constexpr int kFirstReportKind = btNotGet;
// Print kinds, bill and report kinds together, number 0 up to here.
inline constexpr int kPrintKindCount = btStockCard + 1;
