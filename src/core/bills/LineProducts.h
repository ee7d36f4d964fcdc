#pragma once
#include "bills/BillKinds.h"
#include "money/Money.h"

#include <QString>
#include <optional>

// A product as a goods bill line takes it from the product file: what the
// line shows, the price the bill's kind offers (purchase or sales price) and
// what the pick rules look at.
struct LineProduct {
    QString code, name, model, unit;
    Money price; // the kind's price column; 0 for kinds without prices
    double stock = 0; // SpCount
    bool inUse = false; // SpState is "启用"
};

// The product with exactly this code (codes compare without letter case);
// nullopt when there is none. Throws LxError when the file cannot be read.
std::optional<LineProduct> FindLineProduct(const BillKind& kind, const QString& code);
