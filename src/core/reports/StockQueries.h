#pragma once
#include "ReportQuery.h"

#include <QStringList>

// The stock view: the product table with its stock count, narrowed by one
// condition at a time (each action replaces the last one).
namespace stockview {

// Every product.
ReportQuery All();
// Products of one class (the class name matched whole, not as a part).
ReportQuery OfClass(const QString& className);
// Products whose stock is exactly zero (not below).
ReportQuery ZeroStock();
// Products with a lower limit whose stock is below it, and products with an
// upper limit whose stock is above it; a product without the limit is in
// neither.
ReportQuery BelowLow();
ReportQuery AboveHigh();
// Products switched off ("停用") or in use ("启用").
ReportQuery Stopped();
ReportQuery Started();

// The search fields in the order the field combo lists them; the first is
// chosen when the window opens.
QStringList SearchFields();
// Products whose field (one of SearchFields) equals the text or, without
// `exact`, contains it; % and _ in the text match themselves. An empty text
// gives every product. Throws LxError for a field that is not on the list.
ReportQuery Search(const QString& fieldCaption, const QString& text, bool exact);

} // namespace stockview
