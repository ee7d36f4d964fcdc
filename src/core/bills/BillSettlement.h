#pragma once
#include "bills/BillKinds.h"
#include "masterdata/MasterData.h"

#include <QString>

// True when a line of a bill of the money kind `settling` (SXSK, CKFK)
// names the business bill `code` (trimmed), whether that money bill is
// posted or a draft. Throws LxError when the database cannot be read.
bool NamedBySettlement(BillKindId settling, const QString& code);

// The business bills a collection ("OUT": shipments and sales returns) or a
// payment ("IN": receipts and purchase returns) of the unit can settle: the
// posted ones with an open part, returns negated so one list shows both
// directions. Columns 单据编号, 业务日期, 往来单位简码, 往来单位, 经手人,
// 订单号, 单据金额, 已结金额, 未结金额, 备注. The side is compared without
// regard to case; nullopt for an empty or unknown side (nothing to list).
std::optional<BoundQuery> OpenBusinessBillsQuery(const QString& side, const QString& unitCode);
