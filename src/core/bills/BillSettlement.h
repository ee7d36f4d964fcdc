#pragma once
#include "bills/BillKinds.h"

#include <QString>

// True when a line of a bill of the money kind `settling` (SXSK, CKFK)
// names the business bill `code` (trimmed), whether that money bill is
// posted or a draft. Throws LxError when the database cannot be read.
bool NamedBySettlement(TBillType settling, const QString& code);
